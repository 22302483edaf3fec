// Main menu option 1: choose a declarant (or create one) and run its declaration menu, again and
// again until the user leaves the number prompt.
#pragma once

namespace tlv {
void PREPARE_DECLARATIONS();
}  // namespace tlv
