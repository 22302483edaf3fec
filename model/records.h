// Reading and writing a declarant's record type: one or several rows sharing the 5-character key
// "nnnTT" in CARAC (text rows) or DATOS (amount rows, reached by slot: slot k is field k + 2).
//
// Reading: seek the key, take rows while the current row's key is the sought key. A record type
// that does not exist reads as blank rows (zeros, blanks).
// Writing: seek the key; for each row to write, use the current row when it still has the key,
// otherwise append a row with the key (it lands after the rows of its key, before the next key);
// lock, write, step forward; unlock at the end. Locks are waited for without limit. While deleted
// rows are visible, a deleted row of the key is reused and recalled.
#pragma once
#include <string>
#include <vector>

#include "model/layouts.h"
#include "runtime/table/table.h"

namespace tlv::model {

using Slots = std::vector<double>;   // index 0 is slot 1

// Up to `rows` rows of amounts (each kAmountSlots slots, rounded to 2 decimals); missing rows are
// zeros. Selects the DATOS area and leaves it current.
std::vector<Slots> read_amounts(table::Workspace& w, int empresa, const std::string& type, int rows);
// Writes the rows (a row shorter than kAmountSlots leaves the remaining slots as zeros).
// False, with nothing written, when an amount does not fit its field; false when a lock or a
// write failed (the workspace error says why).
[[nodiscard]] bool write_amounts(table::Workspace& w, int empresa, const std::string& type, const std::vector<Slots>& rows);

// All text rows of a record type in CARAC, or at most `max_rows` of them (0 = all).
std::vector<std::string> read_texts(table::Workspace& w, int empresa, const std::string& type, int max_rows = 0);
// Writes text rows in order (first row, second row ...), appending what is missing. Rows of the
// record type beyond those written are left as they are.
[[nodiscard]] bool write_texts(table::Workspace& w, int empresa, const std::string& type, const std::vector<std::string>& rows);
// Writes text rows in order as write_texts does, then marks every further row of the record type
// deleted (a list or a record whose length changed).
[[nodiscard]] bool replace_texts(table::Workspace& w, int empresa, const std::string& type, const std::vector<std::string>& rows);

// Writes rows of an amount record type in order: the r-th run goes to the r-th row of the type
// (appended when missing); its values go to the slots starting at `first_slot`, the other slots
// keep what they hold. A run without values only makes sure its row exists. All or nothing as
// write_amounts: every amount must fit before any row is touched.
struct SlotRun {
    int first_slot = 1;
    std::vector<double> values;
};
[[nodiscard]] bool write_slot_rows(table::Workspace& w, int empresa, const std::string& type, const std::vector<SlotRun>& rows);

// Whether the declarant has a row of the record type (in DATOS for amount types, CARAC for text
// types); with `prefix`, of any type beginning with it ("M" for the notes tables).
bool has_amounts(table::Workspace& w, int empresa, const std::string& type);
bool has_texts(table::Workspace& w, int empresa, const std::string& type);
bool has_amounts_prefix(table::Workspace& w, int empresa, const std::string& prefix);
// Marks every row of the record type deleted; true when there was none.
[[nodiscard]] bool delete_texts(table::Workspace& w, int empresa, const std::string& type);

// One DATOS row read for computations: whether it exists, and its values (value(i) rounded to 2
// decimals, raw(i) as stored, both 0 for a missing row or a slot past the row).
struct AmountRow {
    bool found = false;
    Slots values;   // raw, index 0 is slot 1
    double value(int i) const;
    double raw(int i) const;
    double sum(int a, int b) const;   // the rounded values a..b added, rounded
    bool any(int a, int b) const;     // some rounded value a..b is not zero
};
AmountRow read_amount_row(table::Workspace& w, int empresa, const std::string& type);

}  // namespace tlv::model
