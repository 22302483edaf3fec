// Group and merger data of the participations option: two single-screen forms over the "GR" and
// "FU" text rows of CARAC (two rows each) of the current declarant (MNUMERO).
//
// "GR" row 1: positions 1-63 identifiers 1-7 (9 characters each), 64-66 blanks, 67-78 the first
//             amount (12 characters, 2 decimals, right-aligned);
//      row 2: positions 1-63 identifiers 8-14, 64-66 a number (3 characters), 67-78 the second
//             amount.
// "FU" row 1: position 1 the kind ("A" merger, "B" split, "C" exchange of shares), 2-10 the first
//             entity's identifier, 11-55 its name, 56-63 the date "dd-mm-yy", 64-75 the first
//             amount;
//      row 2: position 1 the kind again, 2-10 the second entity's identifier, 11-55 its name,
//             56-67 the second amount, 68-79 the third amount.
#pragma once
#include <string>

namespace tlv {

// The group form. Stores both "GR" rows and resets ESTADO when accepted after editing. False when
// the user escaped or discarded.
bool F_TLVGRUPO();
// The merger form, the same way over the "FU" rows.
bool F_TLVFUSIO();

// The name of a merger kind ("Fusión", "Escisión", "Canje de valores", code page 850); empty for
// any other kind.
std::string merger_kind_name(const std::string& kind);

}  // namespace tlv
