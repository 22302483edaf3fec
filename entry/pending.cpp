// Options whose screens this version does not have yet: each says so and changes nothing.
#include "app/dialogs.h"
#include "entry/options.h"

namespace tlv {

bool ENTRACAM() {
    not_available();
    return false;
}
void ENTRATLV() { not_available(); }
void ENTRACUE() { not_available(); }
bool ACABAR() {
    not_available();
    return false;
}
void ENTRALIS(const std::string&) { not_available(); }

}  // namespace tlv
