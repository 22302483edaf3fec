/*
 * Checks the bytes of a page record against the design's field tables. page_of finds a page by its
 * code, and field_at finds the field that covers a 1-based position. check_field tests one field
 * by its length, then its constant, blank mark, value list or type, in that order. check_record
 * walks a page's fields in design order, stops at the first fault, and only then compares the
 * record's length.
 */
#include "return/design.h"

#include <cstring>

namespace tlv::design {

namespace {

bool digit(unsigned char c) { return c >= '0' && c <= '9'; }
// Blank counts as a letter, so digits and signs are what fail as NotLetters.
bool letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || c == ' ' || c == 0xD1 || c == 0xC7; }

// An all-blank number is Empty before anything else. A leading "N" is a sign allowed only when
// signed, and "N" alone is NotDigits. For example, "N12" passes when signed but gives Negative
// when unsigned, and "1-2" gives NotDigits when signed but Negative when unsigned.
Fault check_number(std::string_view b, bool signed_number) {
    if (b.find_first_not_of(' ') == std::string_view::npos) return Fault::Empty;
    size_t i = 0;
    if (b[0] == 'N') {
        if (!signed_number) return Fault::Negative;
        i = 1;
        if (b.size() == 1) return Fault::NotDigits;
    }
    for (; i < b.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(b[i]);
        if (digit(c)) continue;
        if (c == '-' || c == 'N') return signed_number ? Fault::NotDigits : Fault::Negative;
        return Fault::NotDigits;
    }
    return Fault::None;
}

}  // namespace

bool alphanumeric(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || digit(c)) return true;
    if (c == 0xD1 || c == 0xC7) return true;
    // strchr also finds the string's terminating zero, so the c != 0 test keeps a zero byte out of
    // the set.
    return c != 0 && std::strchr(" :;&',-._", c) != nullptr;
}

const Page* page_of(std::string_view code) {
    for (const Page& p : pages())
        if (code == p.code) return &p;
    return nullptr;
}

const Field* field_at(const Page& p, int pos) {
    for (const Field& f : p)
        if (pos >= f.pos && pos <= f.end()) return &f;
    return nullptr;
}

Fault check_field(const Field& f, std::string_view b) {
    // A wrong length is reported as NotConstant whatever the field's type.
    if (static_cast<int>(b.size()) != f.len) return Fault::NotConstant;
    if (f.constant) return b == f.constant ? Fault::None : Fault::NotConstant;
    if (f.marks & kBlank) return b.find_first_not_of(' ') == std::string_view::npos ? Fault::None : Fault::NotBlank;
    if (f.values) {
        // Lists are of one-character values.
        if (b.size() != 1 || std::strchr(f.values, b[0]) == nullptr || b[0] == 0) return Fault::NotAllowed;
        return Fault::None;
    }
    switch (f.type) {
        case Type::Num: return check_number(b, false);
        case Type::N: return check_number(b, true);
        case Type::A:
            for (unsigned char c : b)
                if (!letter(c)) return Fault::NotLetters;
            return Fault::None;
        case Type::An:
            for (unsigned char c : b)
                if (!alphanumeric(c)) return Fault::BadCharacter;
            return Fault::None;
    }
    return Fault::None;
}

Finding check_record(const Page& p, std::string_view record) {
    Finding out;
    for (const Field& f : p) {
        // A field that runs past the end of a short record stops the walk, blamed on that field as
        // NotConstant.
        if (f.end() > static_cast<int>(record.size())) {
            out.field = &f;
            out.fault = Fault::NotConstant;
            return out;
        }
        const Fault fault = check_field(f, record.substr(static_cast<size_t>(f.pos - 1), static_cast<size_t>(f.len)));
        if (fault != Fault::None) {
            out.field = &f;
            out.fault = fault;
            return out;
        }
    }
    // The length is compared only after every field passes, so a record longer than the design is
    // blamed on the page's last field.
    if (static_cast<int>(record.size()) != p.length) {
        out.field = &p.fields[p.count - 1];
        out.fault = Fault::NotConstant;
    }
    return out;
}

}  // namespace tlv::design
