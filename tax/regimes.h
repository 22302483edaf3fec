// The special regimes' computations: the cooperative record (CO) that splits the result into the
// bases of cooperative and other results, the joint-taxation record (TR) with the percentage of each
// administration, and the regional distribution of the result (L6).
#pragma once
#include "model/slots.h"

namespace tlv::tax {

using namespace model;   // the slot names of the record catalogue

// Cooperatives. Loading: slot 13 := slot 26. True when the record must be saved even if the user
// accepts it without revising: its results do not add up to the year's result, or the declaration
// is not finished (ESTADO blank).
bool load_co(Slots& co, double year_result, bool status_blank);
// The computation of the cooperative screen: the result of each column, the part of the year's
// result outside both (to the other results), the other results' share of each adjustment line,
// and the two bases (slots 21 and 22), which add up to the year's result plus the adjustments.
void compute_co(Slots& co, double year_result);

// Joint taxation. Percentages are stored multiplied by 100 (25.50 % as 2550) and worked with as
// percentages: loading divides them, storing multiplies them back.
void load_tr(Slots& tr);
void store_tr(Slots& tr);
// The computation of the joint-taxation screen: the net volume, each territory's percentage of it,
// the State's volume and percentage (100 less the territories').
void compute_tr(Slots& tr);

// The regional distribution: the working array of 65 elements built from TR (percentages), L5 (the
// regional column) and L6 (the amounts entered per territory).
Slots load_l6(const Slots& tr, const Slots& l5, const Slots& l6);
// The computation of the regional distribution: each territory's lines 5 and 10, and the fourth
// territory's column as the total less the first three.
void compute_l6(Slots& g);
// Elements 1-40, the record L6 as it is stored.
Slots store_l6(const Slots& g);

}  // namespace tlv::tax
