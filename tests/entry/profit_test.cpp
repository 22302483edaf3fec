// The profit and loss screens and the distribution of results: the result of the year on every
// screen, carried into the balance sheet and the distribution; the derived remainder; what the
// sequence stores.
#include <gtest/gtest.h>

#include "amounts_support.h"
#include "ui/context.h"
#include "ui/tables.h"
#include "entry/balance.h"
#include "model/records.h"
#include "program.h"

using namespace tlv;
using namespace amounts_test;
using tlvtest::ProgramFixture;

namespace {

constexpr int kN = 12;

std::string repeat(const std::string& keys, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += keys;
    return s;
}

}  // namespace

TEST(ProfitAndLoss, ResultReachesEveryScreenTheBalanceSheetAndTheDistribution) {
    ProgramFixture pf;
    add_declarant(kN);
    auto result_row_shows = [&pf](const char* current) {
        return [&pf, current] {
            EXPECT_EQ(pf.at(21, 49, 13), current);
            EXPECT_EQ(pf.at(21, 65, 13), "         0.00");
        };
    };
    play(pf, {
                 // Screen 1: net turnover 100,000.00 (line 1) and supplies -40,000.00 (line 4).
                 {"+100000" + repeat("{Enter}", 6) + "-40000{PgDn}",
                  [&] {
                      EXPECT_EQ(pf.at(9, 49, 13), "   -40,000.00");
                      EXPECT_EQ(pf.at(21, 49, 13), "    60,000.00");
                  }},
                 {"{Enter}", result_row_shows("    60,000.00")},
                 {"{Enter}",
                  [&] {
                      EXPECT_EQ(pf.at(15, 49, 13), "    60,000.00");   // operating result
                      EXPECT_EQ(pf.at(21, 49, 13), "    60,000.00");
                  }},
                 {"{Enter}", result_row_shows("    60,000.00")},
                 {"{Enter}", result_row_shows("    60,000.00")},
                 // Screen 6: income tax -15,000.00 (line 50).
                 {"{Enter}+" + repeat("{Enter}", 6) + "-15000{PgDn}",
                  [&] {
                      EXPECT_EQ(pf.at(11, 49, 13), "         0.00");   // financial result
                      EXPECT_EQ(pf.at(12, 49, 13), "    60,000.00");   // result before tax
                      EXPECT_EQ(pf.at(21, 49, 13), "    45,000.00");
                  }},
                 {"{Enter}",
                  [&] {   // the distribution, read-only: the result is its first line
                      for (int row : {7, 10, 20, 21}) EXPECT_EQ(pf.at(row, 50, 12), "   45,000.00") << row;
                  }},
                 // Applications: line 4 500.00 and line 8 40,000.00 (the second group of fields).
                 {"+{PgDn}500" + repeat("{Enter}", 8) + "40000{PgDn}",
                  [&] {
                      EXPECT_EQ(pf.at(20, 50, 12), "    4,500.00");
                      EXPECT_EQ(pf.at(21, 50, 12), "   45,000.00");
                      EXPECT_EQ(pf.at(10, 50, 12), "   45,000.00");
                  }},
                 {"{Enter}", {}},
             });
    EXPECT_TRUE(ENTRAPER());
    Program& p = prog();
    EXPECT_DOUBLE_EQ(p.A_PASI1[9], 45000);
    EXPECT_DOUBLE_EQ(p.A_DIST1[0], 45000);
    EXPECT_DOUBLE_EQ(p.A_DIST1[11], 4500);

    auto pe = model::read_amounts<tlv::model::PE>(db(), kN);
    EXPECT_EQ(rows_of("DATOS", kN, "PE"), 2);
    EXPECT_DOUBLE_EQ(pe[0][0], 100000);
    EXPECT_DOUBLE_EQ(pe[0][3], -40000);
    EXPECT_DOUBLE_EQ(pe[0][49], -15000);
    EXPECT_DOUBLE_EQ(pe[0][50], 45000);   // distribution line 1 is slot 51
    EXPECT_DOUBLE_EQ(pe[0][53], 500);
    EXPECT_DOUBLE_EQ(pe[0][57], 40000);
    EXPECT_DOUBLE_EQ(pe[0][61], 4500);    // line 12, slot 62
    for (double v : pe[1]) EXPECT_EQ(v, 0);
    auto b = model::read_amounts<tlv::model::B>(db(), kN);
    EXPECT_EQ(rows_of("DATOS", kN, "B "), 4);
    EXPECT_DOUBLE_EQ(b[1][9], 45000);     // equity element 10, field 12 of the second row
    EXPECT_EQ(b[3][9], 0);
    EXPECT_EQ(status_of(kN), "      ");

    // The balance sheet's screen 5 now shows the new result of the year.
    play(pf, {{"{Enter}{Enter}{Enter}{Enter}", [&] { EXPECT_EQ(pf.at(11, 49, 13), "    45,000.00"); }},
              {"{Enter}{Enter}{Enter}", {}}});
    EXPECT_TRUE(ENTRABAL());
}

