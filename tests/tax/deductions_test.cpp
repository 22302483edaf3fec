// Deductions: the limits of the groups, the distribution of the applied totals over the lines (which
// must give back exactly what the liquidation deducted), the totals A_DEDUC and the flags.
#include "cases.h"
#include "tax/deductions.h"
#include "tax/liquidation.h"

namespace tlv::tax {
namespace {

using testing::expect_slots;
using testing::record;

// Every case runs one group rule on its own, with no records or totals. B is the tax the limits
// are percentages of, and decider only switches the research and D4 group rules to their higher
// limit.
TEST(DeductionGroups, LimitsLineByLine) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to this function pointer, so one table can hold rules
        // that take a decider and rules that do not.
        Lines (*rule)(double, double, const Lines&, Budget&);
        double B, decider;
        Lines lines;
        double budget;   // < 0: unlimited
        Lines expected;
    };
    // apply_first_group and apply_d4_lines take no decider, so these wrappers drop it to fit the
    // shared signature.
    auto first = [](double B, double, const Lines& l, Budget& b) { return apply_first_group(B, l, b); };
    auto d4_lines = [](double B, double, const Lines& l, Budget& b) { return apply_d4_lines(B, l, b); };
    const Case cases[] = {
        {"the 15 % line, then the group to 25 %", first, 10000, 0, {2000, 800, 900}, -1, {1500, 800, 200}},
        {"a negative line takes nothing", first, 10000, 0, {-100, 300}, -1, {0, 300}},
        {"the budget runs out", first, 10000, 0, {1000, 800}, 1200, {1000, 200}},
        {"the budget holds the 15 % line too", first, 10000, 0, {1400, 800}, 1000, {1000, 0}},
        {"research at 25 % over two lines", apply_research_group, 10000, 0, {2000, 2000}, -1, {2000, 500}},
        {"research at 50 %", apply_research_group, 10000, 1000.01, {2000, 2000, 2000}, -1, {2000, 2000, 1000}},
        {"research: exactly 10 % is not above", apply_research_group, 10000, 1000, {3000}, -1, {2500}},
        {"D4 lines at 50 % each, 60 % together", d4_lines, 10000, 0, {6000, 500, 2000}, -1, {5000, 500, 500}},
        {"D4 lines under a budget", d4_lines, 10000, 0, {3000, 3000}, 4000, {3000, 1000}},
        {"D4 group at 60 %", apply_d4_group, 10000, 0, {4000, 4000}, -1, {4000, 2000}},
        {"D4 group at 90 %", apply_d4_group, 10000, 2000, {4000, 4000, 4000}, -1, {4000, 4000, 1000}},
        {"no tax, nothing", apply_d4_group, 0, 0, {4000}, -1, {0}},
    };
    for (const auto& c : cases) {
        // A negative budget in the table means no budget at all. A budget otherwise caps what the
        // whole call may hand out, on top of the percentage limits.
        Budget b = c.budget < 0 ? Budget::unlimited() : Budget::of(c.budget);
        Lines got = c.rule(c.B, c.decider, c.lines, b);
        // ASSERT returns from the test function on a size mismatch, so the remaining cases are not
        // run after it.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_DOUBLE_EQ(got[i], c.expected[i]) << c.name << " line " << i + 1;
    }
}

// A declarant's deduction records run through the liquidation's third step and the distribution.
struct Distributed {
    // These are copies of the caller's records, and the distribution writes its applied amounts
    // into them.
    Slots l4;
    Slots d1, d2, d3, d4;
};

