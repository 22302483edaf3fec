/*
 * Compiles a field's picture into an EditTemplate, which holds one slot and one literal per screen
 * position, and edits the field's text through a FieldEditor built on that template. A field is
 * entered by compiling the template for its value's type, rendering the value with text(), and
 * loading that string into a FieldEditor. Typing and editing keys then move the cursor among
 * editable slots and shift characters only within one segment. On leaving, value() reads the
 * buffer back: character fields keep the old value's tail, and text that is not a real day gives
 * no date. For numeric fields, the editor's one-shot clear flag blanks the buffer on the first
 * character typed at the first position.
 */
#include "runtime/form/picture.h"

#include <algorithm>

#include "runtime/console/cp850.h"

namespace tlv {

namespace {

inline bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
// Every byte of 128 or above counts as a letter, so all upper-half code page characters pass the
// "A" and "N" slots.
inline bool is_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 128; }
// A letter's capital in code page 850 (Spanish letters included); every other byte unchanged.
inline char upper(unsigned char c) { return static_cast<char>(cp850_upper(c)); }
// A character a key can type into a field: printable ASCII and the upper half of
// the code page (key codes below 32, 127 and above 255 are editing keys).
inline bool is_typable(int c) { return (c >= 32 && c < 127) || (c >= 128 && c <= 255); }

// Splits "@fn template" into its function letters and its template.
void split_functions(std::string_view& pic, std::string_view& functions) {
    // Example: "@! XXX" gives functions "!" and template "XXX". "@!" alone gives functions "!" and
    // an empty template. A picture not starting with '@' is left whole.
    functions = {};
    if (pic.empty() || pic[0] != '@') return;
    const size_t sp = pic.find(' ');
    functions = pic.substr(1, sp == std::string_view::npos ? std::string_view::npos : sp - 1);
    pic = sp == std::string_view::npos ? std::string_view{} : pic.substr(sp + 1);
}

}  // namespace

FieldType type_of(const FieldValue& v) {
    if (std::holds_alternative<double>(v)) return FieldType::Numeric;
    if (std::holds_alternative<Date>(v)) return FieldType::Date;
    return FieldType::Character;
}

EditTemplate EditTemplate::compile(FieldType type, std::string_view picture, int var_length) {
    EditTemplate t;
    t.type_ = type;
    std::string_view functions;
    split_functions(picture, functions);
    // Set when "!" is among the function letters. It upper-cases every editable position, not only
    // "!" slots.
    t.upper_all_ = functions.find('!') != std::string_view::npos;

    auto add = [&t](Slot s, char lit) {
        t.slots_.push_back(s);
        t.literals_.push_back(lit);
    };

    switch (type) {
        case FieldType::Character:
            if (picture.empty()) {
                // With no template the width is var_length, so zero or a negative length gives a
                // template with no editable position.
                for (int i = 0; i < var_length; ++i) add(t.upper_all_ ? Upper : Any, ' ');
            } else {
                for (char c : picture) {
                    // Template letters are matched case-insensitively, but a fixed position keeps
                    // the picture's own character c.
                    const char u = upper(static_cast<unsigned char>(c));
                    switch (u) {
                        case '!': add(Upper, ' '); break;
                        case 'X': add(t.upper_all_ ? Upper : Any, ' '); break;
                        case '9': add(Digit, ' '); break;
                        case '#': add(DigitSign, ' '); break;
                        case 'A': add(Letter, ' '); break;
                        case 'N': add(Alnum, ' '); break;
                        default: add(Fixed, c); break;
                    }
                }
            }
            break;

        case FieldType::Numeric: {
            std::string pic(picture);
            // A picture with no digit place gets a default instead. With DECIMALS() at 2 this is
            // "9999999999.99": width 13, with the point at 10.
            if (pic.find_first_of("9#") == std::string::npos) {
                pic = "9999999999";
                if (DECIMALS() > 0) pic += "." + std::string(static_cast<size_t>(DECIMALS()), '9');
            }
            t.display_picture_ = pic;
            for (char c : pic) {
                if (c == '9' || c == '#') {
                    add(Digit, ' ');
                } else if (c == '.' && t.decimal_point_ < 0) {
                    // Only the first '.' becomes the decimal point; a later one stays a plain
                    // literal. The width is read before add, so it is the point's own index.
                    t.decimal_point_ = t.width();
                    add(Fixed, '.');
                } else {
                    add(Fixed, c);
                }
            }
            // A point with no digit place after it gives no decimals.
            if (t.decimal_point_ >= 0 && t.next(t.decimal_point_) < 0) t.decimal_point_ = -1;
            break;
        }

        case FieldType::Date:
            // The layout follows the date format in force at compile time. "dd-mm-yy" gives 8
            // slots, with '-' fixed at 2 and 5.
            for (char c : DATE_FORMAT()) {
                const char u = upper(static_cast<unsigned char>(c));
                if (u == 'D' || u == 'M' || u == 'Y')
                    add(Digit, ' ');
                else
                    add(Fixed, c);
            }
            break;
    }
    return t;
}

