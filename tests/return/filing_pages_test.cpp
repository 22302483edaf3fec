// Worked files for the tax pages: offsetting negative bases, deductions over several lines, a
// cooperative, a transparent entity whose partners take two sheets, joint taxation, and the
// adjustments whose totals reconcile with the base. Each record is compared whole against the
// design's empty record with the stated values laid over it, and every file passes the check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ui/dialogs.h"
#include "filing_support.h"
#include "return/filing_pages.h"
#include "runtime/console/cp850.h"

using namespace tlv;
using namespace filing_test;
using namespace tlv::model;

namespace {

constexpr int kN = 12;

void company(const std::string& regime, std::initializer_list<int> flags = {}, const Named& more = {}) {
    add_company(kN);
    put_texts(kN, "I3", {characteristics(regime, flags, more)});
    put_amounts(kN, "L5", {{L5_STATE_RESULT, 0.0}});
}

filing::Composed file() {
    const filing::Composed f = compose(kN);
    EXPECT_TRUE(f.ok()) << cp850_to_utf8(f.refusal);
    return f;
}

void expect_record(const filing::Composed& f, const std::string& code, const std::vector<std::pair<int, std::string>>& values,
                   int sheet = 1) {
    const std::vector<Record> rs = records_of(f.bytes, code);
    ASSERT_GE(static_cast<int>(rs.size()), sheet) << code;
    EXPECT_EQ(first_difference(rs[static_cast<size_t>(sheet - 1)].bytes, expected(code, values, sheet == 1 ? ' ' : 'C')), "")
        << code << " sheet " << sheet;
}

std::string c(double v) { return cents(std::llround(v * 100)); }

}  // namespace

TEST(FilingPages, NegativeBasesAreOffsetRowByRowAgainstTheAmountOffsetOnPage15) {
    tlvtest::ProgramFixture pf;
    company("0");
    put_amounts(kN, "D5", {{1, 1000}, {2, 2000}, {3, 500}});
    put_amounts(kN, "A6", {{A6_OFFSET, 2500}, {A6_BASE, 7000}});
    const filing::Composed f = file();
    expect_record(f, "15000", {{13, c(1000) + c(1000) + c(0)},
                               {64, c(2000) + c(1500) + c(500)},
                               {115, c(500) + c(0) + c(500)},
                               {1186, c(3500) + c(2500) + c(1000)}});
}

TEST(FilingPages, AYearsNegativeBaseIsShownAsAPositiveAmountOnPage15) {
    tlvtest::ProgramFixture pf;
    company("0");
    put_amounts(kN, "A6", {{A6_BASE, -800}});
    const filing::Composed f = file();
    expect_record(f, "15000", {{1237, c(800) + c(800)}});
}

TEST(FilingPages, DeductionsOverSeveralLinesShareTheirLimitsInOrderOnPages16BTo18) {
    tlvtest::ProgramFixture pf;
    company("0");
    put_amounts(kN, "D1", {{2, 300}, {3, 400}, {4, 500}, {9, 1000}, {10, 2000}, {D1_FIRST_GROUP_APPLIED, 600},
                           {D1_RESEARCH_APPLIED, 1500}});
    put_amounts(kN, "D2", {{1, 700}, {20, 300}, {D2_RESEARCH_APPLIED, 2000}});
    const filing::Composed f = file();
    expect_record(f, "16B00", {{13, c(300) + c(300)},
                               {47, c(400) + c(300) + c(100)},
                               {98, c(500) + c(0) + c(500)},
                               {353, c(1200) + c(600) + c(600)}});
    // Line 9 takes 1,000.00, line 10 the 500.00 left of D1's limit; D2 goes on with the same sum
    // under its own limit: 500.00 of line 1, nothing of line 20.
    expect_record(f, "17000", {{200, c(1000) + c(1000) + c(0)}, {251, c(2000) + c(500) + c(1500)}, {1526, c(700) + c(500) + c(200)}});
    expect_record(f, "18000", {{13 + 51 * 5, c(300) + c(0) + c(300)},
                               {2920, c(300) + c(0) + c(300)},
                               {2971, c(4000) + c(2000) + c(2000)}});
}