TEST(ProfitAndLoss, PreviousYearChangeIsKeptWhenTheDistributionIsEscaped) {
    ProgramFixture pf;
    add_declarant(kN);
    Program& p = prog();
    p.A_DIST2[9] = 300;   // an application typed earlier (line 10)
    play(pf, {{"+{Enter}2000{PgDn}" + repeat("{Enter}", 6) + "+{Esc}", {}}});
    EXPECT_FALSE(ENTRAPER());
    EXPECT_DOUBLE_EQ(p.A_PASI2[9], 2000);
    EXPECT_DOUBLE_EQ(p.A_DIST2[0], 2000);
    EXPECT_DOUBLE_EQ(p.A_DIST2[9], 300);
    EXPECT_DOUBLE_EQ(p.A_DIST2[11], 1700);
    EXPECT_EQ(p.A_PASI1[9], 0);
    EXPECT_EQ(p.A_DIST1[0], 0);

    auto pe = model::read_amounts<tlv::model::PE>(db(), kN);
    EXPECT_DOUBLE_EQ(pe[1][0], 2000);
    EXPECT_DOUBLE_EQ(pe[1][50], 2000);
    EXPECT_DOUBLE_EQ(pe[1][59], 300);
    EXPECT_DOUBLE_EQ(pe[1][61], 1700);
    auto b = model::read_amounts<tlv::model::B>(db(), kN);
    EXPECT_DOUBLE_EQ(b[3][9], 2000);
    EXPECT_EQ(status_of(kN), "      ");
}

TEST(ProfitAndLoss, ReviewingEveryScreenWithoutEditingStoresNothing) {
    ProgramFixture pf;
    add_declarant(kN);
    prog().A_RESU1[0] = 10;   // loaded values, shown but not stored again
    play(pf, {{repeat("{Enter}", 7), {}}});
    EXPECT_TRUE(ENTRAPER());
    EXPECT_EQ(row_count("DATOS"), 0);
    EXPECT_EQ(status_of(kN), "L - + ");
}

TEST(ProfitAndLoss, DistributionRemainderIsTheBaseNotApplied) {
    struct Case {
        const char* what;
        double result[2];    // line 1 of each year, as loaded
        std::string keys;    // on the distribution screen
        const char* base[2];
        const char* remainder[2];
        double line12[2];
    };
    // Second field group: line 4 current, line 4 previous ... line 11 previous (16 fields).
    const Case cases[] = {
        {"two applications", {45000, 0}, "+{PgDn}500" + repeat("{Enter}", 8) + "40000{PgDn}{Enter}",
         {"   45,000.00", "        0.00"}, {"    4,500.00", "        0.00"}, {4500, 0}},
        {"applications beyond the base", {1000, 0}, "+{PgDn}" + repeat("{Enter}", 8) + "1500{PgDn}{Enter}",
         {"    1,000.00", "        0.00"}, {"     -500.00", "        0.00"}, {-500, 0}},
        {"base items 2 and 3", {100, 0}, "+50{Enter}{Enter}25{PgDn}{PgDn}{Enter}",
         {"      175.00", "        0.00"}, {"      175.00", "        0.00"}, {175, 0}},
        {"previous year", {0, 800}, "+{PgDn}" + repeat("{Enter}", 15) + "800{PgDn}{Enter}",
         {"        0.00", "      800.00"}, {"        0.00", "        0.00"}, {0, 0}},
    };
    for (const auto& c : cases) {
        ProgramFixture pf;
        add_declarant(kN);
        Program& p = prog();
        p.A_DIST1[0] = c.result[0];
        p.A_DIST2[0] = c.result[1];
        // The keys minus the final Enter, a look at the screen, then the Enter that accepts.
        const std::string keys = c.keys.substr(0, c.keys.size() - 7);
        play(pf, {{repeat("{Enter}", 6) + keys,
                   [&] {
                       for (int y = 0; y < 2; ++y) {
                           const int col = y == 0 ? 50 : 66;
                           EXPECT_EQ(pf.at(10, col, 12), c.base[y]) << c.what;
                           EXPECT_EQ(pf.at(20, col, 12), c.remainder[y]) << c.what;
                           EXPECT_EQ(pf.at(21, col, 12), c.base[y]) << c.what;   // total applied = base
                       }
                   }},
                  {"{Enter}", {}}});
        EXPECT_TRUE(ENTRAPER()) << c.what;
        auto pe = model::read_amounts<tlv::model::PE>(db(), kN);
        for (int y = 0; y < 2; ++y) EXPECT_DOUBLE_EQ(pe[y][61], c.line12[y]) << c.what << " year " << y + 1;
    }
}