// The helper runs the same order as the chain test's liquidation. It builds the totals from the
// records first, because load_l4 reads them, then loads and computes L4 with factor 1.0, then
// spreads L4's group amounts back over the records' lines. first presets L4_FIRST. with_d1 false
// leaves D1 out of both the totals and the distribution.
Distributed liquidate_and_distribute(double adjusted_gross, Slots d1, Slots d2, Slots d3, Slots d4, double first = 0,
                                     bool with_d1 = true) {
    // The totals start at zero, so each run counts only the records passed in.
    Slots deduc = record(DEDUC_SIZE);
    if (with_d1) update_deduction_totals(1, d1, deduc);
    update_deduction_totals(2, d2, deduc);
    update_deduction_totals(3, d3, deduc);
    update_deduction_totals(4, d4, deduc);
    Distributed r{record(L4_SLOTS, {{L4_FIRST, first}}), d1, d2, d3, d4};
    L4Bounds b = load_l4(r.l4, adjusted_gross, deduc, 1.0);
    compute_l4(r.l4, b, 0);
    // The pointers refer to r's copies, so the returned records carry the written amounts. A null
    // D1 pointer keeps D1 untouched.
    distribute_deductions(r.l4, deduc, {with_d1 ? &r.d1 : nullptr, &r.d2, &r.d3, &r.d4});
    return r;
}

TEST(DeductionDistribution, OverTwoLinesWithTheRemainderCarried) {
    // B = 10,000, no research decider: 4,000 over D1 lines 9 and 10 stops at 2,500.
    Distributed r = liquidate_and_distribute(10000, record(D1_SLOTS, {{9, 2000}, {10, 2000}}), record(D2_SLOTS),
                                             record(D3_SLOTS), record(D4_SLOTS));
    // Slot 17 of L4 is what the liquidation deducted for the research group: 25 % of 10,000.
    EXPECT_DOUBLE_EQ(at(r.l4, 17), 2500);
    EXPECT_DOUBLE_EQ(at(r.d1, D1_RESEARCH_APPLIED), 2500);   // 2,000 + 500; 1,500 stays pending
    // D2's applied figure continues the group's running total from D1, so it equals the whole
    // group even though D2 itself is empty.
    EXPECT_DOUBLE_EQ(at(r.d2, D2_RESEARCH_APPLIED), 2500);

    // The same group runs on over D2 with the same running total.
    r = liquidate_and_distribute(10000, record(D1_SLOTS, {{9, 1000}}), record(D2_SLOTS, {{1, 1000}, {51, 1000}, {53, 1500}}),
                                 record(D3_SLOTS), record(D4_SLOTS));
    // D1 keeps its own 1,000, and D2's figure of 3,000 includes it.
    EXPECT_DOUBLE_EQ(at(r.d1, D1_RESEARCH_APPLIED), 1000);
    EXPECT_DOUBLE_EQ(at(r.d2, D2_RESEARCH_APPLIED), 3000);

    // Without D1 the group is D2 alone, and D1 is not written.
    r = liquidate_and_distribute(10000, record(D1_SLOTS, {{9, 5000}}), record(D2_SLOTS, {{1, 1000}}), record(D3_SLOTS),
                                 record(D4_SLOTS), 0, false);
    // Only D2's 1,000 is in the group, and it fits within 2,500.
    EXPECT_DOUBLE_EQ(at(r.d2, D2_RESEARCH_APPLIED), 1000);
    // The whole D1 record is compared, so no slot of it may be written when it is left out.
    EXPECT_EQ(r.d1, record(D1_SLOTS, {{9, 5000}}));
}

TEST(DeductionDistribution, TheD4GroupLimits) {
    struct Case {
        const char* name;
        Slots d4;
        std::initializer_list<std::pair<int, double>> expected;
    };
    const Case cases[] = {
        {"one line alone at 50 %", record(D4_SLOTS, {{7, 8000}}), {{31, 5000}, {32, 0}}},
        {"lines 1-7 together at 60 %", record(D4_SLOTS, {{1, 4000}, {2, 4000}, {3, 4000}}), {{25, 4000}, {26, 2000}, {27, 0}}},
        {"the group at 60 %", record(D4_SLOTS, {{8, 5000}, {22, 5000}}), {{32, 6000}}},
        {"the group at 90 % when the decider is above 10 %", record(D4_SLOTS, {{8, 5000}, {22, 5000}, {24, 1001}}), {{32, 9000}}},
        {"lines and group each under its own limit", record(D4_SLOTS, {{1, 9000}, {9, 9000}, {24, 5000}}), {{25, 5000}, {32, 5000}}},
    };
    // D1-D3 are empty, so nothing else competes for the tax before D4.
    for (const auto& c : cases) {
        Distributed r = liquidate_and_distribute(10000, record(D1_SLOTS), record(D2_SLOTS), record(D3_SLOTS), c.d4);
        expect_slots(r.d4, c.expected, c.name);
    }
}

