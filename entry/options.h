// The routines the menus reach: the declaration menu's options 4 to 9 and the listings of the
// main menu. Each lives with its own screens.
#pragma once
#include <string>

namespace tlv {

bool ENTRACAM();   // declaration menu 4: statement of changes in equity
void ENTRATLV();   // declaration menu 5: other tax data
void ENTRACUE();   // declaration menu 6: annual-accounts texts
bool ACABAR();     // declaration menu 7: finishing a declaration
void VISUATLV();   // declaration menu 8: return pages and the filing file (a finished return)
void VISUACUE();   // declaration menu 9: accounts view and the digital deposit (finished accounts)
void ENTRALIS(const std::string& option);   // main menu 2: the listing chosen ("1" to "4")

}  // namespace tlv
