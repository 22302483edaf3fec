/*
 * Applies the percentage limits of the deduction groups to the adjusted gross tax B and spreads
 * the totals record L4 applied back over the lines of D1-D4. It also raises the flags a saved
 * deduction record implies and computes what the deduction screens store and show. Each group
 * limit walks its lines in order, and every line takes from one shared Budget. An unlimited budget
 * therefore yields plain limits, while a budget holding L4's applied total yields the spread.
 */
#include "tax/deductions.h"

#include <algorithm>

namespace tlv::tax {

// Non-positive amounts take nothing. An unlimited budget returns the rounded amount as it is. A
// limited one gives at most what is left and keeps the rest: with 100 left, take(150) gives 100
// and a further take(20) gives 0.
double Budget::take(double amount) {
    double taken = amount > 0 ? r2(amount) : 0.0;
    if (!limited_) return taken;
    taken = std::min(taken, left_);
    left_ = r2(left_ - taken);
    return taken;
}

namespace {

// Lines under one common limit, each line also under its own cap (a cap of 0 or less: none).
Lines apply_capped(const Lines& lines, double common, double own_cap, Budget& budget) {
    Lines taken(lines.size(), 0.0);
    double used = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        double amount = lines[i] > 0 ? r2(lines[i]) : 0.0;
        if (own_cap > 0) amount = std::min(amount, own_cap);
        double room = std::max(r2(common - used), 0.0);
        taken[i] = budget.take(std::min(amount, room));
        used = r2(used + taken[i]);
    }
    return taken;
}

// A non-positive B gives a limit of 0, so every group then takes nothing.
double share(double B, double fraction) { return B > 0 ? r2(B * fraction) : 0.0; }

// The decider is compared with the unrounded tenth of B, and equality picks the low fraction: with
// B 1000, a decider of 100 gives low and 100.01 gives high.
double higher_if(double decider, double B, double low, double high) { return decider > B * 0.10 ? high : low; }

double total(const Lines& l) {
    double s = 0;
    for (double v : l) s += v;
    return r2(s);
}

Lines slots_of(const Slots& s, int first, int last) {
    Lines l;
    for (int k = first; k <= last; ++k) l.push_back(r2(at(s, k)));
    return l;
}

}  // namespace

Lines apply_first_group(double B, const Lines& lines, Budget& budget) {
    Lines taken(lines.size(), 0.0);
    if (lines.empty()) return taken;
    double used = 0;
    const double first = std::min(lines[0] > 0 ? r2(lines[0]) : 0.0, share(B, 0.15));
    taken[0] = budget.take(std::min(first, share(B, 0.25)));
    used = taken[0];
    for (std::size_t i = 1; i < lines.size(); ++i) {
        double amount = lines[i] > 0 ? r2(lines[i]) : 0.0;
        taken[i] = budget.take(std::min(amount, std::max(r2(share(B, 0.25) - used), 0.0)));
        used = r2(used + taken[i]);
    }
    return taken;
}

Lines apply_research_group(double B, double decider, const Lines& lines, Budget& budget) {
    return apply_capped(lines, share(B, higher_if(decider, B, 0.25, 0.50)), 0, budget);
}

Lines apply_d4_lines(double B, const Lines& lines, Budget& budget) {
    const double own = share(B, 0.50);
    // With B not positive every line gets 0 and the budget is not touched.
    if (own <= 0) return Lines(lines.size(), 0.0);
    return apply_capped(lines, share(B, 0.60), own, budget);
}

Lines apply_d4_group(double B, double decider, const Lines& lines, Budget& budget) {
    return apply_capped(lines, share(B, higher_if(decider, B, 0.60, 0.90)), 0, budget);
}

