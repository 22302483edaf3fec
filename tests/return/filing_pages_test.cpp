// Worked files for the tax pages: offsetting negative bases, deductions over several lines, a
// cooperative, a transparent entity whose partners take two sheets, joint taxation, and the
// adjustments whose totals reconcile with the base. Each record is compared whole against the
// design's empty record with the stated values laid over it, and every file passes the check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/dialogs.h"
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
