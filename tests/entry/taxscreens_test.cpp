// The tax screens in process: the liquidation's guard on the balance sheets, the liquidated mark
// written only after the last step is saved, the write-backs into the deduction records that exist,
// and the deduction screens' save only after an editable pass.
#include <gtest/gtest.h>

#include <cerrno>

#include "amounts_support.h"
#include "ui/context.h"
#include "ui/tables.h"
#include "ui/declarant.h"
#include "ui/dialogs.h"
#include "entry/taxdata.h"
#include "model/records.h"
#include "model/slots.h"
#include "program.h"
#include "runtime/table/os.h"
#include "failing_disk.h"

using namespace tlv;
using failing_disk::DiskGoneBad;
using failing_disk::Seam;
using namespace amounts_test;
using tlvtest::ProgramFixture;

namespace {

constexpr int kN = 12;

model::Slots slots(std::initializer_list<std::pair<int, double>> values) {
    model::Slots s(model::kAmountSlots, 0.0);
    for (const auto& [k, v] : values) model::at(s, k) = v;
    return s;
}

// The declarant, current (MNUMERO, MREGISLIS), with the given status and records, loaded.
void declarant(const std::string& estado, const std::vector<std::pair<std::string, model::Slots>>& records) {
    add_declarant(kN, estado);
    prog().MREGISLIS = db().cur().recno();
    for (const auto& [type, s] : records) ASSERT_TRUE(model::write_amounts(db(), kN, type, {s}));
    ASSERT_TRUE(F_DATOSINI(kN));
}

model::AmountRow row(const std::string& type) { return model::read_amount_row(db(), kN, type); }

}  // namespace

// A balance sheet that does not square stops the liquidation before anything is written: the
// declaration keeps its mark, no step record appears.
TEST(TaxScreens, TheLiquidationDoesNotStartOnAnUnbalancedBalanceSheet) {
    ProgramFixture pf;
    declarant("L ", {{"B ", slots({{1, 1000}})}, {"A6", slots({{model::A6_BASE, 50000}})}});
    std::string shown;
    play(pf, {{"", [&] { shown = pf.row(23); }}, {"{Enter}", {}}});
    EXPECT_TRUE(F_TLVLIQUI());
    EXPECT_NE(shown.find("¡ BALANCE EJERCICIO ACTUAL CON DESCUADRE ! ... "), std::string::npos) << shown;
    EXPECT_EQ(status_of(kN).substr(0, 2), "L ");
    for (const char* type : {"L1", "L2", "L4", "L7", "L5"}) EXPECT_FALSE(row(type).found) << type;
    EXPECT_EQ(prog().MMENSAJE, "");   // stopped: the menu's next question does not say it ended
}

// The last step saved: the liquidated mark follows. Any write of that save failing is reported and
// never leaves the mark over a result that was not stored.
TEST(TaxScreens, TheLiquidatedMarkOnlyFollowsASavedResult) {
    // Every write failing in turn, until the save reaches the tables.
    int failing_points = 0;
    for (int from = 1; from <= 10; ++from) {
        SCOPED_TRACE(from);
        ProgramFixture pf;
        // A previous liquidation: result 9,999.00; an amount added since: the new result is 500.00.
        declarant("L ", {{"L5", slots({{13, 500}, {19, 9999}})}});
        DiskGoneBad disk(from);
        std::string shown;
        bool saved = false;
        {
            Seam seam(&disk);
            play(pf, {{"{Enter}", [&] { shown = pf.row(23); }}, {"{Enter}", {}}});
            LiquidationRun run;
            saved = F_LIQUI(5, run);
        }
        const double result = row("L5").value(19);
        const std::string estado = status_of(kN).substr(0, 2);
        if (saved) {
            EXPECT_EQ(shown.find("ERROR"), std::string::npos) << shown;
            EXPECT_DOUBLE_EQ(result, 500);
            EXPECT_EQ(estado, "L ");
        } else {
            EXPECT_NE(shown.find("¡ ERROR AL GRABAR TLV"), std::string::npos) << shown;
            // Either nothing was written (the previous liquidation stands whole), or the table's
            // journal finished the whole save, or the declaration is no longer liquidated.
            if (estado == "L ") {
                EXPECT_TRUE(result == 9999 || result == 500) << result;
            }
        }
        if (saved) break;
        ++failing_points;
    }
    EXPECT_GE(failing_points, 3) << "the status back to unfinished, the record and the mark";
}

