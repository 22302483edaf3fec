// Pages 10 to 26 of the filing file: the statement of changes in equity, the adjustments, the tax
// base and liquidation, the offsetting and deduction pages and the special-regime pages.
#include <algorithm>
#include <memory>
#include <optional>

#include "return/filing_pages.h"
#include "return/offsets.h"

namespace tlv::filing {

using namespace model;
using pages::Field;
using pages::Value;
using pages::blanks;
using pages::constant;
using pages::zeros;

namespace {

// Increase k and decrease k (slot k + 20) of an adjustment record.
template <class R>
Field inc(const Context& c, Slot<R> k) {
    // The increase column is slot k itself; the decrease of the same line sits A_DECREASE_OF slots
    // further on in the same record, so one line number k gives both boxes of a pair.
    return slot(c, k);
}
template <class R>
Field dec(const Context& c, Slot<R> k) {
    return slot(c, R::at(k + A_DECREASE_OF));
}

Field value(double v) {
    // The double is captured by copy, so the field keeps the number computed while building even
    // after the builder's locals are gone.
    return amount([v] { return v; });
}
template <class R>
Field value_if(bool cond, const Context& c, Slot<R> k) {
    // The condition is fixed when the field is built, but the slot is read only when the field is
    // evaluated; `c` is captured by reference, so the Context must outlive the field.
    return amount([&c, cond, k] { return cond ? c.slot(k) : 0.0; });
}

// Amount rows of a split run: the row's three columns, or zeros for a row that was not counted.
void add_split(Fields& f, const offsets::Split& s) {
    // An uncounted row still takes 51 positions (three 17-position amounts), the same width as a
    // counted one, so the record keeps its length either way.
    if (!s.counted) {
        add(f, zeros(51));
        return;
    }
    add(f, value(s.amount));
    add(f, value(s.applied));
    add(f, value(s.remaining));
}
void add_totals(Fields& f, const offsets::Run& r) {
    // Totals follow the row layout: amount, applied, remaining.
    add(f, value(r.amount));
    add(f, value(r.applied));
    add(f, value(r.remaining));
}

template <class R>
std::vector<double> slots_of(const Context& c, Slot<R> a, int b, int plus = 0) {
    // Collects slots a..b of record R inclusive, each shifted by `plus`, in ascending order; when
    // b is below a the vector is empty. For example slots_of(c, D5::at(1), 3) reads D5 slots 1, 2
    // and 3.
    std::vector<double> out;
    for (int k = a; k <= b; ++k) out.push_back(c.slot(R::at(k + plus)));
    return out;
}

}  // namespace

// ---------------------------------------------------------------- pages 10 and 11

Equity equity_of(const Context& c) {
    Equity e;
    for (int r = 1; r <= 10; ++r) {
        for (int col = 1; col <= 11; ++col) {
            // Cells are numbered down each column, ten rows to a column: row 3 of column 2 is i =
            // 3 + 10 = 13. Numbers up to EC_RECORD_SLOTS[2] come from EC row 3; higher ones
            // continue in EC row 4, counted again from 1.
            const int i = r + 10 * (col - 1);
            e.v[r][col] = i <= EC_RECORD_SLOTS[2] ? c.v.amounts<EC>(3).value(EC::at(i)) : c.v.amounts<EC>(4).value(EC::at(i - EC_RECORD_SLOTS[2]));
            // The row total is rounded after each added column, and index 0 of both arrays is
            // never written.
            e.t[r] = r2(e.t[r] + e.v[r][col]);
        }
    }
    return e;
}

namespace {

// Columns a..b of row r, or of rows r..r2 added up; with `total`, the row total (or the total of
// the rows) after them; with `gap`, 34 zeros after the first two columns.
void equity_row(Fields& f, const Equity& e, int r1, int r2_, int a, int b, bool gap, bool total) {
    for (int col = a; col <= b; ++col) {
        double s = 0;
        // Rows r1..r2_ are added with rounding at each step, so a single row (r1 == r2_) gives the
        // cell unchanged.
        for (int r = r1; r <= r2_; ++r) s = r2(s + e.v[r][col]);
        add(f, value(s));
        // The 34 zeros (two empty amounts) follow the second column of the range, before the
        // third.
        if (gap && col == a + 1) add(f, zeros(34));
    }
    if (total) {
        double s = 0;
        // The total reuses the stored row totals from equity_of rather than summing the columns
        // written here.
        for (int r = r1; r <= r2_; ++r) s = r2(s + e.t[r]);
        add(f, value(s));
    }
}

}  // namespace

Fields page10(const Context& c, int, bool&) {
    const Equity e = equity_of(c);
    Fields f;
    // Each call writes columns 1 to 7 (seven amounts, 119 positions); a range such as (1, 3)
    // writes the column sums of those rows.
    auto row = [&](int r1, int r2_) { equity_row(f, e, r1, r2_, 1, 7, false, false); };
    row(1, 1);
    row(2, 2);
    row(3, 3);
    row(1, 3);
    // 119 zeros are one empty row of seven amounts; the 476 below are four such rows.
    add(f, zeros(119));
    row(4, 4);
    row(5, 6);
    row(5, 5);
    row(6, 6);
    row(7, 9);
    row(7, 7);
    row(8, 8);
    add(f, zeros(476));
    row(9, 9);
    row(10, 10);
    add(f, zeros(119));
    // Row 10 is written again after the empty row, then the sum of all ten rows closes the page.
    row(10, 10);
    row(1, 10);
    return f;
}

Fields page11(const Context& c, int, bool&) {
    const Equity e = equity_of(c);
    Fields f;
    // Columns 8 to 11 plus the row total: 85 positions per row, or 119 when the 34-zero gap is
    // inserted after column 9.
    auto row = [&](int r1, int r2_, bool gap) { equity_row(f, e, r1, r2_, 8, 11, gap, true); };
    row(1, 1, true);
    row(2, 2, true);
    row(3, 3, true);
    row(1, 3, true);
    // 102 zeros are six empty amounts; the 408 further down are twenty-four.
    add(f, zeros(102));
    row(4, 4, false);
    row(5, 6, false);
    row(5, 5, false);
    row(6, 6, false);
    row(7, 9, true);
    row(7, 7, true);
    row(8, 8, true);
    add(f, zeros(408));
    row(9, 9, true);
    row(10, 10, true);
    add(f, zeros(119));
    row(10, 10, true);
    row(1, 10, true);
    return f;
}

// ---------------------------------------------------------------- pages 12 to 14B

Fields page12(const Context& c, int, bool&) {
    Fields f;
    add(f, amount([&c] { return Context::el(c.d.A_DIST1, 1); }));
    add(f, slot(c, A1_RESULT_INCREASE));
    add(f, slot(c, A1_RESULT_DECREASE));
    // Element 1 of A_DIST1 plus the A1 increase minus the A1 decrease, read when the field is
    // evaluated.
    add(f, amount([&c] {
        return Context::el(c.d.A_DIST1, 1) + c.slot(A1_RESULT_INCREASE) - c.slot(A1_RESULT_DECREASE);
    }));
    add(f, zeros(34));
    add(f, constant("1"));
    // Writes the increase box then the decrease box of line k.
    auto pair = [&](auto k) {
        add(f, inc(c, k));
        add(f, dec(c, k));
    };
    for (int k = 3; k <= 5; ++k) pair(A1::at(k));
    add(f, zeros(34));
    for (int k = 6; k <= 8; ++k) pair(A1::at(k));
    add(f, zeros(17));
    for (int k = 9; k <= A1_LAST_TOTALLED; ++k) pair(A1::at(k));
    pair(A2::at(2));
    add(f, zeros(68));
    pair(A2::at(3));
    add(f, zeros(102));
    for (int k = 4; k <= 7; ++k) pair(A2::at(k));
    add(f, dec(c, A2::at(8)));
    add(f, zeros(17));
    for (int k = 9; k <= 13; ++k) add(f, inc(c, A2::at(k)));
    add(f, dec(c, A2::at(13)));
    for (int k = 14; k <= 16; ++k) add(f, inc(c, A2::at(k)));
    add(f, dec(c, A2::at(16)));
    add(f, zeros(68));
    pair(A3::at(2));
    add(f, zeros(34));
    pair(A3::at(3));
    pair(A3::at(4));
    add(f, zeros(17));
    for (int k = 5; k <= 8; ++k) pair(A3::at(k));
    // Lines 9 and 10 of A3 are decreases only: their boxes carry what was entered there.
    add(f, dec(c, A3::at(9)));
    add(f, dec(c, A3::at(10)));
    pair(A3::at(11));
    pair(A3::at(12));
    return f;
}

// The totals of increases and decreases of the adjustments, each slot rounded first; a missing
// record adds nothing.
double adjustment_increases(const Context& c) {
    double s = 0;
    // The record type is taken from the slot type of `a`, so one lambda serves A1 to A5; slot
    // numbers listed in `except` are skipped and the sum is rounded after each slot.
    auto run = [&](auto a, int b, std::initializer_list<int> except = {}) {
        using R = typename decltype(a)::record;
        for (int k = a; k <= b; ++k)
            if (std::find(except.begin(), except.end(), k) == except.end()) s = r2(s + c.slot(R::at(k)));
    };
    run(A1_FIRST_TOTALLED, A1_LAST_TOTALLED);
    run(A2::at(A_FIRST_INCREASE), A_LAST_INCREASE, {8});
    run(A3::at(A_FIRST_INCREASE), A_LAST_INCREASE);
    run(A4::at(A_FIRST_INCREASE), A_LAST_INCREASE);
    run(A5::at(3), 10);
    // The two A6 increases are added together and rounded once.
    s = r2(s + c.slot(A6_INCREASE_2) + c.slot(A6_INCREASE_1));
    return s;
}

double adjustment_decreases(const Context& c) {
    double s = 0;
    auto run = [&](auto a, int b, std::initializer_list<int> except = {}) {
        using R = typename decltype(a)::record;
        for (int k = a; k <= b; ++k)
            if (std::find(except.begin(), except.end(), k) == except.end()) s = r2(s + c.slot(R::at(k)));
    };
    // The A1 decrease slots are the totalled increase slots moved by A_DECREASE_OF.
    run(A1::at(A1_FIRST_TOTALLED + A_DECREASE_OF), A1_LAST_TOTALLED + A_DECREASE_OF);
    // A2 decrease slots 29, 30, 32, 34 and 35 are skipped.
    run(A2::at(A_FIRST_DECREASE), A_LAST_DECREASE, {29, 30, 32, 34, 35});
    run(A3::at(A_FIRST_DECREASE), A_LAST_DECREASE);   // lines 9 and 10 included: they are entered
    // A4 decrease slot 23 is skipped.
    run(A4::at(A_FIRST_DECREASE), A_LAST_DECREASE, {23});
    run(A5::at(A_FIRST_DECREASE), 30);
    // The three A6 amounts are added together and rounded once.
    s = r2(s + c.slot(A6_LIMITED_APPLIED) + c.slot(A6_COOP_APPLIED) + c.slot(A6_DECREASE));
    return s;
}

Fields page13(const Context& c, int, bool&) {
    Fields f;
    auto pair = [&](auto k) {
        add(f, inc(c, k));
        add(f, dec(c, k));
    };
    for (int k = 13; k <= A_LAST_INCREASE; ++k) pair(A3::at(k));
    add(f, zeros(34));
    pair(A4::at(2));
    add(f, inc(c, A4::at(3)));
    for (int k = 4; k <= 8; ++k) pair(A4::at(k));
    add(f, zeros(68));
    pair(A4::at(9));
    add(f, slot(c, A6_INCREASE_2));
    add(f, slot(c, A6_LIMITED_APPLIED));
    add(f, zeros(34));
    for (int k = 10; k <= A_LAST_INCREASE; ++k) pair(A4::at(k));
    add(f, dec(c, A5::at(2)));
    add(f, zeros(34));
    pair(A5::at(3));
    pair(A5::at(4));
    add(f, slot(c, A6_COOP_APPLIED));
    add(f, slot(c, A6_INCREASE_1));
    add(f, slot(c, A6_DECREASE));
    pair(A5::at(5));
    add(f, zeros(17));
    for (int k = 6; k <= 8; ++k) pair(A5::at(k));
    add(f, zeros(34));
    pair(A5::at(9));
    add(f, zeros(68));
    pair(A5::at(10));
    // Both totals are recomputed when the fields are evaluated, with the same inclusions and
    // exclusions as the functions above.
    add(f, amount([&c] { return adjustment_increases(c); }));
    add(f, amount([&c] { return adjustment_decreases(c); }));
    add(f, zeros(85));
    auto capital = [&c] {
        double s = 0;
        // Adds the applied capital slots without intermediate rounding, unlike
        // adjustment_increases.
        for (auto k : A6_CAPITAL_APPLIED) s += c.slot(k);
        return s;
    };
    auto levelling = [&c](const std::array<Slot<A6>, 4>& slots) {
        double s = 0;
        for (auto k : slots) s += c.slot(k);
        return s;
    };
    // Base plus capital plus offset, minus the levelling added, plus the levelling reduced.
    add(f, amount([&c, capital, levelling] {
        return c.slot(A6_BASE) + capital() + c.slot(A6_OFFSET) - levelling(A6_LEVEL_ADDED) +
               levelling(A6_LEVEL_REDUCED);
    }));
    add(f, zeros(34));
    add(f, amount(capital));
    add(f, slot(c, A6_OFFSET));
    // The same figure without the capital and offset terms, followed by the two levelling sums on
    // their own.
    add(f, amount([&c, levelling] { return c.slot(A6_BASE) - levelling(A6_LEVEL_ADDED) + levelling(A6_LEVEL_REDUCED); }));
    add(f, amount([levelling] { return levelling(A6_LEVEL_ADDED); }));
    add(f, amount([levelling] { return levelling(A6_LEVEL_REDUCED); }));
    return f;
}

Fields page14(const Context& c, int, bool&) {
    // Regime "4" is the one cooperative() tests; regime "3" selects the transparent boxes, and any
    // other regime leaves both sets at zero.
    const bool coop = c.d.M_REGTRIBU == "4", transparent = c.d.M_REGTRIBU == "3";
    Fields f;
    add(f, slot(c, A6_BASE));
    add(f, value_if(coop, c, L1_COOP_BASE));
    add(f, value_if(coop, c, L1_OTHER_BASE));
    add(f, value_if(transparent, c, L1_RESIDENT));
    add(f, value_if(transparent, c, L1_NONRESIDENT));
    add(f, value_if(transparent, c, L1_AT_ONE_PERCENT));
    add(f, zeros(34));
    // The exempt offset goes in this box for anything but a cooperative, and in the later box only
    // for a cooperative, so one of the two is always zero.
    add(f, value_if(!coop, c, A6_OFFSET_EXEMPT));
    add(f, zeros(17));
    // A four-position number: the rate slot times 100, so a slot of 25 gives 2500; it is 0 for a
    // transparent declarant whose M_TIPOTRAN is "4".
    add(f, number(4, [&c, transparent] {
        return transparent && c.d.M_TIPOTRAN == "4" ? 0.0 : c.slot(L1_RATE) * 100;
    }));
    for (int k : {L1_GROSS, L1_COOP_ADDED_1, L1_COOP_SUBTRACTED_1, L1_COOP_ADDED_2, L1_COOP_SUBTRACTED_2})
        add(f, value_if(coop, c, L1::at(k)));
    add(f, value_if(coop, c, A6_OFFSET_EXEMPT));
    add(f, zeros(17));
    for (int k : {L1_COOP_OFFSET, L1_COOP_ADDED_AFTER, L1_COOP_SUBTRACTED_AFTER, L1_AFTER_COOP}) add(f, value_if(coop, c, L1::at(k)));
    add(f, slot(c, L1_AFTER_COOP));
    add(f, slot(c, L1_ADDED));
    // Only the applied column of each L2 line, at offset L2_APPLIED_OF from the line.
    for (int k = L2_FIRST_LINE; k <= L2_LAST_LINE; ++k) add(f, slot(c, L2::at(k + L2_APPLIED_OF)));
    add(f, slot(c, L4_ADJUSTED));
    add(f, slot(c, L4_FIRST));
    // The applied columns of the L4 groups, each at the group's slot plus L4_APPLIED_OF.
    add(f, slot(c, L4::at(L4_NO_LIMIT_2 + L4_APPLIED_OF)));
    add(f, slot(c, L4::at(L4_FIRST_GROUP + L4_APPLIED_OF)));
    add(f, slot(c, L4::at(L4_RESEARCH_GROUP + L4_APPLIED_OF)));
    add(f, zeros(17));
    add(f, slot(c, L4::at(L4_NO_LIMIT_1 + L4_APPLIED_OF)));
    add(f, slot(c, L4::at(L4_D4_GROUP + L4_APPLIED_OF)));
    add(f, slot(c, L4_LAST));
    add(f, slot(c, L4::at(L4_REDUCED + L4_APPLIED_OF)));
    add(f, zeros(34));
    add(f, slot(c, L4_NET));
    return f;
}

Fields page14b(const Context& c, int, bool&) {
    Fields f;
    // Left and right columns of L7 interleaved: the n-th left line is paired with the n-th right
    // line, counting from L7_LEFT[0] and L7_RIGHT[0].
    for (int k = L7_LEFT[0]; k <= L7_LEFT[1]; ++k) {
        add(f, slot(c, L7::at(k)));
        add(f, slot(c, L7::at(k - L7_LEFT[0] + L7_RIGHT[0])));
    }
    add(f, slot(c, L5_STATE_SHARE));
    add(f, slot(c, L5_REGION_SHARE));
    // State and region side by side; the region array is indexed by the state array's size, so the
    // two must hold the same number of slots.
    for (size_t i = 0; i < L5_STATE_SUBTRACTED.size(); ++i) {
        add(f, slot(c, L5_STATE_SUBTRACTED[i]));
        add(f, slot(c, L5_REGION_SUBTRACTED[i]));
    }
    add(f, slot(c, L5_STATE_DIFFERENCE));
    add(f, slot(c, L5_REGION_DIFFERENCE));
    // Entry 0 of the added lines comes before the gap, entries 1 and 2 after it, and entry 3 only
    // at the end of the page.
    add(f, slot(c, L5_STATE_ADDED[0]));
    add(f, slot(c, L5_REGION_ADDED[0]));
    add(f, zeros(34));
    for (size_t i = 1; i <= 2; ++i) {
        add(f, slot(c, L5_STATE_ADDED[i]));
        add(f, slot(c, L5_REGION_ADDED[i]));
    }
    add(f, zeros(102));
    add(f, slot(c, L5_STATE_RESULT));
    add(f, slot(c, L5_REGION_RESULT));
    add(f, zeros(102));
    add(f, slot(c, L5_STATE_ADDED[3]));
    add(f, slot(c, L5_REGION_ADDED[3]));
    return f;
}

// ---------------------------------------------------------------- pages 15 and 16: run A and B

Fields page15(const Context& c, int, bool&) {
    Fields f;
    // The negative tax bases. A cooperative's D5 holds negative tax amounts instead, which page 22
    // carries: for a cooperative this section stays at zero.
    const bool bases = !c.cooperative();
    // A cooperative gets a zero vector of the same length D5_LAST_BASE, so run A still yields the
    // same number of rows and the record keeps its layout; the offset slot of A6 is the limit.
    const offsets::Run a = offsets::run_a(bases ? slots_of(c, D5::at(1), D5_LAST_BASE) : std::vector<double>(D5_LAST_BASE, 0.0),
                                          c.slot(A6_OFFSET));
    for (const offsets::Split& s : a.rows) add_split(f, s);
    add_totals(f, a);
    // A negative base is written as its magnitude in two boxes: a base of -1200.50 gives 1200.50
    // twice; a positive base or a cooperative gives 0.
    const double negative_base = bases && c.slot(A6_BASE) < 0 ? -c.slot(A6_BASE) : 0.0;
    add(f, value(negative_base));
    add(f, value(negative_base));
    // Run B over a block of D7 lines: initial amount, percentage, pending, applied, remaining.
    auto block = [&](int base_first, int rate_first, int pending_first, int pending_last, int limit, int block_rate) {
        // The pending lines of the block go through run B under the block's limit slot; rows are
        // read by index below, so run B must return one row per input line.
        const offsets::Run b = offsets::run_b(slots_of(c, D7::at(pending_first), pending_last), c.slot(D7::at(limit)));
        double initial = 0;
        for (int i = 0; i <= pending_last - pending_first; ++i) {
            const offsets::Split& s = b.rows[static_cast<size_t>(i)];
            add(f, slot(c, D7::at(base_first + i)));
            // The initial amount is the rounded sum of the block's base lines, not the run's
            // amount.
            initial = r2(initial + c.slot(D7::at(base_first + i)));
            // Each line's percentage is a four-position number of the slot times 100.
            add(f, number(4, [&c, k = rate_first + i] { return c.slot(D7::at(k)) * 100; }));
            add(f, value(s.amount));
            add(f, value(s.applied));
            add(f, value(s.remaining));
        }
        // Only the second block has 72 zeros before its totals.
        if (base_first == D7_BASE2_FIRST) add(f, zeros(72));
        add(f, value(initial));
        add_totals(f, b);
        // The block percentage is written in seven positions as the slot times 10000.
        add(f, number(7, [&c, block_rate] { return c.slot(D7::at(block_rate)) * 10000; }));
    };
    block(D7_BASE_FIRST, D7_RATE_FIRST, D7_PENDING_FIRST, D7_PENDING_LAST, D7_APPLIED_1, D7_BLOCK_RATE);
    block(D7_BASE2_FIRST, D7_RATE2_FIRST, D7_BLOCK2_FIRST, D7_BLOCK2_LAST, D7_APPLIED_2, D7_BLOCK2_RATE);
    // A run over a single slot; its one row is written twice.
    const offsets::Run single = offsets::run_b({c.slot(D7_SINGLE)}, c.slot(D7_APPLIED_SINGLE));
    add_split(f, single.rows[0]);
    add_split(f, single.rows[0]);
    return f;
}

Fields page16(const Context& c, int, bool&) {
    Fields f;
    add(f, zeros(144));
    // Both block percentages are the percentage of the last line, the year's own.
    const int year_rate = D8_RATE2_FIRST + (D8_BLOCK2_LAST - D8_BLOCK2_FIRST);
    auto block = [&](int base_first, int rate_first, int pending_first, int pending_last, int limit, bool remaining_column) {
        const offsets::Run b = offsets::run_b(slots_of(c, D8::at(pending_first), pending_last), c.slot(D8::at(limit)));
        double initial = 0;
        for (int i = 0; i <= pending_last - pending_first; ++i) {
            const offsets::Split& s = b.rows[static_cast<size_t>(i)];
            add(f, slot(c, D8::at(base_first + i)));
            initial = r2(initial + c.slot(D8::at(base_first + i)));
            add(f, number(4, [&c, k = rate_first + i] { return c.slot(D8::at(k)) * 100; }));
            add(f, value(s.amount));
            add(f, value(s.applied));
            // The first block is built with `remaining_column` false, so each line's remaining box
            // and the block's total remaining are zeros.
            add(f, remaining_column ? value(s.remaining) : zeros(17));
        }
        if (base_first == D8_BASE2_FIRST) add(f, zeros(72));
        add(f, value(initial));
        add(f, value(b.amount));
        add(f, value(b.applied));
        add(f, remaining_column ? value(b.remaining) : zeros(17));
        // Both blocks write the percentage at year_rate rather than their own rate slots.
        add(f, number(7, [&c, year_rate] { return c.slot(D8::at(year_rate)) * 10000; }));
    };
    block(D8_BASE1_FIRST, D8_RATE1_FIRST, D8_BLOCK1_FIRST, D8_BLOCK1_LAST, D8_APPLIED_1, false);
    block(D8_BASE2_FIRST, D8_RATE2_FIRST, D8_BLOCK2_FIRST, D8_BLOCK2_LAST, D8_APPLIED_2, true);
    const offsets::Run singles = offsets::run_b(slots_of(c, D8_SINGLES_FIRST, D8_SINGLES_LAST), c.slot(D8_APPLIED_SINGLES));
    for (const offsets::Split& s : singles.rows) add_split(f, s);
    add_totals(f, singles);
    add(f, zeros(136));
    double first = 0, second = 0;
    // Each D3 line gives its amount, its applied part at k + D3_APPLIED_OF and the difference; an
    // amount of 500 with 200 applied writes 500, 200 and 300.
    for (int k = D3_SECOND_FIRST; k <= D3_SECOND_LAST; ++k) {
        add(f, slot(c, D3::at(k)));
        add(f, slot(c, D3::at(k + D3_APPLIED_OF)));
        add(f, value(r2(c.slot(D3::at(k)) - c.slot(D3::at(k + D3_APPLIED_OF)))));
        first = r2(first + c.slot(D3::at(k)));
        second = r2(second + c.slot(D3::at(k + D3_APPLIED_OF)));
    }
    add(f, value(first));
    add(f, value(second));
    // The difference of the two rounded totals, not a sum of the line differences.
    add(f, value(r2(first - second)));
    return f;
}

// ---------------------------------------------------------------- pages 16B to 19: run C

namespace {

// Rows of run C written as the slot, its applied part and the rest.
void add_c(Fields& f, const offsets::Split& s) {
    add(f, value(s.amount));
    add(f, value(s.applied));
    add(f, value(s.remaining));
}

// The research run shared by pages 17 and 18: D1 lines 9-34 under D1 slot 37, then, with the same
// running sum, D2 lines 1-51 under D2 slot 52.
struct ResearchRun {
    offsets::Run d1, d2;
};
ResearchRun research_run(const Context& c) {
    ResearchRun out;
    // A single RunC carries the running sum from the D1 lines into the D2 lines; set_limit changes
    // only the limit between the two calls, so the calls must stay in this order.
    offsets::RunC run(c.slot(D1_RESEARCH_APPLIED));
    out.d1 = run.over(slots_of(c, D1_RESEARCH_FIRST, D1_RESEARCH_LAST));
    run.set_limit(c.slot(D2_RESEARCH_APPLIED));
    out.d2 = run.over(slots_of(c, D2::at(1), D2_RESEARCH_LAST));
    return out;
}

}  // namespace

Fields page16b(const Context& c, int, bool&) {
    Fields f;
    offsets::RunC first(c.slot(D1_FIRST_GROUP_APPLIED));
    const offsets::Split line2 = first.next(c.slot(D1_FIRST_GROUP_FIRST));
    add(f, value(line2.amount));
    add(f, value(line2.applied));
    const offsets::Run rest = first.over(slots_of(c, D1::at(D1_FIRST_GROUP_FIRST + 1), D1_FIRST_GROUP_LAST));
    for (const offsets::Split& s : rest.rows) add_c(f, s);
    add(f, value(r2(line2.amount + rest.amount)));
    add(f, value(r2(line2.applied + rest.applied)));
    add(f, value(rest.remaining));   // line 2 has no third column
    add(f, zeros(153));
    double t1 = 0, t2 = 0, t3 = 0;
    auto as_read = [&](int k) {
        // D4 lines as entered, with no run: the amount, its applied slot at k + D4_APPLIED_OF and
        // their rounded difference, which also feed the page totals t1 to t3.
        const double a = c.slot(D4::at(k)), b = c.slot(D4::at(k + D4_APPLIED_OF)), d = r2(a - b);
        add(f, value(a));
        add(f, value(b));
        add(f, value(d));
        t1 = r2(t1 + a), t2 = r2(t2 + b), t3 = r2(t3 + d);
    };
    for (int k = 1; k <= D4_ROWS_LAST; ++k) as_read(k);
    add(f, zeros(51));
    // Line D4_LINES_LAST is written after an empty row of three amounts.
    as_read(D4_LINES_LAST);
    add(f, zeros(289));
    // The group lines go through their own run C under D4_GROUP_APPLIED; row k of the run sits at
    // index k - D4_GROUP_FIRST.
    const offsets::Run group = offsets::RunC(c.slot(D4_GROUP_APPLIED)).over(slots_of(c, D4_GROUP_FIRST, D4_GROUP_LAST));
    for (int k = D4_GROUP_FIRST; k <= D4_GROUP_LAST; ++k) {
        if (k == 20 || k == D4_GROUP_LAST) add(f, zeros(51));
        add_c(f, group.rows[static_cast<size_t>(k - D4_GROUP_FIRST)]);
    }
    // The page totals join the as-entered lines and the group run.
    add(f, value(r2(t1 + group.amount)));
    add(f, value(r2(t2 + group.applied)));
    add(f, value(r2(t3 + group.remaining)));
    add(f, zeros(34));
    return f;
}

Fields page17(const Context& c, int, bool&) {
    // Pages 17 and 18 each compute the run from the same Context, so both see the same splits.
    const ResearchRun run = research_run(c);
    Fields f;
    // 187 zeros are eleven empty amounts before the D1 rows.
    add(f, zeros(187));
    for (const offsets::Split& s : run.d1.rows) add_c(f, s);
    // Only the first 14 D2 rows go here, so the D2 range must hold at least 14 lines; page 18
    // writes the rest.
    for (size_t i = 0; i < 14; ++i) add_c(f, run.d2.rows[i]);
    return f;
}

Fields page18(const Context& c, int, bool&) {
    const ResearchRun run = research_run(c);
    Fields f;
    offsets::Run shown;   // D2 lines 15-51
    for (size_t i = 14; i < run.d2.rows.size(); ++i) {
        // Before the 45th D2 row (index 44) come 1020 zeros, twenty empty rows of three amounts.
        if (i == 44) add(f, zeros(1020));
        const offsets::Split& s = run.d2.rows[i];
        add_c(f, s);
        // The page's own totals cover only the D2 rows written on this page.
        shown.amount = r2(shown.amount + s.amount);
        shown.applied = r2(shown.applied + s.applied);
        shown.remaining = r2(shown.remaining + s.remaining);
    }
    add_totals(f, shown);
    // The grand totals add the whole D1 run and the whole D2 run, including the rows on page 17.
    add(f, value(r2(run.d1.amount + run.d2.amount)));
    add(f, value(r2(run.d1.applied + run.d2.applied)));
    add(f, value(r2(run.d1.remaining + run.d2.remaining)));
    return f;
}

Fields page18b(const Context& c, int, bool&) {
    Fields f;
    add(f, constant("00"));
    // The first D3 line has only its amount and applied boxes, with no difference box.
    add(f, slot(c, D3_FIRST_FIRST));
    add(f, slot(c, D3::at(D3_FIRST_FIRST + D3_APPLIED_OF)));
    double rest_first = 0, rest_applied = 0;
    for (int k = D3_FIRST_FIRST + 1; k <= D3_FIRST_LAST; ++k) {
        add(f, slot(c, D3::at(k)));
        add(f, slot(c, D3::at(k + D3_APPLIED_OF)));
        add(f, value(r2(c.slot(D3::at(k)) - c.slot(D3::at(k + D3_APPLIED_OF)))));
        rest_first = r2(rest_first + c.slot(D3::at(k)));
        rest_applied = r2(rest_applied + c.slot(D3::at(k + D3_APPLIED_OF)));
    }
    // The two totals include the first line; the difference total below leaves it out.
    add(f, value(r2(rest_first + c.slot(D3_FIRST_FIRST))));
    add(f, value(r2(rest_applied + c.slot(D3::at(D3_FIRST_FIRST + D3_APPLIED_OF)))));
    add(f, value(r2(rest_first - rest_applied)));   // the first line has nothing left to carry
    add(f, slot(c, D3_SHOWN));
    // 952 zeros are fifty-six empty amounts.
    add(f, zeros(952));
    return f;
}

Fields page19(const Context& c, int, bool&) {
    Fields f;
    // 510 zeros are thirty empty amounts.
    add(f, zeros(510));
    // The reduced D2 lines go through run C under the applied column of the reduced L4 group.
    const offsets::Run run = offsets::RunC(c.slot(L4::at(L4_REDUCED + L4_APPLIED_OF)))
                                 .over(slots_of(c, D2_FIRST_REDUCED, D2_LAST_REDUCED));
    double at80 = 0;
    for (int k = D2_FIRST_REDUCED; k <= D2_LAST_REDUCED; ++k) {
        // Each line is written after the slot D2_REDUCED_OF places before it, and those slots add
        // up to at80; the line's three run columns and an empty amount follow.
        add(f, slot(c, D2::at(k - D2_REDUCED_OF)));
        at80 = r2(at80 + c.slot(D2::at(k - D2_REDUCED_OF)));
        add_c(f, run.rows[static_cast<size_t>(k - D2_FIRST_REDUCED)]);
        add(f, zeros(17));
    }
    add(f, value(at80));
    add_totals(f, run);
    // The distribution of the result: each line zero when negative, and the totals the sums of
    // the lines as shown (a loss is not distributed; the design's totals are unsigned).
    const auto& d = c.d.A_DIST1;
    auto shown = [&d](int i) { return std::max(0.0, r2(Context::el(d, i))); };
    auto shown_sum = [shown](int a, int b) {
        double s = 0;
        for (int i = a; i <= b; ++i) s = r2(s + shown(i));
        return s;
    };
    auto positive = [shown](int i) { return amount([shown, i] { return shown(i); }); };
    add(f, positive(1));
    add(f, positive(2));
    add(f, positive(3));
    add(f, amount([shown_sum] { return shown_sum(1, 3); }));
    add(f, amount([shown_sum] { return shown_sum(4, 6); }));
    for (int i = 4; i <= 8; ++i) add(f, positive(i));
    add(f, zeros(17));
    add(f, positive(9));
    add(f, positive(10));
    add(f, zeros(17));
    add(f, amount([shown_sum] { return std::max(0.0, r2(shown_sum(1, 3) - shown_sum(4, 11))); }));
    add(f, positive(11));
    add(f, amount([shown_sum] { return shown_sum(1, 3); }));
    add(f, zeros(238));
    return f;
}

// ---------------------------------------------------------------- page 20B: reserves

Fields page20b(const Context& c, int, bool&) {
    auto s = [&c](int k) { return c.slot(A6::at(k)); };
    // The shortfall of slot b under slot a: a claimed 1000 with 600 applied gives 400; with 1200
    // applied it gives 0.
    auto d = [s](int a, int b) { return s(b) < s(a) ? r2(s(a) - s(b)) : 0.0; };
    const auto& claimed = A6_CAPITAL_CLAIMED;
    const auto& applied = A6_CAPITAL_APPLIED;
    const auto& pending = A6_LEVEL_PENDING;
    const auto& added = A6_LEVEL_ADDED;
    const int reduced_last = A6_LEVEL_REDUCED[3];
    Fields f;
    // The first claimed and applied pair has no difference box.
    add(f, value(s(claimed[0])));
    add(f, value(s(applied[0])));
    add(f, value(s(claimed[1])));
    add(f, value(s(applied[1])));
    add(f, value(d(claimed[1], applied[1])));
    add(f, zeros(51));
    add(f, value(s(claimed[2])));
    add(f, value(s(applied[2])));
    add(f, value(d(claimed[2], applied[2])));
    add(f, value(r2(s(claimed[0]) + s(claimed[1]) + s(claimed[2]))));
    add(f, value(r2(s(applied[0]) + s(applied[1]) + s(applied[2]))));
    // The combined shortfall is written only when the second entry's applied is below its claimed;
    // otherwise the box is 0 even if the third entry falls short.
    add(f, value(s(applied[1]) < s(claimed[1]) ? r2(d(claimed[1], applied[1]) + d(claimed[2], applied[2])) : 0.0));
    // Element 4 of A_DIST1 as held, without rounding here.
    add(f, amount([&c] { return Context::el(c.d.A_DIST1, 4); }));
    add(f, zeros(51));
    for (int i = 0; i < 3; ++i) {
        add(f, value(s(pending[i])));
        add(f, value(s(added[i])));
        add(f, value(d(pending[i], added[i])));
    }
    add(f, zeros(51));
    // The last reduced slot is written twice with an empty amount between, and is also added to
    // both the pending and the difference totals.
    add(f, value(s(reduced_last)));
    add(f, zeros(17));
    add(f, value(s(reduced_last)));
    add(f, value(r2(s(pending[0]) + s(pending[1]) + s(pending[2]) + s(reduced_last))));
    add(f, value(r2(s(added[0]) + s(added[1]) + s(added[2]))));
    add(f, value(r2(d(pending[0], added[0]) + d(pending[1], added[1]) + d(pending[2], added[2]) + s(reduced_last))));
    add(f, zeros(204));
    // Element 5 of A_DIST2 and of A_DIST1, each rounded and written twice, then their sum twice.
    const double before = r2(Context::el(c.d.A_DIST2, 5)), now = r2(Context::el(c.d.A_DIST1, 5));
    add(f, value(before));
    add(f, value(before));
    add(f, zeros(102));
    add(f, value(now));
    add(f, value(now));
    add(f, zeros(34));
    add(f, value(r2(before + now)));
    add(f, value(r2(before + now)));
    add(f, zeros(868));
    return f;
}

// ---------------------------------------------------------------- pages 21 to 24

Fields page21(const Context& c, int, bool&) {
    // Row 0 of GR1 and row 1 of GR2 are read.
    const Text<GR1> g1 = c.text<GR1>(0);
    const Text<GR2> g2 = c.text<GR2>(1);
    // Identifiers 1 to 7 come from the GR1 row, higher ones from the GR2 row.
    auto nif = [g1, g2](int i) { return i <= 7 ? g1.text(GR1::id(i)) : g2.text(GR2::id(i)); };
    Fields f;
    add(f, value(g1.num(GR1::amount1)));
    // Identifiers 1 to 12 in 15 positions, each followed by two blanks.
    for (int i = 1; i <= 12; ++i) {
        add(f, text(15, [nif, i] { return nif(i); }));
        add(f, blanks(2));
    }
    add(f, value(g2.num(GR2::amount2)));
    add(f, number(3, [g2] { return g2.num(GR2::number); }));
    // Identifiers 10 to 14 again in 9 positions, so 10 to 12 appear in both lists.
    for (int i = 10; i <= 14; ++i) add(f, text(9, [nif, i] { return nif(i); }));
    add(f, zeros(17));
    add(f, constant("100"));
    add(f, zeros(72));
    add(f, blanks(66));
    add(f, zeros(26));
    return f;
}

Fields page22(const Context& c, int, bool&) {
    const bool coop = c.cooperative();
    Fields f;
    // The first line without its balance, then the others with it, then the two single amounts.
    for (int k : {0, D6_INVESTED_OF, D6_INVESTED2_OF}) add(f, slot(c, D6::at(D6_FIRST_LINE + k)));
    for (int l = D6_FIRST_LINE + 1; l <= D6_LAST_LINE; ++l) {
        add(f, slot(c, D6::at(l)));
        add(f, slot(c, D6::at(l + D6_INVESTED_OF)));
        add(f, slot(c, D6::at(l + D6_INVESTED2_OF)));
        // The balance of each later line: the line minus both invested columns, read when
        // evaluated.
        add(f, amount([&c, l] {
            return c.slot(D6::at(l)) - c.slot(D6::at(l + D6_INVESTED_OF)) - c.slot(D6::at(l + D6_INVESTED2_OF));
        }));
    }
    for (int k = D6_FIRST_SINGLE; k <= D6_LAST_AMOUNT; ++k) add(f, slot(c, D6::at(k)));
    // The cooperative's results: each pair the cooperative and the other results.
    const int pairs[][2] = {{CO_COOP_RESULT, CO_OTHER_RESULT},
                            {CO_COOP_SUBTRACTED[0], CO_OTHER_SUBTRACTED[0]},
                            {CO_COOP_SUBTRACTED[1], CO_OTHER_SUBTRACTED[1]},
                            {CO_COOP_SUBTRACTED[2], CO_OTHER_SUBTRACTED[2]}};
    // Each pair writes the cooperative figure then the other one; a declarant that is not a
    // cooperative gets zeros in every box.
    for (const auto& p : pairs) {
        add(f, value_if(coop, c, CO::at(p[0])));
        add(f, value_if(coop, c, CO::at(p[1])));
    }
    add(f, value_if(coop, c, CO_UNEXPLAINED));
    // Each share line k is paired with its other-results slot at k + CO_OTHER_SHARE_OF.
    for (int k = CO_COOP_NET; k <= CO_SHARE_LAST; ++k) {
        add(f, value_if(coop, c, CO::at(k)));
        add(f, value_if(coop, c, CO::at(k + CO_OTHER_SHARE_OF)));
    }
    add(f, value_if(coop, c, CO_COOP_BASE));
    add(f, value_if(coop, c, CO_OTHER_BASE));
    // The cooperative's negative tax amounts offset against its gross tax (run A).
    const offsets::Run a = offsets::run_a(coop ? slots_of(c, D5::at(1), D5_LAST_COOP) : std::vector<double>(D5_LAST_COOP, 0.0),
                                          coop ? c.slot(L1_COOP_OFFSET) : 0.0);
    for (const offsets::Split& s : a.rows) add_split(f, s);
    add_totals(f, a);
    // A negative result after the cooperative offset is written as its magnitude in two boxes;
    // otherwise 0.
    const double negative = coop && c.slot(L1_AFTER_COOP) < 0 ? -c.slot(L1_AFTER_COOP) : 0.0;
    add(f, value(negative));
    add(f, value(negative));
    return f;
}

Fields page23(const Context& c, int, bool&) {
    const Text<FU1> f1 = c.text<FU1>(0);
    const Text<FU2> f2 = c.text<FU2>(1);
    Fields f;
    // Row 0 of FU1 and row 1 of FU2 fill the first entry.
    add(f, text(1, [f1] { return f1.text(FU1::kind); }));
    add(f, text(9, [f1] { return f1.text(FU1::id); }));
    add(f, text(40, [f1] { return f1.text(FU1::name); }));
    add(f, text(9, [f2] { return f2.text(FU2::id); }));
    add(f, text(40, [f2] { return f2.text(FU2::name); }));
    // The same date is written twice, as an eight-digit number, or 0 when empty.
    add(f, number(8, [f1] { return date_number(f1.date(FU1::date)); }));
    add(f, number(8, [f1] { return date_number(f1.date(FU1::date)); }));
    add(f, value(f1.num(FU1::amount1)));
    add(f, value(f2.num(FU2::amount2)));
    add(f, value(f2.num(FU2::amount3)));
    // Four empty entries follow, each 99 blanks and 67 zeros.
    for (int r = 2; r <= 5; ++r) {
        add(f, blanks(99));
        add(f, zeros(67));
    }
    return f;
}

double partners_base(const Context& c) {
    double base = c.slot(A6_BASE);
    // A negative base is kept only when M_TIPOTRAN is "3" or "4"; otherwise it becomes 0: a base
    // of -500 gives 0 under "1" and -500 under "3".
    if (base < 0 && c.d.M_TIPOTRAN != "3" && c.d.M_TIPOTRAN != "4") base = 0;
    return base;
}

Fields page24(const Context& c, int sheet, bool& more) {
    const double base = partners_base(c);
    // Shares are written only for a positive base outside the M_TIPOTRAN "4" case.
    const bool shares = base > 0 && c.d.M_TIPOTRAN != "4";
    const bool joint_venture = c.d.M_TIPOTRAN == "4";
    Fields f;
    // M_RESITRAN times 10000 in seven positions, zero for M_TIPOTRAN "4".
    add(f, number(7, [&c, joint_venture] { return joint_venture ? 0.0 : c.d.M_RESITRAN * 10000; }));
    add(f, slot(c, A1::at(A_CARRIED)));
    add(f, zeros(17));
    add(f, amount([&c] { return c.slot(A6_CAPITAL_CLAIMED[0]) - c.slot(A6_CAPITAL_APPLIED[0]); }));
    add(f, amount([&c] {
        return c.slot(A6_BASE) - c.slot(A6_LEVEL_ADDED[0]) + c.slot(A6_LEVEL_REDUCED[0]);
    }));
    add(f, slot(c, A6_BASE));
    // T2_BLOCK pairs of amount and five-position percentage (slot times 100), each zero unless
    // `shares` holds.
    for (int i = 0; i < T2_BLOCK; ++i) {
        add(f, value_if(shares, c, T2::at(T2_AMOUNT_2 + i)));
        add(f, number(5, [&c, shares, k = T2_PERCENT_2 + i] { return shares ? c.slot(T2::at(k)) * 100 : 0.0; }));
    }
    add(f, amount([&c, shares] { return shares ? c.slot_sum(L2_BONUS_FIRST, L2_BONUS_LAST) : 0.0; }));
    add(f, value_if(shares, c, L4_RESEARCH_GROUP));
    add(f, zeros(17));
    // The two withheld slots are added without a rounding step.
    add(f, amount([&c] { return c.slot(L5_PARTNERS_WITHHELD[0]) + c.slot(L5_PARTNERS_WITHHELD[1]); }));
    add(f, slot(c, T2_FOREIGN));
    add(f, slot(c, T2_PAYMENTS));
    // The partners, ten to a sheet; each one's share of the base.
    std::vector<Text<T1>> all;
    for (size_t i = 0, n = c.text_rows<T1>(); i < n; ++i) all.push_back(c.text<T1>(i));
    // Ten partners to a sheet: sheet 1 covers rows 0-9, sheet 2 rows 10-19.
    const size_t first = static_cast<size_t>(sheet - 1) * 10;
    // `more` is only ever set, never cleared, so the caller must start it false. With 23 partners,
    // sheets 1 and 2 set it, and sheet 3 writes rows 20-22 and seven empty entries.
    if (all.size() > first + 10) more = true;
    // All ten entries are written on every sheet; one past the last partner has every box empty or
    // zero.
    for (size_t i = first; i < first + 10; ++i) {
        std::optional<Text<T1>> row;
        if (i < all.size()) row = all[i];
        add(f, pages::zero_padded(9, [row] {
            // The identifier is written only when the province reads as a number above zero,
            // padded with zeros to nine positions.
            return Value{row && VAL(row->text(T1::province)) > 0 ? row->text(T1::nif) : std::string()};
        }));
        add(f, flag([row] { return row && row->ch(T1::representative) == 'X'; }));
        add(f, text(1, [row] { return row ? row->text(T1::person) : std::string(); }));
        // The resident indicator is written only for M_TIPOTRAN "4".
        add(f, text(1, [row, joint_venture] { return row && joint_venture ? row->text(T1::resident) : std::string(); }));
        add(f, text(34, [row] { return row ? row->text(T1::name) : std::string(); }));
        add(f, text(2, [row] { return row ? row->text(T1::province) : std::string(); }));
        // The share is the base times the percentage rounded to 4 decimals, over 100, rounded to
        // 2: a base of 10000 at 33.3333 gives 3333.33.
        add(f, amount([row, base] { return row ? ROUND(base * r4(row->num(T1::percent)) / 100, 2) : 0.0; }));
        // The percentage in seven positions, times 10000: 33.3333 gives 333333.
        add(f, number(7, [row] { return row ? row->num(T1::percent) * 10000 : 0.0; }));
    }
    // Ten empty trailing entries of 22 blanks and 68 zeros each.
    for (int r = 1; r <= 10; ++r) {
        add(f, blanks(22));
        add(f, zeros(68));
    }
    return f;
}

// ---------------------------------------------------------------- page 26: joint taxation

std::vector<double> group_table(const Context& c) {
    // 66 entries so that G can be indexed 1 to 65; index 0 stays 0.
    std::vector<double> G(66, 0.0);   // G[1..65]
    // G[61..64] hold the four territory percentages as fractions, rounded: a slot of 50 gives 0.5.
    for (int t = 0; t < 4; ++t) G[61 + t] = r2(c.slot(TR::at(TR_FIRST_PERCENT + t)) / 100);
    G[65] = r2(G[61] + G[62] + G[63] + G[64]);
    G[49] = c.slot(L5_REGION_SHARE);
    // When the four fractions add to 0, G[1], G[11] and G[21] stay 0. With G[49] = 1000 and
    // fractions 0.5, 0.3, 0.2 and 0, the three shares are 500, 300 and 200.
    if (G[65] != 0) {
        G[1] = r2(G[49] * G[61] / G[65]);
        G[11] = r2(G[49] * G[62] / G[65]);
        G[21] = r2(G[49] * G[63] / G[65]);
    }
    for (int i = 0; i < 3; ++i) G[50 + i] = c.slot(L5_REGION_SUBTRACTED[static_cast<size_t>(i)]);
    G[53] = c.slot(L5_REGION_DIFFERENCE);
    for (int i = 0; i < 3; ++i) G[54 + i] = c.slot(L5_REGION_ADDED[static_cast<size_t>(i)]);
    G[57] = c.slot(L5_REGION_ADDED[3]);
    G[58] = c.slot(L5_REGION_RESULT);
    // The entered lines of the first three territories: lines 2-4 and 6-9.
    for (int t = 0; t < 3; ++t) {
        for (int line : {2, 3, 4, 6, 7, 8, 9}) G[line + 10 * t] = c.slot(L6::at(line + 10 * t));
        const int o = 10 * t;
        G[5 + o] = r2(G[1 + o] - G[2 + o] - G[3 + o] - G[4 + o]);
        G[10 + o] = r2(G[5 + o] + G[6 + o] + G[7 + o] + G[8 + o] + G[9 + o]);
    }
    // The fourth territory's lines are the total column minus the first three. The totals are read
    // from G itself, so this step depends on the entries filled earlier in this function; any
    // entry left unset reads as 0.
    for (int r = 1; r <= 10; ++r) G[r + 30] = r2(G[r + L6_TOTAL_OF] - G[r] - G[r + 10] - G[r + 20]);
    return G;
}

Fields page26(const Context& c, int, bool&) {
    Fields f;
    add(f, slot(c, TR_VOLUME));
    add(f, slot(c, TR_DEDUCTED));
    for (int k = TR_FIRST_TERRITORY; k <= TR_LAST_TERRITORY; ++k) add(f, slot(c, TR::at(k)));
    add(f, slot(c, TR_STATE_VOLUME));
    // The percentages are written in five positions as held, with no scaling.
    for (int k = TR_FIRST_PERCENT; k <= TR_STATE_PERCENT; ++k) add(f, number(5, [&c, k] { return c.slot(TR::at(k)); }));
    const std::vector<double> G = group_table(c);
    // Row r writes territories 1 to 4 (G[r], G[r+10], G[r+20], G[r+30]) and then the total entry
    // at r + L6_TOTAL_OF.
    auto row = [&](int r) {
        for (int t = 0; t < 4; ++t) add(f, value(G[static_cast<size_t>(r + 10 * t)]));
        add(f, value(G[static_cast<size_t>(r + L6_TOTAL_OF)]));
    };
    // Rows 1-6, one empty row (85 zeros), row 7, two empty rows, row 10, two more empty rows, then
    // rows 8 and 9: row 10 comes before 8 and 9.
    for (int r = 1; r <= 6; ++r) row(r);
    add(f, zeros(85));
    row(7);
    add(f, zeros(170));
    row(10);
    add(f, zeros(170));
    row(8);
    row(9);
    return f;
}

}  // namespace tlv::filing
