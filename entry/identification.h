// The identification data of a declarant: the general data screen (its EMPRE row, and the
// creation of a new declarant), the activities list, the characteristics screen (record type I3 of
// CARAC) and the officers list, run in that order; the regime, transparency and cooperative code
// tables with their dialogs (the hooks of the regime code and of the transparency and cooperative
// dialogs work on the characteristics of the screen being run, and live with it).
#pragma once
#include <string>

namespace tlv {

// The identification sequence of the current declarant (MNUMERO; 999 creates a new one, and
// MNUMERO is 0 afterwards when the new declarant was given up before it had a number). Deleted
// rows are visible during the sequence and hidden again on every way out.
void ENTRACAR();

// Screen 1, the general data; for a new declarant also the allocation of its number. False when
// the user discarded or escaped (the program-wide name and period then keep their stored values).
bool F_DATOS1();
// Screen 3, the characteristics. False when the user discarded or escaped.
bool F_DATOS3();

// Validation of a one-character flag being edited: mode "1" blank or "+" (refusal with the warning
// sound), mode "3" blank, "1" or "2" (silent refusal).
bool F_REGIM(const std::string& mode);

// The regime text of a code ("0"-"9"), the transparency text of a type ("1"-"6") and the
// cooperative text of a type ("1"-"3"); empty for anything else.
std::string regime_text(const std::string& code);
std::string transparency_text(const std::string& type);
std::string cooperative_text(const std::string& type);

}  // namespace tlv