int EditTemplate::first() const { return next(-1); }

int EditTemplate::last() const { return prev(width()); }

// next(-1) scans from 0, which is how first() finds the first editable position.
int EditTemplate::next(int pos) const {
    for (int i = pos + 1; i < width(); ++i)
        if (slots_[i] != Fixed) return i;
    return -1;
}

int EditTemplate::prev(int pos) const {
    // pos is clamped to width, so prev(width()) (as used by last()) looks at the final position.
    for (int i = std::min(pos, width()) - 1; i >= 0; --i)
        if (slots_[i] != Fixed) return i;
    return -1;
}

// With "999.99" (point at 3), pos 1 gives {0,1,2} and pos 4 gives {4,5}. The point itself belongs
// to the decimal side.
std::vector<int> EditTemplate::segment(int pos) const {
    int from = 0, to = width();
    if (type_ == FieldType::Numeric && decimal_point_ >= 0) {
        if (pos < decimal_point_)
            to = decimal_point_;
        else
            from = decimal_point_ + 1;
    }
    std::vector<int> out;
    for (int i = from; i < to; ++i)
        if (slots_[i] != Fixed) out.push_back(i);
    return out;
}

// Fixed positions, out-of-range positions and key codes outside the typable range are refused
// before any type check.
std::optional<char> EditTemplate::accept(int pos, unsigned char ch) const {
    if (!editable(pos) || !is_typable(ch)) return std::nullopt;
    std::optional<char> r;
    switch (type_) {
        case FieldType::Numeric:
            // Numeric fields accept digits anywhere, and a sign only on integer places.
            if (is_digit(ch)) r = static_cast<char>(ch);
            else if ((ch == '-' || ch == '+') && (decimal_point_ < 0 || pos < decimal_point_)) r = static_cast<char>(ch);
            return r;
        case FieldType::Date:
            if (is_digit(ch)) r = static_cast<char>(ch);
            return r;
        case FieldType::Character:
            switch (slots_[pos]) {
                case Any: r = static_cast<char>(ch); break;
                case Upper: r = upper(ch); break;
                case Digit:
                    if (is_digit(ch)) r = static_cast<char>(ch);
                    break;
                case DigitSign:
                    if (is_digit(ch) || ch == ' ' || ch == '.' || ch == '+' || ch == '-') r = static_cast<char>(ch);
                    break;
                case Letter:
                    if (is_letter(ch)) r = static_cast<char>(ch);
                    break;
                case Alnum:
                    if (is_letter(ch) || is_digit(ch)) r = static_cast<char>(ch);
                    break;
                case Fixed: break;
            }
            // Upper-casing comes after the slot's own test, so a letter is checked first and then
            // written as a capital.
            if (r && upper_all_) r = upper(static_cast<unsigned char>(*r));
            return r;
    }
    return r;
}

std::string EditTemplate::blank() const {
    std::string b(static_cast<size_t>(width()), ' ');
    for (int i = 0; i < width(); ++i)
        if (slots_[i] == Fixed) b[i] = literals_[i];
    return b;
}

