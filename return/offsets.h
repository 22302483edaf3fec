// The offset runs: a column of pending amounts split against a limit into the part applied this
// year and the part that remains, as the return pages and the filing file show them. Every amount
// is rounded to 2 decimals first.
//   Run A  rows in order; a limit below zero counts as zero; a row whose amount is not positive is
//          not split and not counted (written as zeros); otherwise the row takes the smaller of its
//          amount and what the limit leaves, and the rest remains.
//   Run B  as run A, but every row is split, a negative amount too (which gives back to the limit).
//   Run C  a running sum S of applied amounts under a limit L: applied = 0 once S has reached L,
//          L - S when the row would reach it, else the whole amount; the rest remains. The sum can
//          go on over several columns (the limit may change between them).
#pragma once
#include <vector>

namespace tlv::offsets {

struct Split {
    double amount = 0, applied = 0, remaining = 0;
    bool counted = true;   // run A: false for a row that was not split (written as zeros)
};

struct Run {
    std::vector<Split> rows;
    double amount = 0, applied = 0, remaining = 0;   // totals over the counted rows
};

Run run_a(const std::vector<double>& amounts, double limit);
Run run_b(const std::vector<double>& amounts, double limit);

class RunC {
public:
    explicit RunC(double limit) : limit_(limit) {}
    void set_limit(double limit) { limit_ = limit; }
    Split next(double amount);
    Run over(const std::vector<double>& amounts);   // next() for each amount, with the totals
    double used() const { return used_; }

private:
    double limit_;
    double used_ = 0;
};

}  // namespace tlv::offsets