void distribute_deductions(const Slots& l4, const Slots& deduc, const DeductionRecords& rec) {
    // Each group's budget is the amount L4 applied to it, read at the entered slot plus
    // L4_APPLIED_OF.
    const double B = r2(at(l4, L4_ADJUSTED));
    auto budget_of = [&](int entered) { return Budget::of(at(l4, entered + L4_APPLIED_OF)); };

    // D1, the first group.
    if (rec.d1) {
        Slots& d1 = *rec.d1;
        fit(d1, D1_RESEARCH_APPLIED);
        Budget p = budget_of(L4_FIRST_GROUP);
        Lines taken = apply_first_group(B, slots_of(d1, D1_FIFTEEN, D1_FIRST_GROUP_LAST), p);
        at(d1, D1_FIFTEEN_APPLIED) = taken[0];
        at(d1, D1_FIRST_GROUP_APPLIED) = total(taken);
    }

    // D1 9-34 and D2 1-51, one group.
    {
        Budget g = budget_of(L4_RESEARCH_GROUP);
        const double decider = r2(at(deduc, DEDUC_RESEARCH_DECIDER));
        Lines lines;
        // The D1 lines come first in the combined list, so D1's share is the sum of the first
        // d1_lines results. Without D1 that share is 0.
        const std::size_t d1_lines = rec.d1 ? static_cast<std::size_t>(D1_RESEARCH_LAST - D1_RESEARCH_FIRST + 1) : 0;
        if (rec.d1) lines = slots_of(*rec.d1, D1_RESEARCH_FIRST, D1_RESEARCH_LAST);
        if (rec.d2) {
            Lines more = slots_of(*rec.d2, 1, D2_RESEARCH_LAST);
            lines.insert(lines.end(), more.begin(), more.end());
        }
        Lines taken = apply_research_group(B, decider, lines, g);
        const double on_d1 = total(Lines(taken.begin(), taken.begin() + static_cast<long>(d1_lines)));
        if (rec.d1) at(*rec.d1, D1_RESEARCH_APPLIED) = on_d1;
        if (rec.d2) {
            fit(*rec.d2, D2_SLOTS);
            // D2's applied slot receives the whole group's total, D1's part included.
            at(*rec.d2, D2_RESEARCH_APPLIED) = total(taken);
        }
    }

    // D3, without percentage limits.
    if (rec.d3) {
        Slots& d3 = *rec.d3;
        fit(d3, D3_SECOND_LAST + D3_APPLIED_OF);
        Budget q = budget_of(L4_NO_LIMIT_1);
        Budget s = budget_of(L4_NO_LIMIT_2);
        // The two blocks draw on separate budgets and have no percentage limit. Each line takes,
        // in order, what its budget still holds.
        for (int line = 1; line <= D3_FIRST_LAST; ++line) at(d3, line + D3_APPLIED_OF) = q.take(at(d3, line));
        for (int line = D3_SECOND_FIRST; line <= D3_SECOND_LAST; ++line)
            at(d3, line + D3_APPLIED_OF) = s.take(at(d3, line));
    }

    // D4: lines 1-7, then the group of lines 8-22, from one budget.
    if (rec.d4) {
        Slots& d4 = *rec.d4;
        fit(d4, D4_GROUP_APPLIED);
        Budget h = budget_of(L4_D4_GROUP);
        Lines taken = apply_d4_lines(B, slots_of(d4, 1, D4_LINES_LAST), h);
        for (int line = 1; line <= D4_LINES_LAST; ++line)
            at(d4, line + D4_APPLIED_OF) = taken[static_cast<std::size_t>(line - 1)];
        Lines group = apply_d4_group(B, r2(at(deduc, DEDUC_D4_DECIDER)), slots_of(d4, D4_GROUP_FIRST, D4_GROUP_LAST), h);
        at(d4, D4_GROUP_APPLIED) = total(group);
    }
}

namespace {

// A negative amount counts as present here, unlike the sum tests below, where a negative line can
// cancel a positive one.
bool any_nonzero(const Slots& s, int first, int last) {
    for (int k = first; k <= last; ++k)
        if (r2(at(s, k)) != 0) return true;
    return false;
}

}  // namespace

void raise_deduction_flags(int type, const Slots& r, bool cooperative, DeductionFlags& f) {
    // Flags are only set here, never cleared, and an unknown type raises nothing.
    switch (type) {
    case 5:
        // M_REGDEDU7 keeps its one meaning (the capitalization and levelling reserves); a
        // cooperative's page of negative amounts is chosen by its regime.
        if (!cooperative) f.regdedu[1] = true;
        break;
    case 7:
        f.regdedu[1] = true;
        break;
    case 8:
        f.regdedu[2] = true;
        break;
    case 3:
        if (any_nonzero(r, D3_SECOND_FIRST, D3_SECOND_LAST)) f.regdedu[2] = true;
        if (any_nonzero(r, 1, D3_SHOWN)) f.regdedu[6] = true;
        break;
    case 1:
        if (sum_r2(r, D1_FIFTEEN + 1, D1_FIRST_GROUP_LAST) > 0) f.regdedu[3] = true;
        if (sum_r2(r, D1_RESEARCH_FIRST, D1_RESEARCH_LAST) > 0) f.regdedu[4] = f.regdedu[5] = true;
        break;
    case 2:
        if (sum_r2(r, 1, D2_RESEARCH_LAST) > 0) f.regdedu[4] = f.regdedu[5] = true;
        break;
    case 4:
        if (any_nonzero(r, 1, D4_GROUP_LAST)) f.regdedu[3] = true;
        break;
    case 6:
        if (any_nonzero(r, D6_FIRST_LINE, D6_LAST_AMOUNT)) f.resercan = true;
        break;
    default:
        break;
    }
}

