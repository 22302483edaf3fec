// The balance-sheet screens: totals and imbalance kept up to date while typing, the result of the
// year carried from the profit and loss account, and what the sequence stores.
#include <gtest/gtest.h>

#include "amounts_support.h"
#include "ui/context.h"
#include "ui/tables.h"
#include "entry/amounts.h"
#include "entry/balance.h"
#include "model/records.h"
#include "program.h"

using namespace tlv;
using namespace amounts_test;
using tlvtest::ProgramFixture;

namespace {

constexpr int kN = 7;
const std::string kSevenAccepts = "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";

std::vector<model::Slots> balance_rows(int n = kN) { return model::read_amounts<tlv::model::B>(db(), n); }

// Characters of a UTF-8 text.
int glyphs(const std::string& utf8) {
    int n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

TEST(Balance, TypedAmountUpdatesTheTotalsOfItsYearAndIsStoredInTheFourRows) {
    ProgramFixture pf;
    add_declarant(kN);
    play(pf, {
                 {"+1000{PgDn}",   // the first line of the first screen, current year
                  [&] {
                      EXPECT_EQ(pf.at(8, 49, 13), "     1,000.00");
                      for (int row : {6, 7, 19, 21}) {   // non-current assets, intangible, total, imbalance
                          EXPECT_EQ(pf.at(row, 49, 13), "     1,000.00") << row;
                          EXPECT_EQ(pf.at(row, 65, 13), "         0.00") << row;
                      }
                      EXPECT_EQ(pf.at(12, 49, 13), "         0.00");   // a heading of other lines
                      EXPECT_EQ(pf.at(20, 49, 13), "         0.00");   // equity and liabilities
                  }},
                 {kSevenAccepts, {}},
             });
    EXPECT_TRUE(ENTRABAL());
    EXPECT_EQ(pf.keys_left(), 0u);

    EXPECT_EQ(rows_of("DATOS", kN, "B "), 4);
    EXPECT_EQ(row_count("DATOS"), 4);
    auto rows = balance_rows();
    EXPECT_DOUBLE_EQ(rows[0][0], 1000);
    double others = 0;
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < model::kAmountSlots; ++k)
            if (r != 0 || k != 0) others += std::abs(rows[r][k]);
    EXPECT_EQ(others, 0);
    EXPECT_DOUBLE_EQ(prog().A_ACTI1[0], 1000);
    EXPECT_EQ(status_of(kN), "      ");   // ESTADO, CUENTA and MEMORIA back to unfinished
}

TEST(Balance, ReviewingEveryScreenWithoutEditingStoresNothing) {
    ProgramFixture pf;
    add_declarant(kN);
    play(pf, {{kSevenAccepts, {}}});
    EXPECT_TRUE(ENTRABAL());
    EXPECT_EQ(row_count("DATOS"), 0);
    EXPECT_EQ(status_of(kN), "L - + ");
}

TEST(Balance, EachScreenDrawsItsOwnBlockOfCaptions) {
    ProgramFixture pf;
    add_declarant(kN);
    // The title of screen n ends in "(n/7)"; one caption row of each screen identifies it.
    struct Look {
        int row;
        const char* caption;
    };
    const Look looks[7] = {{19, "TOTAL ACTIVO (A + B)"},
                           {10, "B) ACTIVO CORRIENTE"},
                           {14, "  VI. Efectivo y otros activos líquidos equiv."},
                           {9, "       1. Capital escriturado"},
                           {11, "    VII. Resultado del ejercicio"},
                           {6, "B) PASIVO NO CORRIENTE"},
                           {18, "  VI. Deuda caracter. especiales a c/p"}};
    std::vector<Step> steps;
    for (int s = 0; s < 7; ++s)
        steps.push_back({s == 0 ? "" : "{Enter}", [&pf, &looks, s] {
                             EXPECT_NE(pf.row(3).find("(" + std::to_string(s + 1) + "/7)"), std::string::npos)
                                 << pf.row(3);
                             const std::string caption = looks[s].caption;
                             EXPECT_EQ(pf.at(looks[s].row, 1, glyphs(caption)), caption) << s + 1;
                             EXPECT_EQ(pf.at(5, 48, 14), "Ejercicio 2019");
                         }});
    steps.push_back({"{Enter}", {}});
    play(pf, steps);
    EXPECT_TRUE(ENTRABAL());
}

TEST(Balance, NegativeAmountsImbalanceAndEscapeAfterAnAcceptedScreen) {
    ProgramFixture pf;
    add_declarant(kN);
    play(pf, {
                 // Screen 1: 500.00 on line 3 of the previous year only (fields run current,
                 // previous, line by line).
                 {"+{Enter}{Enter}{Enter}{Enter}{Enter}500{PgDn}",
                  [&] {
                      for (int row : {6, 19, 21}) {
                          EXPECT_EQ(pf.at(row, 65, 13), "       500.00") << row;
                          EXPECT_EQ(pf.at(row, 49, 13), "         0.00") << row;
                      }
                  }},
                 // Screens 2 and 3 as they are; screen 4: capital 3,000.00 and uncalled capital
                 // -1,000.00 in the current year.
                 {"{Enter}{Enter}{Enter}+3000{Enter}{Enter}-1000{PgDn}",
                  [&] {
                      EXPECT_EQ(pf.at(10, 49, 13), "    -1,000.00");
                      for (int row : {6, 7, 8, 19}) EXPECT_EQ(pf.at(row, 49, 13), "     2,000.00") << row;
                      EXPECT_EQ(pf.at(20, 49, 13), "         0.00");    // total assets
                      EXPECT_EQ(pf.at(21, 49, 13), "    -2,000.00");    // assets minus equity and liabilities
                      EXPECT_EQ(pf.at(20, 65, 13), "       500.00");
                      EXPECT_EQ(pf.at(21, 65, 13), "       500.00");
                  }},
                 // Accept screen 4, then Esc in the editable pass of screen 5.
                 {"{Enter}+{Esc}", {}},
             });
    EXPECT_FALSE(ENTRABAL());
    auto rows = balance_rows();
    EXPECT_DOUBLE_EQ(rows[2][2], 500);     // A_ACTI2 line 3
    EXPECT_DOUBLE_EQ(rows[1][0], 3000);    // A_PASI1 line 1
    EXPECT_DOUBLE_EQ(rows[1][1], -1000);   // A_PASI1 line 2
    EXPECT_EQ(rows_of("DATOS", kN, "B "), 4);
    EXPECT_EQ(status_of(kN), "      ");
}

TEST(Balance, AbandonedFirstScreenChangesNothing) {
    const char* ways[] = {"+1000{PgDn}-", "+1000{Enter}{Esc}"};   // "-" at the question; Esc in a field
    for (const char* keys : ways) {
        ProgramFixture pf;
        add_declarant(kN);
        play(pf, {{keys, {}}});
        EXPECT_FALSE(ENTRABAL()) << keys;
        EXPECT_EQ(row_count("DATOS"), 0) << keys;
        EXPECT_EQ(prog().A_ACTI1[0], 0) << keys;
        EXPECT_EQ(status_of(kN), "L - + ") << keys;
    }
}

TEST(Balance, ResultOfTheYearFollowsTheProfitAndLossAndIsNotTyped) {
    ProgramFixture pf;
    add_declarant(kN);
    Program& p = prog();
    p.A_RESU1[0] = 100000, p.A_RESU1[3] = -40000, p.A_RESU1[49] = -15000.004;   // result 45,000.00
    p.A_RESU2[0] = 1234.5;
    p.A_PASI1[9] = 1;   // a stale value: screen 4 recomputes it
    play(pf, {
                 {"{Enter}{Enter}{Enter}{Enter}",
                  [&] {   // screen 5, read-only pass
                      EXPECT_EQ(pf.at(11, 49, 13), "    45,000.00");
                      EXPECT_EQ(pf.at(11, 65, 13), "     1,234.50");
                      EXPECT_EQ(pf.at(7, 49, 13), "    45,000.00");   // own funds include it
                  }},
                 // Six Enters walk lines 7, 8 and 9 of both years; the next field is line 11,
                 // current year: line 10 has no field.
                 {"+{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}77{PgDn}{Enter}{Enter}{Enter}", {}},
             });
    EXPECT_TRUE(ENTRABAL());
    EXPECT_DOUBLE_EQ(p.A_PASI1[9], 45000);
    EXPECT_DOUBLE_EQ(p.A_PASI1[10], 77);
    auto rows = balance_rows();
    EXPECT_DOUBLE_EQ(rows[1][9], 45000);
    EXPECT_DOUBLE_EQ(rows[3][9], 1234.5);
    EXPECT_DOUBLE_EQ(rows[1][10], 77);
}

TEST(Balance, CalculatorAndConverterWriteIntoTheAmountField) {
    ProgramFixture pf;
    add_declarant(kN);
    play(pf, {
                 // Current year: the calculator, 1,000.00 * 2.5; previous year: the converter on
                 // 166,386 pesetas.
                 {"++1000*2.5{Enter}{Enter}/166386{Enter}{PgDn}",
                  [&] {
                      EXPECT_EQ(pf.at(8, 49, 13), "     2,500.00");
                      EXPECT_EQ(pf.at(19, 49, 13), "     2,500.00");
                      EXPECT_EQ(pf.at(8, 65, 13), "     1,000.00");
                      EXPECT_EQ(pf.at(19, 65, 13), "     1,000.00");
                      EXPECT_TRUE(prog().A_VENTANA.empty());
                  }},
                 {kSevenAccepts, {}},
             });
    EXPECT_TRUE(ENTRABAL());
    auto rows = balance_rows();
    EXPECT_DOUBLE_EQ(rows[0][0], 2500);
    EXPECT_DOUBLE_EQ(rows[2][0], 1000);
}

TEST(Balance, StoringKeepsOtherSlotsAndOtherDeclarants) {
    ProgramFixture pf;
    // Declarant 70 (key " 70B ") shares the digit 7 with declarant 7 ("  7B ").
    add_declarant(70);
    model::Slots other(model::kAmountSlots, 0.0);
    other[0] = 70;
    ASSERT_TRUE(model::write_amounts<tlv::model::B>(db(), 70, {other, other, other, other}));
    add_declarant(kN);
    model::Slots mine(model::kAmountSlots, 0.0);
    mine[0] = 5;
    mine[40] = 99;   // a slot beyond the balance lines
    ASSERT_TRUE(model::write_amounts<tlv::model::B>(db(), kN, {mine, mine, mine, mine}));
    Program& p = prog();
    p.A_ACTI1[0] = p.A_PASI1[0] = p.A_ACTI2[0] = p.A_PASI2[0] = 5;   // as loaded

    play(pf, {{"+{Enter}{Enter}6{PgDn}" + kSevenAccepts, {}}});   // line 2, current year
    EXPECT_TRUE(ENTRABAL());
    auto rows = balance_rows();
    EXPECT_DOUBLE_EQ(rows[0][0], 5);
    EXPECT_DOUBLE_EQ(rows[0][1], 6);
    for (int r = 0; r < 4; ++r) EXPECT_DOUBLE_EQ(rows[r][40], 99) << r;
    EXPECT_EQ(rows_of("DATOS", kN, "B "), 4);
    auto theirs = balance_rows(70);
    for (int r = 0; r < 4; ++r) {
        EXPECT_DOUBLE_EQ(theirs[r][0], 70);
        EXPECT_DOUBLE_EQ(theirs[r][1], 0);
    }
    EXPECT_EQ(row_count("DATOS"), 8);
}

// The amount-screen routine on a table of its own: field order, field groups, a row of one year
// only, and a screen's further figures deriving an element.
TEST(TwoYearScreen, TableDrivesFieldsGroupsAndComputedRows) {
    ProgramFixture pf;
    std::vector<double> y1(4, 0.0), y2(4, 0.0);
    y2[1] = 40;
    TwoYearScreen s({entered(7, 1), in_year(entered(9, 2), 1), computed(10, 1, 2), in_year(computed(8, 1, 1), 1),
                     entered(12, 3, 2)},
                    y1, y2, [](int year, int, std::vector<double>& prov) { prov[3] = r2(prov[0] * 2); });
    s.redraw_all();
    EXPECT_EQ(pf.at(10, 65, 13), "        40.00");   // element 2 of the previous year has no field but counts
    EXPECT_EQ(pf.at(8, 65, 13), std::string(13, ' '));
    play(pf, {
                 // Group 1: line 1 current, line 1 previous, line 2 current; group 2: line 3.
                 {"+5{Enter}6{Enter}7{Enter}8{PgDn}",
                  [&] {
                      EXPECT_EQ(pf.at(10, 49, 13), "        12.00");
                      EXPECT_EQ(pf.at(10, 65, 13), "        46.00");
                      EXPECT_EQ(pf.at(8, 49, 13), "         5.00");
                      EXPECT_EQ(pf.at(9, 65, 13), std::string(13, ' '));
                      EXPECT_EQ(pf.at(12, 49, 13), "         8.00");
                  }},
                 {"{Enter}", {}},
             });
    EXPECT_EQ(s.review(), Review::AcceptedEdited);
    EXPECT_EQ(s.prov[0], (std::vector<double>{5, 7, 8, 10}));
    EXPECT_EQ(s.prov[1], (std::vector<double>{6, 40, 0, 12}));
}

TEST(TwoYearScreen, TotalsTooWideForThePictureDropTheMillionsSeparator) {
    EXPECT_EQ(amount_text(99999999.99), "99,999,999.99");
    EXPECT_EQ(amount_text(199999999.98), "199999,999.98");
    EXPECT_EQ(amount_text(-9999999.99), "-9,999,999.99");
    EXPECT_EQ(amount_text(-19999999.98), "-19999,999.98");
    EXPECT_EQ(amount_text(1234.5, "99999,999.99"), "    1,234.50");
}
