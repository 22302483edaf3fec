// Options whose screens this version does not have yet: each says so and changes nothing.
#include "app/dialogs.h"
#include "entry/options.h"

namespace tlv {

void VISUATLV() { not_available(); }
void VISUACUE() { not_available(); }

}  // namespace tlv
