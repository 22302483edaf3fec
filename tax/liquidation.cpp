/*
 * Computes the liquidation records. L1 turns the tax base into the gross tax by regime, and L2
 * applies the brought-forward lines of D7 and D8 in order. L4 limits and applies the limited
 * deductions, and L5 and L7 split results between state and region. Each load_ function fills a
 * record from the previous step's figure and the A_DEDUC totals. The matching compute_ function
 * caps the field just typed and returns false when it had to. load_l4 returns the bounds that
 * every later compute_l4 call needs.
 */
#include "tax/liquidation.h"

#include <algorithm>

namespace tlv::tax {

namespace {

constexpr double kBracket = 300000.00;
constexpr double kUnidentifiedRate = 0.25;
constexpr double kOnePercent = 0.01;

double sum_all(const Slots& s) { return sum_r2(s, 1, static_cast<int>(s.size())); }

void zero(Slots& s, int first, int last) {
    for (int k = first; k <= last; ++k) at(s, k) = 0;
}

// The two-bracket tax of an amount S of a base B: 15 % up to the threshold's share of S, 20 % above.
double two_brackets(double S, double B, double R) {
    // Only the threshold's proportion of S is taxed at 15 %: S 200000, B 400000 and R 300000 give
    // a lower part of 150000, so 22500 + 10000 = 32500.
    if (B > R) {
        const double lower = S / B * R;
        return r2(lower * 0.15) + r2((S - lower) * 20 / 100);
    }
    return r2(S * 0.15);
}

}  // namespace

bool balance_squares(const Slots& assets, const Slots& liabilities) {
    return r2(sum_all(assets) - sum_all(liabilities)) == 0;
}

double partner_factor(const TaxRegime& r) {
    // Only transparent type '3' scales by the non-resident percentage, so 40 gives 0.4.
    return r.transparent() && r.tipotran == '3' ? r2(r.noretran / 100) : 1.0;
}

double bracket_threshold(const TaxRegime& r) {
    // A result of 0 means no brackets. A period with no end date always counts 365 days.
    if (r.redudime != '5') return 0;
    // A short period that lies before the end of February 2019 and began before the end of February
    // 2016 counts its days over 366.
    const bool leap_year_days = !r.period.last.empty() && r.period.last <= Date::from_ymd(2019, 2, 28) &&
                                r.period.first <= Date::from_ymd(2016, 2, 28);
    return prorated(kBracket, r.period, leap_year_days ? 366 : 365);
}

void load_l1(Slots& l1, bool existed, double base, const TaxRegime& r, const Slots& co, const Slots& d5) {
    fit(l1, L1_SLOTS);
    for (double& v : l1) v = r2(v);
    at(l1, L1_BASE) = r2(base);
    const double B = at(l1, L1_BASE);
    double& rate = at(l1, L1_RATE);
    const double reduced_or_general = r.reduced_class() ? 15 : 25;

    // A non-positive base of an ordinary regime clears the slots from the cooperative base to the
    // carried tax and stops. Transparent and cooperative regimes go on.
    if (B <= 0 && !r.transparent() && !r.cooperative()) {
        zero(l1, L1_COOP_BASE, L1_CARRIED);
        return;
    }
    switch (r.regtribu) {
    case '1': rate = 10; break;
    case '2': rate = 25; break;
    case '5':
    case '6': rate = 1; break;
    case '3':
        if (r.tipotran == '4') {
            zero(l1, L1_RESIDENT, L1_GROSS);
            break;
        }
        // The split is made before the rate is chosen, so it shows even for a non-positive base.
        at(l1, L1_RESIDENT) = r2(B * r.resitran / 100);
        at(l1, L1_NONRESIDENT) = r2(B * r.noretran / 100);
        at(l1, L1_UNIDENTIFIED) = r2(B * r.noidtran / 100);
        if (B <= 0) {
            at(l1, L1_RATE) = at(l1, L1_GROSS) = 0;
        } else if (r.tipotran == '1') {
            rate = 0;
        } else if (r.tipotran == '2' || r.tipotran == '5') {
            rate = reduced_or_general;
        } else if (r.tipotran == '3') {
            rate = 25;
        }   // type "6": the stored rate stays
        break;
    case '4':
        at(l1, L1_COOP_BASE) = r2(at(co, CO_COOP_BASE));
        at(l1, L1_OTHER_BASE) = r2(at(co, CO_OTHER_BASE));
        zero(l1, L1_RESIDENT, L1_UNIDENTIFIED);
        rate = r.tipocoop;
        {
            // The request starts at everything pending, unless a stored record holds a smaller
            // amount the user chose (offsetting is optional): that stays, up to what is pending now.
            double& request = at(l1, L1_COOP_OFFSET_REQUEST);
            // chosen is tested against the pending total the earlier run stored, before that total
            // is replaced. A stored request of 500 against 800 pending is a choice, and with 300
            // pending now it becomes 300.
            const bool chosen = existed && request < at(l1, L1_COOP_PENDING);
            const double pending = r2(at(d5, D5_COOP_TOTAL));
            at(l1, L1_COOP_PENDING) = pending;
            request = chosen ? std::min(std::max(request, 0.0), pending) : pending;
        }
        break;
    default:
        // A stored rate of 0 (left by a run with no positive base) is no rate.
        if (!existed || rate == 0) rate = reduced_or_general;
        if (r.reduced_class() && (rate == 25 || rate == 20)) rate = 15;
        break;
    }
}

bool compute_l1(Slots& l1, const TaxRegime& r, int row) {
    fit(l1, L1_SLOTS);
    const double B = r2(at(l1, L1_BASE));
    const double rate = r2(at(l1, L1_RATE));
    const double R = bracket_threshold(r);
    const bool brackets = r.redudime == '5' && (rate == 25 || rate == 15);
    // The unidentified share is taxed at 25 % whatever the rate, and it is added only for types 1,
    // 2 and 5.
    const double unidentified = r2(at(l1, L1_UNIDENTIFIED) * kUnidentifiedRate);
    double gross = at(l1, L1_GROSS);

    if (r.transparent()) {
        const double S = r2(at(l1, L1_RESIDENT) + at(l1, L1_NONRESIDENT));
        switch (r.tipotran) {
        case '1':
        case '2':
            gross = (brackets ? two_brackets(S, B, R) : r2(S * rate / 100)) + unidentified;
            break;
        case '3': gross = r2(at(l1, L1_NONRESIDENT) * rate / 100); break;
        case '4': gross = 0; break;
        case '5': {
            // Type 5 taxes the first Z of the shares at 1 % and only the excess at the rate: S
            // 10000, Z 4000 and rate 25 give 1500 + 40.
            const double Z = r2(at(l1, L1_AT_ONE_PERCENT));
            const double one = r2(Z * kOnePercent);
            if (S > Z)
                gross = (brackets ? two_brackets(S - Z, B, R) : r2((S - Z) * rate / 100)) + one + unidentified;
            else
                gross = one + unidentified;
            break;
        }
        default: break;   // type "6" (and no type): the stored gross tax stays
        }
    } else if (r.cooperative()) {
        gross = r2(at(l1, L1_COOP_BASE) * rate / 100 + at(l1, L1_OTHER_BASE) * 0.25);
    } else if (brackets) {
        // With R 300000, a base of 500000 gives 45000 + 40000 = 85000.
        gross = B > R ? r2(R * 15 / 100) + r2((B - R) * 20 / 100) : r2(B * 15 / 100);
    } else {
        gross = r2(B * rate / 100);
    }
    gross = r2(gross);
    if (gross < 0 && !r.cooperative()) gross = 0;
    at(l1, L1_GROSS) = gross;

    bool accepted = true;
    double after = gross;
    if (!r.cooperative()) {
        // Non-cooperative records hold no cooperative request or adjustments, so every computation
        // clears them.
        at(l1, L1_COOP_OFFSET_REQUEST) = 0;
        zero(l1, L1_COOP_ADDED_1, L1_COOP_SUBTRACTED_AFTER);
    } else {
        double& request = at(l1, L1_COOP_OFFSET_REQUEST);
        // The request is checked against pending only when it is the field just typed. A higher
        // request is lowered to pending and the entry rejected.
        if (row == L1_ROW_COOP_OFFSET && request > at(l1, L1_COOP_PENDING)) {
            request = at(l1, L1_COOP_PENDING);
            accepted = false;
        }
        // The adjustments and the offset apply only to a positive gross tax and never take it
        // below 0. The after-offset adjustments then apply in every case and may leave it
        // negative.
        if (after > 0) {
            after = std::max(r2(after + at(l1, L1_COOP_ADDED_1) - at(l1, L1_COOP_SUBTRACTED_1) +
                                at(l1, L1_COOP_ADDED_2) - at(l1, L1_COOP_SUBTRACTED_2)),
                             0.0);
            const double offset = request > 0 && after > 0 ? std::min(request, after) : 0.0;
            at(l1, L1_COOP_OFFSET) = offset;
            after = std::max(r2(after - offset), 0.0);
        } else {
            at(l1, L1_COOP_OFFSET) = 0;
        }
        after = r2(after + at(l1, L1_COOP_ADDED_AFTER) - at(l1, L1_COOP_SUBTRACTED_AFTER));
    }
    at(l1, L1_AFTER_COOP) = after;
    at(l1, L1_CARRIED) = r2(after + at(l1, L1_ADDED));
    return accepted;
}

void load_l2(Slots& l2, double carried, const Slots& deduc) {
    fit(l2, L2_SLOTS);
    for (double& v : l2) v = r2(v);
    at(l2, L2_GROSS) = r2(carried);
    for (const auto& b : L2_BROUGHT) at(l2, b.slot) = r2(at(deduc, b.element));
}

bool compute_l2(Slots& l2, const Slots& deduc, double factor, int slot) {
    fit(l2, L2_SLOTS);
    // Lines before the typed one keep their stored applied amounts. A slot below the first line
    // recomputes every line.
    const int e = std::clamp<int>(slot, L2_FIRST_LINE, L2_LAST_LINE);
    bool accepted = true;
    for (const auto& b : L2_BROUGHT)
        if (b.slot == slot && r2(at(l2, slot)) > r2(at(deduc, b.element))) {
            at(l2, slot) = r2(at(deduc, b.element));
            accepted = false;
        }
    double remaining = r2(r2(at(l2, L2_GROSS)) - sum_r2(l2, L2_FIRST_LINE + L2_APPLIED_OF, e - 1 + L2_APPLIED_OF));
    for (int i = e; i <= L2_LAST_LINE; ++i) {
        const double line = r2(at(l2, i));
        const double due = r2(line * factor);
        double applied = 0;
        if (remaining > 0) {
            if (due > remaining)
                applied = r2(remaining);
            else if (line > 0)
                applied = due;
        }
        at(l2, i + L2_APPLIED_OF) = applied;
        remaining = r2(remaining - applied);
    }
    at(l2, L2_ADJUSTED) = std::max(
        r2(r2(at(l2, L2_GROSS)) - sum_r2(l2, L2_FIRST_LINE + L2_APPLIED_OF, L2_LAST_LINE + L2_APPLIED_OF)), 0.0);
    return accepted;
}

void write_back_l2(const Slots& l2, Slots* d7, Slots* d8) {
    auto applied = [&](int line) { return r2(at(l2, line + L2_APPLIED_OF)); };
    if (d7) {
        fit(*d7, D7_SLOTS);
        // The first three L2_BROUGHT lines belong to D7 and the last three to D8. A null record is
        // skipped.
        at(*d7, D7_APPLIED_1) = applied(L2_BROUGHT[0].slot);
        at(*d7, D7_APPLIED_2) = applied(L2_BROUGHT[1].slot);
        at(*d7, D7_APPLIED_SINGLE) = applied(L2_BROUGHT[2].slot);
    }
    if (d8) {
        fit(*d8, D8_WRITTEN);
        at(*d8, D8_APPLIED_1) = applied(L2_BROUGHT[3].slot);
        at(*d8, D8_APPLIED_2) = applied(L2_BROUGHT[4].slot);
        at(*d8, D8_APPLIED_SINGLES) = applied(L2_BROUGHT[5].slot);
    }
}

void l4_limits(double B, const Slots& deduc, double F, L4Bounds& b) {
    auto e = [&](int n) { return r2(at(deduc, n)); };
    auto factored = [&](int n) { return r2(e(n) * F); };
    auto sum = [](const Lines& l) {
        double s = 0;
        for (double v : l) s += v;
        return r2(s);
    };
    // An unlimited budget makes each group function return plain limits. F scales the reduced,
    // research and D4 group totals, the deciders and the last D4 line, but not the first group or
    // the first unlimited line.
    Budget none = Budget::unlimited();
    at(b.limit, L4_FIRST_GROUP) = sum(apply_first_group(B, {e(DEDUC_FIFTEEN), e(DEDUC_FIRST_GROUP)}, none));
    at(b.limit, L4_NO_LIMIT_1) = e(DEDUC_NO_LIMIT_1);
    at(b.limit, L4_REDUCED) = factored(DEDUC_REDUCED);
    at(b.limit, L4_RESEARCH_GROUP) = sum(apply_research_group(
        B, factored(DEDUC_RESEARCH_DECIDER), {factored(DEDUC_RESEARCH_D1), factored(DEDUC_RESEARCH_D2)}, none));
    Lines d4_lines;
    for (int n = DEDUC_D4_LINE_1; n < DEDUC_D4_LINE_1 + D4_LINES_LAST - 1; ++n) d4_lines.push_back(e(n));
    d4_lines.push_back(factored(DEDUC_D4_LINE_1 + D4_LINES_LAST - 1));
    // The D4 lines and the D4 group are limited separately, each against its own fraction of B,
    // and the two limits are added.
    at(b.limit, L4_D4_GROUP) =
        r2(sum(apply_d4_lines(B, d4_lines, none)) +
           sum(apply_d4_group(B, factored(DEDUC_D4_DECIDER), {factored(DEDUC_D4_GROUP)}, none)));
}

L4Bounds load_l4(Slots& l4, double carried, const Slots& deduc, double factor) {
    fit(l4, L4_SLOTS);
    for (double& v : l4) v = r2(v);
    auto e = [&](int n) { return r2(at(deduc, n)); };
    at(l4, L4_ADJUSTED) = r2(carried);
    at(l4, L4_FIRST_GROUP) = r2(e(DEDUC_FIFTEEN) + e(DEDUC_FIRST_GROUP));
    at(l4, L4_NO_LIMIT_1) = e(DEDUC_NO_LIMIT_1);
    at(l4, L4_NO_LIMIT_2) = e(DEDUC_NO_LIMIT_2);
    at(l4, L4_REDUCED) = e(DEDUC_REDUCED);
    at(l4, L4_RESEARCH_GROUP) = r2(e(DEDUC_RESEARCH_D1) + e(DEDUC_RESEARCH_D2));
    at(l4, L4_D4_GROUP) = sum_r2(deduc, DEDUC_D4_LINE_1, DEDUC_D4_GROUP);
    L4Bounds b;
    // Ceiling and limit both start at the entered totals. l4_limits then overwrites the limits of
    // the limited groups, while the ceiling keeps what was entered, for compute_l4 to cap against.
    for (int k = L4_FIRST; k <= L4_LAST; ++k) at(b.ceiling, k) = at(b.limit, k) = at(l4, k);
    l4_limits(at(l4, L4_ADJUSTED), deduc, factor, b);
    return b;
}

double apply_limited_deductions(Slots& l4, const L4Bounds& b) {
    double left = std::max(r2(at(l4, L4_ADJUSTED) - at(l4, L4_FIRST) - at(l4, L4_LAST)), 0.0);
    for (int k = L4_FIRST_GROUP; k <= L4_D4_GROUP; ++k)
        at(l4, k + L4_APPLIED_OF) = std::max(r2(std::min(at(b.limit, k), at(l4, k))), 0.0);
    // In L4_APPLY_ORDER each slot keeps its amount while enough is left. The slot that exhausts
    // the rest gets it, and every later slot gets 0: with 1000 left, 600 and 700 become 600 and
    // 400.
    for (int k : L4_APPLY_ORDER) {
        double& applied = at(l4, k);
        if (left > applied) {
            left = r2(left - applied);
        } else {
            applied = r2(left);
            left = 0;
        }
    }
    return sum_r2(l4, L4_FIRST_GROUP + L4_APPLIED_OF, L4_D4_GROUP + L4_APPLIED_OF);
}

bool compute_l4(Slots& l4, const L4Bounds& b, int slot) {
    fit(l4, L4_SLOTS);
    bool accepted = true;
    // Only a typed group slot is checked, against the total entered at loading.
    if (slot >= L4_FIRST_GROUP && slot <= L4_D4_GROUP && r2(at(l4, slot)) > at(b.ceiling, slot)) {
        at(l4, slot) = at(b.ceiling, slot);
        accepted = false;
    }
    const double applied = apply_limited_deductions(l4, b);
    at(l4, L4_NET) = std::max(r2(at(l4, L4_ADJUSTED) - at(l4, L4_FIRST) - applied - at(l4, L4_LAST)), 0.0);
    return accepted;
}

double state_fraction(bool joint, const Slots* tr) {
    if (!joint || !tr) return 1.0;
    // The percentage is divided by 10000 and rounded to four places, so 7550 gives 0.755. Without
    // a joint regime or TR the state takes everything.
    return ROUND(at(*tr, TR_STATE_PERCENT) / 10000, 4);
}

void compute_l7(Slots& l7, double state, bool joint) {
    fit(l7, L7_SLOTS);
    at(l7, L7_TOTAL) = r2(sum_r2(l7, L7_LEFT[0], L7_LEFT[1]) + sum_r2(l7, L7_RIGHT[0], L7_RIGHT[1]));
    at(l7, L7_DIFFERENCE) = r2(r2(at(l7, L7_NET)) - at(l7, L7_TOTAL));
    at(l7, L7_STATE) = r2(at(l7, L7_DIFFERENCE) * state);
    // Without a joint regime the regional share is 0.
    at(l7, L7_REGIONAL) = joint ? r2(at(l7, L7_DIFFERENCE) - at(l7, L7_STATE)) : 0.0;
}

void compute_l5(Slots& l5, double state, bool joint) {
    fit(l5, L5_SLOTS);
    auto total = [&](const auto& slots) {
        double s = 0;
        for (int k : slots) s += r2(at(l5, k));
        return r2(s);
    };
    const double carried = r2(at(l5, L5_CARRIED));
    at(l5, L5_STATE_SHARE) = r2(carried * state);
    at(l5, L5_STATE_DIFFERENCE) = r2(at(l5, L5_STATE_SHARE) - total(L5_STATE_SUBTRACTED));
    at(l5, L5_STATE_RESULT) = r2(at(l5, L5_STATE_DIFFERENCE) + total(L5_STATE_ADDED));
    if (joint) {
        // The region takes the carried amount less the rounded state share, so the two shares add
        // up to it exactly.
        at(l5, L5_REGION_SHARE) = r2(carried - at(l5, L5_STATE_SHARE));
        at(l5, L5_REGION_DIFFERENCE) = r2(at(l5, L5_REGION_SHARE) - total(L5_REGION_SUBTRACTED));
        at(l5, L5_REGION_RESULT) = r2(at(l5, L5_REGION_DIFFERENCE) + total(L5_REGION_ADDED));
    } else {
        at(l5, L5_REGION_SHARE) = at(l5, L5_REGION_DIFFERENCE) = at(l5, L5_REGION_RESULT) = 0;
    }
}

double l1_result(const Slots& l1) { return r2(at(l1, L1_CARRIED)); }
double l2_result(const Slots& l2) { return r2(at(l2, L2_ADJUSTED)); }
double l4_result(const Slots& l4) { return r2(at(l4, L4_NET)); }
double l7_result(const Slots& l7) { return r2(at(l7, L7_DIFFERENCE)); }

}  // namespace tlv::tax
