// Two-year amount screens: caption rows (the screen-text block), two columns of amount fields
// (current year at column 49, previous year at column 65) over two provisional arrays, computed
// rows kept up to date while the user types, and the review cycle with the calculator ("+") and
// the converter ("/") on every amount field.
//
// A screen is a table of rows, each either entered (one element of the arrays, a field in each
// column) or computed (the sum of a range of elements, shown in the title colours and never
// typed). The fields are named "A_PROV1[n]" and "A_PROV2[n]"; the validation of every field redraws
// the computed rows of its year whose range holds the element just edited (all of them outside a
// read), then the screen's own further figures (totals against the other side, imbalance ...).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "entry/review.h"

namespace tlv {

// The picture of every amount typed on an entry screen.
inline constexpr const char* kAmountPicture = "99,999,999.99";

// The plain sum of elements first..last (1-based) of an array, each rounded to 2 decimals; the sum
// is rounded too. Elements past the end of the array count as 0.
double sum_r2(const std::vector<double>& a, int first, int last);
// An amount shown by a screen: the picture's text, or, when the value does not fit it, the same
// width with the millions separator dropped ("999999,999.99").
std::string amount_text(double v, const char* picture = kAmountPicture);

struct AmountRow {
    enum Kind { Entered, Computed };
    Kind kind = Entered;
    int row = 0;
    int first = 0;   // Entered: the element; Computed: the first element of the sum
    int last = 0;    // Computed: the last element of the sum (Entered: the element again)
    int group = 1;   // Entered: the field group (groups are read one after another, in order)
    const char* picture = kAmountPicture;
    int col_shift = 0;   // Computed: drawn this many columns right of the entry column
    int years = 3;       // the years the row has: 1 current, 2 previous, 3 both
};

// Table builders.
AmountRow entered(int row, int element, int group = 1);
AmountRow computed(int row, int first, int last, const char* picture = kAmountPicture, int col_shift = 0);
// The same row in one year only (1 current, 2 previous): no field, nothing drawn in the other.
AmountRow in_year(AmountRow r, int year);

class TwoYearScreen {
public:
    static constexpr int kColumns[2] = {49, 65};
    // Called after the computed rows of a year are redrawn, in the title colours: year 1 or 2, the
    // element being edited (0 outside a read) and the provisional array of that year (writable:
    // a screen may derive elements, such as the remainder of the distribution).
    using Extra = std::function<void(int year, int element, std::vector<double>& prov)>;

    TwoYearScreen(std::vector<AmountRow> rows, const std::vector<double>& year1, const std::vector<double>& year2,
                  Extra extra = {});

    // A_PROV1 and A_PROV2: the arrays the fields edit.
    std::vector<double> prov[2];

    // The validation of every amount field of the year (1 or 2): redraws the computed rows whose
    // range holds the element being edited (all of them outside a read) and the screen's further
    // figures. Always true: nothing is refused here.
    bool redraw(int year);
    // Redraws both years (the screen's first display).
    void redraw_all();
    // The review cycle over the entered rows: one field group per group number, in rising order;
    // within a group, for each row in table order, the current-year then the previous-year field.
    Review review(ReviewOptions options = {});

    // The element whose field is being edited: the number between the brackets of the input
    // engine's current field name; 0 outside a read.
    static int editing_element();

private:
    void show(int year, const AmountRow& r);

    std::vector<AmountRow> rows_;
    Extra extra_;
};

// Draws a value in the title colours at (row, col) and goes back to the normal colours.
void show_title_colour(int row, int col, const std::string& text);

}  // namespace tlv
