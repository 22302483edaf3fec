/*
 * Builds the cell tables of amount screens and runs them through the review cycle. The builders
 * fill SlotCell values, and the constructor grows the slot arrays so that every slot a cell names
 * exists. review() turns each distinct group number of the Entered cells into a field group,
 * binding each field to its slot under the name "<array>[slot]". Confirming a field runs the
 * cell's check, then refresh(), which runs the computation and draws again; editing_slot and
 * editing_array read that name back so the field being typed is not overwritten. refused_ is
 * shared between refuse(), called from the computation, and confirm_field.
 */
#include "entry/slotscreen.h"

#include <algorithm>
#include <cstring>

#include "ui/dialogs.h"
#include "runtime/console/console.h"
#include "runtime/format/format.h"

namespace tlv {

SlotCell entered_cell(int row, int col, int array, int slot, int group, const char* picture) {
    SlotCell c;
    c.kind = SlotCell::Entered;
    // Both slot and last start as the given slot; sum_cell overrides last afterwards, and for
    // every other kind last equals slot.
    c.row = row, c.col = col, c.array = array, c.slot = c.last = slot, c.group = group, c.picture = picture;
    return c;
}

SlotCell shown_cell(int row, int col, int array, int slot, const char* picture) {
    SlotCell c = entered_cell(row, col, array, slot, 0, picture);
    c.kind = SlotCell::Shown;
    return c;
}

SlotCell sum_cell(int row, int col, int array, int first, int last, const char* picture) {
    SlotCell c = entered_cell(row, col, array, first, 0, picture);
    c.kind = SlotCell::Sum;
    c.last = last;
    return c;
}

SlotCell value_cell(int row, int col, std::function<double(const SlotScreen&)> value, const char* picture) {
    // Array -1 makes the constructor skip the cell and get() return 0 for it.
    SlotCell c = entered_cell(row, col, -1, 0, 0, picture);
    c.kind = SlotCell::Value;
    c.value = std::move(value);
    return c;
}

std::string amount_text(double v, const char* picture) {
    std::string t = TRANSFORM(v, picture);
    // Only the standard amount picture has a fallback when the text holds '*'; any other picture
    // keeps the text TRANSFORM gave.
    if (t.find('*') != std::string::npos && std::strcmp(picture, kAmountPicture) == 0) t = TRANSFORM(v, "999999,999.99");
    return t;
}

void show_title_colour(int row, int col, const std::string& text) {
    colour_frame();
    console().write_at(row, col, text);
    colour_normal();
}

SlotScreen::SlotScreen(std::vector<SlotCell> cells, Arrays arrays, std::vector<std::string> names, Compute compute,
                       Extra extra)
    : prov(std::move(arrays)), cells_(std::move(cells)), names_(std::move(names)), compute_(std::move(compute)),
      extra_(std::move(extra)) {
    // Every slot a cell names exists in its array.
    for (const SlotCell& c : cells_) {
        if (c.array < 0) continue;
        if (static_cast<int>(prov.size()) <= c.array) prov.resize(c.array + 1);
        // Slots are 1-based, so the array needs max(slot, last) elements: a Sum over slots 3-12
        // needs size 12. Growing pads with zeros and keeps the values already held.
        const size_t need = static_cast<size_t>(std::max(c.slot, c.last));
        if (prov[c.array].size() < need) prov[c.array].resize(need, 0.0);
    }
}

// Unlike at(), any array or slot out of range reads as 0 rather than indexing.
double SlotScreen::get(int array, int slot) const {
    if (array < 0 || array >= static_cast<int>(prov.size()) || slot < 1 || slot > static_cast<int>(prov[array].size()))
        return 0.0;
    return prov[array][slot - 1];
}

int SlotScreen::editing_slot() {
    const std::string name = form().editing_name();
    const size_t open = name.find('['), close = name.find(']');
    // "A_PROV1[12]" gives 12; a name without brackets, or with nothing between them, gives 0.
    if (open == std::string::npos || close == std::string::npos || close <= open + 1) return 0;
    return static_cast<int>(VAL(name.substr(open + 1, close - open - 1)));
}

int SlotScreen::editing_array() const {
    const std::string name = form().editing_name();
    const size_t open = name.find('[');
    if (open == std::string::npos) return -1;
    for (size_t i = 0; i < names_.size(); ++i)
        if (name.compare(0, open, names_[i]) == 0 && names_[i].size() == open) return static_cast<int>(i);
    return -1;
}

void SlotScreen::draw(const SlotCell& c, bool title_colours) {
    double v = 0;
    switch (c.kind) {
        case SlotCell::Entered:
        case SlotCell::Shown: v = get(c.array, c.slot); break;
        case SlotCell::Sum: v = c.array < static_cast<int>(prov.size()) ? sum_r2(prov[c.array], c.slot, c.last) : 0.0; break;
        case SlotCell::Value: v = c.value ? c.value(*this) : 0.0; break;
    }
    const std::string text = amount_text(v, c.picture);
    // True writes in whatever colour the caller set; false writes in the Unselected pair, used for
    // entered cells.
    if (title_colours)
        console().write_at(c.row, c.col, text);
    else
        console().write_at(c.row, c.col, text, ColourPair::Unselected);
}

void SlotScreen::draw_cells(int array, int slot) {
    // Normal-colour cells are drawn first and frame-colour cells second. The extra figures are
    // drawn while the frame colour is still set, and the normal colours are restored last.
    colour_normal();
    for (const SlotCell& c : cells_)
        if (c.kind != SlotCell::Entered && c.normal_colours) draw(c, true);
    colour_frame();
    for (const SlotCell& c : cells_)
        if (c.kind != SlotCell::Entered && !c.normal_colours) draw(c, true);
    if (extra_) extra_(*this, array, slot);
    colour_normal();
    if (!redraw_fields) return;
    // The field being read is skipped so its half-typed text is not overwritten with the slot's
    // value.
    const int editing = editing_slot(), editing_in = editing_array();
    for (const SlotCell& c : cells_)
        if (c.kind == SlotCell::Entered && !(c.slot == editing && c.array == editing_in)) draw(c, false);
}

void SlotScreen::refresh(int array, int slot) {
    // The computation runs before drawing so derived slots are shown with their new values.
    if (compute_) compute_(*this, array, slot);
    draw_cells(array, slot);
}

bool SlotScreen::confirm_field(const SlotCell& c) {
    // A failing cell check returns before the computation. refused_ is cleared first so a refusal
    // left by an earlier field does not carry over.
    if (c.valid && !c.valid()) return false;
    refused_ = false;
    refresh(c.array, c.slot);
    return !refused_;
}

Review SlotScreen::review(ReviewOptions options) {
    std::vector<int> numbers;
    for (const SlotCell& c : cells_)
        if (c.kind == SlotCell::Entered && std::find(numbers.begin(), numbers.end(), c.group) == numbers.end())
            numbers.push_back(c.group);
    // Distinct group numbers in rising order: cells in groups 2, 1, 2 give groups 1 then 2.
    std::sort(numbers.begin(), numbers.end());
    std::vector<FieldGroup> groups;
    for (int g : numbers) {
        groups.push_back([this, g] {
            FormEngine& f = form();
            for (const SlotCell& c : cells_) {
                if (c.kind != SlotCell::Entered || c.group != g) continue;
                // The confirmation refers to the cell inside cells_, which nothing here changes
                // after construction.
                f.declare_at(c.row, c.col, bind_var(element_name(names_[c.array], c.slot), at(c.array, c.slot)),
                             c.picture, [this, &c] { return confirm_field(c); }, c.when);
            }
        });
    }
    return REVIEW_CYCLE(groups, options);
}

}  // namespace tlv