// A numeric value is shown through TRANSFORM of the stored display picture; a value that is not a
// double shows as 0.
std::string EditTemplate::text(const FieldValue& v) const {
    switch (type_) {
        case FieldType::Numeric: {
            const double* d = std::get_if<double>(&v);
            return TRANSFORM(d ? *d : 0.0, display_picture_);
        }
        case FieldType::Date: {
            const Date* d = std::get_if<Date>(&v);
            // The empty date gives DTOC's blank fields. The text is then cut or padded to the
            // template width.
            std::string s = DTOC(d ? *d : Date{});
            s.resize(static_cast<size_t>(width()), ' ');
            return s;
        }
        case FieldType::Character: break;
    }
    const std::string* s = std::get_if<std::string>(&v);
    std::string out = blank();
    for (int i = 0; i < width(); ++i) {
        if (slots_[i] == Fixed) continue;
        // Value characters line up with screen positions. Under "99-99", position 2 is fixed and
        // skips s[2], so "12345" shows as "12-45".
        const unsigned char c = (s && static_cast<size_t>(i) < s->size()) ? static_cast<unsigned char>((*s)[i]) : ' ';
        out[i] = (slots_[i] == Upper || upper_all_) ? upper(c) : static_cast<char>(c);
    }
    return out;
}

std::optional<FieldValue> EditTemplate::value(const std::string& buffer, const FieldValue& old) const {
    switch (type_) {
        case FieldType::Character: {
            std::string s = buffer;
            // Example: old "ABCDEFGH" with a width-5 buffer "abcde" gives "abcdeFGH".
            if (const std::string* o = std::get_if<std::string>(&old); o && o->size() > s.size())
                s += o->substr(s.size());
            return FieldValue{std::move(s)};
        }
        case FieldType::Numeric: {
            bool negative = false;
            std::string text;
            const int w = std::min(width(), static_cast<int>(buffer.size()));
            for (int i = 0; i < w; ++i) {
                const char c = buffer[i];
                // Any '-' in the buffer, at any place, makes the result negative.
                if (c == '-') negative = true;
                if (slots_[i] == Fixed) {
                    if (i == decimal_point_) text += '.';
                    continue;
                }
                if (is_digit(static_cast<unsigned char>(c)))
                    text += c;
                else if (decimal_point_ >= 0 && i > decimal_point_)
                    text += '0';  // a blank decimal place
            }
            // Traced with "9999.99" and buffer " -12.5 ": text is "12.50", VAL("012.50") is 12.5,
            // and the sign makes it -12.5. The leading "0" makes an empty text read as 0.
            double v = VAL("0" + text);
            // Negation is skipped at zero so no negative zero is stored.
            if (negative && v != 0) v = -v;
            return FieldValue{v};
        }
        case FieldType::Date: {
            bool any = false;
            for (int i = 0; i < width() && static_cast<size_t>(i) < buffer.size(); ++i)
                if (slots_[i] != Fixed && buffer[i] != ' ') any = true;
            // Only digit places are checked, so a blank date stays valid even though its fixed '-'
            // separators are not blank.
            if (!any) return FieldValue{Date{}};
            const Date d = CTOD(buffer);
            // No value here means the buffer is not a calendar day.
            if (d.empty()) return std::nullopt;
            return FieldValue{d};
        }
    }
    return std::nullopt;
}

// ---- FieldEditor

void FieldEditor::load(std::string text) {
    buf_ = std::move(text);
    // The buffer always has exactly the template's width, so later indexing by slot position stays
    // in range.
    buf_.resize(static_cast<size_t>(tpl_.width()), ' ');
    changed_ = false;
    rewind();
}

void FieldEditor::rewind() {
    // Falls back to 0 when no position is editable, so pos_ is never -1.
    pos_ = std::max(tpl_.first(), 0);
    clear_armed_ = tpl_.type() == FieldType::Numeric;
}

