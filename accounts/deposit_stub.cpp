// The digital deposit is not in this version yet: its option says so and changes nothing.
#include "accounts/deposit.h"
#include "app/dialogs.h"

namespace tlv {

bool DEPOSDIG() {
    not_available();
    return false;
}

}  // namespace tlv
