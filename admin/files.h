// File maintenance on the program's tables: rebuilding the indexes (which also frees every
// reserved declarant) and deleting one declaration with all its rows.
#pragma once
#include "runtime/table/table.h"

namespace tlv::admin {

enum class RebuildResult {
    Done,
    Busy,     // the whole-file lock of EMPRE, or the claim of a reservation another workstation still
              // holds, could not be had: another workstation is working
    Failed,   // an index could not be written (the workspace message says why)
};

// Takes the whole-file lock of EMPRE and every reservation claim first (nothing is changed without
// them: a reservation whose workstation is alive refuses the rebuild, a mark whose workstation
// stopped is freed like the others), then creates the four indexes again (every row in them,
// deleted ones included, so that those can still be recalled and counted) and blanks CARACTER in
// every EMPRE row, deleted ones included. Ends with EMPRE current and every lock and claim
// released; commits when `commit` is true.
RebuildResult rebuild_indexes(table::Workspace& w, bool commit);

// Flags deleted every CARAC and DATOS row of declarant `numero` and then its EMPRE row (record
// `recno`), each under its row lock (waiting as long as needed) released at once; the EMPRE row's
// reservation mark is cleared as it is deleted and its claim let go (whatever the result). The rows
// stay in the tables and the indexes.
// `commit` commits CARAC and DATOS before the EMPRE row is deleted. Ends with EMPRE current and
// every lock released. False when a row could not be written.
bool delete_declaration(table::Workspace& w, int numero, long recno, bool commit);

}  // namespace tlv::admin
