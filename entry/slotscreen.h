// The one routine behind every screen of amounts: a screen is a table of cells bound to slot arrays
// (one array per column or year, index 0 is slot 1), walked into the review cycle.
//
// A cell is
//   Entered   a field over one slot, read in its field group during an editable pass;
//   Shown     the value of one slot, drawn in the title colours and never typed;
//   Sum       the sum of a range of slots of its array (each rounded to 2 decimals), drawn in the
//             title colours;
//   Value     any figure the screen derives (a function of the arrays), drawn in the title colours.
// The fields are named "<array name>[slot]" ("A_PROV1[12]"), so that the slot being confirmed is
// known from the input engine. Every field's validation runs the cell's own check, then the
// screen's computation (which may change any slot of the arrays, entered ones included), then
// draws every cell that is not being edited again; the computation may refuse the field. In a
// display pass the fields are only shown.
//
// Saving is the caller's: review() says whether the screen was abandoned, accepted as shown or
// accepted after an editable pass, and the arrays hold the values to store.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "entry/review.h"
#include "runtime/form/form.h"

namespace tlv {

// The picture of every amount typed on an entry screen.
inline constexpr const char* kAmountPicture = "99,999,999.99";

class SlotScreen;

struct SlotCell {
    enum Kind { Entered, Shown, Sum, Value };
    Kind kind = Entered;
    int row = 0, col = 0;
    int array = 0;   // the slot array (0-based)
    int slot = 0;    // Entered, Shown: the slot (1-based); Sum: the first slot of the range
    int last = 0;    // Sum: the last slot of the range
    const char* picture = kAmountPicture;
    int group = 1;   // Entered: the field group; groups are read one after another in rising order
    Condition when;    // Entered: pre-condition of the field (none: always entered)
    Condition valid;   // Entered: the cell's own check, before the screen's computation
    std::function<double(const SlotScreen&)> value;   // Value: the figure
    bool normal_colours = false;   // Shown, Sum, Value: drawn in the normal colours, not the title's
};

// Table builders.
SlotCell entered_cell(int row, int col, int array, int slot, int group = 1, const char* picture = kAmountPicture);
SlotCell shown_cell(int row, int col, int array, int slot, const char* picture = kAmountPicture);
SlotCell sum_cell(int row, int col, int array, int first, int last, const char* picture = kAmountPicture);
SlotCell value_cell(int row, int col, std::function<double(const SlotScreen&)> value,
                    const char* picture = kAmountPicture);

// An amount shown by a screen: the picture's text, or, when the value does not fit it, the same
// width with the millions separator dropped ("999999,999.99").
std::string amount_text(double v, const char* picture = kAmountPicture);
// Draws a value in the title colours at (row, col) and goes back to the normal colours.
void show_title_colour(int row, int col, const std::string& text);

class SlotScreen {
public:
    using Arrays = std::vector<std::vector<double>>;
    // After the field of (array, slot) was confirmed (slot 0: the first display, or outside a
    // read): derives whatever the screen derives. May change any slot.
    using Compute = std::function<void(SlotScreen& s, int array, int slot)>;
    // Further figures drawn after the cells, in the title colours (the array and slot as above).
    using Extra = std::function<void(SlotScreen& s, int array, int slot)>;

    SlotScreen(std::vector<SlotCell> cells, Arrays arrays, std::vector<std::string> names, Compute compute = {},
               Extra extra = {});
    virtual ~SlotScreen() = default;

    // The arrays the fields edit (A_PROV1, A_PROV2 ... as the screen names them).
    Arrays prov;
    double& at(int array, int slot) { return prov[array][slot - 1]; }
    double get(int array, int slot) const;

    // Runs the computation for (array, slot) and draws the cells and further figures again.
    void refresh(int array, int slot);
    // The first display: computation for the whole screen, every cell drawn.
    void redraw_all() { refresh(-1, 0); }
    // The review cycle over the entered cells: one field group per group number, in rising
    // order; within a group, cells in table order.
    Review review(ReviewOptions options = {});

    // The slot and array of the field being edited (0 and -1 outside a read).
    static int editing_slot();
    int editing_array() const;

    // Entered cells are drawn again after each computation (for screens whose computation changes
    // slots that are also fields).
    bool redraw_fields = false;

    // From the computation run by a field's confirmation: the field is refused and the cursor stays
    // in it (showing the value the computation left in its slot).
    void refuse() { refused_ = true; }

protected:
    virtual void draw_cells(int array, int slot);
    const std::vector<SlotCell>& cells() const { return cells_; }

private:
    bool confirm_field(const SlotCell& c);
    void draw(const SlotCell& c, bool title_colours);

    std::vector<SlotCell> cells_;
    std::vector<std::string> names_;
    bool refused_ = false;
    Compute compute_;
    Extra extra_;
};

}  // namespace tlv
