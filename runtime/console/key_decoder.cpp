/*
 * Turns the raw bytes a terminal sends into key codes, one key at a time. decode_key looks at the
 * first byte and passes ESC-led input to the CSI or SS3 parser and bytes from 0x80 up to the UTF-8
 * parser; it maps Backspace, Enter and the other ASCII bytes itself. Each result gives the number
 * of bytes used and the code, so a caller strips that prefix and calls again. A consumed count of
 * 0 means an unfinished sequence with final false. decode_keys runs that loop over a whole string
 * with final set, so no bytes are left waiting.
 */
#include "runtime/console/key_decoder.h"

#include "runtime/console/cp850.h"
#include "runtime/console/keys.h"

namespace tlv {
namespace {

constexpr char kEscChar = 0x1B;
// Longest CSI prefix still treated as possibly incomplete; past it, unfinished bytes are given up
// as a lone Esc even without final, so a run of parameter bytes cannot be buffered without bound.
constexpr size_t kMaxSequence = 32;

// Key of a cursor-style final byte (A-D, H, F) with a modifier (1 = none,
// 5 = Ctrl); 0 when not one.
int cursor_key(char final_byte, int modifier) {
    const bool ctrl = modifier == 5;
    switch (final_byte) {
        case 'A': return key::kUp;
        case 'B': return key::kDown;
        case 'C': return ctrl ? key::kCtrlRight : key::kRight;
        case 'D': return ctrl ? key::kCtrlLeft : key::kLeft;
        case 'H': return key::kHome;
        case 'F': return key::kEnd;
        default: return 0;
    }
}

// Key of "ESC [ n ~".
int tilde_key(int n) {
    switch (n) {
        case 1: case 7: return key::kHome;
        case 2: return key::kIns;
        case 3: return key::kDel;
        case 4: case 8: return key::kEnd;
        case 5: return key::kPgUp;
        case 6: return key::kPgDn;
        default: return 0;
    }
}

// Numeric parameters of a CSI sequence ("1;5" -> {1, 5}); missing ones are -1.
void parse_params(std::string_view p, int& first, int& second) {
    first = second = -1;
    int* target = &first;
    int value = -1;
    for (char ch : p) {
        if (ch >= '0' && ch <= '9') {
            value = (value < 0 ? 0 : value * 10) + (ch - '0');
            // Caps the value so a long run of digits cannot overflow int.
            if (value > 100000) value = 100000;
        } else if (ch == ';') {
            *target = value;
            // At a second ';' the function returns at once, so "1;5;7" gives {1, 5} and the third
            // value is never read.
            if (target == &second) return;
            target = &second;
            value = -1;
        } else {
            break;  // private markers and the like
        }
    }
    *target = value;
}

DecodedKey decode_csi(std::string_view b, bool final) {
    // b starts with ESC [
    size_t i = 2;
    while (i < b.size() && static_cast<unsigned char>(b[i]) >= 0x20 && static_cast<unsigned char>(b[i]) <= 0x3F) ++i;
    // Only parameter bytes (0x20-0x3F) were seen. Without final the caller waits for more; with
    // final, or once kMaxSequence bytes have piled up, only the ESC is used and "[..." is decoded
    // afterwards as ordinary keys.
    if (i >= b.size()) {
        if (!final && i < kMaxSequence) return {0, 0};
        return {1, key::kEsc};  // not a sequence after all
    }
    const auto fb = static_cast<unsigned char>(b[i]);
    if (fb < 0x40 || fb > 0x7E) return {1, key::kEsc};
    const int len = static_cast<int>(i + 1);
    int p1, p2;
    parse_params(b.substr(2, i - 2), p1, p2);
    if (fb == '~') return {len, tilde_key(p1)};
    if (fb == 'Z') return {len, key::kShiftTab};
    // Example: "ESC [ 1 ; 5 D" gives p1 1, p2 5, modifier 5, Ctrl-Left; "ESC [ 5 D" gives p1 5, no
    // p2, modifier 5; "ESC [ D" gives p1 -1, modifier 1, plain Left.
    const int modifier = p2 >= 0 ? p2 : (p1 > 1 ? p1 : 1);  // "ESC [ 1 ; 5 D" or "ESC [ 5 D"
    // Any other final byte still consumes the whole sequence but yields code 0, so function keys
    // and the like are dropped.
    return {len, cursor_key(static_cast<char>(fb), modifier)};
}

DecodedKey decode_ss3(std::string_view b, bool final) {
    // b starts with ESC O; an optional modifier digit may precede the final byte
    size_t i = 2;
    int modifier = 1;
    // Only the last digit counts as the modifier, so "ESC O 5 C" is Ctrl-Right.
    while (i < b.size() && b[i] >= '0' && b[i] <= '9') {
        modifier = b[i] - '0';
        ++i;
    }
    if (i >= b.size()) {
        if (!final) return {0, 0};
        return {1, key::kEsc};
    }
    const char fb = b[i];
    const int len = static_cast<int>(i + 1);
    switch (fb) {
        case 'M': return {len, key::kEnter};
        case 'd': return {len, key::kCtrlLeft};
        case 'c': return {len, key::kCtrlRight};
        default: break;
    }
    if (static_cast<unsigned char>(fb) < 0x40 || static_cast<unsigned char>(fb) > 0x7E) return {1, key::kEsc};
    return {len, cursor_key(fb, modifier)};
}

DecodedKey decode_utf8(std::string_view b, bool final) {
    const auto lead = static_cast<unsigned char>(b[0]);
    // Length from the lead byte's high bits: 110xxxxx gives 2, 1110xxxx 3, 11110xxx 4; a
    // continuation byte or 0xF8 and above gives 1 and is dropped.
    size_t need = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
    if (need == 1) return {1, 0};  // stray continuation byte or invalid lead
    if (b.size() < need) {
        // A short buffer is kept waiting only while every byte after the lead is a continuation
        // byte; otherwise the lead alone is dropped and the next byte is decoded on its own.
        for (size_t k = 1; k < b.size(); ++k)
            if ((static_cast<unsigned char>(b[k]) & 0xC0) != 0x80) return {1, 0};
        if (!final) return {0, 0};
        return {static_cast<int>(b.size()), 0};
    }
    size_t pos = 0;
    const char32_t c = next_utf8(b.substr(0, need), pos);
    if (c == 0xFFFD) return {1, 0};
    const int byte = unicode_to_cp850(c);
    // Characters with no positive code page byte use the whole sequence and give code 0, so they
    // are dropped.
    return {static_cast<int>(need), byte > 0 ? byte : 0};
}

}  // namespace

DecodedKey decode_key(std::string_view b, bool final) {
    if (b.empty()) return {0, 0};
    const auto b0 = static_cast<unsigned char>(b[0]);
    if (b0 == static_cast<unsigned char>(kEscChar)) {
        if (b.size() == 1) return final ? DecodedKey{1, key::kEsc} : DecodedKey{0, 0};
        if (b[1] == '[') return decode_csi(b, final);
        if (b[1] == 'O') return decode_ss3(b, final);
        return {1, key::kEsc};
    }
    if (b0 == 0x7F || b0 == 0x08) return {1, key::kBackspace};
    if (b0 == '\r' || b0 == '\n') return {1, key::kEnter};
    if (b0 == 0) return {1, 0};
    // Other ASCII bytes, control characters included, are their own code, e.g. Tab 9 and Ctrl-C 3.
    if (b0 < 0x80) return {1, b0};
    return decode_utf8(b, final);
}

std::vector<int> decode_keys(std::string_view bytes) {
    std::vector<int> keys;
    while (!bytes.empty()) {
        // With final true every call on non-empty input consumes at least one byte, so the loop
        // always advances.
        const DecodedKey k = decode_key(bytes, true);
        if (k.code != 0) keys.push_back(k.code);
        bytes.remove_prefix(k.consumed);
    }
    return keys;
}

}  // namespace tlv