// The whole sequence over a declarant with a pending-reductions record D7 and no D8 nor D1-D4:
// step 2 writes the applied amount back into D7 and creates nothing; the distribution after step 3
// creates nothing either.
TEST(TaxScreens, WriteBacksOnlyIntoTheDeductionRecordsThatExist) {
    ProgramFixture pf;
    declarant("  ", {{"A6", slots({{model::A6_BASE, 100000}})}, {"D7", slots({{model::D7_PENDING_FIRST, 4000}})}});
    EXPECT_DOUBLE_EQ(prog().A_DEDUC[model::DEDUC_D7_PENDING - 1], 4000);
    play(pf, {{"{Enter}{Enter}{Enter}{Enter}{Enter}", {}}});
    EXPECT_TRUE(F_TLVLIQUI());
    EXPECT_DOUBLE_EQ(row("L2").value(model::L2_BROUGHT[0].slot + model::L2_APPLIED_OF), 4000);
    const model::AmountRow d7 = row("D7");
    EXPECT_DOUBLE_EQ(d7.value(model::D7_APPLIED_1), 4000);
    EXPECT_DOUBLE_EQ(d7.value(model::D7_PENDING_FIRST), 4000);   // the rest of the record as it was
    for (const char* type : {"D1", "D2", "D3", "D4", "D8"}) EXPECT_FALSE(row(type).found) << type;
    EXPECT_DOUBLE_EQ(row("L5").value(model::L5_STATE_RESULT), 21000);
    EXPECT_EQ(status_of(kN).substr(0, 2), "L ");
    // The menu's next question says that the liquidation ended.
    EXPECT_EQ(prog().MMENSAJE, cp(" ¡ LIQUIDACION TERMINADA !"));
}

// A deduction screen accepted as shown changes nothing; accepted after an editable pass it stores
// the record, refreshes the totals and raises the flags of its lines, and the declaration is no
// longer liquidated.
TEST(TaxScreens, ADeductionScreenSavesOnlyAfterAnEditablePass) {
    ProgramFixture pf;
    declarant("L ", {});
    Program& p = prog();
    const std::vector<double> before = p.A_DEDUC;
    play(pf, {{"{Enter}", {}}});
    EXPECT_TRUE(F_DEDUC(3));
    EXPECT_FALSE(row("D3").found);
    EXPECT_EQ(p.A_DEDUC, before);
    EXPECT_EQ(p.M_REGDEDU[5], " ");
    EXPECT_EQ(status_of(kN).substr(0, 2), "L ");

    // The first pair of lines, then the second group left as it is.
    play(pf, {{"+1000{Enter}250{PgDn}{PgDn}{Enter}", {}}});
    EXPECT_TRUE(F_DEDUC(3));
    EXPECT_DOUBLE_EQ(row("D3").value(1), 1000);
    EXPECT_DOUBLE_EQ(row("D3").value(2), 250);
    EXPECT_DOUBLE_EQ(p.A_DEDUC[model::DEDUC_NO_LIMIT_1 - 1], 1250);
    EXPECT_EQ(p.M_REGDEDU[5], "+");   // M_REGDEDU6
    EXPECT_EQ(p.M_REGDEDU[1], " ");   // M_REGDEDU2: no line of the second group
    EXPECT_EQ(status_of(kN).substr(0, 2), "  ");
}

// A cooperative's negative tax amounts: their own total, and no flag of the other pages.
TEST(TaxScreens, ACooperativesPendingAmountsRaiseNoOtherPagesFlag) {
    ProgramFixture pf;
    declarant("  ", {});
    Program& p = prog();
    p.M_REGTRIBU = "4";
    play(pf, {{"+700{PgDn}{Enter}", {}}});
    EXPECT_TRUE(F_DEDUC(5));
    EXPECT_DOUBLE_EQ(row("D5").value(model::D5_COOP_TOTAL), 700);
    EXPECT_DOUBLE_EQ(row("D5").value(model::D5_BASES_TOTAL), 0);
    EXPECT_EQ(p.M_REGDEDU[0], " ");   // M_REGDEDU1
    EXPECT_EQ(p.M_REGDEDU[6], " ");   // M_REGDEDU7 keeps its meaning: the reserves of the adjustments
}

