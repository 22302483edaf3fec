// The import of the previous year's data: the tables of the previous release's directory (at the
// root of the drive) replace this year's data, converted to this year's layouts. Last year's
// current-year figures become this year's previous-year figures and the current-year columns start
// empty.
//
// All or nothing: the directory is checked (a plain folder name, not the program's own directory,
// the three tables there and readable in the previous year's layouts), the three data tables of
// the program are opened exclusively, and then the new tables, their indexes, LIBROS.DBF and the
// settings file are built completely in a work folder beside them: every source row read in one
// pass per table, converted in memory, written in bulk, each index built once at the end. Only
// when all of it is complete (every amount fits this year's fields, every target can be replaced)
// are the files put in place, as one step that a kill cannot leave half done (table/fileset.h).
// Any failure before that leaves tables and settings as they were, byte for byte.
#pragma once
#include <string>
#include <vector>

#include "model/records.h"
#include "runtime/memfile/memfile.h"
#include "runtime/table/table.h"

namespace tlv::admin {

// ---- conversions (pure) ----

// The tax period moved one calendar year on: the start to the same day of the next year (29
// February becomes 1 March), the end likewise, except that an end on the last day of its month
// becomes the last day of that month next year. A start of 01-01-2019 then makes the period the
// calendar year: end 31-12-2019 and `periodo` "1". Empty dates stay empty.
struct Period {
    long perini = 0, perfin = 0;   // Julian day numbers
    std::string periodo;
};
Period shift_period(const Period& old);

// The first characteristics row of a declarant, converted field by field (77
// characters; the old text is read as blanks beyond its end).
std::string convert_first_i3(const std::string& old);
// The second characteristics row keeps its characters 31-60; further rows become blank.
std::string convert_second_i3(const std::string& old);

// Whether a stored amount of two decimals is the text this store would write for it (right-aligned
// after blanks, an optional "-" but never for zero, no leading zero, the point and two decimals):
// then it is copied as it stands. canonical_amount() gives the same answer faster; it reads 16
// bytes from p whatever the width.
bool canonical_two_decimals(const char* p, int width);
bool canonical_amount(const char* p, int width);

// The rows of one DATOS record type of one declarant: how many the type has, and the conversion
// in place (values moved are read before any is overwritten). `rows` must hold rows_of(type) rows
// of model::kAmountSlots slots (missing rows as zeros). Types without a conversion are not copied.
int rows_of(const std::string& type);
bool has_conversion(const std::string& type);
void convert_amounts(const std::string& type, std::vector<model::Slots>& rows);

// The conversion of a record type as data: each step sets values [from, to] (1-based) of row `row`
// to the old values of row `src_row` from `src_from` on, or to 0 when src_row is -1. Values no step
// names keep their value. convert_amounts() and the import both walk these steps.
struct AmountStep {
    int row, from, to, src_row, src_from;
};
const std::vector<AmountStep>& amount_steps(const std::string& type);

// ---- the directory ----

enum class DirCheck {
    Ok,
    BadName,        // not one plain folder name
    OwnDirectory,   // the program's own directory, or one holding the program's own tables
    Missing,        // TLVEMPRE.DBF, TLVDATOS.DBF or TLVCARAC.DBF is not there
    Unreadable,     // a table that cannot be read, or not in the previous year's layout
};
// `dir` is the folder name as typed, without surrounding blanks.
DirCheck check_directory(const std::string& dir);

// ---- the import ----

enum class ImportResult {
    Done,
    Busy,        // a table could not be opened exclusively, or a source table is held by another
                 // workstation of the previous year (open exclusively, a row, appending, the whole
                 // file); nothing changed
    Unchanged,   // the import could not be done (the directory, LIBROS.DBF, an amount that does not
                 // fit, a full disk ...: see `why`); nothing was changed
    Failed,      // the new files were put in place but a step after it failed (see `why`)
};

// Runs the import on the program's workspace `w` (areas 1-4 open shared as at start-up, and left
// so afterwards, with EMPRE current): settings from the directory's TLVMEMOR.MEM when present (with
// the start-up corrections) and MMEMDIRANT := dir; EMPRE with the period moved and the status
// fields cleared; LIBROS.DBF; CARAC and DATOS converted; the four tables reopened shared with their
// new indexes. `settings` takes the new settings only when the import is Done.
ImportResult import_previous_year(table::Workspace& w, const std::string& dir, MemStore& settings, std::string& why);

// At start-up, before the tables are opened: completes an import that a kill stopped while it put
// its files in place, or clears away the work folder of one stopped before. False, with the reason,
// when that could not be done.
bool finish_interrupted_import(std::string& why);

// The fields of LIBROS.DBF, in order.
const std::vector<std::string>& libros_fields();

}  // namespace tlv::admin