// What the liquidation deducts for each group and what the distribution spreads over the lines of
// that group are the same amount, whatever the tax left and however the lines are filled.
TEST(DeductionDistribution, AgreesWithWhatTheLiquidationDeducted) {
    struct Case {
        const char* name;
        double B, first;
        Slots d1, d2, d3, d4;
    };
    const Case cases[] = {
        {"all groups, plenty of tax", 100000, 0, record(D1_SLOTS, {{1, 20000}, {2, 5000}, {9, 10000}}),
         record(D2_SLOTS, {{1, 30000}, {53, 20000}}), record(D3_SLOTS, {{1, 1000}, {14, 2000}}),
         record(D4_SLOTS, {{1, 40000}, {2, 30000}, {7, 10000}, {8, 50000}, {24, 20000}})},
        {"D4 lines above 60 % together", 10000, 0, record(D1_SLOTS), record(D2_SLOTS), record(D3_SLOTS),
         record(D4_SLOTS, {{1, 5000}, {2, 5000}, {3, 5000}, {8, 5000}})},
        {"tax runs out in the middle", 10000, 7000, record(D1_SLOTS, {{1, 1000}, {2, 1000}}), record(D2_SLOTS, {{1, 1000}}),
         record(D3_SLOTS, {{1, 500}}), record(D4_SLOTS, {{1, 1000}, {8, 1000}})},
        {"the 15 % line above what is left", 10000, 9800, record(D1_SLOTS, {{1, 1500}, {2, 500}}), record(D2_SLOTS),
         record(D3_SLOTS), record(D4_SLOTS)},
        {"negative lines", 10000, 0, record(D1_SLOTS, {{2, -500}, {3, 700}}), record(D2_SLOTS, {{1, -100}}), record(D3_SLOTS),
         record(D4_SLOTS, {{1, -100}, {8, 300}})},
    };
    // Each case is checked group by group: the amount L4 deducted must equal the sum of what was
    // written over that group's lines.
    for (const auto& c : cases) {
        Distributed r = liquidate_and_distribute(c.B, c.d1, c.d2, c.d3, c.d4, c.first);
        EXPECT_DOUBLE_EQ(at(r.d1, D1_FIRST_GROUP_APPLIED), at(r.l4, 13)) << c.name;
        EXPECT_DOUBLE_EQ(at(r.d2, D2_RESEARCH_APPLIED), at(r.l4, 17)) << c.name;
        // The D3 and D4 sums go through r2 before the comparison, and the equality must hold after
        // that.
        EXPECT_DOUBLE_EQ(r2(sum_r2(r.d3, 31, 42)), at(r.l4, 14)) << c.name;
        EXPECT_DOUBLE_EQ(r2(sum_r2(r.d3, 44, 57)), at(r.l4, 15)) << c.name;
        EXPECT_DOUBLE_EQ(r2(sum_r2(r.d4, 25, 31) + at(r.d4, 32)), at(r.l4, 18)) << c.name;
        // No line is ever given a negative amount.
        const std::pair<const Slots*, std::array<int, 2>> applied[] = {
            {&r.d1, {35, 37}}, {&r.d2, {52, 52}}, {&r.d3, {31, 57}}, {&r.d4, {25, 32}}};
        // The ranges are the written slots of each record. The "negative lines" case shows that a
        // negative entry yields zero, never a negative applied amount.
        for (const auto& [rec, range] : applied)
            for (int k = range[0]; k <= range[1]; ++k) EXPECT_GE(at(*rec, k), 0) << c.name << " slot " << k;
    }
}

