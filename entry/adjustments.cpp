// The adjustments to the accounting result: five increase/decrease screens (A1-A5) and the sixth
// screen (A6) with the reductions limited by the base, run as one sequence over running totals.
#include <array>
#include <string>
#include <vector>

#include "ui/context.h"
#include "ui/tables.h"
#include "entry/taxdata.h"
#include "entry/taxscreen.h"
#include "tax/adjust.h"

namespace tlv {

using namespace model;

namespace {

// The screen columns of the increase, decrease and result figures, shared by all six screens.
constexpr int kIncreaseCol = 36, kDecreaseCol = 49, kResultCol = 66;

// ---- screens 1 to 5

struct Range {
    // An inclusive range of slot numbers: has(k) holds for first <= k <= last.
    int first, last;
    bool has(int k) const { return k >= first && k <= last; }
};
// The lines each screen enters: increase slots (left column) and decrease slots (right column).
struct AdjustLines {
    std::vector<Range> increases, decreases;
};
const std::array<AdjustLines, 5> kAdjustLines = {{
    {{{2, 14}}, {{22, 34}}},
    {{{2, 7}, {9, 16}}, {{22, 28}, {33, 33}, {36, 36}}},
    {{{2, 8}, {11, 16}}, {{22, 36}}},
    {{{2, 16}}, {{22, 22}, {24, 36}}},
    {{{3, 10}}, {{22, 30}}},
}};

// True when k lies in any of the ranges; an empty list never matches.
bool in(const std::vector<Range>& ranges, int k) {
    for (const Range& r : ranges)
        if (r.has(k)) return true;
    return false;
}

// The screen row of line k (the line of increase k and decrease k + 20).
int line_row(int n, int k) {
    if (n == 1) return k == A1_RESULT_INCREASE ? 7 : k + 6;
    return k + 4;
}

// M_DIFER: the running totals of the sequence, owned by the sequence that runs the screens.
std::vector<SlotCell> adjust_cells(int n, const tax::AdjustTotals& M_DIFER) {
    // Cells are built in drawing order: row 5 with the carried figures, then the entered lines,
    // then row 21 with the totals.
    std::vector<SlotCell> cells;
    if (n == 1) {
        cells.push_back(tax_shown(5, kResultCol, A_CARRIED));
        // Screen 1 shows no carried increase and decrease totals. Instead, row 8 shows the
        // corrected result, recomputed from the current provisional array each time it is drawn.
        cells.push_back(tax_value(8, kResultCol, [](const SlotScreen& s) { return tax::a1_corrected_result(s.prov[0]); }));
    } else {
        // These lambdas capture M_DIFER by reference. They show its value at drawing time and rely
        // on it living as long as the screen, which F_TLVAJUST's totals do.
        cells.push_back(tax_value(5, kIncreaseCol, [&M_DIFER](const SlotScreen&) { return M_DIFER.difer1; }));
        cells.push_back(tax_value(5, kDecreaseCol, [&M_DIFER](const SlotScreen&) { return M_DIFER.difer2; }));
        cells.push_back(tax_shown(5, kResultCol, A_CARRIED));
    }
    const AdjustLines& lines = kAdjustLines[static_cast<std::size_t>(n - 1)];
    // Every line from A_FIRST_INCREASE to A_LAST_INCREASE is checked on both sides; a side gets a
    // field only when its slot lies in the screen's ranges.
    for (int k = A_FIRST_INCREASE; k <= A_LAST_INCREASE; ++k) {
        if (in(lines.increases, k)) cells.push_back(tax_entered(line_row(n, k), kIncreaseCol, k));
        if (in(lines.decreases, k + A_DECREASE_OF))
            cells.push_back(tax_entered(line_row(n, k), kDecreaseCol, k + A_DECREASE_OF));
    }
    // Row 21 adds this screen's increases and decreases to the totals carried in, rounded with r2.
    cells.push_back(tax_value(21, kIncreaseCol, [&M_DIFER](const SlotScreen& s) { return r2(M_DIFER.difer1 + s.get(0, A_INCREASES)); }));
    cells.push_back(tax_value(21, kDecreaseCol, [&M_DIFER](const SlotScreen& s) { return r2(M_DIFER.difer2 + s.get(0, A_DECREASES)); }));
    cells.push_back(tax_shown(21, kResultCol, A_RESULT));
    return cells;
}

// ---- screen 6

// The recomputation code of the A6 field of a slot (F_AJUST_2's code).
tax::A6Field a6_field(int slot) {
    using F = tax::A6Field;
    // Whether slot is any member of a list of slot numbers, such as the capital or levelling
    // slots.
    auto one_of = [slot](const auto& slots) {
        for (int k : slots)
            if (k == slot) return true;
        return false;
    };
    // The checks run in this order, and the first match names the field whose change compute_a6
    // recomputes from; any other slot gives None.
    if (slot == A6_INCREASE_1 || slot == A6_INCREASE_2) return F::Increases;
    if (slot == A6_DECREASE) return F::Decrease;
    if (slot == A6_LIMITED_REQUEST) return F::Limited;
    if (slot == A6_COOP_REQUEST) return F::Coop;
    if (one_of(A6_CAPITAL_CLAIMED)) return F::Capital;
    if (slot == A6_OFFSET_EXEMPT || slot == A6_OFFSET_PERCENT) return F::Percentage;
    if (slot == A6_OFFSET_REQUEST) return F::Offset;
    if (one_of(A6_LEVEL_PENDING) || one_of(A6_LEVEL_REQUESTED)) return F::Levelling;
    return F::None;
}

// F_WHEAJU1: the cooperative's own field, and the fields a cooperative does not have.
SlotCell only_cooperatives(SlotCell c) {
    // The condition calls is_cooperative each time it is checked, so the field follows the
    // declarant's current kind.
    c.when = [] { return is_cooperative(); };
    return c;
}
SlotCell not_cooperatives(SlotCell c) {
    c.when = [] { return !is_cooperative(); };
    return c;
}

// fig is read by reference when the cells are drawn, so the result figures show the last
// compute_a6 output; F_AJUST2 keeps fig alive for the whole screen.
std::vector<SlotCell> a6_cells(const tax::A6Figures& fig, const tax::AdjustTotals& M_DIFER) {
    std::vector<SlotCell> cells = {
        tax_value(5, kIncreaseCol, [&M_DIFER](const SlotScreen&) { return M_DIFER.difer1; }),
        tax_value(5, kDecreaseCol, [&M_DIFER](const SlotScreen&) { return M_DIFER.difer2; }),
        tax_shown(5, kResultCol, A6_CARRIED),
        tax_entered(6, kIncreaseCol, A6_INCREASE_1),
        tax_entered(6, kDecreaseCol, A6_DECREASE),
        tax_entered(7, kIncreaseCol, A6_INCREASE_2),
        tax_entered(7, kDecreaseCol, A6_LIMITED_REQUEST),
        tax_shown(7, kResultCol, A6_LIMITED_APPLIED),
        only_cooperatives(tax_entered(8, kDecreaseCol, A6_COOP_REQUEST)),
        tax_shown(8, kResultCol, A6_COOP_APPLIED),
        tax_value(9, kIncreaseCol, [&M_DIFER](const SlotScreen& s) { return r2(M_DIFER.difer1 + s.get(0, A6_INCREASES)); }),
        tax_value(9, kDecreaseCol, [&M_DIFER](const SlotScreen& s) { return r2(M_DIFER.difer2 + s.get(0, A6_DECREASES)); }),
        tax_value(10, kResultCol, [&fig](const SlotScreen&) { return fig.after_decreases; }),
    };
    // One row per capital slot from row 11 down: the claimed amount sits at the decrease column
    // and the applied amount beside it.
    for (std::size_t i = 0; i < A6_CAPITAL_CLAIMED.size(); ++i) {
        const int row = 11 + static_cast<int>(i);
        cells.push_back(tax_entered(row, kDecreaseCol, A6_CAPITAL_CLAIMED[i]));
        cells.push_back(tax_shown(row, kResultCol, A6_CAPITAL_APPLIED[i]));
    }
    cells.push_back(tax_entered(14, kIncreaseCol, A6_OFFSET_EXEMPT));
    // The percentage stands at column 44 with the picture "999". Like the offset request and the
    // levelling fields, it is open only to non-cooperatives.
    cells.push_back(not_cooperatives(tax_entered(15, 44, A6_OFFSET_PERCENT, 1, "999")));
    cells.push_back(tax_shown(15, kResultCol, A6_OFFSET));
    cells.push_back(not_cooperatives(tax_entered(16, kDecreaseCol, A6_OFFSET_REQUEST)));
    cells.push_back(tax_value(16, kResultCol, [&fig](const SlotScreen&) { return fig.after_offset; }));
    // The levelling reserve: additions applied when the base is not positive, reductions otherwise.
    for (std::size_t i = 0; i < A6_LEVEL_PENDING.size(); ++i) {
        const int row = 17 + static_cast<int>(i);
        cells.push_back(not_cooperatives(tax_entered(row, kIncreaseCol, A6_LEVEL_PENDING[i])));
        cells.push_back(not_cooperatives(tax_entered(row, kDecreaseCol, A6_LEVEL_REQUESTED[i])));
        // i is captured by value, so each row keeps its own index after the loop ends.
        cells.push_back(tax_value(row, kResultCol, [&fig, i](const SlotScreen& s) {
            return s.get(0, fig.after_offset > 0 ? A6_LEVEL_REDUCED[i] : A6_LEVEL_ADDED[i]);
        }));
    }
    cells.push_back(tax_shown(21, kResultCol, A6_BASE));
    return cells;
}

}  // namespace

// Runs one of screens 1 to 5. It loads the record of that screen's type, prepares it from the
// first current-year distribution element and the running totals, and recomputes on each
// confirmation. Abandoning returns false without saving.
bool F_AJUST1(int n, tax::AdjustTotals& M_DIFER) {
    Program& p = prog();
    draw_block("AJ", n);
    static const char* const kTypes[] = {A1::code, A2::code, A3::code, A4::code, A5::code};
    // n must be 1 to 5, since it indexes the five type codes.
    const std::string type = kTypes[n - 1];
    TaxRecord a = load_record(type, A_SLOTS);
    tax::load_adjust_screen(n, a.slots, p.A_DIST1[0], M_DIFER);
    const TaxScreen screen{"AAJUST", adjust_cells(n, M_DIFER),
                           [n](SlotScreen& s, int, int) { tax::compute_adjust_screen(n, s.prov[0]); }, {}};
    if (run_tax_screen(screen, a.slots) == Review::Abandoned) return false;
    // Saved whether or not the user revised: the carried result may have changed.
    if (!save_record(type, a.slots)) return false;
    // Reached only after a successful save, so the running totals handed on to the next screen
    // follow a stored screen.
    tax::accept_adjust_screen(n, a.slots, M_DIFER);
    return true;
}

// The sixth screen works on the A6 record with a context of the cooperative flag and the period;
// the stored marks fill that context only when a record was found.
bool F_AJUST2(tax::AdjustTotals& M_DIFER) {
    Program& p = prog();
    draw_block("AJ", 6);
    const bool coop = is_cooperative();
    TaxRecord a6 = load_record<A6>(A6_SLOTS);
    tax::A6Context ctx;
    ctx.cooperative = coop;
    ctx.period = {p.MPERINI, p.MPERFIN};
    if (a6.found) tax::a6_marks_from_stored(a6.slots, ctx);
    // load_a6 also takes the slots of the D5 record, read here.
    tax::load_a6(a6.slots, M_DIFER, load_record<D5>(D5_SLOTS).slots, coop);

    tax::A6Figures fig;
    TaxScreen screen{"AAJUST", a6_cells(fig, M_DIFER),
                     [&fig, &ctx](SlotScreen& s, int, int slot) {
                         // Each confirmation recomputes the figures for the field just changed;
                         // when compute_a6 does not accept them, the screen refuses the entry.
                         fig = tax::compute_a6(s.prov[0], ctx, a6_field(slot));
                         if (!fig.accepted) s.refuse();
                     },
                     {}, true};
    if (run_tax_screen(screen, a6.slots) == Review::Abandoned) return false;

    // Saved on every acceptance; a cooperative's share of the adjustments goes to its record.
    auto cooperative_share = [&] {
        // A non-cooperative has no CO record to update, so this step returns true at once. For a
        // cooperative, the result of writing the CO record is passed back to save_record.
        if (!coop) return true;
        Slots co = load_record<CO>(CO_SLOTS).slots;
        tax::transfer_to_co(co, M_DIFER, a6.slots);
        return write_record<CO>(co);
    };
    if (!save_record<A6>(a6.slots, cooperative_share)) return false;
    // The two flags are set to "+" only after a successful save and are never cleared here.
    if (tax::a6_raises_regdedu1(a6.slots)) p.M_REGDEDU[0] = "+";
    if (tax::a6_raises_regdedu7(a6.slots)) p.M_REGDEDU[6] = "+";
    return true;
}

// Runs screens 1 to 5 and then A6 over one set of running totals, stopping at the first screen
// that is abandoned or not saved.
bool F_TLVAJUST() {
    tax::AdjustTotals M_DIFER;   // M_DIFER1-M_DIFER3 and the first line of A1, from zero
    select_area(kDatos.alias);
    for (int n = 1; n <= 5; ++n)
        if (!F_AJUST1(n, M_DIFER)) return false;
    return F_AJUST2(M_DIFER);
}

}  // namespace tlv
