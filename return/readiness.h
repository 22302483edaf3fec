// The office's view of its filing season: for a range of declarants, the state of each
// declaration, its result, and for each finished declaration whether its filing file can be
// written now or the first reason the pre-filing check gives (the same message, page and box as
// the generation dialog). Printed as a listing beside the listings of the main menu's option 2
// (the print file LISTLVIE.TXT shown by the viewer, straight to the printer, or the PDF
// LISTLVIE.PDF when printing makes PDFs).
//
// Listing layout (columns counted from 0, as the output device counts them):
//   header (once in the file, on every page on the printer): row +1 col 5 "Fecha : " and the date;
//   +2 col 13 the title; +2 col 5 the captions; +1 col 5 a rule of 74 "-".
//   one row per declarant: col 5 the number (3), col 9 the NIF (9), col 19 the name (first 28
//   characters), col 48 the state (11), col 60 the result (13, two decimals, without sign) and col
//   74 "ING" (to pay) or "DEV" (to refund); for a finished declaration a second row at col 13:
//   "-> SE PUEDE GENERAR EL FICHERO" or "-> " and the reason.
//   totals: "TOTAL POR SITUACION", a row per state with its count (3) at col 8 and its text at col
//   13; "TOTAL POR MOTIVO", the declarations that can be filed, then a row per reason, each in
//   the order first met.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace tlv::readiness {

// The state of a declaration, from ESTADO and whether its filing file exists:
//   "  " not started, "L " liquidated, "- " finished (file written when its file exists),
//   "+ " filed (marked by the generation dialog's question), a number above 0 stored.
enum class State { NotStarted, Liquidated, Finished, FileWritten, Filed, Stored };
inline constexpr int kStates = 6;
State state_of(const std::string& estado, bool file_exists);
// Eleven characters (code page 850).
std::string state_text(State s);
inline bool finished(State s) { return s == State::Finished || s == State::FileWritten || s == State::Filed; }

// The reason in a refusal of the pre-filing check: the message without its opening "¡ " and its
// closing " ! FICHERO NO GENERADO".
std::string reason_of(const std::string& refusal);

struct Line {
    int numero = 0;
    std::string nif, nombre;
    State state = State::NotStarted;
    double result = 0;        // to pay (> 0) or to refund (< 0)
    bool ready = false;       // finished, and its file can be written now
    std::string reason;       // finished and not ready: why (code page 850)
};

// The lines of the declarants numbered from..to, in number order. `variant` is the filing
// file's ("P" or "E"); nothing is written or locked. EMPRE is current afterwards.
std::vector<Line> collect(int from, int to, const std::string& variant = "P");

struct Totals {
    int states[kStates] = {0, 0, 0, 0, 0, 0};
    int ready = 0;
    std::vector<std::pair<std::string, int>> reasons;   // in the order first met
};
Totals totals_of(const std::vector<Line>& lines);

// Prints the listing (the title in the header); to_file: LISTLVIE.TXT, replaced; otherwise the
// printer. False, with nothing printed, when the print file could not be created.
bool print(const std::vector<Line>& lines, bool to_file, const std::string& sheets_file = {});

inline constexpr const char* kTitle = " 2.5.- SITUACION DE PRESENTACION DE LAS DECLARACIONES ";

// Main menu 2, option 5: the range dialog and the listing.
void LISTAPRE();

}  // namespace tlv::readiness
