// The adjustments to the accounting result: five increase/decrease screens (A1-A5) carry the result
// of the year, and the sixth (A6) applies the reductions limited by the base itself, in nine steps,
// ending with the tax base (A6 slot 40). Pure computations over the records' slot arrays.
#pragma once
#include "tax/period.h"
#include "model/derived.h"
#include "model/slots.h"

namespace tlv::tax {

using namespace model;   // the slot names of the record catalogue

// The running totals of one adjustment sequence (rebuilt from zero on every run).
struct AdjustTotals {
    double difer1 = 0;        // M_DIFER1: increases of the screens accepted so far (A1 without slot 2)
    double difer2 = 0;        // M_DIFER2: decreases of the screens accepted so far (A1 without slot 22)
    double difer3 = 0;        // M_DIFER3: the result after the last accepted screen
    double a1_increase = 0;   // A1 slots 2 and 22 as accepted (for the cooperative record)
    double a1_decrease = 0;
};

// Screens 1-5 (n = 1..5). Loading: slot 1 := the year's result (A_DIST1 element 1) for A1, the
// result after the previous screen (M_DIFER3) for A2-A5; then the totals are computed.
void load_adjust_screen(int n, Slots& a, double year_result, const AdjustTotals& t);
// The totals of screen n (the computation of F_AJUST_1): slots 38, 39 and 40.
void compute_adjust_screen(int n, Slots& a);
// Screen 1's result corrected by its first line: r2(slot 1 + slot 2 − slot 22).
double a1_corrected_result(const Slots& a1);
// After screen n is accepted: the running totals take its increases, decreases and result.
void accept_adjust_screen(int n, const Slots& a, AdjustTotals& t);

// The field of A6 being validated: the code of its recomputation.
enum class A6Field : char {
    None = '0',         // the first computation, before the fields are shown
    Increases = '1',    // slots 15, 18
    Decrease = '2',     // slot 16
    Limited = '3',      // slot 20
    Coop = '4',         // slot 19
    Capital = '5',      // slots 3, 29, 41
    Percentage = '6',   // slots 5, 6
    Offset = '7',       // slot 17
    Levelling = '8',    // slots 7, 31, 43, 47, 8, 32, 44, 48
};

// What the A6 computation needs besides the record; the two marks are kept by the computation
// itself: once the user has validated the cooperative request (slot 19) or the offset request
// (slot 17) on this screen, that amount is the user's and is kept within its limits.
struct A6Context {
    bool cooperative = false;   // M_REGTRIBU "4"
    Period period;
    bool coop_typed = false;
    bool offset_typed = false;
};

struct A6Figures {
    bool accepted = true;          // false: the offset request was above the pending total
    double after_decreases = 0;    // base after the decreases of rows 6-8, shown at (10, 66)
    double after_offset = 0;       // base after the capitalization reserve and offsetting (16, 66)
};

// Loading A6: slot 1 := M_DIFER3; the pending negative bases come from D5 (not for a cooperative,
// whose offset slots are cleared); a non-cooperative's cooperative slots are cleared; a percentage
// of 0 becomes 100.
void load_a6(Slots& a6, const AdjustTotals& t, const Slots& d5, bool cooperative);
// The nine steps of A6 (the computation of F_AJUST_2), all recomputed on every call. `field` is the
// field being validated.
A6Figures compute_a6(Slots& a6, A6Context& ctx, A6Field field);
// The marks of a record stored by an earlier run, before it is loaded: an offset request (slot 17)
// or a cooperative reduction requested (slot 19) below what the computation would have given by
// default from the data stored with it was the user's own amount, and stays the user's (within
// its limits) in this run too.
void a6_marks_from_stored(const Slots& stored, A6Context& ctx);

// The flags raised when A6 is accepted: M_REGDEDU1 for a negative base; M_REGDEDU7 when the
// levelling or capitalization reserves hold amounts.
bool a6_raises_regdedu1(const Slots& a6);
using model::a6_raises_regdedu7;   // model/derived.h

// The cooperative record's share of the adjustments, written when A6 is accepted for a cooperative:
// its slots 23-27, such that the two bases of the cooperative screen add up to the tax base.
void transfer_to_co(Slots& co, const AdjustTotals& t, const Slots& a6);

}  // namespace tlv::tax
