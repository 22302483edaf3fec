#include "entry/declarations.h"

namespace tlv {

// The declarant prompt and the declaration menu arrive with their screens; until then the option
// returns to the main menu at once.
void PREPARE_DECLARATIONS() {}

}  // namespace tlv