// The sixth adjustment screen refuses an offset above what is pending: the field shows the pending
// total and keeps the cursor; the next confirmation takes it.
TEST(TaxScreens, AnOffsetAbovePendingIsRefusedOnTheScreen) {
    ProgramFixture pf;
    declarant("  ", {{"PE", slots({{model::PE_DIST_FIRST, 1000000}})},
                     {"D5", slots({{1, 500000}, {model::D5_BASES_TOTAL, 500000}})}});
    auto enters = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "{Enter}";
        return s;
    };
    // Screens 1-5 accepted; on the sixth, past slots 15, 16, 18, 20, 3, 29, 41, 5 and 6.
    const std::string to_the_offset = enters(5) + "+" + enters(9);
    std::string field, offset;
    play(pf, {{to_the_offset + "600000{Enter}",
               [&] {
                   field = pf.at(16, 49, 12);
                   offset = pf.at(15, 66, 12);
               }},
              {"{Enter}{PgDn}{Enter}", {}}});
    EXPECT_TRUE(F_TLVAJUST());
    EXPECT_EQ(field, "  500,000.00");
    EXPECT_EQ(offset, "  500,000.00");
    EXPECT_DOUBLE_EQ(row("A6").value(model::A6_OFFSET_REQUEST), 500000);
    EXPECT_DOUBLE_EQ(row("A6").value(model::A6_BASE), 500000);
}

namespace {

std::string enters(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "{Enter}";
    return s;
}

// The twelve characters of an amount field or figure ("99999,999.99").
std::string amount(double v) {
    char buf[32];
    const long long whole = static_cast<long long>(v < 0 ? -v : v);
    const int cents = static_cast<int>(((v < 0 ? -v : v) - static_cast<double>(whole)) * 100 + 0.5);
    std::string digits = std::to_string(whole);
    if (digits.size() > 3) digits.insert(digits.size() - 3, ",");
    std::snprintf(buf, sizeof buf, "%s%s.%02d", v < 0 ? "-" : "", digits.c_str(), cents);
    std::string s = buf;
    return std::string(12 - s.size(), ' ') + s;
}

}  // namespace

