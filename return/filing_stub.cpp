// The filing file is not in this version yet: its option says so and changes nothing.
#include "app/dialogs.h"
#include "return/filing.h"

namespace tlv {

void INTDIREC(const std::string&) { not_available(); }

}  // namespace tlv
