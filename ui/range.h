// The range dialog of the listings and of every run over a range of declarants: "Desde la
// Empresa" / "Hasta" on rows 8 and 9, the names of the limits beside them, and the confirmation
// on the message line; and the wait for a printer that is not ready.
#pragma once
#include <functional>
#include <string>

#include "runtime/table/table.h"

namespace tlv {

// The print file of the listings (with MMEMIMPWIN "+"), rewritten by each listing and then shown
// by the viewer.
inline constexpr const char* kListingFile = "LISTLVIE.TXT";
// The name of a listing's PDF (a listing covers many declarants: no number in it).
inline constexpr const char* kListingPdfPrefix = "LISTLVIE";

// Asks for the range of declarant numbers (MCLIENINI, MCLIENFIN; 0 and 999 are the open ends)
// until it is confirmed; false when the user leaves it with "-". EMPRE is current afterwards.
bool range_dialog(double& MCLIENINI, double& MCLIENFIN);
// The opening of every run over a range of declarants: the title centred on row 3, the message
// line cleared, then the range dialog; false when the user leaves it.
bool range_of_run(const std::string& title, int& from, int& to);

// Walks the EMPRE rows numbered from..to in number order; `each` is given the row's number with
// EMPRE positioned on it, and returns false to stop. EMPRE is left current.
void walk_range(int from, int to, const std::function<bool(int numero, table::Area& empre)>& each);

// Before printing straight to the printer: while it is not ready, says so and waits for a key;
// false when the user gives up with "-".
bool printer_ready_or_given_up();

// The output of a listing opened: the print file LISTLVIE.TXT (replaced) when `to_file`, else the
// printer, sent the page-length command (Esc "C" and MLONG) — or, with `sheets_file`, that file
// in place of the printer (the sheets of a PDF); the print row at 0. False, with nothing opened,
// when the print file could not be created.
bool open_listing_output(bool to_file, const std::string& sheets_file = {});
// The last printer page ejected, the print file closed and the output given back to the screen.
void close_listing_output(bool to_file);
// After a listing into the print file: a file cut short (a full disk) is told, never shown as if
// it were whole; otherwise the viewer (MMEMDIRWIN) is run on it.
void show_listing_file();

}  // namespace tlv
