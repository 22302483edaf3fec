// Deductions: the percentage limits of the deduction groups, shared by the liquidation (which limits
// the totals) and the distribution of the applied totals back over the lines of D1-D4; the deduction
// totals A_DEDUC and the flags that saving a deduction screen raises; the amounts the deduction
// screens compute.
#pragma once
#include <array>
#include <vector>

#include "model/derived.h"
#include "model/slots.h"

namespace tlv::tax {

using namespace model;   // the slot names of the record catalogue

// What is left to apply of a total; an unlimited budget when the limits alone are asked for.
class Budget {
public:
    static Budget unlimited() { return Budget(); }
    static Budget of(double amount) { return Budget(amount); }
    // At most what is left (never negative); what is taken is subtracted.
    double take(double amount);
    double left() const { return left_; }

private:
    Budget() = default;
    explicit Budget(double amount) : limited_(true), left_(amount > 0 ? r2(amount) : 0.0) {}
    bool limited_ = false;
    double left_ = 0;
};

// The limits of the deduction groups over the adjusted gross tax B. Each applies the lines in order
// and returns what each line takes: a line whose amount is not positive takes nothing; every line
// takes at most what the budget has left. The liquidation applies them to the totals (one line per
// A_DEDUC element) with an unlimited budget to find its limits; the distribution applies them to the
// lines with the budget the liquidation applied, so the two always agree.
using Lines = std::vector<double>;
// The first group (D1 1-8): its first line at most 15 % of B, all lines together at most 25 %.
Lines apply_first_group(double B, const Lines& lines, Budget& budget);
// The research group (D1 9-34, then D2 1-51): together at most 25 % of B, 50 % when the decider
// (D2 slot 53) is above 10 % of B.
Lines apply_research_group(double B, double decider, const Lines& lines, Budget& budget);
// D4 lines 1-7: each at most 50 % of B, together at most 60 %.
Lines apply_d4_lines(double B, const Lines& lines, Budget& budget);
// The D4 group (lines 8-22): together at most 60 % of B, 90 % when the decider (D4 slot 24) is
// above 10 % of B.
Lines apply_d4_group(double B, double decider, const Lines& lines, Budget& budget);

// The deduction records the distribution writes (nullptr: the record does not exist; it contributes
// nothing and is not created).
struct DeductionRecords {
    Slots* d1 = nullptr;
    Slots* d2 = nullptr;
    Slots* d3 = nullptr;
    Slots* d4 = nullptr;
};
// The distribution of the totals applied in the liquidation's limited-deduction step (record L4)
// over the deduction lines (the computation of F_CALCUDED): D1 slots 35-37, D2 slot 52, D3 slots
// 31-42 and 44-57, D4 slots 25-32.
void distribute_deductions(const Slots& l4, const Slots& deduc, const DeductionRecords& records);

// The deduction totals A_DEDUC that record D<type> gives (model/derived.h: the loading of the
// declarant applies the same routine).
using model::update_deduction_totals;

// The flags M_REGDEDU1 to M_REGDEDU7 (regdedu[1..7]) and M_RESERCAN; they are only ever raised.
struct DeductionFlags {
    std::array<bool, 8> regdedu{};
    bool resercan = false;
};
// The flags raised by saving record D<type>.
void raise_deduction_flags(int type, const Slots& record, bool cooperative, DeductionFlags& flags);

// The amounts the deduction screens compute and store: D5's pending total (slot 29, or slot 30 for a
// cooperative) and D2's amounts at 80 % (slots 63-70).
void compute_d5_total(Slots& d5, bool cooperative);
void compute_d2_reduced(Slots& d2);
// The balance shown on line l (15-19) of D6: slot l less slots l + 5 and l + 10.
double d6_balance(const Slots& d6, int line);

// A figure a screen shows and nobody types: its place and its value.
struct Shown {
    int row;
    int col;
    double value;
};
// The computation of a deduction screen (record D<type>, screen 1-3 of D1 and D2): the amounts it
// stores (D5's total, D2's amounts at 80 %) and every total it shows.
std::vector<Shown> compute_deduction_screen(int type, int screen, Slots& record, const Slots& deduc, bool cooperative);

}  // namespace tlv::tax
