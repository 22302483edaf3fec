// The row-list engine: lists of rows of equal shape (activities, officers, holders, related-party
// operations, partners) edited in a scrolling window of ten rows and stored as consecutive CARAC
// rows of one record type.
#pragma once
#include <string>

namespace tlv {
// Runs one list: record type, text-block key ("NO" for the next block) and whether to store even
// when the list is accepted without revising. False when the user escaped or discarded.
bool F_ENTRA(const std::string& type, const std::string& text_key, bool store_always = false);
}  // namespace tlv
