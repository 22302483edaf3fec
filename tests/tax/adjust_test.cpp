// The adjustments to the accounting result: the totals of screens 1-5, the running totals of the
// sequence, the nine steps of the sixth screen and what it hands to the cooperative record.
#include "cases.h"
#include "tax/adjust.h"
#include "tax/regimes.h"

namespace tlv::tax {
namespace {

using testing::expect_slots;
using testing::half2019;
using testing::leap_twelve_months;
using testing::record;
using testing::year2019;

TEST(AdjustScreens, TotalsOfScreensOneToFive) {
    struct Case {
        const char* name;
        int screen;
        Slots a;
        double increases, decreases, result;
    };
    const Case cases[] = {
        // Screen 1: the first line (slots 2, 22) corrects the result but is no increase or decrease;
        // slots 15, 16, 35, 36 are not lines of screen 1.
        {"screen 1", 1, record(A_SLOTS, {{1, 1000}, {2, 50}, {22, 20}, {3, 100}, {14, 10.005}, {15, 999}, {23, 40}, {34, 5}, {36, 999}}),
         110.01, 45, 1095.01},
        {"screen 2", 2, record(A_SLOTS, {{1, 1095.01}, {2, 1}, {8, 2}, {16, 3}, {22, 4}, {29, 5}, {36, 6}}), 6, 15, 1086.01},
        {"a negative result", 5, record(A_SLOTS, {{1, -500}, {3, 100}, {22, 700}}), 100, 700, -1100},
    };
    for (auto c : cases) {
        compute_adjust_screen(c.screen, c.a);
        expect_slots(c.a, {{A_INCREASES, c.increases}, {A_DECREASES, c.decreases}, {A_RESULT, c.result}}, c.name);
    }
    // The corrected result is 1000 + 50 − 20, the first line alone applied to slot 1.
    EXPECT_DOUBLE_EQ(a1_corrected_result(cases[0].a), 1030);
}

TEST(AdjustScreens, TheSequenceCarriesTheResultAndRunningTotals) {
    AdjustTotals t;
    Slots a1 = record(A_SLOTS, {{2, 500}, {22, 200}, {3, 1000}, {23, 300}});
    // 10000 is the year's result; only screen 1 takes it as its carried value, as A_CARRIED shows.
    load_adjust_screen(1, a1, 10000, t);
    EXPECT_DOUBLE_EQ(at(a1, A_CARRIED), 10000);
    accept_adjust_screen(1, a1, t);
    EXPECT_DOUBLE_EQ(t.difer1, 1000);   // without A1 slot 2
    EXPECT_DOUBLE_EQ(t.difer2, 300);    // without A1 slot 22
    // difer3 = 10000 + 500 − 200 + 1000 − 300, every line of screen 1 applied to the carried
    // result.
    EXPECT_DOUBLE_EQ(t.difer3, 11000);
    EXPECT_DOUBLE_EQ(t.a1_increase, 500);
    EXPECT_DOUBLE_EQ(t.a1_decrease, 200);

    Slots a2 = record(A_SLOTS, {{1, 123456}, {5, 250}, {30, 50}});   // a stale carried result is replaced
    load_adjust_screen(2, a2, 10000, t);
    // Screen 2 carries difer3 from screen 1, not the 10000 passed in, nor its own stale slot 1.
    EXPECT_DOUBLE_EQ(at(a2, A_CARRIED), 11000);
    accept_adjust_screen(2, a2, t);
    for (int n = 3; n <= 5; ++n) {
        Slots a = record(A_SLOTS);
        load_adjust_screen(n, a, 10000, t);
        accept_adjust_screen(n, a, t);
    }
    // Screen 2 adds 250 to difer1 and 50 to difer2, so difer3 = 11000 + 250 − 50 = 11200; the
    // empty screens 3 to 5 change nothing.
    EXPECT_DOUBLE_EQ(t.difer1, 1250);
    EXPECT_DOUBLE_EQ(t.difer2, 350);
    EXPECT_DOUBLE_EQ(t.difer3, 11200);
}

// One run of the sixth screen: the record after A5 and D5, then the first computation.
struct A6Run {
    Slots a6;
    A6Context ctx;
    A6Figures figures;
};

// Loads A6 from the totals and a D5 record holding only `pending`, then runs one full computation
// with no field marked as typed.
A6Run run_a6(const AdjustTotals& t, Slots a6, double pending, bool coop = false, Period period = year2019()) {
    A6Run r{std::move(a6), {}, {}};
    load_a6(r.a6, t, record(D5_SLOTS, {{D5_BASES_TOTAL, pending}}), coop);
    r.ctx.cooperative = coop;
    r.ctx.period = period;
    r.figures = compute_a6(r.a6, r.ctx, A6Field::None);
    return r;
}

// For tests that need only the result after A5: every other running total stays at its default.
A6Run run_a6(double after_a5, Slots a6, double pending, bool coop = false, Period period = year2019()) {
    AdjustTotals t;
    t.difer3 = after_a5;
    return run_a6(t, std::move(a6), pending, coop, period);
}

TEST(AdjustSixthScreen, WorkedCases) {
    struct Case {
        const char* name;
        double after_a5;
        Slots a6;
        double pending;
        bool coop;
        Period period;
        std::initializer_list<std::pair<int, double>> expected;
    };
    const Case cases[] = {
        {"70 % offset with a capitalization reserve", 2000000, record(A6_SLOTS, {{6, 70}, {3, 300000}}), 3000000, false, year2019(),
         {{4, 200000}, {17, 2000000}, {25, 1400000}, {40, 400000}}},
        {"the reserve's three lines share 10 % of the base", 2000000, record(A6_SLOTS, {{3, 150000}, {29, 30000}, {41, 80000}}), 0, false,
         year2019(), {{4, 150000}, {30, 30000}, {42, 20000}, {40, 1800000}}},
        {"a base below the threshold offsets everything", 800000, record(A6_SLOTS, {{6, 70}}), 1000000, false, year2019(),
         {{17, 800000}, {25, 800000}, {40, 0}}},
        {"the percentage never limits below the threshold", 1200000, record(A6_SLOTS, {{6, 70}}), 2000000, false, year2019(),
         {{17, 1200000}, {25, 1000000}, {40, 200000}}},
        {"the amount outside the percentage", 3000000, record(A6_SLOTS, {{6, 70}, {5, 200000}}), 3000000, false, year2019(),
         {{25, 2160000}, {40, 840000}}},
        {"a shorter period prorates the threshold", 600000, record(A6_SLOTS, {{6, 70}}), 1000000, false, half2019(),
         {{25, 495890.41}, {40, 104109.59}}},
        {"a shorter period with the percentage above the threshold", 1200000, record(A6_SLOTS, {{6, 70}}), 2000000, false, half2019(),
         {{25, 840000}, {40, 360000}}},
        {"twelve months of 366 days keep the whole threshold", 1200000, record(A6_SLOTS, {{6, 70}}), 2000000, false,
         leap_twelve_months(), {{25, 1000000}, {40, 200000}}},
        {"a percentage of 0 is 100", 1200000, record(A6_SLOTS), 2000000, false, year2019(), {{6, 100}, {25, 1200000}, {40, 0}}},
        {"the offset leaves what the capitalization reserve took", 100000, record(A6_SLOTS, {{3, 50000}}), 500000, false, year2019(),
         {{4, 10000}, {25, 90000}, {40, 0}}},
        {"the limited decrease only up to the positive base", 30000, record(A6_SLOTS, {{15, 5000}, {16, 1000}, {20, 50000}}), 0, false,
         year2019(), {{38, 5000}, {28, 34000}, {24, 34000}, {39, 35000}, {40, 0}}},
        {"levelling limited by 10 % of the base", 500000, record(A6_SLOTS, {{8, 30000}, {32, 40000}, {44, 5000}}), 0, false, year2019(),
         {{10, 30000}, {34, 20000}, {46, 0}, {40, 450000}}},
        {"levelling limited by the threshold", 20000000, record(A6_SLOTS, {{8, 800000}, {32, 700000}}), 0, false, year2019(),
         {{10, 800000}, {34, 200000}, {40, 19000000}}},
        {"a negative base: no reserve, no offset, pending levelling added back", -50000,
         record(A6_SLOTS, {{3, 10000}, {7, 30000}, {31, 40000}, {8, 5000}, {20, 9000}}), 80000, false, year2019(),
         {{4, 0}, {17, 0}, {25, 0}, {28, 0}, {9, 30000}, {33, 20000}, {10, 0}, {40, 0}}},
        {"negative requests count as nothing", 100000, record(A6_SLOTS, {{3, -5000}, {8, -100}, {7, -100}}), 0, false, year2019(),
         {{4, 0}, {7, 0}, {8, 0}, {10, 0}, {40, 100000}}},
        {"a cooperative reduces by half the positive base", 80000, record(A6_SLOTS, {{17, 5000}, {21, 7000}, {25, 5000}}), 9000, true,
         year2019(), {{19, 40000}, {23, 40000}, {27, 40000}, {17, 0}, {21, 0}, {25, 0}, {40, 40000}}},
        {"a cooperative with a negative base reduces nothing", -1000, record(A6_SLOTS, {{19, 5000}}), 0, true, year2019(),
         {{19, 0}, {27, 0}, {40, -1000}}},
        {"a non-cooperative's cooperative slots are cleared", 80000, record(A6_SLOTS, {{19, 40000}, {23, 40000}, {27, 40000}}), 0, false,
         year2019(), {{19, 0}, {23, 0}, {27, 0}, {40, 80000}}},
    };
    for (const auto& c : cases) {
        A6Run r = run_a6(c.after_a5, c.a6, c.pending, c.coop, c.period);
        EXPECT_TRUE(r.figures.accepted) << c.name;
        expect_slots(r.a6, c.expected, c.name);
    }
}

TEST(AdjustSixthScreen, RunningFigures) {
    A6Run r = run_a6(1000000, record(A6_SLOTS, {{15, 20000}, {16, 10000}, {20, 10000}, {3, 150000}}), 300000);
    // The decreases total 20000 (slot 16 plus the limited slot 20), so the base is unchanged. The
    // offset line then takes capitalization at 10 %, 100000, and the pending 300000.
    EXPECT_DOUBLE_EQ(r.figures.after_decreases, 1000000);       // + 20,000 − 10,000 − 10,000
    EXPECT_DOUBLE_EQ(r.figures.after_offset, 1000000 - 100000 - 300000);
    EXPECT_DOUBLE_EQ(at(r.a6, A6_INCREASES), 20000);
    EXPECT_DOUBLE_EQ(at(r.a6, A6_DECREASES), 20000);
}

TEST(AdjustSixthScreen, ACooperativesOwnReductionIsKeptWithinHalfTheBase) {
    A6Run r = run_a6(80000, record(A6_SLOTS), 0, true);
    // 50000 is more than half of 80000, so 40000 is applied and 40000 remains.
    at(r.a6, A6_COOP_REQUEST) = 50000;   // above half the base: applied as half
    compute_a6(r.a6, r.ctx, A6Field::Coop);
    expect_slots(r.a6, {{27, 40000}, {40, 40000}}, "50,000 typed");

    at(r.a6, A6_COOP_REQUEST) = 30000;
    compute_a6(r.a6, r.ctx, A6Field::Coop);
    at(r.a6, A6_INCREASE_1) = 10000;     // a later change of the base keeps the typed amount
    compute_a6(r.a6, r.ctx, A6Field::Increases);
    // After the increase the base is 90000; the typed 30000 stays in place of the new half, 45000,
    // leaving 60000.
    expect_slots(r.a6, {{19, 30000}, {27, 30000}, {23, 30000}, {40, 60000}}, "30,000 typed");
}

TEST(AdjustSixthScreen, APartialOffsetTypedByTheUserIsKept) {
    A6Run r = run_a6(1000000, record(A6_SLOTS, {{6, 70}, {8, 1000}}), 500000);
    expect_slots(r.a6, {{17, 500000}, {25, 500000}}, "the request starts at everything pending");

    at(r.a6, A6_OFFSET_REQUEST) = 100000;
    EXPECT_TRUE(compute_a6(r.a6, r.ctx, A6Field::Offset).accepted);
    expect_slots(r.a6, {{17, 100000}, {25, 100000}}, "typed");
    at(r.a6, 32) = 2000;                 // a later field validated
    compute_a6(r.a6, r.ctx, A6Field::Levelling);
    // 1000000 − 100000 offset − 1000 and 2000 levelling = 897000; validating a later field does
    // not reset the typed offset.
    expect_slots(r.a6, {{17, 100000}, {25, 100000}, {10, 1000}, {34, 2000}, {40, 897000}}, "after the levelling");

    at(r.a6, A6_OFFSET_REQUEST) = 0;     // offsetting nothing is a choice too
    compute_a6(r.a6, r.ctx, A6Field::Offset);
    compute_a6(r.a6, r.ctx, A6Field::Capital);
    expect_slots(r.a6, {{17, 0}, {25, 0}}, "nothing");
}

// The next run of the sequence starts from the stored record: an amount the user chose stays the
// user's, while an amount the computation chose follows the new data.
TEST(AdjustSixthScreen, AmountsTheUserChoseStayTheirsInTheNextRun) {
    struct Case {
        const char* name;
        bool coop;
        double first_base, pending;
        int slot;              // the request typed in the first run (0: none)
        double typed;
        double next_base, next_pending;
        std::initializer_list<std::pair<int, double>> expected;   // after the next run
    };
    const Case cases[] = {
        {"a partial offset is kept", false, 1000000, 500000, A6_OFFSET_REQUEST, 100000, 800000, 500000, {{17, 100000}, {25, 100000}}},
        {"a partial offset is kept, not above what is pending now", false, 1000000, 500000, A6_OFFSET_REQUEST, 100000, 800000,
         60000, {{17, 60000}, {25, 60000}}},
        {"no offset chosen stays no offset", false, 1000000, 500000, A6_OFFSET_REQUEST, 0, 800000, 500000, {{17, 0}, {25, 0}}},
        {"the default request follows what is pending", false, 1000000, 500000, 0, 0, 800000, 700000, {{17, 700000}, {25, 700000}}},
        {"an offset limited by the base follows the base", false, 300000, 500000, 0, 0, 400000, 500000, {{17, 400000}, {25, 400000}}},
        {"a cooperative's own reduction is kept", true, 80000, 0, A6_COOP_REQUEST, 10000, 100000, 0, {{19, 10000}, {27, 10000}}},
        {"a cooperative's half follows the base", true, 80000, 0, 0, 0, 100000, 0, {{19, 50000}, {27, 50000}}},
    };
    for (const auto& c : cases) {
        A6Run first = run_a6(c.first_base, record(A6_SLOTS), c.pending, c.coop);
        if (c.slot) {
            at(first.a6, c.slot) = c.typed;
            compute_a6(first.a6, first.ctx, c.slot == A6_OFFSET_REQUEST ? A6Field::Offset : A6Field::Coop);
        }
        A6Context next;
        next.cooperative = c.coop;
        next.period = year2019();
        // Records in the next context which amounts the stored record shows as typed; without this
        // call the next run would treat every amount as computed.
        a6_marks_from_stored(first.a6, next);
        AdjustTotals t;
        t.difer3 = c.next_base;
        // The next run starts from the first run's stored slots, with new totals and pending bases
        // loaded over them.
        Slots a6 = first.a6;
        load_a6(a6, t, record(D5_SLOTS, {{D5_BASES_TOTAL, c.next_pending}}), c.coop);
        compute_a6(a6, next, A6Field::None);
        expect_slots(a6, c.expected, c.name);
    }
}

TEST(AdjustSixthScreen, AnOffsetAboveWhatIsPendingIsRefused) {
    A6Run r = run_a6(1000000, record(A6_SLOTS), 500000);
    at(r.a6, A6_OFFSET_REQUEST) = 600000;
    A6Figures f = compute_a6(r.a6, r.ctx, A6Field::Offset);
    EXPECT_FALSE(f.accepted);
    // The refused value is replaced by the whole 500000 pending, which here is also the base, so
    // 500000 remains.
    expect_slots(r.a6, {{17, 500000}, {25, 500000}, {40, 500000}});
}

TEST(AdjustSixthScreen, ASecondRunRecomputesWhatTheFirstApplied) {
    // First run: the limited decrease, the capitalization reserve and the levelling reserve applied.
    Slots a6 = run_a6(100000, record(A6_SLOTS, {{3, 20000}, {20, 50000}, {8, 20000}}), 0).a6;
    // The limited decrease takes the base to 50000, capitalization takes 10 %, 5000, and levelling
    // takes 10 % of the remaining 45000, 4500, leaving 40500.
    expect_slots(a6, {{28, 50000}, {4, 5000}, {10, 4500}, {40, 40500}}, "first run");

    // The data changed: the result after A5 is now 5,000; the screen is accepted unrevised.
    Slots second = run_a6(5000, a6, 0).a6;
    expect_slots(second, {{28, 5000}, {4, 0}, {25, 0}, {10, 0}, {40, 0}}, "second run");

    // The fault as reported: a stored capitalization of 10,000 against a new base of 5,000.
    Slots stale = run_a6(5000, record(A6_SLOTS, {{3, 10000}, {4, 10000}}), 20000).a6;
    // With the base at 5000 the stored 10000 is cut to 10 %, 500, and the offset takes the rest,
    // 4500; the offset is never pushed below zero.
    expect_slots(stale, {{4, 500}, {25, 4500}, {40, 0}}, "stale capitalization");
    EXPECT_GE(at(stale, A6_OFFSET), 0);
}

TEST(AdjustSixthScreen, FlagsRaisedOnAcceptance) {
    struct Case {
        Slots a6;
        bool regdedu1, regdedu7;
    };
    const Case cases[] = {
        {record(A6_SLOTS, {{40, -0.01}}), true, false},
        {record(A6_SLOTS, {{40, 0}}), false, false},
        {record(A6_SLOTS, {{47, 1}}), false, true},
        {record(A6_SLOTS, {{32, 1}}), false, true},
        {record(A6_SLOTS, {{41, 1}}), false, true},
        {record(A6_SLOTS, {{3, 5}, {29, -5}}), false, false},   // the test is on the sum
    };
    for (const auto& c : cases) {
        EXPECT_EQ(a6_raises_regdedu1(c.a6), c.regdedu1);
        EXPECT_EQ(a6_raises_regdedu7(c.a6), c.regdedu7);
    }
}

// A cooperative through the six screens, then its cooperative screen: whatever the user shares out
// between the columns, the base of cooperative results and the base of other results add up to the
// tax base.
TEST(AdjustCooperative, TheTwoBasesAddUpToTheTaxBase) {
    const double year_result = 100000;
    AdjustTotals t;
    Slots a1 = record(A_SLOTS, {{2, 1000}, {22, 500}, {3, 20000}, {23, 4000}});
    load_adjust_screen(1, a1, year_result, t);
    accept_adjust_screen(1, a1, t);
    for (int n = 2; n <= 5; ++n) {
        Slots a = record(A_SLOTS, {{2, 100.0 * n}, {22, 50.0 * n}});
        load_adjust_screen(n, a, year_result, t);
        accept_adjust_screen(n, a, t);
    }
    // Capitalization on all three lines, further items on rows 6 and 7, the half-base reduction,
    // a levelling reduction.
    A6Run r = run_a6(t, record(A6_SLOTS, {{15, 3000}, {16, 1000}, {18, 2000}, {20, 1500}, {3, 2000}, {29, 1500}, {41, 1000},
                                          {7, 700}, {8, 600}}),
                     0, true);
    // Slot 1 = 116500 after screen 1 plus 50n for n = 2..5, giving 117200. The adjusted base
    // 119700 is halved to 59850; capitalization 4500 and levelling 600 leave 54750.
    expect_slots(r.a6, {{1, 117200}, {27, 59850}, {30, 1500}, {42, 1000}, {10, 600}, {40, 54750}}, "A6");

    Slots co = record(CO_SLOTS, {{1, 60000}, {2, 5000}, {5, 50000}, {6, 2000}});
    transfer_to_co(co, t, r.a6);
    expect_slots(co, {{23, 22400}, {24, 10300}, {25, 59850}, {26, 2000}, {27, 500}}, "transfer");
    struct Shares {
        double increases, decreases, half, row7;
        bool share_row6;   // otherwise slot 13 stays as loaded (slot 26)
        double row6;
    };
    // No shares, shares without row 6, and shares with row 6, so the sum is checked whether or not
    // slot 13 keeps its loaded value.
    const Shares shares[] = {{0, 0, 0, 0, false, 0}, {10000, 2000, 12000, 300, false, 0}, {10000, 2000, 12000, 300, true, 500}};
    for (const auto& s : shares) {
        Slots c = co;
        load_co(c, year_result, true);
        at(c, CO_INCREASE_SHARE) = s.increases;
        at(c, CO_DECREASE_SHARE) = s.decreases;
        at(c, CO_HALF_SHARE) = s.half;
        at(c, CO_ROW7_SHARE) = s.row7;
        if (s.share_row6) at(c, CO_ROW6_SHARE) = s.row6;
        compute_co(c, year_result);
        // The two bases are rounded to cents before the comparison, so no floating-point residue
        // is left in the sum.
        EXPECT_DOUBLE_EQ(r2(at(c, CO_COOP_BASE) + at(c, CO_OTHER_BASE)), at(r.a6, A6_BASE))
            << "increases " << s.increases << " row 6 " << s.row6;
    }
}

}  // namespace
}  // namespace tlv::tax
