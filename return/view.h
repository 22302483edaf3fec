// The return view: the pages of the corporate income tax return of the current declarant on the
// screen, the printer or the print file VISTLVIE.TXT, and the way to the Internet filing file.
// Each page routine stands before its captions in the screen-text table and writes its lines
// through F_VISSO; false when the user ended the page at a pause.
#pragma once
#include "pages/statements.h"

namespace tlv {

bool VISSO1();    // identification, characteristics, representative, officers
bool VISSO2();    // officers and the two lists of capital holders
bool VISSO12();   // adjustments, tax base, gross tax; then page 14
bool VISSO14();   // liquidation
bool VISSO15();   // negative bases and deductions (I)
bool VISSO16();   // deductions (II)
bool VISSO17();   // deductions (III)
bool VISSO21();   // groups
bool VISSO22();   // Canary Islands reserve, cooperatives
bool VISSO23();   // mergers
bool VISSO24();   // economic interest groupings, joint ventures
bool VISSO26();   // joint taxation

// The print file of the return view.
inline constexpr const char* kReturnPrintFile = "VISTLVIE.TXT";
// The PDF of the return view: this prefix and the declarant's number ("RENTA007.PDF").
inline constexpr const char* kReturnPdfPrefix = "RENTA";
// The menu of the view.
ViewMenu return_view_menu();
// Declaration menu 8: return pages and the filing file (a finished return).
void VISUATLV();

}  // namespace tlv
