// The entry routines the declaration menu reaches: its options 4 to 7. The outputs of options 8
// and 9 are declared with their views (return/view.h, accounts/view.h), the listings of the main
// menu with the listings (admin/listings.h).
#pragma once
namespace tlv {

bool ENTRACAM();   // declaration menu 4: statement of changes in equity
void ENTRATLV();   // declaration menu 5: other tax data
void ENTRACUE();   // declaration menu 6: annual-accounts texts
bool ACABAR();     // declaration menu 7: finishing a declaration

}  // namespace tlv
