// The date type, the date format state, DTOC and CTOD.
#include <string>

#include "runtime/format/format.h"
#include "tests/runtime/format/golden.h"

namespace tlv {
namespace {

using test::check_golden;
using test::TextRows;

// Every test starts and ends in the standing format with the standard epoch.
class DateFormat : public ::testing::Test {
protected:
    // SetUp and TearDown both reset, because the date format and epoch are shared state that
    // outlives a test; a test that changes them or fails midway still leaves the next one in the
    // standing format.
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // "dd-mm-yy" with epoch 1930 is what the rows below assume, e.g. two-digit years 30..99 read
    // as 1930..1999 and 00..29 as 2000..2029.
    static void reset() {
        SET_DATE_FORMAT("dd-mm-yy");
        SET_EPOCH(1930);
    }
    // No zero padding, so 1 Dec 2019 gives "2019-12-1"; putting the three parts in one string
    // shows all of them in a single failure message.
    static std::string ymd_of(Date d) {
        int y, m, dd;
        d.ymd(y, m, dd);
        return std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(dd);
    }
};

const Date kNewYearsEve = Date::from_ymd(2019, 12, 31);

TEST(DateType, FromYmdKnowsTheCalendar) {
    // jd is the day number from_ymd gives; 0 is the empty date, given for every impossible day and
    // for years outside 1..9999, such as 0, 10000 and -5.
    struct Row { int y, m, d; long jd; };
    const Row rows[] = {
        {2019, 12, 31, 2458849}, {2000, 1, 1, 2451545}, {1, 1, 1, 1721426}, {9999, 12, 31, 5373484},
        {2020, 2, 29, 2458909},  {2000, 2, 29, 2451604},
        // Days that do not exist give the empty date.
        {2019, 2, 29, 0}, {1900, 2, 29, 0}, {2019, 4, 31, 0}, {2019, 2, 30, 0}, {2019, 13, 1, 0},
        {2019, 0, 1, 0},  {2019, 1, 0, 0},  {2019, 1, 32, 0}, {0, 1, 1, 0},     {10000, 1, 1, 0},
        {-5, 3, 3, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Date::from_ymd(r.y, r.m, r.d).jd, r.jd) << r.y << "-" << r.m << "-" << r.d;
}

TEST(DateType, DayNumbersAreConsecutiveAndRoundTrip) {
    // Walk the calendar by hand from 1 Jan 1600 to 31 Dec 2400: each next day is the next number.
    const int days_in[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The walk starts from from_ymd's own number for 1 Jan 1600, so it checks that numbers are
    // consecutive; the absolute values are pinned by the table above.
    long jd = Date::from_ymd(1600, 1, 1).jd;
    for (int y = 1600; y <= 2400; ++y) {
        // Gregorian rule: 1700, 1800, 1900 and 2100 are not leap years, while 2000 and 2400 are,
        // so the walk crosses both kinds of century.
        bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        for (int m = 1; m <= 12; ++m) {
            int last = days_in[m - 1] + (m == 2 && leap ? 1 : 0);
            // jd advances with d, so after the last day of a month it already holds the next
            // month's first number.
            for (int d = 1; d <= last; ++d, ++jd) {
                Date date = Date::from_ymd(y, m, d);
                ASSERT_EQ(date.jd, jd) << y << "-" << m << "-" << d;
                int yy, mm, dd;
                date.ymd(yy, mm, dd);
                ASSERT_TRUE(yy == y && mm == m && dd == d) << y << "-" << m << "-" << d;
            }
            // One past the month's end must be refused, e.g. 29 Feb 1900 or 31 Apr.
            ASSERT_TRUE(Date::from_ymd(y, m, last + 1).empty()) << y << "-" << m;
        }
    }
}

TEST(DateType, EmptyDateAndOrdering) {
    Date empty;
    EXPECT_TRUE(empty.empty());
    // The 9s are overwritten only if ymd writes all three parts, so a zero sum shows it wrote the
    // empty date's parts.
    int y = 9, m = 9, d = 9;
    empty.ymd(y, m, d);
    EXPECT_EQ(y + m + d, 0);
    EXPECT_LT(Date::from_ymd(2019, 12, 31), Date::from_ymd(2020, 1, 1));
    EXPECT_EQ(Date::from_ymd(2019, 12, 31), kNewYearsEve);
    Date today = DATE_TODAY();
    ASSERT_FALSE(today.empty());
    today.ymd(y, m, d);
    // Today depends on the clock, so only a lower bound on the year is checked.
    EXPECT_GE(y, 2019);
}

TEST_F(DateFormat, DtocInEachFormat) {
    struct Row { const char* fmt; std::string eve, empty, first_feb_2003; };
    const Row rows[] = {
        {"dd-mm-yy", "31-12-19", "  -  -  ", "01-02-03"},
        {"ddmmyy", "311219", "      ", "010203"},
        {"yyyymmdd", "20191231", "        ", "20030201"},
        {"dd.mm.yyyy", "31.12.2019", "  .  .    ", "01.02.2003"},
        {"dd-mm-yyyy", "31-12-2019", "  -  -    ", "01-02-2003"},
        {"DD/MM/YYYY", "31/12/2019", "  /  /    ", "01/02/2003"},
        {"mm-dd-yy", "12-31-19", "  -  -  ", "02-01-03"},
    };
    // In each format the empty date prints as blanks with the separators kept, and those blanks
    // read back as the empty date.
    for (const Row& r : rows) {
        SET_DATE_FORMAT(r.fmt);
        EXPECT_EQ(DTOC(kNewYearsEve), r.eve) << r.fmt;
        EXPECT_EQ(DTOC(Date{}), r.empty) << r.fmt;
        EXPECT_EQ(DTOC(Date::from_ymd(2003, 2, 1)), r.first_feb_2003) << r.fmt;
        EXPECT_EQ(CTOD(r.eve), kNewYearsEve) << r.fmt;
        EXPECT_TRUE(CTOD(r.empty).empty()) << r.fmt;
    }
    SET_DATE_FORMAT("dd.mm.yyyy");
    // A year below 1000 is padded to four digits in a four-digit format.
    EXPECT_EQ(DTOC(Date::from_ymd(999, 1, 5)), "05.01.0999");
    // An empty export date reads back as the number 0.
    SET_DATE_FORMAT("yyyymmdd");
    // All blanks give VAL 0, as in VAL's own table.
    EXPECT_EQ(VAL(DTOC(Date{})), 0.0);
    EXPECT_EQ(VAL(DTOC(kNewYearsEve)), 20191231.0);
}

TEST_F(DateFormat, CtodReadsEveryDayBackInEachFormat) {
    const char* formats[] = {"dd-mm-yy", "ddmmyy", "yyyymmdd", "dd.mm.yyyy"};
    for (const char* fmt : formats) {
        SET_DATE_FORMAT(fmt);
        // Two-digit years cover one hundred years from the epoch.
        const bool four = CENTURY();
        Date from = Date::from_ymd(four ? 1800 : 1930, 1, 1);
        Date to = Date::from_ymd(four ? 2200 : 2029, 12, 31);
        // Stepping jd by one moves one day, which the consecutive-number test above backs.
        for (Date d = from; d <= to; d.jd += 1)
            ASSERT_EQ(CTOD(DTOC(d)), d) << fmt << " " << DTOC(d);
    }
}

TEST_F(DateFormat, CtodRefusesWhatIsNotADay) {
    // Impossible days, non-digits, blanks inside a field, text too short or too long, signs, and a
    // four-digit year in a two-digit format are all refused.
    const char* refused[] = {
        "31-02-19", "29-02-19", "31-04-19", "32-01-19", "00-01-19", "15-13-19", "15-00-19",
        "1a-01-19", "1 -12-19", "31-12-1 ", "31-12-  ", "  -12-19", "31-12", "31-12-19x",
        "-1-12-19", "+1-12-19", "31-12-2019",
    };
    for (const char* text : refused) EXPECT_TRUE(CTOD(text).empty()) << '"' << text << '"';
    // Blank texts are the empty date too.
    for (const char* text : {"", "        ", "  -  -  "})
        EXPECT_TRUE(CTOD(text).empty()) << '"' << text << '"';
    // Accepted: a day written with a leading blank, other separators, trailing blanks, leap days.
    EXPECT_EQ(ymd_of(CTOD(" 1-12-19")), "2019-12-1");
    // The separator need not match the format's "-".
    EXPECT_EQ(ymd_of(CTOD("31/12/19")), "2019-12-31");
    EXPECT_EQ(ymd_of(CTOD("31-12-19  ")), "2019-12-31");
    EXPECT_EQ(ymd_of(CTOD("29-02-20")), "2020-2-29");
    EXPECT_EQ(ymd_of(CTOD("29-02-00")), "2000-2-29");
    SET_DATE_FORMAT("yyyymmdd");
    // Year 0 is refused here as from_ymd refuses it.
    EXPECT_TRUE(CTOD("00001231").empty());
    EXPECT_TRUE(CTOD("20190230").empty());
    EXPECT_EQ(ymd_of(CTOD("19000228")), "1900-2-28");
    EXPECT_TRUE(CTOD("19000229").empty());
}

TEST_F(DateFormat, TwoDigitYearsAroundTheEpoch) {
    struct Row { int epoch; const char* text; const char* ymd; };
    // Each two-digit year reads as the year from epoch to epoch+99 ending in those digits: with
    // 1930, "29" is 2029 and "30" is 1930.
    const Row rows[] = {
        {1930, "01-01-29", "2029-1-1"}, {1930, "01-01-30", "1930-1-1"},
        {1930, "31-12-99", "1999-12-31"}, {1930, "01-01-00", "2000-1-1"},
        {1950, "01-01-49", "2049-1-1"}, {1950, "01-01-50", "1950-1-1"},
        {2000, "01-01-99", "2099-1-1"}, {2000, "01-01-00", "2000-1-1"},
    };
    for (const Row& r : rows) {
        SET_EPOCH(r.epoch);
        EXPECT_EQ(ymd_of(CTOD(r.text)), r.ymd) << r.epoch << " " << r.text;
    }
    SET_EPOCH(1930);
    EXPECT_EQ(EPOCH(), 1930);
    EXPECT_EQ(DTOC(Date::from_ymd(2029, 6, 1)), "01-06-29");
    // Only two digits are kept, so 1929 shows the same as 2029 and reads back through CTOD as
    // 2029.
    EXPECT_EQ(DTOC(Date::from_ymd(1929, 6, 1)), "01-06-29");   // shown in two digits all the same
}

TEST_F(DateFormat, CenturyFlagFollowsTheFirstRunOfY) {
    struct Row { const char* fmt; bool century; };
    // CENTURY is true only when the first run of y holds four or more: "yy-yyyy" is false,
    // "dd-mm-yyy" false, "yyyyy" true; DATE_FORMAT returns the text as set, case kept.
    const Row rows[] = {
        {"dd-mm-yy", false},  {"ddmmyy", false},    {"yyyymmdd", true}, {"dd.mm.yyyy", true},
        {"dd-mm-yyyy", true}, {"YYYY/MM/DD", true}, {"dd-mm-yyy", false}, {"yy-yyyy", false},
        {"yyyyy", true},      {"dd-mm", false},
    };
    for (const Row& r : rows) {
        SET_DATE_FORMAT(r.fmt);
        EXPECT_EQ(CENTURY(), r.century) << r.fmt;
        EXPECT_EQ(DATE_FORMAT(), r.fmt);
    }
}

TEST_F(DateFormat, TwoStepRestoreAlwaysGivesTheStandingFormat) {
    for (const char* temporary : {"yyyymmdd", "dd.mm.yyyy", "ddmmyy", "dd-mm-yy"}) {
        SET_DATE_FORMAT(temporary);
        RESTORE_STANDING_DATE_FORMAT();
        EXPECT_EQ(DATE_FORMAT(), "dd-mm-yy") << temporary;
        EXPECT_FALSE(CENTURY()) << temporary;
        EXPECT_EQ(DTOC(kNewYearsEve), "31-12-19") << temporary;
    }
    // The same two steps written out as the program does them.
    SET_DATE_FORMAT("yyyymmdd");
    EXPECT_TRUE(CENTURY());
    // Going through a two-digit format makes CENTURY false, so the next line's choice lands on the
    // standing "dd-mm-yy".
    SET_DATE_FORMAT("ddmmyy");
    EXPECT_FALSE(CENTURY());
    SET_DATE_FORMAT(CENTURY() ? "dd-mm-yyyy" : "dd-mm-yy");
    EXPECT_EQ(DATE_FORMAT(), "dd-mm-yy");
}

}  // namespace
}  // namespace tlv
