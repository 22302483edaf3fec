// The five liquidation steps: rate and gross tax by regime, reductions in order, limited deductions,
// amounts subtracted from the net tax, and the final result per administration.
#include "cases.h"
#include "tax/liquidation.h"

namespace tlv::tax {
namespace {

using testing::expect_slots;
using testing::half2019;
using testing::leap_twelve_months;
using testing::record;
using testing::year2019;

// Builds a regime from its regtribu and redudime codes over the 2019 year unless another period is
// given; in the cases below redudime '4' gives the flat 15 % and '5' the bracketed rate.
TaxRegime regime(char regtribu, char redudime = '0', Period period = year2019()) {
    TaxRegime r;
    r.regtribu = regtribu;
    r.redudime = redudime;
    r.period = period;
    return r;
}

// The unidentified share is whatever the resident and non-resident shares leave of 100: 30 and 20
// leave 50, which is why type 1 on a base of 100,000 expects 30,000, 20,000 and 50,000 in slots 4
// to 6.
TaxRegime transparent(char type, double resident, double nonresident) {
    TaxRegime r = regime('3');
    r.tipotran = type;
    r.resitran = resident;
    r.noretran = nonresident;
    r.noidtran = 100 - resident - nonresident;
    return r;
}

// A regime '4' entity whose tipocoop is the rate for the cooperative results; the other results
// stay at 25 % in the tests below.
TaxRegime cooperative(double rate) {
    TaxRegime r = regime('4');
    r.tipocoop = rate;
    return r;
}

// Step 1 loaded and computed.
Slots step1(const TaxRegime& r, double base, Slots l1 = record(L1_SLOTS), bool existed = false, const Slots& co = {},
            const Slots& d5 = {}) {
    // load_l1 fills the record from the base, the regime and the CO and D5 records, and only then
    // does compute_l1 work on it; 0 is the row argument for every full run here, while the
    // cooperative test passes L1_ROW_COOP_OFFSET to revalidate that row.
    load_l1(l1, existed, base, r, co, d5);
    compute_l1(l1, r, 0);
    return l1;
}

// Class 5 taxes the base up to the bracket at 15 % and the rest at 20 %: 400,000 over a year gives
// 45,000 + 20,000 = 65,000, and over 181 days the bracket falls to 148,767.12, giving 22,315.07 +
// 50,246.58 = 72,561.65. A stored 20 under class 4, and a stored 25 under class 5 or regimes 1 and
// 5, give way to the regime's rate, while a stored 30 under class 4 and a stored 28 under regime
// '8' are kept.
TEST(LiquidationStep1, RateAndGrossTaxByRegime) {
    struct Case {
        const char* name;
        TaxRegime r;
        double base;
        Slots stored;
        bool existed;
        double rate, gross;
    };
    const Case cases[] = {
        {"general regime at 25 %", regime('0'), 100000, record(L1_SLOTS), false, 25, 25000},
        {"new entity at 15 %", regime('0', '4'), 100000, record(L1_SLOTS), false, 15, 15000},
        {"a stored rate of 20 with class 4 becomes 15", regime('0', '4'), 100000, record(L1_SLOTS, {{7, 20}}), true, 15, 15000},
        {"a stored rate of 30 stays", regime('0', '4'), 100000, record(L1_SLOTS, {{7, 30}}), true, 30, 30000},
        {"a stored rate stays for the general class", regime('8'), 100000, record(L1_SLOTS, {{7, 28}}), true, 28, 28000},
        {"class 5, full year, above the bracket", regime('0', '5'), 400000, record(L1_SLOTS), false, 15, 65000},
        {"class 5, 181 days: the bracket prorated", regime('0', '5', half2019()), 400000, record(L1_SLOTS), false, 15, 72561.65},
        {"class 5, twelve months of 366 days: the whole bracket", regime('0', '5', leap_twelve_months()), 400000, record(L1_SLOTS),
         false, 15, 65000},
        {"class 5 below the bracket", regime('0', '5'), 200000, record(L1_SLOTS), false, 15, 30000},
        {"class 5 with a stored rate of 25", regime('0', '5'), 400000, record(L1_SLOTS, {{7, 25}}), true, 15, 65000},
        {"regime 1 at 10 %", regime('1'), 100000, record(L1_SLOTS, {{7, 25}}), true, 10, 10000},
        {"regime 2 at 25 %", regime('2'), 100000, record(L1_SLOTS), false, 25, 25000},
        {"regime 5 at 1 % whatever was stored", regime('5'), 100000, record(L1_SLOTS, {{7, 25}}), true, 1, 1000},
        {"regime 6 at 1 %", regime('6'), 100000, record(L1_SLOTS), false, 1, 1000},
        {"a zero base", regime('0'), 0, record(L1_SLOTS, {{7, 25}, {8, 9}, {10, 9}, {21, 5}}), true, 0, 0},
    };
    for (const auto& c : cases) {
        // step1 takes the stored record by value, so each case works on its own copy and nothing
        // one case computes reaches the next.
        Slots l1 = step1(c.r, c.base, c.stored, c.existed);
        EXPECT_DOUBLE_EQ(at(l1, L1_RATE), c.rate) << c.name;
        EXPECT_DOUBLE_EQ(at(l1, L1_GROSS), c.gross) << c.name;
        // The step's result is the gross tax plus the stored added amount, rounded by r2; in the
        // zero-base case the gross tax is 0, so the result is that stored amount alone.
        EXPECT_DOUBLE_EQ(l1_result(l1), r2(c.gross + at(c.stored, L1_ADDED))) << c.name;
    }
}

TEST(LiquidationStep1, ANegativeBaseClearsTheStep) {
    // A base of −5,000 stays in slot 1 and slots 2, 7, 8 and 9 are zeroed, but the added amount of
    // 50 in slot 21 survives and becomes the result in slot 10.
    Slots l1 = step1(regime('0'), -5000, record(L1_SLOTS, {{2, 1}, {7, 25}, {8, 100}, {9, 3}, {10, 100}, {21, 50}}), true);
    expect_slots(l1, {{1, -5000}, {2, 0}, {7, 0}, {8, 0}, {9, 0}, {21, 50}, {10, 50}});
}

// A run with no positive base stores a rate of 0; the next run with a positive base must still
// tax it at the regime's rate.
TEST(LiquidationStep1, AStoredRateOfZeroIsNoRate) {
    Slots l1 = step1(regime('0'), -1000);
    EXPECT_DOUBLE_EQ(at(l1, L1_RATE), 0);
    // The first run's record goes back in with existed set, so load_l1 sees the 0 it stored there.
    l1 = step1(regime('0'), 100000, l1, true);
    EXPECT_DOUBLE_EQ(at(l1, L1_RATE), 25);
    EXPECT_DOUBLE_EQ(at(l1, L1_GROSS), 25000);
}

TEST(LiquidationStep1, TransparentEntities) {
    struct Case {
        const char* name;
        TaxRegime r;
        double base;
        Slots stored;
        double typed_rate;   // a rate typed on the screen after loading (0: none)
        std::initializer_list<std::pair<int, double>> expected;
    };
    // Under type 5 the partners' 50,000 less slot 13 is taxed at the rate, slot 13 at 1 % and the
    // unidentified 50,000 at 25 %: with 10,000 in slot 13 that is 10,000 + 100 + 12,500. When slot
    // 13 exceeds the partners' part, as 60,000 against 50,000, all of it is at 1 % and nothing is
    // at the rate.
    TaxRegime zec = transparent('5', 30, 20);
    TaxRegime zec5 = zec;
    zec5.redudime = '5';
    TaxRegime securities5 = transparent('2', 30, 20);
    securities5.redudime = '5';
    // Type 1 taxes only the unidentified 50,000 at 25 % and leaves the rate slot at 0. Type 3
    // taxes only the non-resident 20,000, giving 5,000. Type 4 clears what was stored, and type 6
    // keeps the stored rate and gross tax.
    const Case cases[] = {
        {"type 1: resident, non-resident and unidentified partners", transparent('1', 30, 20), 100000, record(L1_SLOTS), 0,
         {{4, 30000}, {5, 20000}, {6, 50000}, {7, 0}, {8, 12500}}},
        {"type 2 at 25 %", transparent('2', 30, 20), 100000, record(L1_SLOTS), 0, {{7, 25}, {8, 25000}}},
        {"type 2, class 5, two brackets over the partners' part", securities5, 1000000, record(L1_SLOTS), 0,
         {{7, 15}, {8, 22500 + 70000 + 125000}}},
        {"type 3: only the non-resident part", transparent('3', 30, 20), 100000, record(L1_SLOTS), 0, {{7, 25}, {8, 5000}}},
        {"type 4: nothing", transparent('4', 30, 20), 100000, record(L1_SLOTS, {{7, 25}, {8, 99}}), 0,
         {{4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}}},
        {"type 5 with a part at 1 %", zec, 100000, record(L1_SLOTS, {{13, 10000}}), 0, {{7, 25}, {8, 10000 + 100 + 12500}}},
        {"type 5 with everything at 1 %", zec, 100000, record(L1_SLOTS, {{13, 60000}}), 0, {{8, 600 + 12500}}},
        {"type 5, class 5, at 15 %", zec5, 100000, record(L1_SLOTS, {{13, 10000}}), 0, {{7, 15}, {8, 6000 + 100 + 12500}}},
        // A rate of 25 typed for class 5 keeps the two brackets, as for every other regime.
        {"type 5, class 5, 25 typed", zec5, 100000, record(L1_SLOTS, {{13, 10000}}), 25, {{8, 6000 + 100 + 12500}}},
        {"type 6 keeps the stored gross tax", transparent('6', 30, 20), 100000, record(L1_SLOTS, {{7, 30}, {8, 777}}), 0,
         {{7, 30}, {8, 777}}},
        {"a negative base", transparent('1', 30, 20), -100000, record(L1_SLOTS, {{7, 25}}), 0,
         {{4, -30000}, {6, -50000}, {7, 0}, {8, 0}, {10, 0}}},
    };
    for (const auto& c : cases) {
        Slots l1 = c.stored;
        load_l1(l1, true, c.base, c.r, {}, {});
        // The typed rate is written between loading and computing, as a screen edit would be, so
        // compute_l1 sees it in place of the loaded rate.
        if (c.typed_rate != 0) at(l1, L1_RATE) = c.typed_rate;
        compute_l1(l1, c.r, 0);
        expect_slots(l1, c.expected, c.name);
    }
}

// Cooperative results of 60,000 at 20 % and other results of 40,000 at 25 % give 12,000 + 10,000 =
// 22,000. The 5,000 pending from D5 is requested, pending and offset in slots 9, 11 and 12,
// leaving 17,000.
TEST(LiquidationStep1, Cooperatives) {
    const Slots co = record(CO_SLOTS, {{CO_COOP_BASE, 60000}, {CO_OTHER_BASE, 40000}});
    const Slots d5 = record(D5_SLOTS, {{D5_COOP_TOTAL, 5000}});
    Slots l1 = step1(cooperative(20), 100000, record(L1_SLOTS), false, co, d5);
    // A protected cooperative: cooperative results at 20 %, other results at 25 %; the negative
    // amounts pending are offset in full.
    expect_slots(l1, {{2, 60000}, {3, 40000}, {7, 20}, {8, 22000}, {9, 5000}, {11, 5000}, {12, 5000}, {20, 17000}, {10, 17000}});

    // Items before and after the offset; an offset request above what is pending is refused.
    at(l1, 14) = 1000;
    at(l1, 15) = 500;
    at(l1, 18) = 200;
    at(l1, 19) = 300;
    at(l1, L1_COOP_OFFSET_REQUEST) = 7000;
    // Revalidating the offset row with a request of 7,000 against 5,000 pending fails and sets the
    // request back to 5,000. The recomputed total is 22,000 + 1,000 − 500 − 5,000 + 200 − 300 =
    // 17,400, from slots 14, 15, the offset, 18 and 19.
    EXPECT_FALSE(compute_l1(l1, cooperative(20), L1_ROW_COOP_OFFSET));
    expect_slots(l1, {{9, 5000}, {12, 5000}, {20, 17400}});

    // A negative gross tax stays negative; nothing is offset and the items before the offset are
    // not added.
    Slots loss = step1(cooperative(20), -10000, record(L1_SLOTS, {{14, 1000}, {18, 100}}), false,
                       record(CO_SLOTS, {{CO_COOP_BASE, -20000}, {CO_OTHER_BASE, 10000}}), d5);
    // Cooperative −20,000 at 20 % and other 10,000 at 25 % give −4,000 + 2,500 = −1,500; only slot
    // 18's 100 is added, so the result is −1,400.
    expect_slots(loss, {{8, -1500}, {12, 0}, {20, -1400}, {10, -1400}});
}

// The next run of the liquidation: the offset request of a cooperative follows what is pending,
// unless the user chose a smaller amount in the stored record.
TEST(LiquidationStep1, ACooperativesChosenOffsetStaysInTheNextRun) {
    const Slots co = record(CO_SLOTS, {{CO_COOP_BASE, 60000}, {CO_OTHER_BASE, 40000}});
    struct Case {
        const char* name;
        Slots stored;
        bool existed;
        double pending_now, request, offset;
    };
    // A stored request in slot 9 is kept only when it is below the stored pending amount in slot
    // 11. One equal to it, as 3,000 and 3,000, follows the new pending amount, and any request is
    // capped at what is pending now, as 2,000 cut to 1,500.
    const Case cases[] = {
        {"a new record takes everything pending", record(L1_SLOTS), false, 5000, 5000, 5000},
        {"the default follows what is pending now", record(L1_SLOTS, {{9, 3000}, {11, 3000}}), true, 5000, 5000, 5000},
        {"a smaller amount chosen stays", record(L1_SLOTS, {{9, 1000}, {11, 3000}}), true, 5000, 1000, 1000},
        {"no offset chosen stays none", record(L1_SLOTS, {{9, 0}, {11, 3000}}), true, 5000, 0, 0},
        {"a chosen amount never above what is pending now", record(L1_SLOTS, {{9, 2000}, {11, 3000}}), true, 1500, 1500, 1500},
    };
    for (const auto& c : cases) {
        // What is pending now comes from D5_COOP_TOTAL, so each case varies it through the D5
        // record.
        Slots l1 = step1(cooperative(20), 100000, c.stored, c.existed, co, record(D5_SLOTS, {{D5_COOP_TOTAL, c.pending_now}}));
        expect_slots(l1, {{9, c.request}, {11, c.pending_now}, {12, c.offset}}, c.name);
    }
}

// The bracket is 300,000 for a whole year and prorated by days otherwise: 300,000 × 181 / 365 =
// 148,767.12 for the first half of 2019. Class 4 has no bracket, so it gets 0.
TEST(LiquidationStep1, TheBracketThreshold) {
    EXPECT_DOUBLE_EQ(bracket_threshold(regime('0', '5')), 300000);
    EXPECT_DOUBLE_EQ(bracket_threshold(regime('0', '5', half2019())), 148767.12);
    EXPECT_DOUBLE_EQ(bracket_threshold(regime('0', '5', leap_twelve_months())), 300000);
    EXPECT_DOUBLE_EQ(bracket_threshold(regime('0', '4')), 0);
    // A short period before the end of February 2019 that began before March 2016 counts 366 days.
    Period old{testing::day(2016, 1, 1), testing::day(2016, 6, 30)};
    // 1 January to 30 June 2016 is 182 days, divided here by 366 rather than 365.
    EXPECT_DOUBLE_EQ(bracket_threshold(regime('0', '5', old)), r2(300000.0 * 182 / 366));
}

TEST(LiquidationStep2, ReductionsAppliedInOrder) {
    // Deduction slots 28, 32, 33, 29, 30 and 31 are brought into l2 slots 9 to 14 in that order,
    // overwriting the 999 stored in slot 9.
    Slots deduc = record(DEDUC_SIZE, {{28, 300}, {32, 40}, {33, 50}, {29, 60}, {30, 70}, {31, 80}});
    Slots l2 = record(L2_SLOTS, {{3, 600}, {4, 600}, {9, 999}});
    load_l2(l2, 1000, deduc);
    expect_slots(l2, {{9, 300}, {10, 40}, {11, 50}, {12, 60}, {13, 70}, {14, 80}}, "brought from the deductions");
    // With a gross tax of 1,000, the two 600 reductions in slots 3 and 4 take 600 and the
    // remaining 400 in slots 23 and 24. Nothing is left for slot 9's 300, so slot 29 and the net
    // in slot 40 are 0.
    EXPECT_TRUE(compute_l2(l2, deduc, 1.0, 0));
    expect_slots(l2, {{23, 600}, {24, 400}, {29, 0}, {40, 0}}, "gross tax 1,000: 600 and 400");

    // A brought line above its amount is refused and set back.
    at(l2, 9) = 500;
    // Passing 9 as the row validates that line alone; 500 is above the 300 brought for it.
    EXPECT_FALSE(compute_l2(l2, deduc, 1.0, 9));
    EXPECT_DOUBLE_EQ(at(l2, 9), 300);

    // Validating a line reapplies it and the lines below; the lines above keep their amounts.
    at(l2, 4) = 100;
    // Revalidating from row 4 keeps 600 in slot 23 and takes 100 in slot 24. Slot 9's 300 now fits
    // in the 300 left, so slot 29 is 300 and the net stays 0.
    compute_l2(l2, deduc, 1.0, 4);
    expect_slots(l2, {{23, 600}, {24, 100}, {29, 300}, {30, 0}, {40, 0}}, "line 4 lowered");

    // The partner factor of a transparent entity of type 3.
    Slots half = record(L2_SLOTS, {{3, 600}});
    load_l2(half, 1000, record(DEDUC_SIZE));
    // For type 3 the factor is the non-resident share, 50 % here, which halves the 600 reduction
    // to 300 and leaves 700 of the 1,000.
    compute_l2(half, record(DEDUC_SIZE), partner_factor(transparent('3', 10, 50)), 0);
    expect_slots(half, {{23, 300}, {40, 700}}, "factor 0.50");
}

TEST(LiquidationStep2, AppliedAmountsWrittenBackToExistingRecords) {
    Slots l2 = record(L2_SLOTS, {{29, 1}, {30, 2}, {31, 3}, {32, 4}, {33, 5}, {34, 6}});
    Slots d7 = record(D7_SLOTS), d8 = record(D8_SLOTS);
    // Slots 29 to 31 go to D7 slots 39, 55 and 56, and slots 32 to 34 go to D8 slots 39 to 41.
    write_back_l2(l2, &d7, &d8);
    expect_slots(d7, {{39, 1}, {55, 2}, {56, 3}});
    expect_slots(d8, {{39, 4}, {40, 5}, {41, 6}});
    write_back_l2(l2, nullptr, nullptr);   // missing records are not created
}

// Against a tax of 10,000, the first group is capped at 25 %, or 2,500, and keeps its own 1,500
// when below. Research reaches 50 % (5,000) when slot 7 exceeds 10 % of the tax, and 25 % (2,500)
// otherwise. D4 lines are capped at 50 % each and 60 % together. The D4 group is capped at 60 % or
// 90 % depending on slot 10, and the last case adds a line capped at 5,000 to a group of 8,000.
TEST(LiquidationStep3, LimitsOfTheDeductionGroups) {
    struct Case {
        const char* name;
        double B;
        Slots deduc;
        double factor;
        int slot;
        double limit;
    };
    const Case cases[] = {
        {"15 % line and the 25 % group", 10000, record(DEDUC_SIZE, {{1, 2000}, {2, 2000}}), 1, L4_FIRST_GROUP, 2500},
        {"the 25 % group below its limit", 10000, record(DEDUC_SIZE, {{1, 500}, {2, 1000}}), 1, L4_FIRST_GROUP, 1500},
        {"research above 10 % of the tax: 50 %", 10000, record(DEDUC_SIZE, {{3, 4000}, {6, 2000}, {7, 1500}}), 1, L4_RESEARCH_GROUP, 5000},
        {"research below 10 % of the tax: 25 %", 10000, record(DEDUC_SIZE, {{3, 4000}, {6, 2000}, {7, 500}}), 1, L4_RESEARCH_GROUP, 2500},
        {"research decided after the partner factor", 10000, record(DEDUC_SIZE, {{3, 4000}, {7, 1500}}), 0.5, L4_RESEARCH_GROUP, 2000},
        {"reduced amounts with the factor", 10000, record(DEDUC_SIZE, {{5, 3000}}), 0.5, L4_REDUCED, 1500},
        {"no limit", 10000, record(DEDUC_SIZE, {{8, 12000}}), 1, L4_NO_LIMIT_1, 12000},
        {"D4 lines: 50 % each, 60 % together", 10000, record(DEDUC_SIZE, {{11, 6000}, {12, 2000}}), 1, L4_D4_GROUP, 6000},
        {"D4 group at 60 %", 10000, record(DEDUC_SIZE, {{18, 8000}, {10, 500}}), 1, L4_D4_GROUP, 6000},
        {"D4 group at 90 %", 10000, record(DEDUC_SIZE, {{18, 9500}, {10, 2000}}), 1, L4_D4_GROUP, 9000},
        {"D4 lines and group", 10000, record(DEDUC_SIZE, {{17, 7000}, {18, 8000}, {10, 2000}}), 1, L4_D4_GROUP, 5000 + 8000},
    };
    for (const auto& c : cases) {
        L4Bounds b;
        l4_limits(c.B, c.deduc, c.factor, b);
        EXPECT_DOUBLE_EQ(at(b.limit, c.slot), c.limit) << c.name;
    }
}

TEST(LiquidationStep3, LimitedDeductionsAppliedInOrder) {
    Slots deduc = record(DEDUC_SIZE, {{1, 100}, {2, 200}, {8, 300}, {24, 400}, {5, 500}, {3, 600}, {11, 700}});
    Slots l4 = record(L4_SLOTS);
    // Loading sums deduction slots 1 and 2 into l4 slot 3 and brings slots 8, 24, 5, 3 and 11 into
    // l4 slots 4 to 8. With 100,000 of tax all 2,800 is applied into slots 13 to 18, and slot 25
    // keeps 97,200.
    L4Bounds b = load_l4(l4, 100000, deduc, 1.0);
    expect_slots(l4, {{3, 300}, {4, 300}, {5, 400}, {6, 500}, {7, 600}, {8, 700}}, "loaded");
    EXPECT_TRUE(compute_l4(l4, b, 0));
    expect_slots(l4, {{13, 300}, {14, 300}, {15, 400}, {16, 500}, {17, 600}, {18, 700}, {25, 100000 - 2800}});

    // Not enough tax: slots 2 and 9 first, then 13, 18, 17, 15, 14, 16 in that order.
    at(l4, L4_FIRST) = 98000;
    at(l4, L4_LAST) = 500;
    // With 98,000 and 500 in those two slots only 1,500 is left: slot 13 takes 300, slot 18 takes
    // 700, slot 17 takes the last 500 of its 600, and the rest get nothing.
    compute_l4(l4, b, 2);
    expect_slots(l4, {{13, 300}, {18, 700}, {17, 500}, {15, 0}, {14, 0}, {16, 0}, {25, 0}}, "1,500 left");

    // Nothing left: nothing applied.
    at(l4, L4_FIRST) = 100000;
    // The first slot alone now uses the whole 100,000, so every limited deduction drops to 0.
    compute_l4(l4, b, 2);
    expect_slots(l4, {{13, 0}, {18, 0}, {17, 0}, {25, 0}}, "nothing left");

    // An amount above what the deduction records hold is refused.
    at(l4, L4_D4_GROUP) = 800;
    // 700 is what was brought for the D4 group, so 800 makes compute_l4 return false and restore
    // 700.
    EXPECT_FALSE(compute_l4(l4, b, L4_D4_GROUP));
    EXPECT_DOUBLE_EQ(at(l4, L4_D4_GROUP), 700);
    // A lower amount is taken, and can be raised again up to the amount brought.
    at(l4, L4_REDUCED) = 100;
    EXPECT_TRUE(compute_l4(l4, b, L4_REDUCED));
    at(l4, L4_REDUCED) = 500;
    // 500 is what deduction slot 5 brought, so raising back to it is accepted.
    EXPECT_TRUE(compute_l4(l4, b, L4_REDUCED));
}

// Without joint taxation the State fraction is 1. The 1,000 and 500 subtracted leave 8,500 of the
// 10,000 net, and step 5 subtracts 100 and adds 50 and 10 to reach 8,460. At 75 %, the 8,000 left
// splits into 6,000 and 2,000, and the regional column ends at 2,000 − 100 + 40 + 5 = 1,945.
TEST(LiquidationSteps4And5, SharesAndResult) {
    struct Case {
        const char* name;
        bool joint;
        Slots tr;
        Slots l7, l5;   // entered amounts
        double net;
        std::initializer_list<std::pair<int, double>> l7_expected, l5_expected;
    };
    const Case cases[] = {
        {"without joint taxation", false, {}, record(L7_SLOTS, {{3, 1000}, {13, 500}}), record(L5_SLOTS, {{5, 100}, {13, 50}, {23, 10}}),
         10000, {{21, 1500}, {22, 8500}, {23, 8500}, {24, 0}}, {{3, 8500}, {11, 8400}, {19, 8460}, {4, 0}, {12, 0}, {20, 0}}},
        {"a refund: payments on account above the tax", false, {}, record(L7_SLOTS, {{13, 12000}}), record(L5_SLOTS), 10000,
         {{22, -2000}, {23, -2000}}, {{3, -2000}, {19, -2000}}},
        {"joint taxation, State 75 %", true, record(TR_SLOTS, {{TR_STATE_PERCENT, 7500}}), record(L7_SLOTS, {{3, 2000}}),
         record(L5_SLOTS, {{8, 100}, {16, 40}, {24, 5}}), 10000, {{22, 8000}, {23, 6000}, {24, 2000}},
         {{3, 6000}, {4, 2000}, {12, 1900}, {20, 1945}}},
    };
    // Each case is copied because cases is const and the loop writes the net and the carried
    // result into its records.
    for (auto c : cases) {
        // An empty TR record is passed as nullptr, which state_fraction answers with 1.
        const double state = state_fraction(c.joint, c.tr.empty() ? nullptr : &c.tr);
        at(c.l7, L7_NET) = c.net;
        compute_l7(c.l7, state, c.joint);
        expect_slots(c.l7, c.l7_expected, c.name);
        at(c.l5, L5_CARRIED) = l7_result(c.l7);
        compute_l5(c.l5, state, c.joint);
        expect_slots(c.l5, c.l5_expected, c.name);
    }
    // The State percentage is held in hundredths, so 3,333 gives 0.3333. Without joint taxation,
    // or without a TR record, the fraction is 1.
    EXPECT_DOUBLE_EQ(state_fraction(false, nullptr), 1);
    Slots tr = record(TR_SLOTS, {{TR_STATE_PERCENT, 3333}});
    EXPECT_DOUBLE_EQ(state_fraction(true, &tr), 0.3333);
    EXPECT_DOUBLE_EQ(state_fraction(false, &tr), 1);
    EXPECT_DOUBLE_EQ(state_fraction(true, nullptr), 1);
}

TEST(Liquidation, BalanceSheetsMustSquare) {
    // Totals 150.004 and 150 square, but 100 and 99.99 do not; two empty records square.
    EXPECT_TRUE(balance_squares(record(21, {{1, 100.004}, {2, 50}}), record(32, {{1, 150}})));
    EXPECT_FALSE(balance_squares(record(21, {{1, 100}}), record(32, {{1, 99.99}})));
    EXPECT_TRUE(balance_squares(record(21), record(32)));
}

TEST(Liquidation, ThePartnersBase) {
    // Type 1 turns a negative base into 0, while types 3 and 4 keep it. partner_factor gives the
    // non-resident share to two decimals for type 3, 0.33, and 1 for type 1.
    EXPECT_DOUBLE_EQ(partners_base(1000, '1'), 1000);
    EXPECT_DOUBLE_EQ(partners_base(-1000, '1'), 0);
    EXPECT_DOUBLE_EQ(partners_base(-1000, '3'), -1000);
    EXPECT_DOUBLE_EQ(partners_base(-1000, '4'), -1000);
    EXPECT_DOUBLE_EQ(partner_factor(transparent('3', 0, 33.3333)), 0.33);
    EXPECT_DOUBLE_EQ(partner_factor(transparent('1', 0, 33.3333)), 1);
}

}  // namespace
}  // namespace tlv::tax
