// Colour settings of the console.
//
// A cell's colour attribute has the DOS layout: low nibble the foreground
// (bits 0-2 blue/green/red, 0x08 bright), high nibble the background
// (bits 4-6 blue/green/red, 0x80 bright background).
//
// A colour setting is a text of up to five comma-separated pairs
// "fg/bg": standard, enhanced, border, background, unselected. Colour
// letters: N black, B blue, G green, BG cyan, R red, RB magenta, GR brown
// (yellow when bright), W white; the letters B, G and R combine in any order
// ("GB" is "BG"), case does not matter, blanks are ignored. "+" after a
// colour makes it bright (foreground and background alike); "*" marks the
// background bright too (the classic "blink" flag shown as a bright
// background). A colour left out of a pair is black ("W" = "W/N",
// "/B" = "N/B"). A pair left empty, or one holding anything else, keeps its
// default; the empty setting restores every default: standard W/N,
// enhanced N/W, border N/N, background N/N, unselected N/W.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tlv {

enum class ColourPair { Standard = 0, Enhanced = 1, Border = 2, Background = 3, Unselected = 4 };

inline constexpr unsigned char kAttrBright = 0x08;
inline constexpr unsigned char kAttrBrightBg = 0x80;

struct ColourSetting {
    std::array<unsigned char, 5> attr{0x07, 0x70, 0x00, 0x00, 0x70};

    unsigned char operator[](ColourPair p) const { return attr[static_cast<int>(p)]; }
    bool operator==(const ColourSetting&) const = default;

    // The five pairs in canonical form, e.g. "W/N,N/W,N/N,N/N,N/W";
    // parsing it gives this setting back.
    std::string text() const;
};

// The default setting (what the empty text selects).
ColourSetting default_colours();

// Parses a full setting; never fails (unknown pairs keep their default).
ColourSetting parse_colour_setting(std::string_view text);

// Parses one "fg/bg" pair into an attribute; nullopt when the text is empty
// or not a colour pair.
std::optional<unsigned char> parse_colour_pair(std::string_view pair);

// Canonical text of an attribute, e.g. 0x9E -> "GR+/B+".
std::string colour_pair_text(unsigned char attr);

}  // namespace tlv
