// The conversions of the previous year's import that stand on their own: the tax period moved one
// year on, and the first characteristics row rebuilt character by character.
#include <gtest/gtest.h>

#include <string>

#include "admin/import.h"
#include "runtime/table/dbf.h"

namespace {

using tlv::admin::Period;
using tlv::table::jd_from_ymd;

std::string dmy(long jd) {
    if (jd == 0) return "empty";
    int y, m, d;
    tlv::table::ymd_from_jd(jd, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d, m, y);
    return buf;
}

TEST(ShiftPeriod, MovesBothDatesOneCalendarYear) {
    struct Case {
        int y0, m0, d0, y1, m1, d1;
        const char* periodo;
        const char* ini;
        const char* fin;
        const char* new_periodo;
    };
    const Case cases[] = {
        // The calendar year becomes this year's calendar year.
        {2018, 1, 1, 2018, 12, 31, "1", "01-01-2019", "31-12-2019", "1"},
        // A period across February 2020: one calendar year, not 365 days (which gives 29-06-2020).
        {2018, 7, 1, 2019, 6, 30, "2", "01-07-2019", "30-06-2020", "2"},
        {2018, 3, 15, 2019, 3, 14, "2", "15-03-2019", "14-03-2020", "2"},
        // Ending on the last day of February: the last day of February of the next year.
        {2018, 3, 1, 2019, 2, 28, "2", "01-03-2019", "29-02-2020", "2"},
        {2019, 3, 1, 2020, 2, 29, "2", "01-03-2020", "28-02-2021", "2"},
        // A short period keeps its kind; a start on 29 February moves to 1 March.
        {2018, 4, 1, 2018, 10, 15, "3", "01-04-2019", "15-10-2019", "3"},
        {2016, 2, 29, 2017, 2, 28, "2", "01-03-2017", "28-02-2018", "2"},
        // A period starting on 1 January becomes the calendar year, whatever its end.
        {2018, 1, 1, 2018, 6, 30, "3", "01-01-2019", "31-12-2019", "1"},
    };
    for (const auto& c : cases) {
        Period p = tlv::admin::shift_period({jd_from_ymd(c.y0, c.m0, c.d0), jd_from_ymd(c.y1, c.m1, c.d1), c.periodo});
        EXPECT_EQ(dmy(p.perini), c.ini) << c.ini;
        EXPECT_EQ(dmy(p.perfin), c.fin) << c.ini;
        EXPECT_EQ(p.periodo, c.new_periodo) << c.ini;
    }
    Period empty = tlv::admin::shift_period({0, 0, " "});
    EXPECT_EQ(empty.perini, 0);
    EXPECT_EQ(empty.perfin, 0);
    EXPECT_EQ(empty.periodo, " ");
}

TEST(FirstCharacteristicsRow, RebuiltPositionByPosition) {
    // Old row: every position holds a character of its own, so a character taken from the wrong
    // position shows.
    const std::string old =
        //        1         2         3         4         5         6         7         8
        // 345678901234567890123456789012345678901234567890123456789012345678901234567890
        "3x21y+ABCDEFGH000012aaaaaa000034bbbbbbCCCCPCGT+M+abcSzzzzPQRSTUVWXYZ0qqqqqqqqqqq";
    ASSERT_EQ(old.size(), 80u);
    const std::string expected =
        "3 2+y ABCDEFGH000012000012000034000034 8  PCGT M abcS    PQRSTUVWXYZ030-03-20";
    ASSERT_EQ(expected.size(), 77u);
    EXPECT_EQ(tlv::admin::convert_first_i3(old), expected);
    // Character 4 becomes "+" only for "1" or "2"; a short old text reads as blanks.
    struct Mark {
        char old4;
        char new4;
    };
    for (Mark m : {Mark{'1', '+'}, Mark{'2', '+'}, Mark{'3', ' '}, Mark{' ', ' '}, Mark{'+', ' '}}) {
        std::string row = "0 0" + std::string(1, m.old4);
        std::string got = tlv::admin::convert_first_i3(row);
        ASSERT_EQ(got.size(), 77u);
        EXPECT_EQ(got[3], m.new4) << m.old4;
        EXPECT_EQ(got.substr(38, 4), " 8  ");
        EXPECT_EQ(got.substr(69), "30-03-20");
    }
    EXPECT_EQ(tlv::admin::convert_second_i3(old), old.substr(30, 30));
}

}  // namespace
