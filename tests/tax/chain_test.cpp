// Whole declarations through the computations in the order the program runs them, each screen
// accepted as computed: the deduction totals, the six adjustment screens, the special-regime
// screens, the five liquidation steps, the distribution of the deductions and the regional
// distribution.
#include <functional>
#include <optional>

#include "cases.h"
#include "tax/adjust.h"
#include "tax/liquidation.h"
#include "tax/regimes.h"

namespace tlv::tax {
namespace {

using testing::expect_slots;
using testing::record;
using testing::year2019;

struct Declaration {
    TaxRegime regime;
    double year_result = 0;
    std::vector<Slots> a = std::vector<Slots>(5, record(A_SLOTS));   // A1-A5 as entered
    Slots a6 = record(A6_SLOTS);
    // Deduction records; a missing one is not there at all.
    std::optional<Slots> d1, d2, d3, d4, d5, d7, d8;
    std::function<void(Slots&)> co_shares;   // the cooperative screen's entries
    Slots tr = record(TR_SLOTS);              // as stored (percentages × 100)
    Slots l4 = record(L4_SLOTS), l2 = record(L2_SLOTS), l7 = record(L7_SLOTS), l5 = record(L5_SLOTS);
};

struct Outcome {
    Slots deduc, a6, co, l1, l2, l4, l7, l5, l6;
    std::optional<Slots> d1, d2, d3, d4, d7, d8;
};

Outcome liquidate(const Declaration& d) {
    Outcome o;
    o.deduc = record(DEDUC_SIZE);
    o.d1 = d.d1, o.d2 = d.d2, o.d3 = d.d3, o.d4 = d.d4, o.d7 = d.d7, o.d8 = d.d8;
    const std::pair<int, const std::optional<Slots>*> deductions[] = {{1, &d.d1}, {2, &d.d2}, {3, &d.d3},
                                                                        {4, &d.d4}, {7, &d.d7}, {8, &d.d8}};
    for (const auto& [type, rec] : deductions)
        if (*rec) update_deduction_totals(type, **rec, o.deduc);

    AdjustTotals t;
    for (int n = 1; n <= 5; ++n) {
        Slots a = d.a[static_cast<std::size_t>(n - 1)];
        load_adjust_screen(n, a, d.year_result, t);
        accept_adjust_screen(n, a, t);
    }
    o.a6 = d.a6;
    load_a6(o.a6, t, d.d5.value_or(record(D5_SLOTS)), d.regime.cooperative());
    A6Context ctx{d.regime.cooperative(), d.regime.period};
    compute_a6(o.a6, ctx, A6Field::None);

    o.co = record(CO_SLOTS);
    if (d.regime.cooperative()) {
        transfer_to_co(o.co, t, o.a6);
        load_co(o.co, d.year_result, true);
        if (d.co_shares) d.co_shares(o.co);
        compute_co(o.co, d.year_result);
    }

    const double factor = partner_factor(d.regime);
    o.l1 = record(L1_SLOTS);
    load_l1(o.l1, false, at(o.a6, A6_BASE), d.regime, o.co, d.d5.value_or(record(D5_SLOTS)));
    compute_l1(o.l1, d.regime, 0);
    o.l2 = d.l2;
    load_l2(o.l2, l1_result(o.l1), o.deduc);
    compute_l2(o.l2, o.deduc, factor, 0);
    write_back_l2(o.l2, o.d7 ? &*o.d7 : nullptr, o.d8 ? &*o.d8 : nullptr);
    o.l4 = d.l4;
    L4Bounds bounds = load_l4(o.l4, l2_result(o.l2), o.deduc, factor);
    compute_l4(o.l4, bounds, 0);
    distribute_deductions(o.l4, o.deduc, {o.d1 ? &*o.d1 : nullptr, o.d2 ? &*o.d2 : nullptr, o.d3 ? &*o.d3 : nullptr,
                                          o.d4 ? &*o.d4 : nullptr});
    const double state = state_fraction(d.regime.joint, &d.tr);
    o.l7 = d.l7;
    at(o.l7, L7_NET) = l4_result(o.l4);
    compute_l7(o.l7, state, d.regime.joint);
    o.l5 = d.l5;
    at(o.l5, L5_CARRIED) = l7_result(o.l7);
    compute_l5(o.l5, state, d.regime.joint);
    if (d.regime.joint) o.l6 = load_l6(d.tr, o.l5, record(L6_STORED));
    return o;
}

TaxRegime general() {
    TaxRegime r;
    r.period = year2019();
    return r;
}

// A general-regime company: adjustments, a capitalization reserve and a 70 % offset, a research
// deduction above 10 % of the adjusted gross tax, and payments on account above the tax: a refund.
TEST(WholeDeclaration, GeneralRegimeEndingInARefund) {
    Declaration d;
    d.regime = general();
    d.year_result = 1000000;
    d.a[0] = record(A_SLOTS, {{3, 200000}});
    d.a[1] = record(A_SLOTS, {{22, 50000}});
    d.a6 = record(A6_SLOTS, {{A6_OFFSET_PERCENT, 70}, {3, 100000}});
    d.d5 = record(D5_SLOTS, {{1, 1500000}, {2, 500000}, {D5_BASES_TOTAL, 2000000}});
    d.d2 = record(D2_SLOTS, {{1, 4000}, {2, 4000}, {D2_DECIDER, 2000}});
    d.l7 = record(L7_SLOTS, {{13, 10000}});
    Outcome o = liquidate(d);

    expect_slots(o.a6, {{1, 1150000}, {4, 100000}, {17, 1150000}, {25, 1000000}, {40, 50000}}, "A6");
    expect_slots(o.l1, {{7, 25}, {8, 12500}, {10, 12500}}, "L1");
    expect_slots(o.l2, {{40, 12500}}, "L2");
    // The research group may take 50 % of 12,500 = 6,250 of its 8,000.
    expect_slots(o.l4, {{7, 8000}, {17, 6250}, {25, 6250}}, "L4");
    EXPECT_DOUBLE_EQ(at(*o.d2, D2_RESEARCH_APPLIED), 6250);
    expect_slots(o.l7, {{22, -3750}, {23, -3750}}, "L7");
    expect_slots(o.l5, {{19, -3750}, {20, 0}}, "L5");
}

TEST(WholeDeclaration, ResearchDeductionBelowTenPercent) {
    Declaration d;
    d.regime = general();
    d.year_result = 50000;
    d.d1 = record(D1_SLOTS, {{9, 3000}, {10, 3000}});
    d.d2 = record(D2_SLOTS, {{1, 1000}, {D2_DECIDER, 500}});
    Outcome o = liquidate(d);
    // Gross tax 12,500; the group of 7,000 is held to 25 %: 3,125, given to the lines in order.
    expect_slots(o.l4, {{1, 12500}, {17, 3125}, {25, 9375}}, "L4");
    EXPECT_DOUBLE_EQ(at(*o.d1, D1_RESEARCH_APPLIED), 3125);
    EXPECT_DOUBLE_EQ(at(*o.d2, D2_RESEARCH_APPLIED), 3125);
}

TEST(WholeDeclaration, ReductionsWrittenBackToTheirRecords) {
    Declaration d;
    d.regime = general();
    d.year_result = 40000;
    d.d7 = record(D7_SLOTS, {{12, 4000}, {44, 3000}});
    d.d8 = record(D8_SLOTS, {{15, 2000}});
    Outcome o = liquidate(d);
    // Gross tax 10,000: 4,000 (D7 block 1), 3,000 (D7 single), 2,000 (D8 block 1) applied in order.
    expect_slots(*o.d7, {{39, 4000}, {56, 3000}, {55, 0}}, "D7");
    expect_slots(*o.d8, {{39, 2000}, {40, 0}, {41, 0}}, "D8");
    expect_slots(o.l2, {{40, 1000}}, "L2");
}

TEST(WholeDeclaration, ANegativeBase) {
    Declaration d;
    d.regime = general();
    d.year_result = -30000;
    d.a[0] = record(A_SLOTS, {{3, 5000}});
    d.d4 = record(D4_SLOTS, {{1, 1000}});
    d.l7 = record(L7_SLOTS, {{13, 200}});
    Outcome o = liquidate(d);
    EXPECT_DOUBLE_EQ(at(o.a6, A6_BASE), -25000);
    EXPECT_TRUE(a6_raises_regdedu1(o.a6));
    expect_slots(o.l1, {{7, 0}, {8, 0}, {10, 0}}, "L1");
    expect_slots(o.l4, {{18, 0}, {25, 0}}, "L4");
    EXPECT_DOUBLE_EQ(at(*o.d4, 25), 0);
    expect_slots(o.l5, {{19, -200}}, "L5");
}

// A protected cooperative: cooperative results at 20 %, other results at 25 %, half the base
// reduced and shared between the columns, negative tax amounts of earlier years offset.
TEST(WholeDeclaration, ACooperative) {
    Declaration d;
    d.regime.regtribu = '4';
    d.regime.tipocoop = 20;
    d.regime.period = year2019();
    d.year_result = 100000;
    d.a[0] = record(A_SLOTS, {{3, 10000}});
    d.a6 = record(A6_SLOTS, {{3, 3000}, {29, 3000}});
    d.d5 = record(D5_SLOTS, {{1, 2000}, {D5_COOP_TOTAL, 2000}});
    d.co_shares = [](Slots& co) {
        at(co, CO_COOP_RESULT) = 70000;
        at(co, CO_OTHER_RESULT) = 30000;
        at(co, CO_INCREASE_SHARE) = 6000;
        at(co, CO_HALF_SHARE) = 38500;
        at(co, CO_DECREASE_SHARE) = 3000;
    };
    Outcome o = liquidate(d);
    // Base 110,000 halved to 55,000; capitalization 5,500 on two lines (3,000 and 2,500).
    expect_slots(o.a6, {{27, 55000}, {4, 3000}, {30, 2500}, {40, 49500}}, "A6");
    expect_slots(o.co, {{23, 10000}, {24, 5500}, {25, 55000}, {16, 4000}, {17, 2500}, {18, 16500}}, "CO");
    expect_slots(o.co, {{21, 70000 + 6000 - 3000 - 38500}, {22, 30000 + 4000 - 2500 - 16500}}, "the two bases");
    EXPECT_DOUBLE_EQ(at(o.co, CO_COOP_BASE) + at(o.co, CO_OTHER_BASE), at(o.a6, A6_BASE));
    expect_slots(o.l1, {{2, 34500}, {3, 15000}, {7, 20}, {8, 6900 + 3750}, {12, 2000}, {10, 8650}}, "L1");
}

// A transparent entity (type 3): resident, non-resident and unidentified partners; only the
// non-resident part is taxed and the deductions count in the same proportion.
TEST(WholeDeclaration, ATransparentEntity) {
    Declaration d;
    d.regime.regtribu = '3';
    d.regime.tipotran = '3';
    d.regime.resitran = 50;
    d.regime.noretran = 30;
    d.regime.noidtran = 20;
    d.regime.period = year2019();
    d.year_result = 100000;
    d.l2 = record(L2_SLOTS, {{3, 1000}});
    d.d2 = record(D2_SLOTS, {{1, 4000}, {D2_DECIDER, 5000}});
    Outcome o = liquidate(d);
    expect_slots(o.l1, {{4, 50000}, {5, 30000}, {6, 20000}, {7, 25}, {8, 7500}}, "L1");
    expect_slots(o.l2, {{23, 300}, {40, 7200}}, "L2");
    // 4,000 × 0.30 = 1,200; the decider 5,000 × 0.30 = 1,500 is above 720: the 50 % limit.
    expect_slots(o.l4, {{17, 1200}, {25, 6000}}, "L4");
    EXPECT_DOUBLE_EQ(partners_base(at(o.a6, A6_BASE), '3'), 100000);
}

// Joint taxation with two regions, the first and the fourth territory: the fourth takes what the
// others leave of the regional share.
TEST(WholeDeclaration, JointTaxationWithTwoRegions) {
    Declaration d;
    d.regime = general();
    d.regime.joint = true;
    d.year_result = 40000;
    Slots tr = record(TR_SLOTS, {{1, 900000}, {4, 100000}, {7, 200000}});
    compute_tr(tr);
    store_tr(tr);
    d.tr = tr;
    d.l5 = record(L5_SLOTS, {{8, 100}});
    Outcome o = liquidate(d);
    EXPECT_DOUBLE_EQ(at(d.tr, TR_STATE_PERCENT), 6667);
    expect_slots(o.l7, {{22, 10000}, {23, 6667}, {24, 3333}}, "L7");
    expect_slots(o.l5, {{3, 6667}, {4, 3333}, {12, 3233}, {20, 3233}}, "L5");
    expect_slots(o.l6, {{61, 11.11}, {64, 22.22}, {1, 1111}, {11, 0}, {21, 0}, {31, 2222}}, "L6 line 1");
    expect_slots(o.l6, {{32, 100}, {35, 2122}, {40, 2122}, {5, 1111}, {10, 1111}}, "L6 lines 5 and 10");
}

}  // namespace
}  // namespace tlv::tax
