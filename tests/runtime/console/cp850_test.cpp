/*
 * Checks the code page 850 codec: each of the 256 bytes maps to a distinct code point and back,
 * and the Spanish letters and box characters map to the expected bytes. Anything without a byte,
 * or not valid UTF-8, becomes "?". Control bytes pass through text conversion unchanged but show
 * as symbols on screen, and cp850_upper capitalises only letters whose capital the page holds.
 */
#include "runtime/console/cp850.h"

#include <gtest/gtest.h>

#include <set>

namespace tlv {
namespace {

// Every byte value 0 to 255 once, in order, as the round-trip input.
std::string all_bytes() {
    std::string s;
    for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
    return s;
}

TEST(Cp850, EveryByteRoundTripsThroughUtf8AndCodePointsAreDistinct) {
    const std::string bytes = all_bytes();
    EXPECT_EQ(utf8_to_cp850(cp850_to_utf8(bytes)), bytes);
    std::set<char32_t> seen;
    for (int b = 0; b < 256; ++b) {
        const char32_t c = cp850_to_unicode(static_cast<unsigned char>(b));
        // Distinct code points make the mapping one-to-one, which is what lets unicode_to_cp850
        // invert it for all 256 bytes.
        EXPECT_TRUE(seen.insert(c).second) << "byte " << b;
        EXPECT_EQ(unicode_to_cp850(c), b);
    }
}

TEST(Cp850, CharactersTheProgramUses) {
    struct Case {
        const char* utf8;
        unsigned char byte;
    };
    // "€" has no byte and turns into '?', so the reverse check below skips it. The dotless "ı" and
    // the no-break space are bytes 0xD5 and 0xFF.
    const Case cases[] = {
        {"ñ", 0xA4}, {"Ñ", 0xA5}, {"á", 0xA0}, {"é", 0x82}, {"í", 0xA1}, {"ó", 0xA2}, {"ú", 0xA3},
        {"ü", 0x81}, {"Ü", 0x9A}, {"ç", 0x87}, {"Ç", 0x80}, {"¿", 0xA8}, {"¡", 0xAD}, {"º", 0xA7},
        {"ª", 0xA6}, {"Á", 0xB5}, {"É", 0x90}, {"Í", 0xD6}, {"Ó", 0xE0}, {"Ú", 0xE9}, {"░", 0xB0},
        {"▒", 0xB1}, {"▓", 0xB2}, {"▄", 0xDC}, {"█", 0xDB}, {"▀", 0xDF}, {"┌", 0xDA}, {"│", 0xB3},
        {"╔", 0xC9}, {"═", 0xCD}, {"╗", 0xBB}, {"║", 0xBA}, {"╝", 0xBC}, {"╚", 0xC8}, {"─", 0xC4},
        {"┘", 0xD9}, {"└", 0xC0}, {"┐", 0xBF}, {"ı", 0xD5}, {"\u00A0", 0xFF}, {"€", '?'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_to_cp850(c.utf8), std::string(1, static_cast<char>(c.byte))) << c.utf8;
        if (c.byte != '?') {
            EXPECT_EQ(cp850_to_utf8(std::string(1, static_cast<char>(c.byte))), c.utf8);
        }
    }
}

TEST(Cp850, UnmappableAndMalformedUtf8BecomeQuestionMarks) {
    struct Case {
        std::string utf8;
        std::string cp850;
    };
    // The count of '?' follows what the decoder rejects. A whole valid character beyond the BMP
    // gives one '?', while the overlong pair and the surrogate give one per byte.
    const Case cases[] = {
        {"año 2019 €", "a\xA4o 2019 ?"},
        {"漢字", "??"},
        {"\xF0\x9F\x98\x80!", "?!"},           // outside the BMP
        {"\xC3", "?"},                         // truncated
        {"\xC3(", "?("},                       // bad continuation
        {"\xC0\xAF", "??"},                    // overlong "/"
        {"\xED\xA0\x80", "???"},               // surrogate
        {"\x80x", "?x"},                       // stray continuation
        {"\xFF", "?"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_to_cp850(c.utf8), c.cp850) << c.utf8;
}

TEST(Cp850, CodecKeepsControlBytesWhileScreenGlyphsShowThem) {
    // Print files keep their line ends, form feeds and escapes.
    EXPECT_EQ(cp850_to_utf8("a\r\n\f\x1b" "E"), "a\r\n\f\x1b" "E");
    struct Case {
        unsigned char byte;
        char32_t glyph;
    };
    const Case cases[] = {{0x00, U' '},     {0x01, U'\u263A'}, {0x07, U'\u2022'}, {0x0A, U'\u25D9'},
                          {0x10, U'\u25BA'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {0x7F, U'\u2302'},
                          {'A', U'A'},       {0xA4, U'ñ'},      {0xFF, U'\u00A0'}};
    for (const auto& c : cases) EXPECT_EQ(cp850_glyph(c.byte), c.glyph) << int(c.byte);
    // Glyphs are not mapped back to control bytes.
    EXPECT_EQ(utf8_to_cp850("☺•"), "??");
    // The glyph form maps byte by byte, so 0x00 shows as a space, 0x7F as the house symbol, and
    // "A" is unchanged.
    EXPECT_EQ(cp850_glyphs_to_utf8(std::string("\0A\x7F", 3)), " A⌂");
}

// Every letter of the code page that has a capital in it, with that capital; every other byte of
// the 256 is kept.
TEST(Cp850, UpperCasesEveryLetterWhoseCapitalTheCodePageHolds) {
    // After a to z come 31 accented or special small letters, 57 in all; the dotless ı pairs with
    // plain I.
    const std::string small = "abcdefghijklmnopqrstuvwxyz"
                              "ñçüáéíóúàèìòùâêîôûäëïöãõåæøðþýı";
    const std::string capital = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                "ÑÇÜÁÉÍÓÚÀÈÌÒÙÂÊÎÔÛÄËÏÖÃÕÅÆØÐÞÝI";
    const std::string from = utf8_to_cp850(small), to = utf8_to_cp850(capital);
    // Any letter missing from the page would become '?' and shift the pairs, so these checks guard
    // the lookup below.
    ASSERT_EQ(from.size(), 57u);
    ASSERT_EQ(to.size(), from.size());
    ASSERT_EQ(from.find('?'), std::string::npos);
    ASSERT_EQ(to.find('?'), std::string::npos);
    for (int b = 0; b < 256; ++b) {
        const size_t k = from.find(static_cast<char>(b));
        // A byte found among the small letters must become the capital at the same index. Every
        // other byte, including the capitals themselves, must stay as it is.
        const unsigned char want = k == std::string::npos ? static_cast<unsigned char>(b) : static_cast<unsigned char>(to[k]);
        EXPECT_EQ(cp850_upper(static_cast<unsigned char>(b)), want) << "byte " << b;
    }
    // Letters without a one-letter capital in the code page, capitals, marks and box characters
    // stay as they are; a text keeps its length.
    EXPECT_EQ(cp850_upper(utf8_to_cp850("talleres mecánicos peña ßÿµƒ ºª ÑÁ ¿¡ ╔═░ 12,5%")),
              utf8_to_cp850("TALLERES MECÁNICOS PEÑA ßÿµƒ ºª ÑÁ ¿¡ ╔═░ 12,5%"));
}

}  // namespace
}  // namespace tlv
