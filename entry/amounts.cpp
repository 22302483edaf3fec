/*
 * Builds the row descriptions of the two-year amount screens and turns them into the cells of a
 * slot screen. Each row yields one cell for every year it has, current then previous, at that
 * year's column and over array 0 or 1. Entered, shown and computed rows become entered, shown and
 * sum cells. The constructor also wraps a per-year Extra into the slot screen's single callback,
 * which calls it once for each year.
 */
#include "entry/amounts.h"

#include "runtime/form/form.h"

namespace tlv {

// An entered row reads and writes one element, so first and last are both that element.
AmountRow entered(int row, int element, int group) {
    AmountRow r;
    r.kind = AmountRow::Entered;
    r.row = row;
    r.first = r.last = element;
    r.group = group;
    return r;
}

AmountRow computed(int row, int first, int last, const char* picture, int col_shift) {
    AmountRow r;
    r.kind = AmountRow::Computed;
    r.row = row;
    r.first = first;
    r.last = last;
    r.picture = picture;
    r.col_shift = col_shift;
    return r;
}

AmountRow shown(int row, int element) {
    // A shown row is an entered row of group 0 with only its kind changed; derived then adds the
    // title colours.
    AmountRow r = entered(row, element, 0);
    r.kind = AmountRow::Shown;
    return r;
}

AmountRow derived(int row, int element) {
    AmountRow r = shown(row, element);
    r.title_colours = true;
    return r;
}

// Replaces the years mask: 1 or 2 keeps only that year, 3 keeps both.
AmountRow in_year(AmountRow r, int year) {
    r.years = year;
    return r;
}

AmountRow locked(AmountRow r) {
    r.locked = true;
    return r;
}

namespace {

// The cells of the rows: for each row, the current-year cell then the previous-year cell.
std::vector<SlotCell> two_year_cells(const std::vector<AmountRow>& rows) {
    std::vector<SlotCell> cells;
    for (const AmountRow& r : rows)
        for (int year = 1; year <= 2; ++year) {
            // years is a bit mask tested against the year. For example, in_year(r, 2) sets it to
            // 2, so year 1 is skipped and only the previous-year cell is built.
            if ((r.years & year) == 0) continue;
            const int col = TwoYearScreen::kColumns[year - 1];
            if (r.kind == AmountRow::Entered) {
                cells.push_back(entered_cell(r.row, col, year - 1, r.first, r.group, r.picture));
                // A locked field gets a when that always fails, so it is drawn but never read.
                if (r.locked) cells.back().when = [] { return false; };
            } else if (r.kind == AmountRow::Shown) {
                SlotCell c = shown_cell(r.row, col, year - 1, r.first, r.picture);
                c.normal_colours = !r.title_colours;
                cells.push_back(c);
            } else {
                // A computed row becomes a sum cell over elements first to last, drawn col_shift
                // columns right of the entry column.
                cells.push_back(sum_cell(r.row, col + r.col_shift, year - 1, r.first, r.last, r.picture));
            }
        }
    return cells;
}

}  // namespace

TwoYearScreen::TwoYearScreen(std::vector<AmountRow> rows, const std::vector<double>& year1,
                             const std::vector<double>& year2, Extra extra, SlotScreen::Compute compute)
    : SlotScreen(two_year_cells(rows), {year1, year2}, {"A_PROV1", "A_PROV2"}, std::move(compute),
                 extra ? SlotScreen::Extra([extra](SlotScreen& s, int, int slot) {
                     // Year 1 and then year 2, each given its own provisional array.
                     for (int year = 1; year <= 2; ++year) extra(year, slot, s.prov[year - 1]);
                 })
                       : SlotScreen::Extra{}) {
    // A locked field shows what the computation derived: the fields are drawn again after it.
    for (const AmountRow& r : rows)
        if (r.kind == AmountRow::Entered && r.locked) redraw_fields = true;
}

// Delegates to the slot screen's editing_slot.
int TwoYearScreen::editing_element() { return editing_slot(); }

}  // namespace tlv
