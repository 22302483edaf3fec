// Choosing a declarant: the number prompt with its search window, the reservation mark in the
// EMPRE row, the allocation of the number of a new declarant, and the loading of the declarant's
// working arrays and regime flags.
#pragma once
#include <string>

namespace tlv {

// The number prompt on the message line. Offers MNUMERO, appends MMENSAJE to the prompt (a text
// beginning with "(+)" selects the short refusal texts of the main menu). Returns "-" when the user
// leaves (MNUMERO 0), "+" when a new declarant is asked for (MNUMERO 999; nothing is reserved), or
// otherwise the value MOPCION had on entry, with the declarant reserved ("R " in CARACTER), shown
// in row 1 and loaded (MNOMBRE, MREGISLIS, MPERINI, MPERFIN, working arrays and flags). A mark
// left by a workstation that stopped is taken over, and the user told on the message line.
std::string F_RENTA();

// The search window on the first letters of the name ("EMPRESAS"); stays open after it returns
// (the number prompt closes it after its next read).
bool F_LOCA(const std::string& word);

// Loads the working arrays and flags of declarant n from its DATOS and CARAC rows; EMPRE is the
// current work area afterwards.
bool F_DATOSINI(int n);

// Allocates the number of a new declarant on the message line ("+" for the next one, "-" to give
// up): under the lock of the first TEXTO row, appends the EMPRE row with NUMERO and the
// reservation mark. False when the user gave up (nothing written). On success MNUMERO and
// MREGISLIS name the new row.
bool allocate_declarant_number();

// Row 1: "Empresa    : ", the number (picture "999") and MNOMBRE.
void show_declarant_header();

// Frees the reservation of the current declarant (MREGISLIS): CARACTER back to blanks under the
// row lock (waiting as long as needed), then every lock of the workstation released. A write that
// failed is reported on the message line (false).
bool release_reservation();

}  // namespace tlv
