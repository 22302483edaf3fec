/*
 * Derives values from a declarant's records by fixed slot ranges. update_deduction_totals writes
 * the totals of one D record into A_DEDUC: single slots rounded with r2, and ranges added with
 * sum_r2. Elements that the given type does not name keep their values, so each D record's totals
 * can be redone on its own. partners_base rounds the tax base and clamps a negative one to zero.
 * a6_raises_regdedu7 tests three A6 slot groups.
 */
#include "model/derived.h"

namespace tlv::model {

void update_deduction_totals(int type, const Slots& r, Slots& deduc) {
    fit(deduc, DEDUC_SIZE);
    switch (type) {
    case 1:
        at(deduc, DEDUC_FIFTEEN) = r2(at(r, D1_FIFTEEN));
        // The range starts one past D1_FIFTEEN because that slot is already reported on its own in
        // DEDUC_FIFTEEN.
        at(deduc, DEDUC_FIRST_GROUP) = sum_r2(r, D1_FIFTEEN + 1, D1_FIRST_GROUP_LAST);
        at(deduc, DEDUC_RESEARCH_D1) = sum_r2(r, D1_RESEARCH_FIRST, D1_RESEARCH_LAST);
        at(deduc, DEDUC_UNUSED_4) = 0;
        break;
    case 2:
        at(deduc, DEDUC_RESEARCH_D2) = sum_r2(r, 1, D2_RESEARCH_LAST);
        at(deduc, DEDUC_RESEARCH_DECIDER) = r2(at(r, D2_DECIDER));
        at(deduc, DEDUC_REDUCED) = sum_r2(r, D2_FIRST_REDUCED, D2_LAST_REDUCED);
        break;
    case 3:
        at(deduc, DEDUC_NO_LIMIT_1) = sum_r2(r, 1, D3_FIRST_LAST);
        at(deduc, DEDUC_NO_LIMIT_2) = sum_r2(r, D3_SECOND_FIRST, D3_SECOND_LAST);
        break;
    case 4:
        at(deduc, DEDUC_D4_DECIDER) = r2(at(r, D4_DECIDER));
        for (int line = 1; line <= D4_LINES_LAST; ++line) at(deduc, DEDUC_D4_LINE_1 + line - 1) = r2(at(r, line));
        at(deduc, DEDUC_D4_GROUP) = sum_r2(r, D4_GROUP_FIRST, D4_GROUP_LAST);
        break;
    case 7:
        at(deduc, DEDUC_D7_PENDING) = sum_r2(r, D7_PENDING_FIRST, D7_PENDING_LAST);
        at(deduc, DEDUC_D7_BLOCK2) = sum_r2(r, D7_BLOCK2_FIRST, D7_BLOCK2_LAST);
        at(deduc, DEDUC_D7_SINGLE) = r2(at(r, D7_SINGLE));
        break;
    case 8:
        at(deduc, DEDUC_D8_BLOCK1) = sum_r2(r, D8_BLOCK1_FIRST, D8_BLOCK1_LAST);
        at(deduc, DEDUC_D8_BLOCK2) = sum_r2(r, D8_BLOCK2_FIRST, D8_BLOCK2_LAST);
        at(deduc, DEDUC_D8_SINGLES) = sum_r2(r, D8_SINGLES_FIRST, D8_SINGLES_LAST);
        break;
    default:
        break;   // D5 and D6 give no totals
    }
}

double partners_base(double a6_base, char tipotran) {
    const double base = r2(a6_base);
    // For example, -1234.567 rounds to -1234.57. That gives 0 for type '1', but stays -1234.57 for
    // '3' or '4'.
    if (base < 0 && tipotran != '3' && tipotran != '4') return 0;
    return base;
}

// A negative group total is also non-zero, so it raises the flag too.
bool a6_raises_regdedu7(const Slots& a6) {
    return sum_of(a6, A6_LEVEL_PENDING) != 0 || sum_of(a6, A6_LEVEL_REQUESTED) != 0 ||
           sum_of(a6, A6_CAPITAL_CLAIMED) != 0;
}

}  // namespace tlv::model
