// What the loading of a declarant derives from its records by the rules of the tax computations:
// the deduction totals A_DEDUC, the base the partners of a transparent entity share out, and
// whether A6 raises M_REGDEDU7. The declarant store and the tax computations (tax/) both take them
// from here, so that the loading and the screens apply one rule.
#pragma once
#include "model/slots.h"

namespace tlv::model {

// The deduction totals A_DEDUC that record D<type> (type 1-8) gives; the other elements are left as
// they are. The same routine serves the loading of the declarant (for every record that exists,
// whatever the flags) and the saving of a deduction screen.
void update_deduction_totals(int type, const Slots& record, Slots& deduc);

// The base the partners of a transparent entity share out (M_BASETRAN): the tax base, 0 when it is
// negative unless the transparency type is "3" or "4". The liquidation, the transparency screens
// and the loading of the declarant all take it from here.
double partners_base(double a6_base, char tipotran);

// The values of the given slots, each rounded to 2 decimals, added and rounded.
double sum_of(const Slots& s, const auto& slots) {
    double total = 0;
    for (int k : slots) total += r2(at(s, k));
    return r2(total);
}

// M_REGDEDU7 is raised by A6 when the levelling or capitalization reserves hold amounts.
bool a6_raises_regdedu7(const Slots& a6);

}  // namespace tlv::model
