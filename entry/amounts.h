// Two-year amount screens: caption rows (the screen-text block), two columns of amount fields
// (current year at column 49, previous year at column 65) over two provisional arrays, computed
// rows kept up to date while the user types, and the review cycle with the calculator ("+") and
// the converter ("/") on every amount field. A two-year screen is a slot screen whose table has
// one cell per year of each row.
//
// A row is entered (one element of the arrays, a field in each column), computed (the sum of a
// range of elements, shown in the title colours and never typed), or shown (one element, never
// typed: in the normal colours, or in the title colours when the screen's computation derives and
// stores it). An entered row may be locked: shown as a field but never entered (an element the
// computation derives that the screen presents among the fields). The fields are named
// "A_PROV1[n]" and "A_PROV2[n]"; every confirmation runs the screen's computation, then redraws the
// computed and shown rows (and the locked fields) and the screen's own further figures (totals
// against the other side, imbalance ...).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "entry/review.h"
#include "entry/slotscreen.h"

namespace tlv {

struct AmountRow {
    enum Kind { Entered, Computed, Shown };
    Kind kind = Entered;
    int row = 0;
    int first = 0;   // Entered: the element; Computed: the first element of the sum
    int last = 0;    // Computed: the last element of the sum (Entered: the element again)
    int group = 1;   // Entered: the field group (groups are read one after another, in order)
    const char* picture = kAmountPicture;
    int col_shift = 0;   // Computed: drawn this many columns right of the entry column
    int years = 3;       // the years the row has: 1 current, 2 previous, 3 both
    bool locked = false; // Entered: shown as a field, never entered
    bool title_colours = false;   // Shown: a derived element, drawn as the computed rows are
};

// Table builders.
AmountRow entered(int row, int element, int group = 1);
AmountRow computed(int row, int first, int last, const char* picture = kAmountPicture, int col_shift = 0);
// An element shown in the normal colours and never typed (the result of the year on the equity
// screen).
AmountRow shown(int row, int element);
// An element the screen's computation derives and stores, shown in the title colours as the
// computed rows are.
AmountRow derived(int row, int element);
// The same row in one year only (1 current, 2 previous): no field, nothing drawn in the other.
AmountRow in_year(AmountRow r, int year);
// An entered row whose fields are shown but never entered.
AmountRow locked(AmountRow r);

class TwoYearScreen : public SlotScreen {
public:
    static constexpr int kColumns[2] = {49, 65};
    // Called after the computed rows are redrawn, in the title colours, for each year: year 1 or
    // 2, the element being edited (0 outside a read) and the provisional array of that year
    // (writable: a screen may derive elements, such as the remainder of the distribution).
    using Extra = std::function<void(int year, int element, std::vector<double>& prov)>;

    // `compute` runs after each confirmation and for the first display, before anything is drawn
    // (slot screen's Compute: array 0 current year, 1 previous year, -1 both at the first display).
    TwoYearScreen(std::vector<AmountRow> rows, const std::vector<double>& year1, const std::vector<double>& year2,
                  Extra extra = {}, SlotScreen::Compute compute = {});

    // The element whose field is being edited: the number between the brackets of the input
    // engine's current field name; 0 outside a read.
    static int editing_element();
};

}  // namespace tlv
