// The file maintenance options of the maintenance menu (the choice is in MOPCION): "1" rebuild
// the indexes, "2" delete a declaration, "3" the configuration screen, "4" import the previous
// year's data.
#pragma once

namespace tlv {
void ENTRAMAN();
}  // namespace tlv
