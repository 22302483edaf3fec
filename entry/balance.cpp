#include "entry/balance.h"

namespace tlv {
// The balance sheet and profit and loss screens arrive with their own work.
bool ENTRABAL() { return true; }
bool ENTRAPER() { return true; }
}  // namespace tlv
