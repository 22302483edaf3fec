// The tax liquidation: five steps (records L1, L2, L4, L7, L5) that turn the tax base into the result
// of the return, each taking the result of the step before in its slot 1 (M_LIQARRAS). Pure
// computations over the records' slot arrays and the declarant's regime.
#pragma once
#include "tax/deductions.h"
#include "tax/period.h"
#include "model/slots.h"

namespace tlv::tax {

using namespace model;   // the slot names of the record catalogue

// The declarant's regime as the liquidation reads it.
struct TaxRegime {
    char regtribu = '0';     // M_REGTRIBU, "0"-"9"
    char tipotran = ' ';     // M_TIPOTRAN: transparency type (regime "3")
    double tipocoop = 0;     // M_TIPOCOOP: the rate of cooperative results (regime "4")
    char redudime = '0';     // M_REDUDIME: rate class "0", "1", "4" (15 %) or "5" (two brackets)
    double resitran = 0;     // M_RESITRAN, M_NORETRAN, M_NOIDTRAN: partner percentages (regime "3")
    double noretran = 0;
    double noidtran = 100;
    bool joint = false;      // M_REGCONJU "+": the tax is shared with regional administrations
    Period period;

    bool cooperative() const { return regtribu == '4'; }
    bool transparent() const { return regtribu == '3'; }
    bool reduced_class() const { return redudime == '4' || redudime == '5'; }
};

// Both balance sheets must square before the liquidation starts: the assets less the equity and
// liabilities (each element rounded to 2 decimals) is zero.
bool balance_squares(const Slots& assets, const Slots& liabilities);

// The base the partners of a transparent entity share out (M_BASETRAN; model/derived.h).
using model::partners_base;

// The partner factor: for transparency type "3" the non-resident partners' fraction, else 1.
double partner_factor(const TaxRegime& r);

// Step 1, rate and gross tax. Loading: slot 1 := the tax base; the rate and the regime's parts.
// `existed` tells whether the L1 record existed; a stored rate of 0 counts as no rate. A
// cooperative's offset of negative tax amounts starts at everything pending, except that a smaller
// amount stored by an earlier run (the user's choice) is kept, up to what is pending now.
void load_l1(Slots& l1, bool existed, double base, const TaxRegime& r, const Slots& co, const Slots& d5);
// The threshold of the two-bracket class "5": 300,000.00, prorated by days for a period shorter
// than a year; 0 for the other classes.
double bracket_threshold(const TaxRegime& r);
// The computation of step 1; `row` is the screen row of the field validated (0 at first). False
// refuses a cooperative's offset request above what is pending (it is set back to the pending
// amount).
bool compute_l1(Slots& l1, const TaxRegime& r, int row);

// Step 2, reductions applied in order. Loading: slot 1 := the gross tax carried on; the lines
// brought from the deduction records.
void load_l2(Slots& l2, double carried, const Slots& deduc);
// The computation of step 2 from line `slot` (3-17; 0 at first) downwards. False refuses a brought
// line above the amount brought (it is set back to that amount).
bool compute_l2(Slots& l2, const Slots& deduc, double factor, int slot);
// The applied amounts written back into D7 and D8 after step 2 (nullptr: the record does not exist
// and is not created).
void write_back_l2(const Slots& l2, Slots* d7, Slots* d8);

// Step 3, limited deductions. The ceilings of the entered slots (the amounts brought) and their
// limits, by slot (index 0 is slot 1; slots 2-9 are used).
struct L4Bounds {
    Slots ceiling = Slots(9, 0.0);
    Slots limit = Slots(9, 0.0);
};
// Loading: slot 1 := the adjusted gross tax; slots 3-8 from A_DEDUC; the ceilings and limits.
L4Bounds load_l4(Slots& l4, double carried, const Slots& deduc, double factor);
// The limits of slots 3, 4, 6, 7 and 8 over the adjusted gross tax B (the computation of
// F_LIMILIQU), from the same group rules the distribution applies.
void l4_limits(double B, const Slots& deduc, double factor, L4Bounds& bounds);
// The computation of step 3; `slot` is the slot of the field validated (0 at first). False refuses
// an amount above its ceiling (it is set back to the ceiling).
bool compute_l4(Slots& l4, const L4Bounds& bounds, int slot);
// The limited deductions applied in their order against what is left of the tax (F_APLIDEDU):
// fills slots 13-18 and returns their total.
double apply_limited_deductions(Slots& l4, const L4Bounds& bounds);

// The State's fraction of the tax (M_ESTAD): 1, or with joint taxation and a TR record its State
// percentage (stored × 100) / 10,000.
double state_fraction(bool joint, const Slots* tr);

// Step 4, amounts subtracted from the net tax; the State and regional shares.
void compute_l7(Slots& l7, double state, bool joint);
// Step 5, the final result per administration.
void compute_l5(Slots& l5, double state, bool joint);

// The result each step carries to the next (M_LIQARRAS after it).
double l1_result(const Slots& l1);
double l2_result(const Slots& l2);
double l4_result(const Slots& l4);
double l7_result(const Slots& l7);

}  // namespace tlv::tax
