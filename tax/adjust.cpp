#include "tax/adjust.h"

#include <algorithm>

namespace tlv::tax {

namespace {

// The amount threshold of the offsetting and of the levelling reserve.
constexpr double kThreshold = 1000000.00;

}  // namespace

void load_adjust_screen(int n, Slots& a, double year_result, const AdjustTotals& t) {
    fit(a, A_SLOTS);
    at(a, A_CARRIED) = n == 1 ? r2(year_result) : r2(t.difer3);
    compute_adjust_screen(n, a);
}

void compute_adjust_screen(int n, Slots& a) {
    fit(a, A_SLOTS);
    if (n == 1) {
        at(a, A_INCREASES) = sum_r2(a, A1_FIRST_TOTALLED, A1_LAST_TOTALLED);
        at(a, A_DECREASES) = sum_r2(a, A1_FIRST_TOTALLED + A_DECREASE_OF, A1_LAST_TOTALLED + A_DECREASE_OF);
        at(a, A_RESULT) = r2(a1_corrected_result(a) + at(a, A_INCREASES) - at(a, A_DECREASES));
    } else {
        at(a, A_INCREASES) = sum_r2(a, A_FIRST_INCREASE, A_LAST_INCREASE);
        at(a, A_DECREASES) = sum_r2(a, A_FIRST_DECREASE, A_LAST_DECREASE);
        at(a, A_RESULT) = r2(r2(at(a, A_CARRIED)) + at(a, A_INCREASES) - at(a, A_DECREASES));
    }
}

double a1_corrected_result(const Slots& a1) {
    return r2(r2(at(a1, A_CARRIED)) + r2(at(a1, A1_RESULT_INCREASE)) - r2(at(a1, A1_RESULT_DECREASE)));
}

void accept_adjust_screen(int n, const Slots& a, AdjustTotals& t) {
    t.difer1 = r2(t.difer1 + at(a, A_INCREASES));
    t.difer2 = r2(t.difer2 + at(a, A_DECREASES));
    t.difer3 = r2(at(a, A_RESULT));
    if (n == 1) {
        t.a1_increase = r2(at(a, A1_RESULT_INCREASE));
        t.a1_decrease = r2(at(a, A1_RESULT_DECREASE));
    }
}

void load_a6(Slots& a6, const AdjustTotals& t, const Slots& d5, bool cooperative) {
    fit(a6, A6_SLOTS);
    at(a6, A6_CARRIED) = r2(t.difer3);
    if (cooperative) {
        // A cooperative offsets negative tax amounts in the liquidation, not bases here.
        at(a6, A6_OFFSET_REQUEST) = at(a6, A6_PENDING) = at(a6, A6_OFFSET) = 0;
    } else {
        at(a6, A6_PENDING) = r2(at(d5, D5_BASES_TOTAL));
        at(a6, A6_COOP_REQUEST) = at(a6, A6_COOP_COPY) = at(a6, A6_COOP_APPLIED) = 0;
    }
    if (at(a6, A6_OFFSET_PERCENT) == 0) at(a6, A6_OFFSET_PERCENT) = 100;
}

A6Figures compute_a6(Slots& a, A6Context& ctx, A6Field field) {
    fit(a, A6_SLOTS);
    for (double& v : a) v = r2(v);
    A6Figures out;
    const double threshold = prorated(kThreshold, ctx.period);

    // 1. Further increases and decrease.
    at(a, A6_INCREASES) = r2(at(a, A6_INCREASE_1) + at(a, A6_INCREASE_2));
    at(a, A6_DECREASES) = at(a, A6_DECREASE);
    double base = r2(at(a, A6_CARRIED) + at(a, A6_INCREASES) - at(a, A6_DECREASES));

    // 2. The decrease applied only up to the positive base.
    double limited = at(a, A6_LIMITED_REQUEST) > 0 && base > 0 ? std::min(at(a, A6_LIMITED_REQUEST), base) : 0.0;
    at(a, A6_LIMITED_APPLIED) = at(a, A6_LIMITED_COPY) = limited;
    at(a, A6_DECREASES) = r2(at(a, A6_DECREASES) + limited);
    base = r2(base - limited);

    // 3. A cooperative's reduction of up to half the positive base: the half unless the user has
    // asked for an amount of their own.
    if (ctx.cooperative) {
        if (field == A6Field::Coop) ctx.coop_typed = true;
        const double half = base > 0 ? r2(base / 2) : 0.0;
        double reduction;
        if (ctx.coop_typed) {
            reduction = std::min(std::max(at(a, A6_COOP_REQUEST), 0.0), half);
        } else {
            at(a, A6_COOP_REQUEST) = half;
            reduction = half;
        }
        at(a, A6_COOP_APPLIED) = at(a, A6_COOP_COPY) = reduction;
        at(a, A6_DECREASES) = r2(at(a, A6_DECREASES) + reduction);
        base = r2(base - reduction);
    }
    out.after_decreases = base;

    // 5. Capitalization reserve: up to 10 % of the positive base over its three lines.
    {
        const double limit = base > 0 ? r2(base * 0.10) : 0.0;
        double used = 0;
        for (std::size_t i = 0; i < A6_CAPITAL_CLAIMED.size(); ++i)
            at(a, A6_CAPITAL_APPLIED[i]) = take_within(at(a, A6_CAPITAL_CLAIMED[i]), limit, used);
    }
    const double capital = sum_of(a, A6_CAPITAL_APPLIED);

    // 6. Offsetting of negative tax bases of earlier years (not for a cooperative). The request is
    // everything pending unless the user typed an amount of their own; it is never above what is
    // pending nor above the base. What is offset is also held to the percentage of the base (never
    // below the prorated threshold) and to the base left after the capitalization reserve.
    if (!ctx.cooperative) {
        double& request = at(a, A6_OFFSET_REQUEST);
        const double pending = at(a, A6_PENDING);
        if (field == A6Field::Offset) ctx.offset_typed = true;
        if (!ctx.offset_typed) request = pending;
        if (request > pending) {   // also a request kept from an earlier run when less is pending now
            request = pending;
            if (field == A6Field::Offset) out.accepted = false;
        }
        if (request < 0) request = 0;
        if (base > 0) {
            request = std::min(request, base);
            const double exempt = at(a, A6_OFFSET_EXEMPT);
            const double limit =
                std::max(r2((base - exempt) * at(a, A6_OFFSET_PERCENT) / 100) + exempt, threshold);
            double offset = std::min(request, limit);
            offset = std::min(offset, r2(base - capital));
            at(a, A6_OFFSET) = std::max(offset, 0.0);
        } else {
            request = 0;
            at(a, A6_OFFSET) = 0;
        }
    }

    // 7.
    base = r2(base - r2(capital + at(a, A6_OFFSET)));
    out.after_offset = base;

    // 8. Levelling reserve: with a positive base, reductions up to 10 % of the base and the prorated
    // threshold; otherwise the pending amounts are added back up to the size of the negative base.
    for (int k : A6_LEVEL_PENDING) at(a, k) = std::max(at(a, k), 0.0);
    for (int k : A6_LEVEL_REQUESTED) at(a, k) = std::max(at(a, k), 0.0);
    {
        double used = 0;
        if (base > 0) {
            const double limit = std::min(r2(base * 0.10), threshold);
            for (std::size_t i = 0; i < A6_LEVEL_REDUCED.size(); ++i) {
                at(a, A6_LEVEL_ADDED[i]) = 0;
                at(a, A6_LEVEL_REDUCED[i]) = take_within(at(a, A6_LEVEL_REQUESTED[i]), limit, used);
            }
        } else {
            const double limit = -base;
            for (std::size_t i = 0; i < A6_LEVEL_ADDED.size(); ++i) {
                at(a, A6_LEVEL_REDUCED[i]) = 0;
                at(a, A6_LEVEL_ADDED[i]) = take_within(at(a, A6_LEVEL_PENDING[i]), limit, used);
            }
        }
    }

    // 9. The tax base.
    base = r2(base + sum_of(a, A6_LEVEL_ADDED) - sum_of(a, A6_LEVEL_REDUCED));
    at(a, A6_BASE) = base;
    return out;
}

void a6_marks_from_stored(const Slots& stored, A6Context& ctx) {
    Slots defaults = stored;
    fit(defaults, A6_SLOTS);
    A6Context fresh = ctx;
    fresh.coop_typed = fresh.offset_typed = false;
    compute_a6(defaults, fresh, A6Field::None);
    auto below_default = [&](int slot) { return r2(at(stored, slot)) < at(defaults, slot); };
    if (ctx.cooperative && below_default(A6_COOP_REQUEST)) ctx.coop_typed = true;
    if (!ctx.cooperative && below_default(A6_OFFSET_REQUEST)) ctx.offset_typed = true;
}

bool a6_raises_regdedu1(const Slots& a6) { return r2(at(a6, A6_BASE)) < 0; }

void transfer_to_co(Slots& co, const AdjustTotals& t, const Slots& a6) {
    fit(co, CO_SLOTS);
    // Everything between the result after A5 and the tax base that the cooperative screen does not
    // share out line by line goes with the adjustments: the capitalization reserve (all three
    // lines), any offset and the levelling reserve.
    at(co, CO_INCREASES) = r2(t.difer1 + t.a1_increase + sum_of(a6, A6_LEVEL_ADDED));
    at(co, CO_DECREASES) = r2(t.difer2 + t.a1_decrease + sum_of(a6, A6_CAPITAL_APPLIED) + r2(at(a6, A6_OFFSET)) +
                              sum_of(a6, A6_LEVEL_REDUCED));
    at(co, CO_ROW6_NET) = r2(at(a6, A6_INCREASE_1) - at(a6, A6_DECREASE));
    at(co, CO_ROW7_NET) = r2(at(a6, A6_INCREASE_2) - at(a6, A6_LIMITED_APPLIED));
    at(co, CO_HALF_REDUCTION) = r2(at(a6, A6_COOP_APPLIED));
}

}  // namespace tlv::tax
