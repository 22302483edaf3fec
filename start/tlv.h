// The main routine: start-up, the main menu and its sub-menus, the leave dialog.
#pragma once
#include <string>

namespace tlv {
// Runs the whole program on the console already set up, in the program directory set in the
// platform layer. Returns the process exit status: 0 after the user left, 1 when start-up
// could not open a file (the message names it).
int TLV();
// Start-up steps: settings, tables, program-wide variables, the menu background. With
// `interactive` false the start-up notice does not wait for a key (tests of screens). False
// when a file could not be opened (the message names it; nothing is left open).
bool STARTUP(bool interactive);
}  // namespace tlv