TEST(FilingPages, ACooperativeShowsItsResultsAndOffsetsItsNegativeTaxAmountsOnPage22Only) {
    tlvtest::ProgramFixture pf;
    company("4", {}, {{"TYPE", "1"}});
    put_amounts(kN, "CO", {{CO_COOP_RESULT, 9000}, {CO_OTHER_RESULT, 1000}, {CO_COOP_SUBTRACTED[0], 500},
                           {CO_COOP_NET, 8500}, {CO_OTHER_NET, 1000}, {CO_COOP_BASE, 8500}, {CO_OTHER_BASE, 1000}});
    put_amounts(kN, "L1", {{L1_COOP_BASE, 8500}, {L1_OTHER_BASE, 1000}, {L1_RATE, 20}, {L1_GROSS, 1950},
                           {L1_COOP_OFFSET, 300}, {L1_AFTER_COOP, 1650}});
    put_amounts(kN, "D5", {{1, 200}, {2, 400}});
    put_amounts(kN, "D7", {{D7_SINGLE, 50}});   // a deduction that brings page 15 in
    put_amounts(kN, "A6", {{A6_BASE, 9500}});
    const filing::Composed f = file();
    EXPECT_EQ(record_of(f.bytes, "01000").at(157, 3), "100");
    expect_record(f, "14000", {{13, c(9500)},
                               {30, c(8500) + c(1000)},
                               {183, "2000"},
                               {187, c(1950)},
                               {306, c(300)},
                               {357, c(1650)},
                               {374, c(1650)}});
    // The negative tax amounts offset against the gross tax: 200.00, then 100.00 of 400.00.
    expect_record(f, "22000", {{370, c(9000) + c(1000) + c(500)},
                               {523, c(8500) + c(1000)},
                               {727, c(8500) + c(1000)},
                               {761, c(200) + c(200) + c(0) + c(400) + c(100) + c(300)},
                               {1781, c(600) + c(300) + c(300)}});
    // Page 15 carries no negative bases for a cooperative: its D5 holds tax amounts.
    expect_record(f, "15000", {{2285, c(50) + c(0) + c(50) + c(50) + c(0) + c(50)}});
}

TEST(FilingPages, ATransparentEntitysPartnersShareTheTaxBaseOverTwoSheetsWithTheirWholeNames) {
    tlvtest::ProgramFixture pf;
    company("3", {}, {{"TYPE", "1"}});
    // The base before the reductions differs from the tax base: the shares follow the tax base.
    put_amounts(kN, "A6", {{A6_CARRIED, 99999}, {A6_BASE, 12000}});
    put_amounts(kN, "A1", {{A_CARRIED, 11000}});
    std::vector<TextRow> partners;
    for (int i = 1; i <= 12; ++i) {
        TextRow t(carac::T1);
        t.set_text("NIF", "B" + std::to_string(10000000 + i));
        t.set_text("NAME", "SOCIO CON NOMBRE LARGO NUM " + std::string(i < 10 ? "0" : "") + std::to_string(i));
        t.set_text("PROVINCE", "24");
        EXPECT_TRUE(t.set_num("PERCENT", i <= 10 ? 8.0 : 10.0));
        t.set_text("PERSON", "J");
        t.set_text("RESIDENT", "R");
        t.set_text("REPRESENTATIVE", i == 1 ? "X" : "");
        partners.push_back(t);
    }
    put_texts(kN, "T1", partners);
    const filing::Composed f = file();
    ASSERT_EQ(records_of(f.bytes, "24000").size(), 2u);
    // Every resident partner: the residents' percentage is 100 %.
    const std::vector<std::pair<int, std::string>> head = {{13, "1000000"}, {20, c(11000)}, {71, c(12000) + c(12000)}};
    auto member = [](int i, int row) {
        const std::string name = "SOCIO CON NOMBRE LARGO NUM " + std::string(i < 10 ? "0" : "") + std::to_string(i);
        const double pct = i <= 10 ? 8.0 : 10.0;
        return std::make_pair(295 + 72 * (row - 1), std::string("B") + std::to_string(10000000 + i) + (i == 1 ? "1" : "0") +
                                                        "J " + name + std::string(34 - name.size(), ' ') + "24" +
                                                        c(12000 * pct / 100) + cents(static_cast<long long>(pct * 10000), 7));
    };
    std::vector<std::pair<int, std::string>> first = head, second = head;
    for (int i = 1; i <= 10; ++i) first.push_back(member(i, i));
    second.push_back(member(11, 1));
    second.push_back(member(12, 2));
    expect_record(f, "24000", first, 1);
    expect_record(f, "24000", second, 2);
}

