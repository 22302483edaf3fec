#include "entry/group.h"

namespace tlv {
// The group and merger screens arrive with their own work.
bool F_TLVGRUPO() { return true; }
bool F_TLVFUSIO() { return true; }
}  // namespace tlv
