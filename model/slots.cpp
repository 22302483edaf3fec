/*
 * Charges one line's positive amount against a shared limit, growing the running total already
 * taken.
 */
#include "model/slots.h"

namespace tlv::model {

double take_within(double amount, double limit, double& used) {
    double taken = amount > 0 ? r2(amount) : 0.0;
    double room = r2(limit - used);
    if (room < 0) room = 0;
    // E.g. amount 50, limit 100, used 80: room 20, so 20 is taken and used becomes 100.
    if (taken > room) taken = room;
    used = r2(used + taken);
    return taken;
}

}  // namespace tlv::model
