/*
 * Converts colour settings between text and the five attribute bytes of a ColourSetting.
 * parse_colour reads one colour, parse_colour_pair joins a foreground and a background into one
 * byte, and parse_colour_setting spreads a comma list over the five slots, keeping a slot's
 * default whenever its pair fails. colour_pair_text and ColourSetting::text write canonical names
 * back, which parse to the same bytes.
 */
#include "runtime/console/colour.h"

namespace tlv {
namespace {

// Parses one colour ("GR+", "n", "bg*"); nullopt when not a colour.
// Returns the 3-bit colour with 0x08 set for "+" and 0x10 set for "*".
std::optional<int> parse_colour(std::string_view s) {
    int bits = 0;
    bool any = false;
    // Kept apart from bits so that N mixed with a colour letter can be refused; W sets all three
    // bits, so "WB" is still white.
    bool black = false;
    int flags = 0;
    for (char ch : s) {
        switch (ch) {
            case ' ': break;
            case 'N': case 'n': black = true; any = true; break;
            case 'B': case 'b': bits |= 1; any = true; break;
            case 'G': case 'g': bits |= 2; any = true; break;
            case 'R': case 'r': bits |= 4; any = true; break;
            case 'W': case 'w': bits |= 7; any = true; break;
            case '+': flags |= 0x08; break;
            case '*': flags |= 0x10; break;
            default: return std::nullopt;
        }
    }
    if (black && bits != 0) return std::nullopt;  // "NB" is no colour
    if (!any && flags != 0) return std::nullopt;   // a lone "+"
    // The empty text passes both checks and gives 0, black, which is how a left-out side of a pair
    // becomes N.
    return bits | flags;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

constexpr const char* kNames[8] = {"N", "B", "G", "BG", "R", "RB", "GR", "W"};

}  // namespace

std::optional<unsigned char> parse_colour_pair(std::string_view pair) {
    pair = trim(pair);
    if (pair.empty()) return std::nullopt;
    const auto slash = pair.find('/');
    const std::string_view fg_text = pair.substr(0, slash);
    // With no slash the whole text is the foreground and the background is empty, so black: "W"
    // gives 0x07.
    const std::string_view bg_text = slash == std::string_view::npos ? std::string_view{} : pair.substr(slash + 1);
    if (bg_text.find('/') != std::string_view::npos) return std::nullopt;
    const auto fg = parse_colour(fg_text);
    const auto bg = parse_colour(bg_text);
    if (!fg || !bg) return std::nullopt;
    // A "+" on the background puts its 0x08 on 0x80 after the shift; e.g. "GR+/B+" gives 0x0E |
    // 0x90 = 0x9E.
    int attr = (*fg & 0x0F) | ((*bg & 0x0F) << 4);
    if ((*fg & 0x10) || (*bg & 0x10)) attr |= kAttrBrightBg;  // "*": bright background
    return static_cast<unsigned char>(attr);
}

std::string colour_pair_text(unsigned char attr) {
    // Names come from kNames, so "GB" read in (bits 3) is written back as "BG".
    std::string out = kNames[attr & 7];
    if (attr & kAttrBright) out += '+';
    out += '/';
    out += kNames[(attr >> 4) & 7];
    if (attr & kAttrBrightBg) out += '+';
    return out;
}

ColourSetting default_colours() { return ColourSetting{}; }

ColourSetting parse_colour_setting(std::string_view text) {
    ColourSetting s = default_colours();
    size_t index = 0;
    // At most five pairs are read, and anything after the fifth comma is ignored. E.g. "W/B,,R"
    // sets standard to 0x17 and border to 0x04, leaving enhanced and the rest at their defaults.
    while (index < s.attr.size()) {
        const auto comma = text.find(',');
        const auto pair = text.substr(0, comma);
        if (auto attr = parse_colour_pair(pair)) s.attr[index] = *attr;
        ++index;
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return s;
}

std::string ColourSetting::text() const {
    std::string out;
    for (size_t i = 0; i < attr.size(); ++i) {
        if (i) out += ',';
        out += colour_pair_text(attr[i]);
    }
    return out;
}

}  // namespace tlv
