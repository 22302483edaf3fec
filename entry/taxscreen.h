// What every screen of the tax computation shares: the declarant's amount records as working arrays
// (a record that does not exist reads as zeros and is created on the first save), the screen texts
// taken in the order of the text table, and one screen run as a table of slot cells over its
// working array through the review cycle.
#pragma once
#include <string>
#include <vector>

#include "entry/slotscreen.h"
#include "model/slots.h"
#include "tax/liquidation.h"

namespace tlv {

// The picture of every amount of the tax screens.
inline constexpr const char* kTaxPicture = "99999,999.99";
// Percentages shown or typed with two decimals.
inline constexpr const char* kPercentPicture = "999.99";

// A record of the current declarant (MNUMERO) as a working array of `slots` slots.
struct TaxRecord {
    model::Slots slots;
    bool found = false;
};
TaxRecord load_record(const std::string& type, int slots);
// Writes slots 1 to the array's size into the record (appended when missing; the slots after them
// keep what they hold). False when the write did not reach the table (nothing reported yet).
bool write_record(const std::string& type, const model::Slots& slots);
// Writes the record as a save of declaration data: the declaration back to unfinished first, then
// the record and whatever `more` writes, then the commit when asked. False (reported) on failure.
bool save_record(const std::string& type, const model::Slots& slots, const std::function<bool()>& more = {});
// The same by record type (model/record_types.h).
template <class R>
TaxRecord load_record(int slots) {
    return load_record(R::code, slots);
}
template <class R>
bool write_record(const model::Slots& slots) {
    return write_record(R::code, slots);
}
template <class R>
bool save_record(const model::Slots& slots, const std::function<bool()>& more = {}) {
    return save_record(R::code, slots, more);
}

// The screen texts: the table positioned on the last row of the `blocks`-th block of `key`, so that
// F_TITULO("NO") draws the block after it.
void texto_after(const char* key, int blocks);
// The background of the `block`-th screen (1 the first) of the blocks under `key`, drawn with
// F_TITULO; the table is left on its last row.
void draw_block(const char* key, int block);
// The 17 lines of the next block drawn over rows 5-21 (its title is not drawn); the table is left
// on its last row.
void draw_next_lines();
// The next block passed over without drawing it.
void skip_next_block();

// One screen over a working array: its cells (array 0 is the working array, named `name` in the
// fields: "AAJUST[17]"), the computation run first and after every field, and further figures.
struct TaxScreen {
    const char* name = "";
    std::vector<SlotCell> cells = {};
    SlotScreen::Compute compute = {};
    SlotScreen::Extra extra = {};
    bool redraw_fields = false;   // the computation changes slots that are also fields
};
// The review cycle over the working array; on acceptance `work` holds the values to store.
Review run_tax_screen(const TaxScreen& screen, model::Slots& work);

// Cell builders over the working array (array 0), with the tax pictures.
SlotCell tax_entered(int row, int col, int slot, int group = 1, const char* picture = kTaxPicture);
SlotCell tax_shown(int row, int col, int slot, const char* picture = kTaxPicture);
SlotCell tax_sum(int row, int col, int first, int last);
SlotCell tax_value(int row, int col, std::function<double(const SlotScreen&)> value,
                   const char* picture = kTaxPicture);

// The current declarant's regime as the computations read it.
tax::TaxRegime current_regime();
bool is_cooperative();

}  // namespace tlv
