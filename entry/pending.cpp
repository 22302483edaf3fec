// Options whose screens this version does not have yet: each says so and changes nothing.
#include "app/dialogs.h"
#include "entry/options.h"

namespace tlv {

void ENTRACUE() { not_available(); }
bool ACABAR() {
    not_available();
    return false;
}

}  // namespace tlv
