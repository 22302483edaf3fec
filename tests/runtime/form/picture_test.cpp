// Edit templates: width, accepted characters, display text and reading a
// buffer back, for every picture the program uses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runtime/form/picture.h"

namespace tlv {
namespace {

struct WidthCase {
    FieldType type;
    const char* picture;
    int var_length;
    int width;
};

TEST(EditTemplate, WidthOfEveryPicture) {
    const WidthCase cases[] = {
        {FieldType::Character, "!", 1, 1},
        {FieldType::Character, "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!", 40, 35},
        {FieldType::Character, "@!", 25, 25},
        {FieldType::Character, "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX", 3, 30},
        {FieldType::Character, "#", 1, 1},
        {FieldType::Character, "#############", 13, 13},
        {FieldType::Character, "999999999", 9, 9},
        {FieldType::Character, "", 17, 17},
        {FieldType::Date, "", 0, 8},
        {FieldType::Numeric, "999", 0, 3},
        {FieldType::Numeric, "9,999", 0, 5},
        {FieldType::Numeric, "999,999,999,999", 0, 15},
        {FieldType::Numeric, "99.9", 0, 4},
        {FieldType::Numeric, "999.9999", 0, 8},
        {FieldType::Numeric, "99,999,999.99", 0, 13},
        {FieldType::Numeric, "99999,999.99", 0, 12},
        {FieldType::Numeric, "999,999,999.99", 0, 14},
    };
    for (const WidthCase& c : cases) {
        const EditTemplate t = EditTemplate::compile(c.type, c.picture, c.var_length);
        EXPECT_EQ(t.width(), c.width) << "picture \"" << c.picture << "\"";
        EXPECT_EQ(static_cast<int>(t.blank().size()), c.width) << "picture \"" << c.picture << "\"";
    }
}

TEST(EditTemplate, NumericWithoutPictureHasTenDigitsAndTheDecimalsInUse) {
    const int saved = DECIMALS();
    SET_DECIMALS(2);
    const EditTemplate t = EditTemplate::compile(FieldType::Numeric, "", 0);
    EXPECT_EQ(t.width(), 13);
    EXPECT_EQ(t.text(1234.5), "      1234.50");
    SET_DECIMALS(saved);
}

// Characters each character picture position takes, and what it writes.
struct AcceptCase {
    const char* picture;
    const char* typed;     // characters tried in turn
    const char* written;   // what each one writes; '~' = refused
};

TEST(EditTemplate, CharacterPicturesAccept) {
    const AcceptCase cases[] = {
        // Spanish letters get their capitals too (n-tilde, u-umlaut, a-acute); sharp s, the
        // ordinal indicators and the box characters are kept.
        {"!", "az AZ09.-\xA4\x81\xA0\xE1\xA6\xA7\xCD", "AZ AZ09.-\xA5\x9A\xB5\xE1\xA6\xA7\xCD"},
        {"X", "az AZ09.-\xA4", "az AZ09.-\xA4"},
        {"9", "09a .+-", "09~~~~~"},
        {"#", "09 .+-a*,", "09 .+-~~~"},
        {"@!", "az\xA4\x87", "AZ\xA5\x80"},
        {"@! XX", "a\xA4", "A\xA5"},
        {"", "az 9", "az 9"},
    };
    for (const AcceptCase& c : cases) {
        const EditTemplate t = EditTemplate::compile(FieldType::Character, c.picture, 1);
        const std::string typed = c.typed, written = c.written;
        ASSERT_EQ(typed.size(), written.size());
        for (size_t i = 0; i < typed.size(); ++i) {
            const auto got = t.accept(0, static_cast<unsigned char>(typed[i]));
            const std::string shown = got ? std::string(1, *got) : "~";
            EXPECT_EQ(shown, std::string(1, written[i]))
                << "picture \"" << c.picture << "\" typed '" << typed[i] << "'";
        }
    }
}

TEST(EditTemplate, NumericAndDatePlacesAccept) {
    const EditTemplate n = EditTemplate::compile(FieldType::Numeric, "9,999.99", 0);
    // Places: 0 digit, 1 ",", 2-4 digits, 5 ".", 6-7 decimals.
    EXPECT_FALSE(n.editable(1));
    EXPECT_FALSE(n.editable(5));
    EXPECT_EQ(n.next(0), 2);
    EXPECT_EQ(n.next(4), 6);
    EXPECT_EQ(n.accept(0, '7').value_or('~'), '7');
    EXPECT_EQ(n.accept(0, '-').value_or('~'), '-');   // a sign on an integer place
    EXPECT_EQ(n.accept(6, '-').value_or('~'), '~');   // not on a decimal place
    EXPECT_EQ(n.accept(0, 'a').value_or('~'), '~');
    EXPECT_EQ(n.accept(0, ' ').value_or('~'), '~');

    const EditTemplate d = EditTemplate::compile(FieldType::Date, "", 0);
    EXPECT_EQ(d.blank(), "  -  -  ");
    EXPECT_FALSE(d.editable(2));
    EXPECT_FALSE(d.editable(5));
    EXPECT_EQ(d.accept(0, '3').value_or('~'), '3');
    EXPECT_EQ(d.accept(0, '-').value_or('~'), '~');
}

TEST(EditTemplate, DisplayText) {
    struct Case {
        FieldType type;
        const char* picture;
        FieldValue value;
        const char* text;
    };
    const Case cases[] = {
        {FieldType::Numeric, "99,999,999.99", 1234.5, "     1,234.50"},
        {FieldType::Numeric, "99,999,999.99", -1234.5, "    -1,234.50"},
        {FieldType::Numeric, "9,999", 999.0, "  999"},
        {FieldType::Numeric, "999", -1.0, " -1"},
        {FieldType::Character, "!!!", std::string("ab"), "AB "},  // padded, upper-cased
        {FieldType::Character, "@!", std::string("ab\xA4"), "AB\xA5"},
        // A name stored before the Spanish capitals is shown upper-cased: "mecAnicos" (a-acute).
        {FieldType::Character, "!!!!!!!!!", std::string("MEC\xA0NICOS"), "MEC\xB5NICOS"},
        {FieldType::Character, "XX", std::string("abcd"), "ab"},
        {FieldType::Date, "", Date::from_ymd(2019, 2, 28), "28-02-19"},
        {FieldType::Date, "", Date{}, "  -  -  "},
    };
    for (const Case& c : cases) {
        const EditTemplate t = EditTemplate::compile(c.type, c.picture, 3);
        EXPECT_EQ(t.text(c.value), c.text) << "picture \"" << c.picture << "\"";
    }
}

TEST(EditTemplate, ReadingABufferBack) {
    const EditTemplate amount = EditTemplate::compile(FieldType::Numeric, "99,999,999.99", 0);
    struct NumCase {
        const char* buffer;
        double value;
    };
    const NumCase nums[] = {
        {"12,34 ,   .5 ", 1234.5},    // typed from the left, blanks and separators skipped
        {"     1,234.50", 1234.5},
        {"-1,23 ,   .  ", -123},
        {"  ,   ,   . 5", 0.05},      // a blank decimal place is a 0
        {"  ,   ,   .  ", 0},
        {"- ,   ,   .  ", 0},          // a lone sign is zero, not minus zero
    };
    for (const NumCase& c : nums) {
        const auto v = amount.value(c.buffer, 0.0);
        ASSERT_TRUE(v) << c.buffer;
        EXPECT_EQ(std::get<double>(*v), c.value) << c.buffer;
        if (c.value == 0) {
            EXPECT_FALSE(std::signbit(std::get<double>(*v))) << "negative zero from " << c.buffer;
        }
    }

    // A character field keeps the part of the variable beyond its width.
    const EditTemplate three = EditTemplate::compile(FieldType::Character, "!!!", 8);
    EXPECT_EQ(std::get<std::string>(*three.value("XYZ", std::string("abcdefgh"))), "XYZdefgh");

    const EditTemplate date = EditTemplate::compile(FieldType::Date, "", 0);
    EXPECT_EQ(std::get<Date>(*date.value("28-02-19", Date{})), Date::from_ymd(2019, 2, 28));
    EXPECT_EQ(std::get<Date>(*date.value("  -  -  ", Date{})), Date{});  // blank: the empty date
    EXPECT_FALSE(date.value("31-02-19", Date{}));                          // no such day
    EXPECT_FALSE(date.value("3 -02-19", Date{}));
}

}  // namespace
}  // namespace tlv
