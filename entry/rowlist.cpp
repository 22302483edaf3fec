#include "entry/rowlist.h"

namespace tlv {
// The list screens arrive with their own work; until then a list is left unchanged.
bool F_ENTRA(const std::string&, const std::string&, bool) { return true; }
}  // namespace tlv
