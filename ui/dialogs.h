// Screen conventions and common dialogs: the layout every screen shares, the one-key questions on
// the message line, the window stack, the hot-key handlers, the field helpers, the title screen
// and the check letter of a tax identification number.
#pragma once
#include <string>
#include <string_view>

#include "runtime/form/form.h"

namespace tlv {

// A UTF-8 source literal as the code page 850 text the program handles.
std::string cp(std::string_view utf8);

// Colour settings of the screens (used only when MMEMCOLOR is "+").
inline constexpr const char* kColourNormal = "N/W,GR+/B+,,,W/B";
inline constexpr const char* kColourFrame = "B/W,GR+/B+,,,W/B";
inline constexpr const char* kColourTitleEnd = "R/W,GR+/B+,,,W/R";
bool colour_mode();
void colour_normal();   // the normal state (default colours when not in colour mode)
void colour_frame();    // frames, title bands and centred titles

// The warning sound: MMEMAVISO written at the cursor.
void AVISO();
// Blanks the message line (row 23, columns 1-78).
void blank_message_line();
// Blanks the message line and writes the text at column 4.
void message(std::string_view cp850);
// A failure notice: warning sound, the text on the message line, wait for a key.
void notice(std::string_view cp850);
// The notice of an option whose screens this version does not have yet; nothing changes.
void not_available();

bool F_CENTRA(int row, int left, int right, std::string_view cp850);
bool F_ABRECUAD(int top, int left, int bottom, int right, std::string_view title);
bool F_CIERCUAD();
bool F_OPCION(std::string_view allowed);
bool F_CORRECTO(std::string_view allowed);
bool F_MENU(std::string_view answer, std::string_view allowed);

// Hot-key handlers.
void F_SETMENU(const std::string& proc, int line, const std::string& var);
void F_SETVALID(const std::string& proc, int line, const std::string& var);
void F_SETKEY(const std::string& proc, int line, const std::string& var);
void F_ESCAPE(const std::string& proc, int line, const std::string& var);
void F_SALTO(const std::string& proc, int line, const std::string& var);

// Pre- and post-conditions of fields.
bool F_WHEN(int kind, std::string_view cp850);
bool F_NADA(std::string_view cp850);
bool F_GET(int row, int col, FieldTarget target, std::string picture = {}, Condition when = {},
           Condition valid = {});

// Draws the title band of the whole screen (rows 2-4 filled with shading), the footer frame
// (rows 22-24) and the outer frame (rows 2-24).
void draw_frames(bool title_band);
void TITULTLV();

// Check letter of a Spanish tax identification number held in `field`; rewrites the field as
// the number right-aligned in 9 characters and the check letter. False when the letter typed
// was not the right one (the field then shows the corrected value).
bool F_NIF(std::string& field);

}  // namespace tlv