// Each of the five increase/decrease screens enters only its own lines: a stored record with an
// amount in every line slot, a 1 typed in every field of the screen, and the slots of the lines the
// screen does not enter keep what they held, count in the screen's totals, and show nothing.
TEST(TaxScreens, EachAdjustmentScreenEntersItsOwnLines) {
    struct Range {
        int first, last;
    };
    struct Case {
        int screen;
        std::vector<Range> increases, decreases;   // the lines entered
        double increases_total, decreases_total, result;
    };
    // The result of the year is 50,000.00, the screens before the one typed on have no record, and
    // slot k of the stored record holds 100 × k: the lines not entered add their stored amounts.
    const Case cases[] = {
        // The first line corrects the result itself: out of both totals, and so are lines 15 and 16.
        {1, {{2, 14}}, {{22, 34}}, 12, 12, 50000},
        // Line 8 (800), and the decreases of lines 9-12, 14 and 15 (19,100).
        {2, {{2, 7}, {9, 16}}, {{22, 28}, {33, 33}, {36, 36}}, 14 + 800, 9 + 19100, 50000 + 814 - 19109},
        // Lines 9 and 10 (1,900).
        {3, {{2, 8}, {11, 16}}, {{22, 36}}, 13 + 1900, 15, 50000 + 1913 - 15},
        // The decrease of line 3 (2,300).
        {4, {{2, 16}}, {{22, 22}, {24, 36}}, 15, 14 + 2300, 50000 + 15 - 2314},
        // Line 2 and lines 11-16 (8,300), the decreases of lines 11-16 (20,100).
        {5, {{3, 10}}, {{22, 30}}, 8 + 8300, 9 + 20100, 50000 + 8308 - 20109},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        ProgramFixture pf;
        model::Slots stored = slots({});
        for (int k = 2; k <= 36; ++k) model::at(stored, k) = 100.0 * k;
        const std::string type = "A" + std::to_string(c.screen);
        declarant("  ", {{"PE", slots({{model::PE_DIST_FIRST, 50000}})}, {type, stored}});

        auto entered = [](const std::vector<Range>& ranges, int k) {
            for (const Range& r : ranges)
                if (k >= r.first && k <= r.last) return true;
            return false;
        };
        int fields = 0;
        for (int k = 2; k <= 16; ++k) fields += entered(c.increases, k) + entered(c.decreases, k + 20);
        std::string typed = "+";
        for (int i = 0; i < fields; ++i) typed += "1{Enter}";

        // The screen row of line k.
        auto row_of = [&c](int k) { return c.screen == 1 ? (k == 2 ? 7 : k + 6) : k + 4; };
        const int last_line = c.screen == 1 ? 14 : 16;
        std::vector<std::string> problems;
        play(pf, {{enters(c.screen - 1) + typed,
                   [&] {
                       for (int k = 2; k <= last_line; ++k) {
                           const std::pair<int, bool> sides[] = {{36, entered(c.increases, k)},
                                                                 {49, entered(c.decreases, k + 20)}};
                           for (const auto& [col, on] : sides) {
                               const std::string want = on ? amount(1) : std::string(12, ' ');
                               if (pf.at(row_of(k), col, 12) != want)
                                   problems.push_back("line " + std::to_string(k) + " col " + std::to_string(col) +
                                                      ": '" + pf.at(row_of(k), col, 12) + "'");
                           }
                       }
                       EXPECT_EQ(pf.at(21, 36, 12), amount(c.increases_total));
                       EXPECT_EQ(pf.at(21, 49, 12), amount(c.decreases_total));
                       EXPECT_EQ(pf.at(21, 66, 12), amount(c.result));
                       if (c.screen == 1) {
                           EXPECT_EQ(pf.at(8, 66, 12), amount(50000));
                       }
                   }},
                  {enters(1 + 6 - c.screen), {}}});
        EXPECT_TRUE(F_TLVAJUST()) << "the keys accept the six screens";
        EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);

        const model::AmountRow a = row(type);
        for (int k = 2; k <= 36; ++k) {
            if (k > 16 && k < 22) continue;
            const bool on = k <= 16 ? entered(c.increases, k) : entered(c.decreases, k);
            EXPECT_DOUBLE_EQ(a.value(k), on ? 1 : 100.0 * k) << "slot " << k;
        }
        EXPECT_DOUBLE_EQ(a.value(model::A_INCREASES), c.increases_total);
        EXPECT_DOUBLE_EQ(a.value(model::A_DECREASES), c.decreases_total);
        EXPECT_DOUBLE_EQ(a.value(model::A_RESULT), c.result);
        // The screens after it carry the result on to the tax base.
        EXPECT_DOUBLE_EQ(row("A6").value(model::A6_CARRIED), c.result);
        EXPECT_DOUBLE_EQ(row("A6").value(model::A6_BASE), c.result);
    }
}