TEST(FilingPages, JointTaxationDistributesTheRegionalShareByTheTerritoriesPercentagesOnPage26) {
    tlvtest::ProgramFixture pf;
    company("0", {3});
    put_amounts(kN, "TR", {{TR_VOLUME, 100000}, {TR_DEDUCTED, 20000}, {TR_NET, 80000}, {TR_FIRST_TERRITORY, 30000},
                           {TR_STATE_VOLUME, 50000}, {TR_FIRST_PERCENT, 3750}, {TR_STATE_PERCENT, 6250}});
    put_amounts(kN, "L5", {{L5_STATE_RESULT, 0}, {L5_REGION_SHARE, 1000}, {L5_REGION_SUBTRACTED[0], 100},
                           {L5_REGION_DIFFERENCE, 900}, {L5_REGION_RESULT, 900}});
    put_amounts(kN, "L6", {{2, 100}});   // territory 1, line 2
    const filing::Composed f = file();
    // Territory 1 takes the whole regional share (it has the only regional percentage).
    expect_record(f, "26000", {{13, c(100000) + c(20000) + c(30000)},
                               {115, c(50000) + "03750" + "00000" + "00000" + "00000" + "06250"},
                               {157, c(1000) + c(0) + c(0) + c(0) + c(1000)},
                               {157 + 85, c(100) + c(0) + c(0) + c(0) + c(100)},
                               {157 + 85 * 4, c(900) + c(0) + c(0) + c(0) + c(900)},
                               {1007, c(900) + c(0) + c(0) + c(0) + c(900)}});
}

TEST(FilingPages, DecreasesEnteredOnLines9And10OfTheThirdScreenReachPage12AndTheTotalsReconcileWithTheBase) {
    tlvtest::ProgramFixture pf;
    company("0");
    put_amounts(kN, "PE", std::vector<SlotValues>{{{PE_DIST_FIRST, 10000}}, {}});
    put_amounts(kN, "A1", {{3, 1000}});
    put_amounts(kN, "A3", {{9 + A_DECREASE_OF, 150}, {10 + A_DECREASE_OF, 250}});
    put_amounts(kN, "A6", {{A6_BASE, 10600}});
    const filing::Composed f = file();
    expect_record(f, "12000", {{13, c(10000)}, {64, c(10000)}, {115, "1"}, {116, c(1000)}, {1510, c(150) + c(250)}});
    const Record p13 = record_of(f.bytes, "13000");
    EXPECT_EQ(p13.at(1305, 34), c(1000) + c(400));
    // The result, plus the increases, less the decreases, is the base before the reductions.
    EXPECT_EQ(p13.at(1424, 17), c(10000 + 1000 - 400));
}

