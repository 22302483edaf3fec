// The accounts view: the annual accounts of the current declarant (balance sheet and profit and
// loss account of both years, statement of changes in equity, the notes, the management report,
// the certificate of the meeting, the officers) on the screen, the printer or the print file, and
// the way to the digital deposit. The pages are written by the output of the return view.
#pragma once
#include "pages/statements.h"

namespace tlv {

bool VISCU1();     // balance sheet, both years (captions "b ")
bool VISCU2();     // profit and loss account, both years (captions "pe")
bool F_VISCUM1();  // the notes (captions "ME" with the tables of "pe" and "M1"-"M6"); false: ended by the user
bool VISCUI();     // management report (captions "IG")
bool VISCUR();     // officers (no captions)
void VISCUC();     // certificate of the meeting (captions "CJ")

// The tables inside the notes; false when the user ended the page.
bool F_V_MP3();    // distribution of the result ("pe" from line 79)
bool F_V_MP5();    // M1
bool F_V_MP6();    // M2
bool F_V_MP7();    // M3
bool F_V_MP10();   // M4, first part
bool F_V_MP11();   // M4, second part (from its 18th line)
bool F_V_MP12();   // M5, first part
bool F_V_MP13();   // M5, second part (from its 20th line)
bool F_V_MP15();   // M6

// Lines of each block of captions the pages consume.
inline constexpr int kNotesCaptions = 458;       // "ME"
inline constexpr int kCertificateCaptions = 46;  // "CJ"
// The company lines of "IG" before the captions its entry screen draws.
inline constexpr int kReportCompanyCaptions = 7;

// The print file of the accounts view.
inline constexpr const char* kAccountsPrintFile = "VISTLVIE.TXT";
// The PDF of the accounts view: this prefix and the declarant's number ("CUENT007.PDF").
inline constexpr const char* kAccountsPdfPrefix = "CUENT";
ViewMenu accounts_view_menu();
// Declaration menu 9: accounts view and the digital deposit (finished accounts).
void VISUACUE();

}  // namespace tlv