// Accepting the sixth screen raises the flags of the optional pages from what it stores: a negative
// tax base raises M_REGDEDU1; a capitalization reserve claimed, or a levelling amount pending or
// requested, raises M_REGDEDU7, even when nothing of it can be applied. The screen abandoned raises
// nothing. Loading the declarant again from the stored records gives the same flags.
TEST(TaxScreens, AcceptingTheSixthScreenRaisesThePagesFlags) {
    // Fields of the sixth screen in order: slots 15, 16, 18, 20, 3, 29, 41, 5, 6, 17, 7, 8 ...
    const std::string capital = "+" + enters(4) + "10000{PgDn}";
    const std::string level_pending = "+" + enters(10) + "3000{PgDn}";
    const std::string level_requested = "+" + enters(11) + "5000{PgDn}";
    struct Case {
        const char* name;
        double year_result;
        std::string keys;   // on the sixth screen, up to the question
        bool accepted;
        std::vector<std::pair<int, double>> stored;
        const char* regdedu1;
        const char* regdedu7;
    };
    const Case cases[] = {
        {"nothing entered, a profit", 100000, "", true, {{model::A6_BASE, 100000}}, " ", " "},
        {"a loss", -50000, "", true, {{model::A6_BASE, -50000}}, "+", " "},
        // 10 % of the base: the whole claim.
        {"capitalization claimed", 100000, capital, true,
         {{model::A6_CAPITAL_CLAIMED[0], 10000}, {model::A6_CAPITAL_APPLIED[0], 10000}, {model::A6_BASE, 90000}}, " ", "+"},
        {"capitalization claimed on a loss", -50000, capital, true,
         {{model::A6_CAPITAL_CLAIMED[0], 10000}, {model::A6_CAPITAL_APPLIED[0], 0}, {model::A6_BASE, -50000}}, "+", "+"},
        // A positive base: the addition pending is not applied.
        {"levelling addition pending on a profit", 100000, level_pending, true,
         {{model::A6_LEVEL_PENDING[0], 3000}, {model::A6_LEVEL_ADDED[0], 0}, {model::A6_BASE, 100000}}, " ", "+"},
        {"levelling addition pending on a loss", -50000, level_pending, true,
         {{model::A6_LEVEL_PENDING[0], 3000}, {model::A6_LEVEL_ADDED[0], 3000}, {model::A6_BASE, -47000}}, "+", "+"},
        {"levelling reduction requested", 100000, level_requested, true,
         {{model::A6_LEVEL_REQUESTED[0], 5000}, {model::A6_LEVEL_REDUCED[0], 5000}, {model::A6_BASE, 95000}}, " ", "+"},
        {"capitalization typed, then discarded", 100000, capital + "-", false, {}, " ", " "},
        {"a loss, abandoned with Esc", -50000, "{Esc}", false, {}, " ", " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFixture pf;
        declarant("  ", {{"PE", slots({{model::PE_DIST_FIRST, c.year_result}})}});
        Program& p = prog();
        ASSERT_EQ(p.M_REGDEDU[0], " ");
        ASSERT_EQ(p.M_REGDEDU[6], " ");
        play(pf, {{enters(5) + c.keys + (c.accepted ? "{Enter}" : ""), {}}});
        EXPECT_EQ(F_TLVAJUST(), c.accepted);
        EXPECT_EQ(p.M_REGDEDU[0], c.regdedu1) << "M_REGDEDU1";
        EXPECT_EQ(p.M_REGDEDU[6], c.regdedu7) << "M_REGDEDU7";
        const model::AmountRow a6 = row("A6");
        EXPECT_EQ(a6.found, c.accepted);
        for (const auto& [k, v] : c.stored) EXPECT_DOUBLE_EQ(a6.value(k), v) << "A6 slot " << k;

        // The flags follow the stored record when the declarant is loaded again.
        ASSERT_TRUE(F_DATOSINI(kN));
        EXPECT_EQ(p.M_REGDEDU[0], c.regdedu1) << "M_REGDEDU1 loaded";
        EXPECT_EQ(p.M_REGDEDU[6], c.regdedu7) << "M_REGDEDU7 loaded";
    }
}

// The fields of the liquidation that have a ceiling refuse an amount above it: the field shows the
// ceiling and keeps the cursor, so the next amount typed goes into the same field. A cooperative
// with negative tax amounts pending (L1 slot 9), the amounts brought from D7 and D8 (L2 slots 9-14)
// and the deduction totals (L4 slots 3-8).
TEST(TaxScreens, CeilingsOfTheLiquidationFieldsRefusedOnTheScreen) {
    ProgramFixture pf;
    declarant("  ", {{"PE", slots({{model::PE_DIST_FIRST, 1000000}})},
                     {"A6", slots({{model::A6_BASE, 1000000}})},
                     {"D5", slots({{1, 1000}, {model::D5_COOP_TOTAL, 1000}})},
                     // L2: slot 9 ← D7 12-18, 10 ← D7 45-48, 11 ← D7 44, 12 ← D8 15-22, 13 ← D8 23-26,
                     // 14 ← D8 13-14.
                     {"D7", slots({{12, 1000}, {45, 2000}, {44, 3000}})},
                     {"D8", slots({{15, 4000}, {23, 5000}, {13, 6000}})},
                     // L4: slot 3 ← D1 1-8, 4 ← D3 1-12, 5 ← D3 14-27, 6 ← D2 63-70, 7 ← D1 9-34 and
                     // D2 1-51, 8 ← D4 1-22.
                     {"D1", slots({{1, 1000}})},
                     {"D3", slots({{1, 2000}, {14, 3000}})},
                     {"D2", slots({{63, 4000}, {1, 5000}})},
                     {"D4", slots({{8, 6000}})}});
    Program& p = prog();
    p.M_REGTRIBU = "4";
    p.M_TIPOCOOP = 20;

    struct Ceiling {
        const char* before;   // keys from the previous field (or the start) to this field
        const char* record;
        int slot, row, col;
        double ceiling;
        const char* over;     // typed first, leaving the field: refused
    };
    // Each field then takes its ceiling less 100. Typing the last decimal place leaves the field as
    // Enter does.
    const Ceiling ceilings[] = {
        // The cooperative screen accepted; on step 1 past slots 13, 7, 14, 15, 16 and 17.
        {"{Enter}+{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}", "L1", 9, 16, 49, 1000, "5000{Enter}"},
        // Step 1 ended and accepted; on step 2 past slots 3-8.
        {"{PgDn}{Enter}+{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}", "L2", 9, 12, 48, 1000, "1000.01"},
        {"", "L2", 10, 13, 48, 2000, "20000{Enter}"},
        {"", "L2", 11, 14, 48, 3000, "30000{Enter}"},
        {"", "L2", 12, 15, 48, 4000, "40000{Enter}"},
        {"", "L2", 13, 16, 48, 5000, "50000{Enter}"},
        {"", "L2", 14, 17, 48, 6000, "60000{Enter}"},
        // Step 2 ended and accepted; on step 3 past slot 2; the rows of slots 5, 3, 7, 4, 8, 9, 6.
        {"{PgDn}{Enter}+{Enter}", "L4", 5, 7, 48, 3000, "30000{Enter}"},
        {"", "L4", 3, 8, 48, 1000, "10000{Enter}"},
        {"", "L4", 7, 9, 48, 5000, "50000{Enter}"},
        {"", "L4", 4, 10, 48, 2000, "20000{Enter}"},
        {"", "L4", 8, 11, 48, 6000, "60000{Enter}"},
        {"{Enter}", "L4", 6, 13, 48, 4000, "4000.01"},
    };
    std::vector<Step> steps;
    std::vector<std::string> shown(std::size(ceilings));
    std::string lower;
    for (std::size_t i = 0; i < std::size(ceilings); ++i) {
        const Ceiling& c = ceilings[i];
        steps.push_back({lower + c.before + c.over, [&pf, &shown, i, c] { shown[i] = pf.at(c.row, c.col, 12); }});
        lower = std::to_string(static_cast<long>(c.ceiling) - 100) + "{Enter}";
    }
    // The last field of step 3 ends its pass: accepted, then steps 4 and 5 accepted as shown.
    steps.push_back({lower + "{Enter}{Enter}{Enter}", {}});
    play(pf, steps);
    EXPECT_TRUE(F_TLVLIQUI());

    for (std::size_t i = 0; i < std::size(ceilings); ++i) {
        const Ceiling& c = ceilings[i];
        EXPECT_EQ(shown[i], amount(c.ceiling)) << c.record << " slot " << c.slot << " typed " << c.over;
        EXPECT_DOUBLE_EQ(row(c.record).value(c.slot), c.ceiling - 100) << c.record << " slot " << c.slot;
    }
    // Every amount taken whole: the offset, the reductions and the deductions.
    EXPECT_DOUBLE_EQ(row("L1").value(model::L1_GROSS), 250000);   // the other results at 25 %
    EXPECT_DOUBLE_EQ(row("L1").value(model::L1_COOP_OFFSET), 900);
    EXPECT_DOUBLE_EQ(row("L1").value(model::L1_CARRIED), 249100);
    for (int s = 9; s <= 14; ++s)
        EXPECT_DOUBLE_EQ(row("L2").value(s + model::L2_APPLIED_OF), 1000.0 * (s - 8) - 100) << "L2 applied " << s;
    EXPECT_DOUBLE_EQ(row("L2").value(model::L2_ADJUSTED), 249100 - 20400);
    EXPECT_DOUBLE_EQ(row("L4").value(model::L4_NET), 249100 - 20400 - 20400);
    // The applied reductions written back into D7 and D8.
    EXPECT_DOUBLE_EQ(row("D7").value(model::D7_APPLIED_1), 900);
    EXPECT_DOUBLE_EQ(row("D7").value(model::D7_APPLIED_2), 1900);
    EXPECT_DOUBLE_EQ(row("D7").value(model::D7_APPLIED_SINGLE), 2900);
    EXPECT_DOUBLE_EQ(row("D8").value(model::D8_APPLIED_1), 3900);
    EXPECT_DOUBLE_EQ(row("D8").value(model::D8_APPLIED_2), 4900);
    EXPECT_DOUBLE_EQ(row("D8").value(model::D8_APPLIED_SINGLES), 5900);
    EXPECT_DOUBLE_EQ(row("L5").value(model::L5_STATE_RESULT), 249100 - 20400 - 20400);
    EXPECT_EQ(status_of(kN).substr(0, 2), "L ");
}