TEST(DeductionDistribution, TheFirstGroup) {
    Distributed r = liquidate_and_distribute(10000, record(D1_SLOTS, {{1, 2000}, {2, 500}, {3, 800}}), record(D2_SLOTS),
                                             record(D3_SLOTS), record(D4_SLOTS));
    expect_slots(r.d1, {{35, 1500}, {36, 2500}});
}

TEST(DeductionDistribution, WithoutLimitLineByLine) {
    Distributed r = liquidate_and_distribute(1000, record(D1_SLOTS), record(D2_SLOTS),
                                             record(D3_SLOTS, {{1, 300}, {2, 400}, {12, 100}, {14, 200}, {27, 900}}),
                                             record(D4_SLOTS));
    // The adjusted gross tax of 1,000 is charged D3 14-27 first (row 7), then D3 1-12.
    expect_slots(r.d3, {{44, 200}, {57, 800}, {31, 0}, {32, 0}, {42, 0}});
}

// Each record type feeds its own elements of the totals record. Unlisted elements are not checked.
TEST(DeductionTotals, EachRecordGivesItsElements) {
    struct Case {
        int type;
        Slots rec;
        std::initializer_list<std::pair<int, double>> expected;
    };
    const Case cases[] = {
        {1, record(D1_SLOTS, {{1, 10}, {2, 1}, {8, 2}, {9, 3}, {34, 4}}), {{1, 10}, {2, 3}, {3, 7}, {4, 0}}},
        {2, record(D2_SLOTS, {{1, 1}, {51, 2}, {52, 99}, {53, 5}, {54, 1000}, {63, 800}, {70, 8}}), {{6, 3}, {7, 5}, {5, 808}}},
        {3, record(D3_SLOTS, {{1, 1.004}, {12, 2}, {13, 50}, {14, 3}, {27, 4}}), {{8, 3}, {24, 7}}},
        {4, record(D4_SLOTS, {{1, 1}, {7, 7}, {8, 8}, {22, 22}, {24, 24}}), {{11, 1}, {17, 7}, {18, 30}, {10, 24}}},
        {7, record(D7_SLOTS, {{12, 1}, {18, 2}, {44, 3}, {45, 4}, {48, 5}, {1, 99}}), {{28, 3}, {33, 3}, {32, 9}}},
        {8, record(D8_SLOTS, {{13, 1}, {14, 2}, {15, 3}, {22, 4}, {23, 5}, {26, 6}}), {{31, 3}, {29, 7}, {30, 11}}},
    };
    for (const auto& c : cases) {
        // Element 4 starts at 9. For D1 it is expected to be 0, so D1 writes that element instead
        // of adding to it.
        Slots deduc = record(DEDUC_SIZE, {{4, 9}});
        update_deduction_totals(c.type, c.rec, deduc);
        expect_slots(deduc, c.expected, "D" + std::to_string(c.type));
    }
}

// The totals come from the records themselves: a declarant whose deductions sit only on lines that
// raise none of the first four flags (D3 lines 1-12, D8) gets them when selected again.
TEST(DeductionTotals, LoadedWhateverTheFlags) {
    // The totals and the flags are computed side by side from the same two records, so the test
    // can show they do not depend on each other.
    Slots deduc = record(DEDUC_SIZE);
    DeductionFlags flags;
    const Slots d3 = record(D3_SLOTS, {{1, 400}});
    const Slots d6 = record(D6_SLOTS, {{15, 100}});
    for (const auto& [type, rec] : {std::pair<int, const Slots&>{3, d3}, {6, d6}}) {
        update_deduction_totals(type, rec, deduc);
        raise_deduction_flags(type, rec, false, flags);
    }
    // None of the first four flags is raised, yet the no-limit total is loaded.
    EXPECT_FALSE(flags.regdedu[1] || flags.regdedu[2] || flags.regdedu[3] || flags.regdedu[4]);
    EXPECT_DOUBLE_EQ(at(deduc, DEDUC_NO_LIMIT_1), 400);
    Slots l4 = record(L4_SLOTS);
    L4Bounds b = load_l4(l4, 1000, deduc, 1.0);
    compute_l4(l4, b, 0);
    // The result is 1,000 of tax less D3's 400 with no limit.
    EXPECT_DOUBLE_EQ(l4_result(l4), 600);
}

