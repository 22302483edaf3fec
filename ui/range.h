// The range dialog of the listings and of every run over a range of declarants: "Desde la
// Empresa" / "Hasta" on rows 8 and 9, the names of the limits beside them, and the confirmation
// on the message line; and the wait for a printer that is not ready.
#pragma once

namespace tlv {

// The print file of the listings (with MMEMIMPWIN "+"), rewritten by each listing and then shown
// by the viewer.
inline constexpr const char* kListingFile = "LISTLVIE.TXT";

// Asks for the range of declarant numbers (MCLIENINI, MCLIENFIN; 0 and 999 are the open ends)
// until it is confirmed; false when the user leaves it with "-". EMPRE is current afterwards.
bool range_dialog(double& MCLIENINI, double& MCLIENFIN);

// Before printing straight to the printer: while it is not ready, says so and waits for a key;
// false when the user gives up with "-".
bool printer_ready_or_given_up();

}  // namespace tlv
