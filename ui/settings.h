// Settings: built-in defaults, start-up corrections, the configuration screen, the marker file.
#pragma once
#include "runtime/memfile/memfile.h"

namespace tlv {
extern const char* const kSettingsFile;
void settings_defaults(MemStore& m);
// Corrections applied whenever settings are read: MMEMLIMI2 forced to "+", an old previous-year
// directory name replaced by "TLVI18".
void settings_corrections(MemStore& m);
[[nodiscard]] bool settings_save();
void marker_file_upkeep();
void apply_cursor_and_confirm();
// Draws the menu background in the current colour mode and saves it as MPANTAMENU.
void build_menu_background();
void restore_menu_background();
// Maintenance option 3: the configuration screen.
void ENTRAMAN_CONFIG();
}  // namespace tlv