// Each case starts from cleared flags. Flags 1-7 are all checked, so any flag not listed must stay
// down.
TEST(DeductionFlagsOnSave, RaisedByEachScreen) {
    struct Case {
        const char* name;
        int type;
        Slots rec;
        bool cooperative;
        std::initializer_list<int> raised;   // M_REGDEDUn; 8 stands for M_RESERCAN
    };
    const Case cases[] = {
        {"D5", 5, record(D5_SLOTS), false, {1}},
        {"a cooperative's D5 raises nothing", 5, record(D5_SLOTS, {{1, 100}}), true, {}},
        {"D7", 7, record(D7_SLOTS), false, {1}},
        {"D8", 8, record(D8_SLOTS), false, {2}},
        {"D3 second block", 3, record(D3_SLOTS, {{27, 1}}), false, {2}},
        {"D3 first block and its slot 13", 3, record(D3_SLOTS, {{13, 1}}), false, {6}},
        {"D1 first group", 1, record(D1_SLOTS, {{2, 1}}), false, {3}},
        {"D1 first group summing to zero", 1, record(D1_SLOTS, {{2, 1}, {3, -1}, {1, 50}}), false, {}},
        {"D1 research", 1, record(D1_SLOTS, {{34, 1}}), false, {4, 5}},
        {"D2 research", 2, record(D2_SLOTS, {{51, 1}}), false, {4, 5}},
        {"D2 amounts at 80 % only", 2, record(D2_SLOTS, {{54, 1}}), false, {}},
        {"D4", 4, record(D4_SLOTS, {{22, -1}}), false, {3}},
        {"D4 decider only", 4, record(D4_SLOTS, {{24, 1}}), false, {}},
        {"D6", 6, record(D6_SLOTS, {{31, 1}}), false, {8}},
        {"D6 outside its lines", 6, record(D6_SLOTS, {{32, 1}}), false, {}},
    };
    for (const auto& c : cases) {
        DeductionFlags f;
        raise_deduction_flags(c.type, c.rec, c.cooperative, f);
        // Index 0 is unused, and index 8 stands for M_RESERCAN as the case comment says.
        std::array<bool, 9> want{};
        for (int n : c.raised) want[static_cast<std::size_t>(n)] = true;
        for (int n = 1; n <= 7; ++n) EXPECT_EQ(f.regdedu[static_cast<std::size_t>(n)], want[static_cast<std::size_t>(n)]) << c.name << " M_REGDEDU" << n;
        EXPECT_EQ(f.resercan, want[8]) << c.name << " M_RESERCAN";
    }
    // This check shows that a call never lowers a flag that is already up, even for a record that
    // would raise nothing.
    DeductionFlags kept;
    kept.regdedu[3] = true;
    raise_deduction_flags(1, record(D1_SLOTS), false, kept);
    EXPECT_TRUE(kept.regdedu[3]);   // flags are only ever raised
}

// The computed slots are overwritten in place on the records they belong to.
TEST(DeductionScreens, ComputedAmounts) {
    Slots d5 = record(D5_SLOTS, {{1, 100}, {20, 200}, {21, 300}, {23, 400}});
    compute_d5_total(d5, false);
    // The general total sums the four entries: 100 + 200 + 300 + 400.
    EXPECT_DOUBLE_EQ(at(d5, D5_BASES_TOTAL), 1000);
    compute_d5_total(d5, true);
    EXPECT_DOUBLE_EQ(at(d5, D5_COOP_TOTAL), 300);

    // Slot 63 starts at 5, so the check shows it is replaced and not added to.
    Slots d2 = record(D2_SLOTS, {{54, 1000}, {61, 0.05}, {63, 5}});
    compute_d2_reduced(d2);
    // The 1,000 in slot 54 gives 800, and 0.05 gives 0.04.
    expect_slots(d2, {{63, 800}, {70, 0.04}, {64, 0}});

    // A balance subtracts the later slots from its starting slot: 1,000 − 300 − 200 = 500.
    Slots d6 = record(D6_SLOTS, {{15, 1000}, {20, 300}, {25, 200}, {19, 50}, {29, 60}});
    // 50 − 60 shows that a negative balance is returned as it is.
    EXPECT_DOUBLE_EQ(d6_balance(d6, 15), 500);
    EXPECT_DOUBLE_EQ(d6_balance(d6, 19), -10);
}

