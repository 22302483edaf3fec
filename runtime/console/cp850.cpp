#include "runtime/console/cp850.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tlv {
namespace {

// Upper half of the code page (0x80-0xFF); the lower half is ASCII.
constexpr char16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// Glyphs shown for the control bytes 0x00-0x1F (0x00 is a blank).
constexpr char16_t kControlGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

constexpr char16_t kHouseGlyph = 0x2302;  // shown for 0x7F

// The letters of the upper half and their capitals (small, capital).
constexpr std::pair<unsigned char, unsigned char> kCapitals[] = {
    {0x81, 0x9A} /* ü Ü */, {0x82, 0x90} /* é É */, {0x83, 0xB6} /* â Â */, {0x84, 0x8E} /* ä Ä */,
    {0x85, 0xB7} /* à À */, {0x86, 0x8F} /* å Å */, {0x87, 0x80} /* ç Ç */, {0x88, 0xD2} /* ê Ê */,
    {0x89, 0xD3} /* ë Ë */, {0x8A, 0xD4} /* è È */, {0x8B, 0xD8} /* ï Ï */, {0x8C, 0xD7} /* î Î */,
    {0x8D, 0xDE} /* ì Ì */, {0x91, 0x92} /* æ Æ */, {0x93, 0xE2} /* ô Ô */, {0x94, 0x99} /* ö Ö */,
    {0x95, 0xE3} /* ò Ò */, {0x96, 0xEA} /* û Û */, {0x97, 0xEB} /* ù Ù */, {0x9B, 0x9D} /* ø Ø */,
    {0xA0, 0xB5} /* á Á */, {0xA1, 0xD6} /* í Í */, {0xA2, 0xE0} /* ó Ó */, {0xA3, 0xE9} /* ú Ú */,
    {0xA4, 0xA5} /* ñ Ñ */, {0xC6, 0xC7} /* ã Ã */, {0xD0, 0xD1} /* ð Ð */, {0xD5, 'I'} /* ı I */,
    {0xE4, 0xE5} /* õ Õ */, {0xE7, 0xE8} /* þ Þ */, {0xEC, 0xED} /* ý Ý */,
};

// Byte -> its capital, for all 256 bytes.
struct UpperTable {
    std::array<unsigned char, 256> to{};
    constexpr UpperTable() {
        for (int b = 0; b < 256; ++b) to[b] = static_cast<unsigned char>(b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b);
        for (const auto& [small, capital] : kCapitals) to[small] = capital;
    }
};
constexpr UpperTable kUpper;

// Code point -> byte for the upper half, sorted by code point.
struct Reverse {
    std::array<std::pair<char16_t, unsigned char>, 128> entries{};
    constexpr Reverse() {
        for (int i = 0; i < 128; ++i) entries[i] = {kHigh[i], static_cast<unsigned char>(0x80 + i)};
        std::sort(entries.begin(), entries.end());
    }
};
constexpr Reverse kReverse;

}  // namespace

char32_t cp850_to_unicode(unsigned char b) {
    return b < 0x80 ? char32_t(b) : char32_t(kHigh[b - 0x80]);
}

char32_t cp850_glyph(unsigned char b) {
    if (b < 0x20) return kControlGlyphs[b];
    if (b == 0x7F) return kHouseGlyph;
    return cp850_to_unicode(b);
}

int unicode_to_cp850(char32_t c) {
    if (c < 0x80) return static_cast<int>(c);
    if (c > 0xFFFF) return -1;
    const auto& e = kReverse.entries;
    auto it = std::lower_bound(e.begin(), e.end(), std::pair<char16_t, unsigned char>(char16_t(c), 0));
    if (it != e.end() && it->first == char16_t(c)) return it->second;
    return -1;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char32_t next_utf8(std::string_view s, size_t& pos) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int len;
    char32_t c;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2; c = b0 & 0x1F; min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3; c = b0 & 0x0F; min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4; c = b0 & 0x07; min = 0x10000;
    } else {
        ++pos;
        return 0xFFFD;
    }
    if (pos + len > s.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (int i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += len;
    return c;
}

std::string cp850_to_utf8(std::string_view cp850) {
    std::string out;
    out.reserve(cp850.size() + cp850.size() / 4);
    for (unsigned char b : cp850) append_utf8(out, cp850_to_unicode(b));
    return out;
}

std::string cp850_glyphs_to_utf8(std::string_view cp850) {
    std::string out;
    out.reserve(cp850.size() * 2);
    for (unsigned char b : cp850) append_utf8(out, cp850_glyph(b));
    return out;
}

std::string utf8_to_cp850(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        const int b = unicode_to_cp850(next_utf8(utf8, pos));
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

unsigned char cp850_upper(unsigned char b) { return kUpper.to[b]; }

std::string cp850_upper(std::string_view text) {
    std::string out(text);
    for (auto& ch : out) ch = static_cast<char>(kUpper.to[static_cast<unsigned char>(ch)]);
    return out;
}

}  // namespace tlv
