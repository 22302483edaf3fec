/*
 * One Program, built on the first call and shared for the whole run.
 */
#include "ui/context.h"

namespace tlv {
Program& prog() {
    static Program p;
    return p;
}
}  // namespace tlv
