// A declarant row for tests: appended to the EMPRE table of a workspace, every write checked.
#pragma once
#include <map>
#include <string>

#include "runtime/table/table.h"

namespace tlvtest {

struct DeclarantRow {
    int n = 0;                                   // NUMERO
    std::map<std::string, std::string> texts{};   // character fields
    std::map<std::string, long> dates{};          // date fields (Julian day numbers)
    bool deleted = false;                        // the row marked deleted
};

// Appends the row to EMPRE (open in `w` under its alias, which becomes the current area) and
// unlocks it, so that it reaches the file. A write that fails (the append, a field, the deletion
// mark, the unlock) fails the test. Returns the record number.
long add_declarant(tlv::table::Workspace& w, const DeclarantRow& row);

}  // namespace tlvtest
