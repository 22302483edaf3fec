// Stand-ins for the accounts view's notes and certificate pages until the accounts view defines
// them: they print nothing, so the deposit's text documents are written empty.
#include "accounts/deposit.h"

namespace tlv {

bool F_VISCUM1() { return true; }
void VISCUC() {}

}  // namespace tlv