// Only the total of the record's regime is written; the other slot keeps what it held.
void compute_d5_total(Slots& d5, bool cooperative) {
    fit(d5, D5_SLOTS);
    if (cooperative)
        at(d5, D5_COOP_TOTAL) = sum_r2(d5, 1, D5_LAST_COOP);
    else
        at(d5, D5_BASES_TOTAL) = sum_r2(d5, 1, D5_LAST_BASE);
}

void compute_d2_reduced(Slots& d2) {
    fit(d2, D2_SLOTS);
    for (int k = D2_FIRST_AT_80; k <= D2_LAST_AT_80; ++k) {
        const double amount = r2(at(d2, k));
        // Subtracting the rounded fifth keeps the fifth and the reduced amount adding up to the
        // amount: 123.45 gives 24.69 and 98.76.
        at(d2, k + D2_REDUCED_OF) = r2(amount - r2(amount * 0.20));
    }
}

std::vector<Shown> compute_deduction_screen(int type, int screen, Slots& r, const Slots& deduc, bool cooperative) {
    auto sum = [&](int first, int last) { return sum_r2(r, first, last); };
    const double earlier = r2(at(deduc, DEDUC_RESEARCH_D1));   // D1 9-34, shown with the D2 group
    switch (type) {
    case 5:
        compute_d5_total(r, cooperative);
        return cooperative ? std::vector<Shown>{{16, 66, at(r, D5_COOP_TOTAL)}}
                           : std::vector<Shown>{{18, 66, at(r, D5_BASES_TOTAL)}};
    case 1:
        fit(r, D1_SLOTS);
        if (screen == 1) return {{10, 66, sum(D1_FIFTEEN + 1, D1_FIRST_GROUP_LAST)}};
        return {{19, 66, sum(D1_RESEARCH_FIRST, D1_RESEARCH_LAST)}};
    case 2: {
        fit(r, D2_SLOTS);
        const double group = sum(1, D2_RESEARCH_LAST);
        // Screen 3 stores the amounts at 80 % first, so the reduced sum read next is current.
        // Screens 1 and 2 show the group at row 20 or 19, with the total that includes D1 below
        // it.
        if (screen == 3) {
            compute_d2_reduced(r);
            return {{16, 40, sum(D2_FIRST_AT_80, D2_LAST_AT_80)}, {16, 66, sum(D2_FIRST_REDUCED, D2_LAST_REDUCED)}};
        }
        const int row = screen == 1 ? 20 : 19;
        return {{5, 66, earlier}, {row, 66, group}, {row + 1, 66, r2(group + earlier)}};
    }
    case 3:
        fit(r, D3_SLOTS);
        return {{11, 66, sum(1, D3_FIRST_LAST)}, {21, 66, sum(D3_SECOND_FIRST, D3_SECOND_LAST)}};
    case 7:
        fit(r, D7_SLOTS);
        return {{13, 23, sum(1, 7)},
                {13, 44, sum(D7_PENDING_FIRST, D7_PENDING_LAST)},
                {19, 23, sum(40, 43)},
                {19, 44, sum(D7_BLOCK2_FIRST, D7_BLOCK2_LAST)}};
    case 8:
        fit(r, D8_SLOTS);
        return {{14, 23, sum(1, 8)},
                {14, 44, sum(D8_BLOCK1_FIRST, D8_BLOCK1_LAST)},
                {19, 44, sum(D8_BLOCK2_FIRST, D8_BLOCK2_LAST)},
                {21, 23, sum(D8_SINGLES_FIRST, D8_SINGLES_LAST)}};
    case 4:
        fit(r, D4_SLOTS);
        return {{21, 66, sum(1, D4_GROUP_LAST)}};
    case 6: {
        fit(r, D6_SLOTS);
        std::vector<Shown> shown;
        for (int line = D6_FIRST_LINE; line <= D6_LAST_LINE; ++line)
            shown.push_back({8 + line - D6_FIRST_LINE, 67, d6_balance(r, line)});
        return shown;
    }
    default:
        // Any other type computes and shows nothing.
        return {};
    }
}

double d6_balance(const Slots& d6, int line) {
    return r2(r2(at(d6, line)) - r2(at(d6, line + 5)) - r2(at(d6, line + 10)));
}

}  // namespace tlv::tax
