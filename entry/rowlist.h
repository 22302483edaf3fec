// The row-list engine: lists of rows of equal shape (activities, officers, holders, related-party
// operations, partners) edited in a scrolling window of ten rows and stored as consecutive CARAC
// rows of one record type (layouts in entry/lists.h).
//
// The list's text block is drawn first; its screen row 8 is the background of an empty row of the
// window (screen rows 8-17). The stored rows are shown; the review question follows (blank
// accepts, "+" edits from row 1, "-" discards); a list with nothing stored starts editing at once
// with one empty row. While a row is edited, its first field takes "-" (the list is finished),
// Down, Up, PgDn and PgUp as Enter and then moves; a row whose first field is blanked is deleted.
// Storing rewrites the declarant's records of the list in order, reusing (recalling) deleted ones
// and appending the missing ones, marks the leftover records deleted and sets the declaration back
// to unfinished.
#pragma once
#include <string>

namespace tlv {
// Runs one list: record type, text-block key ("NO" for the next block) and whether to store even
// when the list is accepted without revising. False when the user escaped or discarded.
// The caller shows deleted records (the table store's switch) around the call, so that deleted
// records of the list are reused.
bool F_ENTRA(const std::string& type, const std::string& text_key, bool store_always = false);
}  // namespace tlv
