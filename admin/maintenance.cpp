#include "admin/maintenance.h"

#include "app/context.h"
#include "app/settings.h"

namespace tlv {

void ENTRAMAN() {
    const std::string& choice = prog().MOPCION;
    if (choice == "3") ENTRAMAN_CONFIG();
    // Options 1, 2 and 4 arrive with the file maintenance screens.
}

}  // namespace tlv
