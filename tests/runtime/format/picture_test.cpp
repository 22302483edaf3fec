// TRANSFORM with numeric and character pictures.
#include <string>

#include "runtime/format/format.h"
#include "tests/runtime/format/golden.h"

namespace tlv {
namespace {

using test::check_golden;
using test::TextRows;

// In each row the result is as wide as the picture, and commas print only between digits, so small
// values get blanks there. A minus takes a digit place: -10000000 needs nine places before the
// point but "99,999,999.99" has eight, so every digit place and comma turns to '*' and only the
// point stays, while the wider "999999,999.99" fits it. Rounding to the picture's two decimals
// comes first, so 99999999.995 becomes 100000000.00 and overflows.
TEST(TransformNumber, AmountPictures) {
    check_golden(TextRows{
        GOLD(TRANSFORM(1234.5, "99,999,999.99"), "     1,234.50"),
        GOLD(TRANSFORM(-123456.78, "99,999,999.99"), "  -123,456.78"),
        GOLD(TRANSFORM(1234.5, "999999,999.99"), "     1,234.50"),
        GOLD(TRANSFORM(-123456.78, "999999,999.99"), "  -123,456.78"),
        GOLD(TRANSFORM(1234.5, "99999,999.99"), "    1,234.50"),
        GOLD(TRANSFORM(-123456.78, "99999,999.99"), " -123,456.78"),
        GOLD(TRANSFORM(1234.5, "999,999,999.99"), "      1,234.50"),
        GOLD(TRANSFORM(-123456.78, "999,999,999.99"), "   -123,456.78"),
        GOLD(TRANSFORM(0, "99,999,999.99"), "         0.00"),
        GOLD(TRANSFORM(12345678.90, "99,999,999.99"), "12,345,678.90"),
        GOLD(TRANSFORM(12345678.90, "999999,999.99"), " 12345,678.90"),
        GOLD(TRANSFORM(-10000000, "99,999,999.99"), "**********.**"),
        GOLD(TRANSFORM(-10000000, "999999,999.99"), "-10000,000.00"),
        // Grouping only between digits.
        GOLD(TRANSFORM(999.99, "99,999,999.99"), "       999.99"),
        GOLD(TRANSFORM(1000, "99,999,999.99"), "     1,000.00"),
        GOLD(TRANSFORM(1234567.5, "99,999,999.99"), " 1,234,567.50"),
        GOLD(TRANSFORM(0.5, "99,999,999.99"), "         0.50"),
        // Rounding and negative zero come from STR.
        GOLD(TRANSFORM(2.675, "99,999,999.99"), "         2.68"),
        GOLD(TRANSFORM(-0.005, "99,999,999.99"), "        -0.01"),
        GOLD(TRANSFORM(-0.004, "99,999,999.99"), "         0.00"),
        GOLD(TRANSFORM(-0.0, "99,999,999.99"), "         0.00"),
        GOLD(TRANSFORM(99999999.994, "99,999,999.99"), "99,999,999.99"),
        GOLD(TRANSFORM(99999999.995, "99,999,999.99"), "**********.**"),
    });
}

// For -123.45 the digits fill columns 7 to 9 (counting from 0) and the minus stands at column 6,
// where the comma would print, with blanks before it. For -1234.5 the comma at column 6 prints and
// the minus takes column 4, the digit place before the 1. In "9,999" the value -123 puts its minus
// on the comma at column 1.
TEST(TransformNumber, MinusNextToAComma) {
    // The minus produced right before a comma moves onto the comma's place.
    check_golden(TextRows{
        GOLD(TRANSFORM(-123.45, "99,999,999.99"), "      -123.45"),
        GOLD(TRANSFORM(-1234.5, "99,999,999.99"), "    -1,234.50"),
        GOLD(TRANSFORM(-12.5, "99,999,999.99"), "       -12.50"),
        GOLD(TRANSFORM(-0.5, "99,999,999.99"), "        -0.50"),
        GOLD(TRANSFORM(-123456.78, "99,999,999.99"), "  -123,456.78"),
        GOLD(TRANSFORM(-1234567.5, "99,999,999.99"), "-1,234,567.50"),
        GOLD(TRANSFORM(-123.45, "99999,999.99"), "     -123.45"),
        GOLD(TRANSFORM(-123.45, "999,999,999.99"), "       -123.45"),
        GOLD(TRANSFORM(-123456789.0, "999,999,999,999"), "   -123,456,789"),
        GOLD(TRANSFORM(-123.0, "999,999,999,999"), "           -123"),
        GOLD(TRANSFORM(-5, "9,999"), "   -5"),
        GOLD(TRANSFORM(-123, "9,999"), " -123"),
        GOLD(TRANSFORM(-12, "9,999"), "  -12"),
        GOLD(TRANSFORM(5, "9,999"), "    5"),
        GOLD(TRANSFORM(1234, "9,999"), "1,234"),
    });
}

// Each group checks the largest value, the next one up, the most negative and the next one down.
// The most negative value has one digit fewer because the minus takes a place. In "9,999" the
// value -999 prints " -999" with the minus on the comma, and "9" can show no negative at all, so
// -1 overflows. '#' places act like '9'. 99.95 in "99.9" rounds to 100.0 and overflows.
TEST(TransformNumber, LargestAndMostNegativeOfEachPictureAndOneBeyond) {
    check_golden(TextRows{
        GOLD(TRANSFORM(99999999.99, "99,999,999.99"), "99,999,999.99"),
        GOLD(TRANSFORM(100000000, "99,999,999.99"), "**********.**"),
        GOLD(TRANSFORM(-9999999.99, "99,999,999.99"), "-9,999,999.99"),
        GOLD(TRANSFORM(-10000000, "99,999,999.99"), "**********.**"),

        GOLD(TRANSFORM(999999999.99, "999999,999.99"), "999999,999.99"),
        GOLD(TRANSFORM(1000000000, "999999,999.99"), "**********.**"),
        GOLD(TRANSFORM(-99999999.99, "999999,999.99"), "-99999,999.99"),
        GOLD(TRANSFORM(-100000000, "999999,999.99"), "**********.**"),

        GOLD(TRANSFORM(99999999.99, "99999,999.99"), "99999,999.99"),
        GOLD(TRANSFORM(100000000, "99999,999.99"), "*********.**"),
        GOLD(TRANSFORM(-9999999.99, "99999,999.99"), "-9999,999.99"),
        GOLD(TRANSFORM(-10000000, "99999,999.99"), "*********.**"),

        GOLD(TRANSFORM(999999999.99, "999,999,999.99"), "999,999,999.99"),
        GOLD(TRANSFORM(1000000000, "999,999,999.99"), "***********.**"),
        GOLD(TRANSFORM(-99999999.99, "999,999,999.99"), "-99,999,999.99"),
        GOLD(TRANSFORM(-100000000, "999,999,999.99"), "***********.**"),

        GOLD(TRANSFORM(999999999999.0, "999,999,999,999"), "999,999,999,999"),
        GOLD(TRANSFORM(1000000000000.0, "999,999,999,999"), "***************"),
        GOLD(TRANSFORM(-99999999999.0, "999,999,999,999"), "-99,999,999,999"),
        GOLD(TRANSFORM(-100000000000.0, "999,999,999,999"), "***************"),

        GOLD(TRANSFORM(9999, "9,999"), "9,999"),
        GOLD(TRANSFORM(10000, "9,999"), "*****"),
        GOLD(TRANSFORM(-999, "9,999"), " -999"),
        GOLD(TRANSFORM(-1000, "9,999"), "*****"),

        GOLD(TRANSFORM(999.99, "999.99"), "999.99"),
        GOLD(TRANSFORM(1000, "999.99"), "***.**"),
        GOLD(TRANSFORM(-99.99, "999.99"), "-99.99"),
        GOLD(TRANSFORM(-100, "999.99"), "***.**"),
        GOLD(TRANSFORM(12.5, "999.99"), " 12.50"),

        GOLD(TRANSFORM(999.9999, "999.9999"), "999.9999"),
        GOLD(TRANSFORM(1000, "999.9999"), "***.****"),
        GOLD(TRANSFORM(-99.9999, "999.9999"), "-99.9999"),
        GOLD(TRANSFORM(-100, "999.9999"), "***.****"),
        GOLD(TRANSFORM(0.12345, "999.9999"), "  0.1235"),

        GOLD(TRANSFORM(99.9, "99.9"), "99.9"),
        GOLD(TRANSFORM(99.95, "99.9"), "**.*"),
        GOLD(TRANSFORM(-9.9, "99.9"), "-9.9"),
        GOLD(TRANSFORM(-10, "99.9"), "**.*"),
        GOLD(TRANSFORM(99.99, "99.99"), "99.99"),
        GOLD(TRANSFORM(-9.99, "99.99"), "-9.99"),
        GOLD(TRANSFORM(100, "99.99"), "**.**"),

        GOLD(TRANSFORM(9999, "9999"), "9999"),
        GOLD(TRANSFORM(10000, "9999"), "****"),
        GOLD(TRANSFORM(-999, "9999"), "-999"),
        GOLD(TRANSFORM(999, "999"), "999"),
        GOLD(TRANSFORM(1000, "999"), "***"),
        GOLD(TRANSFORM(-99, "999"), "-99"),
        GOLD(TRANSFORM(-100, "999"), "***"),
        GOLD(TRANSFORM(7, "999"), "  7"),
        GOLD(TRANSFORM(99, "99"), "99"),
        GOLD(TRANSFORM(-9, "99"), "-9"),
        GOLD(TRANSFORM(-10, "99"), "**"),
        GOLD(TRANSFORM(9, "9"), "9"),
        GOLD(TRANSFORM(10, "9"), "*"),
        GOLD(TRANSFORM(-1, "9"), "*"),
        GOLD(TRANSFORM(0, "9"), "0"),
        GOLD(TRANSFORM(42, "##"), "42"),
        GOLD(TRANSFORM(1234.5, "#,###.##"), "1,234.50"),
    });
}

// With no picture the number prints with the default decimals after 10 characters. 1234.5 gives
// six blanks, 1234 and ".50". With 0 decimals it rounds to 1235 and drops the point.
TEST(TransformNumber, EmptyPictureUsesTheDefaultDecimals) {
    EXPECT_EQ(TRANSFORM(1234.5, ""), "      1234.50");
    SET_DECIMALS(0);
    EXPECT_EQ(TRANSFORM(1234.5, ""), "      1235");
    // Puts the setting back to 2, the value the first expectation ran with, so tests run later see
    // it.
    SET_DECIMALS(2);
}

TEST(TransformNumber, AppendWritesAfterExistingTextWithoutDisturbingIt) {
    // The minus rule looks back two places; it must never reach into text already in the buffer.
    std::string buf = "AB";
    // "AB" stays and " -123" follows it, with the minus on the comma's place as in plain
    // TRANSFORM.
    TRANSFORM_APPEND(buf, -123, "9,999");
    EXPECT_EQ(buf, "AB -123");
    // The '-' already in the buffer lies within the two-place look-back of the new text; with
    // picture ",9" the value 5 must add only " 5" and leave "X-" as it was.
    buf = "X-";
    TRANSFORM_APPEND(buf, 5, ",9");
    EXPECT_EQ(buf, "X- 5");
}

// '!' upper-cases the character at its place, and the other picture characters copy theirs
// unchanged. The result is cut to the picture's length but never padded, so "short" under 30
// places stays five characters and "7" under "999" stays "7". "@!" upper-cases the whole text at
// its full length, and an empty picture returns the text as is.
TEST(TransformText, CharacterPictures) {
    // A picture of 30 places cuts the 40-character string to its first 30.
    const std::string thirty(30, 'X');
    const std::string forty = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    check_golden(TextRows{
        GOLD(TRANSFORM(std::string("abc"), "!"), "A"),
        GOLD(TRANSFORM(std::string("abc"), "##"), "ab"),
        GOLD(TRANSFORM(std::string("ab"), "!!!"), "AB"),
        GOLD(TRANSFORM(std::string("a1-z"), "!!!!"), "A1-Z"),
        // Only a-z are upper-cased: accented letters in code page 850 pass unchanged.
        GOLD(TRANSFORM(std::string("se\xA4or \x82\x84"), "!!!!!!!!"), "SE\xA4OR \x82\x84"),
        GOLD(TRANSFORM(std::string("se\xA4or  "), "@!"), "SE\xA4OR  "),
        GOLD(TRANSFORM(std::string(""), "@!"), ""),
        GOLD(TRANSFORM(forty, thirty), forty.substr(0, 30)),
        GOLD(TRANSFORM(std::string("short"), thirty), "short"),
        GOLD(TRANSFORM(std::string("12345678"), "99999"), "12345"),
        GOLD(TRANSFORM(std::string("7"), "999"), "7"),
        GOLD(TRANSFORM(std::string("2"), "#"), "2"),
        GOLD(TRANSFORM(std::string("-1.5"), "####"), "-1.5"),
        GOLD(TRANSFORM(std::string("as is"), ""), "as is"),
    });
}

}  // namespace
}  // namespace tlv