TEST(FilingPages, TheOptionalPagesFollowTheirConditionsAndLeaveNoTraceOtherwise) {
    struct Case {
        const char* what;
        std::function<void()> data;
        std::vector<std::string> extra;   // pages besides the plain ones
    };
    const Case cases[] = {
        {"none", [] { company("0"); }, {}},
        {"a group", [] { company("0", {2}); }, {"21000"}},
        {"a merger", [] { company("0", {15}); }, {"23000"}},
        {"joint taxation", [] { company("0", {3}); }, {"26000"}},
        {"a transparent entity", [] { company("3", {}, {{"TYPE", "1"}}); }, {"24000"}},
        {"a cooperative", [] { company("4", {}, {{"TYPE", "1"}}); }, {"22000"}},
        {"an investment reserve", [] { company("0"); put_amounts(kN, "D6", {{15, 10}}); }, {"22000"}},
        {"a capitalization reserve", [] { company("0"); put_amounts(kN, "A6", {{A6_CAPITAL_CLAIMED[0], 10}}); }, {"20B00", "22000"}},
        {"research deductions", [] { company("0"); put_amounts(kN, "D2", {{1, 10}}); }, {"17000", "18000"}},
        {"donations", [] { company("0"); put_amounts(kN, "D3", {{1, 10}}); }, {"18B00"}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        tlvtest::ProgramFixture pf;
        cs.data();
        const filing::Composed f = file();
        std::vector<std::string> want = {"01000", "02000", "03000", "04000", "05000", "06000", "07000", "08000",
                                         "12000", "13000", "14000", "14B00"};
        std::vector<std::string> in_order = {"15000", "16000", "16B00", "17000", "18000", "18B00", "19000",
                                             "20B00", "21000", "22000", "23000", "24000", "26000"};
        for (const std::string& code : in_order)
            if (code == "19000" || std::find(cs.extra.begin(), cs.extra.end(), code) != cs.extra.end()) want.push_back(code);
        want.push_back("DID00");
        EXPECT_EQ(f.pages, want);
        // Each record follows the one before at once.
        size_t at = design::frame().pages_start - 1;
        for (const Record& r : records(f.bytes)) {
            EXPECT_EQ(f.bytes.compare(at, r.bytes.size(), r.bytes), 0) << r.code;
            at += r.bytes.size();
        }
    }
}

TEST(FilingPages, ALossIsNotDistributedOnPage19AndItsTotalsAreTheSumsOfTheLinesShown) {
    tlvtest::ProgramFixture pf;
    company("0");
    // The year's result a loss of 5,000.00; 300.00 of remainder and 200.00 taken to reserves.
    put_amounts(kN, "PE", std::vector<SlotValues>{{{PE_DIST_FIRST, -5000}, {PE_DIST_FIRST + 1, 300}, {PE_DIST_FIRST + 3, 200}}, {}});
    const filing::Composed f = file();
    expect_record(f, "19000", {{1271, c(0) + c(300) + c(0) + c(300) + c(200) + c(200)},
                               {1509, c(100)},
                               {1543, c(300)}});
}

// Pages 10 and 11 read the statement of changes in equity from the third and fourth EC records:
// row r and column c is slot r + 10 (c - 1) of the third record up to slot 60, the rest from the
// fourth. A few cells across both records, one negative, each at its position, with the sums of
// rows 1-3, 5-6, 7-9 and 1-10 and the row totals of page 11.
TEST(FilingPages, TheStatementOfChangesInEquityFillsPages10And11CellByCell) {
    tlvtest::ProgramFixture pf;
    company("0");
    put_amounts(kN, "EC", std::vector<SlotValues>{{{1, 999}},   // the first two records take no part
                                                  {{1, 999}},
                                                  {{1, 100}, {22, 200}, {19, 15}, {14, -60}},   // (1,1) (2,3) (9,2) (4,2)
                                                  {{5, 50}, {6, 30}, {20, 70}, {21, 25}, {43, 40}}});   // (5,7) (6,7) (10,8) (1,9) (3,11)
    const filing::Composed f = compose(kN, "E");
    ASSERT_TRUE(f.ok()) << cp850_to_utf8(f.refusal);
    // Page 10, columns 1-7, 17 positions each.
    expect_record(f, "10000", {{13, c(100)},                        // row 1
                               {132 + 34, c(200)},                  // row 2, column 3
                               {370, c(100) + c(0) + c(200)},       // rows 1-3
                               {608 + 17, c(-60)},                  // row 4, column 2
                               {727 + 102, c(80)},                  // rows 5-6, column 7
                               {846 + 102, c(50)},                  // row 5
                               {965 + 102, c(30)},                  // row 6
                               {1084 + 17, c(15)},                  // rows 7-9, column 2
                               {1917 + 17, c(15)},                  // row 9
                               {2393, c(100) + c(-45) + c(200)},    // rows 1-10
                               {2393 + 102, c(80)}});
    // Page 11: columns 8 and 9, 34 zeros, 10 and 11, the total (rows 4, 5-6, 5 and 6 without the zeros).
    expect_record(f, "11000", {{13 + 17, c(25)}, {13 + 102, c(125)},                  // row 1
                               {132 + 102, c(200)},                                    // row 2
                               {251 + 85, c(40) + c(40)},                              // row 3
                               {370 + 17, c(25)}, {370 + 85, c(40) + c(365)},          // rows 1-3
                               {591 + 68, c(-60)},                                     // row 4
                               {676 + 68, c(80)}, {761 + 68, c(50)}, {846 + 68, c(30)},  // rows 5-6, 5, 6
                               {931 + 102, c(15)}, {1696 + 102, c(15)},                // rows 7-9, row 9
                               {1815, c(70)}, {1815 + 102, c(70)},                     // row 10
                               {2053, c(70)}, {2053 + 102, c(70)},                     // row 10 again
                               {2172, c(70) + c(25)}, {2172 + 85, c(40) + c(470)}});   // rows 1-10
}

// Page 15's two D7 blocks: each line's initial amount and percentage as read, its pending amount
// split against the block's limit line after line, the block's totals and rate; then the single line.
TEST(FilingPages, TheD7BlocksOfPage15SplitTheirPendingAmountsAgainstEachBlocksOwnLimit) {
    tlvtest::ProgramFixture pf;
    company("0");
    put_amounts(kN, "D7", {{1, 5000}, {2, 3000}, {23, 25}, {24, 10},     // lines 1-2: initial, percentage
                           {12, 800}, {13, 600}, {15, 300},              // pending of lines 1, 2 and 4
                           {39, 1000}, {30, 25},                         // limit and rate of lines 1-7
                           {40, 2000}, {50, 15}, {45, 700}, {46, 100},   // lines 40-41
                           {55, 500}, {54, 30},                          // limit and rate of lines 40-43
                           {44, 50}, {56, 20}});                         // the single line and its limit
    const filing::Composed f = file();
    expect_record(f, "15000", {{1271, c(5000) + "2500" + c(800) + c(800) + c(0)},
                               {1271 + 72, c(3000) + "1000" + c(600) + c(200) + c(400)},
                               {1271 + 72 * 3, c(0) + "0000" + c(300) + c(0) + c(300)},
                               {1775, c(8000) + c(1700) + c(1000) + c(700) + "0250000"},
                               {1850, c(2000) + "1500" + c(700) + c(500) + c(200)},
                               {1850 + 72, c(0) + "0000" + c(100) + c(0) + c(100)},
                               {2210, c(2000) + c(800) + c(500) + c(300) + "0300000"},
                               {2285, c(50) + c(20) + c(30) + c(50) + c(20) + c(30)}});
}

// Page 16's D8 blocks: lines 1-8 show no remaining amount although their run leaves one; lines
// 9-12 do; both blocks carry the rate of line 12; lines 13-14 split against their own limit.
TEST(FilingPages, TheD8BlocksOfPage16ShowTheirSplitsAndLines1To8LeaveTheRemainingColumnAtZero) {
    tlvtest::ProgramFixture pf;
    company("0");
    put_amounts(kN, "D8", {{1, 4000}, {27, 10}, {15, 1500}, {16, 200}, {39, 1000},        // lines 1-2
                           {9, 900}, {35, 20}, {23, 250}, {12, 100}, {38, 25}, {26, 100}, {40, 300},   // lines 9 and 12
                           {13, 80}, {41, 0}});                                            // line 13
    const filing::Composed f = file();
    expect_record(f, "16000", {{157, c(4000) + "1000" + c(1500) + c(1000) + c(0)},
                               {157 + 72, c(0) + "0000" + c(200) + c(0) + c(0)},
                               {733, c(4000) + c(1700) + c(1000) + c(0) + "0250000"},
                               {808, c(900) + "2000" + c(250) + c(250) + c(0)},
                               {808 + 72 * 3, c(100) + "2500" + c(100) + c(50) + c(50)},
                               {1168, c(1000) + c(350) + c(300) + c(50) + "0250000"},
                               {1243, c(80) + c(0) + c(80)},
                               {1345, c(80) + c(0) + c(80)}});
}

// Page 16B's D4 part: lines 1-7 as read with their applied amounts, lines 8-22 sharing the limit
// of line 32 in order, and the totals of all 22 lines.
TEST(FilingPages, TheD4LinesOfPage16BAreReadOrSharedTheirLimitAndAddUpOverAllLines) {
    tlvtest::ProgramFixture pf;
    company("0");
    put_amounts(kN, "D4", {{1, 1000}, {25, 400}, {7, 200}, {31, 200},        // lines 1 and 7 and their applied
                           {8, 500}, {9, 300}, {20, 100}, {22, 50}, {32, 700}});   // lines 8, 9, 20, 22; the limit
    const filing::Composed f = file();
    expect_record(f, "16B00", {{557, c(1000) + c(400) + c(600)},
                               {914, c(200) + c(200) + c(0)},
                               {1254, c(500) + c(500) + c(0)},
                               {1254 + 51, c(300) + c(200) + c(100)},
                               {1917, c(100) + c(0) + c(100)},
                               {2070, c(50) + c(0) + c(50)},
                               {2121, c(2150) + c(1300) + c(850)}});
}

// Joint taxation over three territories: the regional share 1,000.01 split by 10 : 20 : 30 of
// the regional percentages (75, with 15 for the fourth), each part rounded to the cent (133.33,
// 266.67, 400.00); the fourth column takes what is left of every line (200.01, not the 200.00 its
// own percentage would give). Page 14B shows the liquidation slots the table reads.
TEST(FilingPages, JointTaxationSplitsTheRegionalShareOverThreeTerritoriesAndTheRestTakesTheRounding) {
    tlvtest::ProgramFixture pf;
    company("0", {3});
    put_amounts(kN, "TR", {{1, 100000}, {4, 10000}, {5, 20000}, {6, 30000}, {7, 15000}, {8, 25000},
                           {9, 1000}, {10, 2000}, {11, 3000}, {12, 1500}, {13, 2500}});
    put_amounts(kN, "L5", {{19, 0}, {4, 1000.01}, {8, 100}, {9, 20}, {12, 880.01}, {20, 880.01}});
    put_amounts(kN, "L6", {{12, 50}, {23, 20}});   // line 2 of territory 2, line 3 of territory 3
    const filing::Composed f = file();
    expect_record(f, "26000", {{13, c(100000) + c(0) + c(10000) + c(20000) + c(30000) + c(15000) + c(25000)},
                               {132, "01000" "02000" "03000" "01500" "02500"},
                               {157, c(133.33) + c(266.67) + c(400) + c(200.01) + c(1000.01)},        // line 1
                               {157 + 85, c(0) + c(50) + c(0) + c(50) + c(100)},                     // line 2
                               {157 + 85 * 2, c(0) + c(0) + c(20) + c(0) + c(20)},                   // line 3
                               {157 + 85 * 4, c(133.33) + c(216.67) + c(380) + c(150.01) + c(880.01)},  // line 5
                               {1007, c(133.33) + c(216.67) + c(380) + c(150.01) + c(880.01)}});     // line 10
    expect_record(f, "14B00", {{302, c(1000.01)}, {336, c(100)}, {370, c(20)}, {438, c(880.01)}, {710, c(880.01)}});
}
