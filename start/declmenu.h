// The declaration menu of the current declarant: the hub from which its data are entered and its
// outputs reached; leaving it frees the declarant's reservation.
#pragma once

namespace tlv {
// Runs the menu for MNUMERO (999: a new declarant, created by the identification sequence first).
void F_TLVENTRA();
}  // namespace tlv