FieldEditor::Typed FieldEditor::type(unsigned char ch, bool insert) {
    if (tpl_.type() == FieldType::Numeric && (ch == '.' || ch == ',')) {
        const int dp = tpl_.decimal_point();
        if (dp < 0) return Typed::Ignored;
        // Typing ".5" as the first key of a fresh numeric field starts from a blank buffer rather
        // than the old digits.
        if (clear_armed_ && pos_ == tpl_.first()) {
            buf_ = tpl_.blank();
            changed_ = true;
        }
        clear_armed_ = false;
        // The compile step drops a point with no digit place after it, so next(dp) here always
        // finds a place.
        pos_ = tpl_.next(dp);
        return Typed::Moved;
    }
    const std::optional<char> c = tpl_.accept(pos_, ch);
    if (!c) return Typed::Ignored;
    if (clear_armed_ && pos_ == tpl_.first()) buf_ = tpl_.blank();
    clear_armed_ = false;
    if (insert) {
        // Shift the places from the cursor to the end of the segment one place right.
        const std::vector<int> seg = tpl_.segment(pos_);
        // Walks k from the segment's end down to 1. With seg {0,1,2,3} and pos 1, buf[3]=buf[2]
        // then buf[2]=buf[1]; the segment's last character is lost.
        for (size_t k = seg.size(); k-- > 1;) {
            if (seg[k - 1] < pos_) break;
            buf_[seg[k]] = buf_[seg[k - 1]];
        }
    }
    buf_[pos_] = *c;
    changed_ = true;
    const int n = tpl_.next(pos_);
    // On the last editable position the cursor stays put.
    if (n < 0) return Typed::Filled;
    pos_ = n;
    return Typed::Written;
}

void FieldEditor::home() { pos_ = std::max(tpl_.first(), 0); }

void FieldEditor::end() {
    int target = tpl_.first();
    // target ends just after the last non-blank place, or on that place when it is the final one.
    // All blank keeps it on first().
    for (int i = tpl_.first(); i >= 0; i = tpl_.next(i))
        if (buf_[i] != ' ') target = tpl_.next(i) >= 0 ? tpl_.next(i) : i;
    // Guards templates with no editable position, where first() is -1.
    if (target >= 0) pos_ = target;
}

void FieldEditor::left() {
    const int p = tpl_.prev(pos_);
    if (p >= 0) pos_ = p;
}

void FieldEditor::right() {
    const int n = tpl_.next(pos_);
    if (n >= 0) pos_ = n;
}

void FieldEditor::word_right() {
    if (!tpl_.editable(pos_)) return;
    int i = pos_;
    while (i >= 0 && buf_[i] != ' ') i = tpl_.next(i);
    while (i >= 0 && buf_[i] == ' ') i = tpl_.next(i);
    // Running off the end leaves the cursor on the last editable position.
    pos_ = i >= 0 ? i : std::max(tpl_.last(), 0);
}

void FieldEditor::word_left() {
    int i = tpl_.prev(pos_);
    while (i >= 0 && buf_[i] == ' ') i = tpl_.prev(i);
    // Only blanks lie before the cursor, so it goes to the start.
    if (i < 0) {
        home();
        return;
    }
    while (tpl_.prev(i) >= 0 && buf_[tpl_.prev(i)] != ' ') i = tpl_.prev(i);
    pos_ = i;
}

void FieldEditor::delete_at(int pos) {
    if (!tpl_.editable(pos)) return;
    const std::vector<int> seg = tpl_.segment(pos);
    auto it = std::find(seg.begin(), seg.end(), pos);
    // Characters after pos in its segment move one place left. In a numeric field, decimals never
    // slide into integer places.
    for (; it + 1 < seg.end(); ++it) buf_[*it] = buf_[*(it + 1)];
    buf_[seg.back()] = ' ';
    changed_ = true;
    clear_armed_ = false;
}

void FieldEditor::backspace() {
    const int p = tpl_.prev(pos_);
    if (p < 0) return;
    pos_ = p;
    // Moving first makes backspace delete the character before the cursor. At the first position
    // nothing happens.
    delete_at(p);
}

void FieldEditor::del() { delete_at(pos_); }

void FieldEditor::delete_word_right() {
    if (!tpl_.editable(pos_)) return;
    int count = 0;
    int i = pos_;
    while (i >= 0 && buf_[i] != ' ') ++count, i = tpl_.next(i);
    while (i >= 0 && buf_[i] == ' ') ++count, i = tpl_.next(i);
    // Each delete_at pulls the following characters left, so deleting count times at pos_ removes
    // the word and the blanks after it.
    for (int k = 0; k < count; ++k) delete_at(pos_);
}

void FieldEditor::delete_to_end() {
    if (!tpl_.editable(pos_)) return;
    // Uses next(), so this blanks across the decimal point too, not just the current segment.
    for (int i = pos_; i >= 0; i = tpl_.next(i)) buf_[i] = ' ';
    changed_ = true;
    clear_armed_ = false;
}

}  // namespace tlv