// Each Shown is a row, column and value to display, and the order of the returned list is part of
// what is checked.
TEST(DeductionScreens, FiguresEachScreenShows) {
    struct Case {
        const char* name;
        int type, screen;
        Slots rec;
        bool cooperative;
        std::vector<Shown> expected;
    };
    // D2's screens read the D1 research total from the totals record. Screen 1 shows 700, then 100
    // + 200 = 300, then 700 + 300 = 1,000.
    const Slots deduc = record(DEDUC_SIZE, {{DEDUC_RESEARCH_D1, 700}});
    const Case cases[] = {
        {"D5", 5, 1, record(D5_SLOTS, {{1, 10}, {23, 20}}), false, {{18, 66, 30}}},
        {"D5 of a cooperative", 5, 1, record(D5_SLOTS, {{1, 10}, {20, 20}, {23, 99}}), true, {{16, 66, 30}}},
        {"D1 first screen", 1, 1, record(D1_SLOTS, {{1, 99}, {2, 5}, {8, 6}}), false, {{10, 66, 11}}},
        {"D1 second screen", 1, 2, record(D1_SLOTS, {{9, 5}, {34, 6}}), false, {{19, 66, 11}}},
        {"D2 first screen", 2, 1, record(D2_SLOTS, {{1, 100}, {51, 200}}), false, {{5, 66, 700}, {20, 66, 300}, {21, 66, 1000}}},
        {"D2 second screen", 2, 2, record(D2_SLOTS, {{27, 100}}), false, {{5, 66, 700}, {19, 66, 100}, {20, 66, 800}}},
        {"D2 third screen", 2, 3, record(D2_SLOTS, {{54, 1000}, {61, 500}}), false, {{16, 40, 1500}, {16, 66, 1200}}},
        {"D3", 3, 1, record(D3_SLOTS, {{1, 1}, {12, 2}, {13, 50}, {14, 3}}), false, {{11, 66, 3}, {21, 66, 3}}},
        {"D7", 7, 1, record(D7_SLOTS, {{1, 1}, {7, 2}, {12, 3}, {40, 4}, {48, 5}}), false,
         {{13, 23, 3}, {13, 44, 3}, {19, 23, 4}, {19, 44, 5}}},
        {"D8", 8, 1, record(D8_SLOTS, {{8, 1}, {22, 2}, {23, 3}, {13, 4}, {14, 5}}), false,
         {{14, 23, 1}, {14, 44, 2}, {19, 44, 3}, {21, 23, 9}}},
        {"D4", 4, 1, record(D4_SLOTS, {{1, 1}, {22, 2}, {24, 50}}), false, {{21, 66, 3}}},
        {"D6", 6, 1, record(D6_SLOTS, {{15, 10}, {20, 3}, {25, 2}, {19, 8}}), false,
         {{8, 67, 5}, {9, 67, 0}, {10, 67, 0}, {11, 67, 0}, {12, 67, 8}}},
    };
    for (auto c : cases) {
        const std::vector<Shown> got = compute_deduction_screen(c.type, c.screen, c.rec, deduc, c.cooperative);
        // A wrong count ends the test before any element is compared.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].row, c.expected[i].row) << c.name;
            EXPECT_EQ(got[i].col, c.expected[i].col) << c.name;
            EXPECT_DOUBLE_EQ(got[i].value, c.expected[i].value) << c.name << " at row " << got[i].row;
        }
    }
}

}  // namespace
}  // namespace tlv::tax
