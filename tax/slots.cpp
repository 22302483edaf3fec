/*
 * Sums a slot range and takes capped amounts against a shared running limit, rounding each term
 * and each result to 2 decimals.
 */
#include "tax/slots.h"

namespace tlv::tax {

double sum_r2(const Slots& s, int first, int last) {
    double total = 0;
    for (int k = first; k <= last; ++k) total += r2(at(s, k));
    return r2(total);
}

double take_within(double amount, double limit, double& used) {
    double taken = amount > 0 ? r2(amount) : 0.0;
    double room = r2(limit - used);
    if (room < 0) room = 0;
    if (taken > room) taken = room;
    used = r2(used + taken);
    return taken;
}

}  // namespace tlv::tax
