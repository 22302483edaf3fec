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
#include "model/record_types.h"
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

// A row of the amount record type R (model/record_types.h), read through R's slots.
template <class R>
class Amounts {
public:
    explicit Amounts(const AmountRow& row) : row_(&row) {}
    bool found() const { return row_->found; }
    double value(Slot<R> k) const { return row_->value(k); }
    double raw(Slot<R> k) const { return row_->raw(k); }
    double sum(Slot<R> a, Slot<R> b) const { return row_->sum(a, b); }
    bool any(Slot<R> a, Slot<R> b) const { return row_->any(a, b); }
    const AmountRow& row() const { return *row_; }

private:
    const AmountRow* row_;
};

// The same operations by record type.
template <class R>
std::vector<Slots> read_amounts(table::Workspace& w, int empresa) {
    return read_amounts(w, empresa, R::code, R::rows);
}
template <class R>
[[nodiscard]] bool write_amounts(table::Workspace& w, int empresa, const std::vector<Slots>& rows) {
    return write_amounts(w, empresa, R::code, rows);
}
template <class R>
[[nodiscard]] bool write_slot_rows(table::Workspace& w, int empresa, const std::vector<SlotRun>& rows) {
    return write_slot_rows(w, empresa, R::code, rows);
}
template <class R>
bool has_amounts(table::Workspace& w, int empresa) {
    return has_amounts(w, empresa, R::code);
}
template <class R>
AmountRow read_amount_row(table::Workspace& w, int empresa) {
    return read_amount_row(w, empresa, R::code);
}
// Text records by shape or record type: S is a shape (I3First) or a record type (I3).
template <class S>
std::vector<std::string> read_texts(table::Workspace& w, int empresa, int max_rows = 0) {
    return read_texts(w, empresa, code_of<S>(), max_rows);
}
template <class S>
[[nodiscard]] bool write_texts(table::Workspace& w, int empresa, const std::vector<std::string>& rows) {
    return write_texts(w, empresa, code_of<S>(), rows);
}
template <class S>
[[nodiscard]] bool replace_texts(table::Workspace& w, int empresa, const std::vector<std::string>& rows) {
    return replace_texts(w, empresa, code_of<S>(), rows);
}
template <class S>
bool has_texts(table::Workspace& w, int empresa) {
    return has_texts(w, empresa, code_of<S>());
}
template <class S>
[[nodiscard]] bool delete_texts(table::Workspace& w, int empresa) {
    return delete_texts(w, empresa, code_of<S>());
}
// Whether the declarant has a row of any notes table.
inline bool has_notes_tables(table::Workspace& w, int empresa) { return has_amounts_prefix(w, empresa, "M"); }
// The key of the declarant's rows of a record type.
template <class S>
std::string key5_of(int empresa) {
    return key5(empresa, code_of<S>());
}

}  // namespace tlv::model
