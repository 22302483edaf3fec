/*
 * Splits a column of amounts against a limit, row by row, into the part applied and the part that
 * remains, rounding each value with r2. split_against serves both run_a and run_b; the only
 * difference is whether non-positive rows are split, and it keeps the unused limit in a local.
 * RunC instead keeps used_ across calls, so next() and over() continue one running sum, and
 * set_limit can change the limit between columns.
 */
#include "return/offsets.h"

#include "runtime/format/format.h"

namespace tlv::offsets {

namespace {

Run split_against(const std::vector<double>& amounts, double limit, bool split_non_positive) {
    Run run;
    double left = r2(limit);
    for (double raw : amounts) {
        Split s;
        s.amount = r2(raw);
        // A negative limit counts as zero; after the first row left never drops below zero,
        // because an amount larger than left sets it to 0.
        if (left < 0) left = 0;
        if (s.amount <= 0 && !split_non_positive) {
            s.counted = false;
            s.amount = 0;
            run.rows.push_back(s);
            continue;
        }
        // Example: limit 100, amounts 60 then 70: the first row applies 60 and leaves 40; the
        // second applies 40 and keeps 30 remaining.
        if (s.amount > left) {
            s.applied = left;
            s.remaining = r2(s.amount - left);
            left = 0;
        } else {
            s.applied = s.amount;
            left = r2(left - s.amount);
        }
        run.amount = r2(run.amount + s.amount);
        run.applied = r2(run.applied + s.applied);
        run.remaining = r2(run.remaining + s.remaining);
        run.rows.push_back(s);
    }
    return run;
}

}  // namespace

Run run_a(const std::vector<double>& amounts, double limit) { return split_against(amounts, limit, false); }
Run run_b(const std::vector<double>& amounts, double limit) { return split_against(amounts, limit, true); }

Split RunC::next(double amount) {
    Split s;
    s.amount = r2(amount);
    const double limit = r2(limit_);
    // Example: limit 100, used 80, amount 50 gives applied 20, remaining 30 and used 100, so every
    // later row applies 0.
    if (used_ >= limit)
        s.applied = 0;
    else if (r2(used_ + s.amount) >= limit)
        s.applied = r2(limit - used_);
    else
        s.applied = s.amount;
    used_ = r2(used_ + s.applied);
    s.remaining = r2(s.amount - s.applied);
    return s;
}

Run RunC::over(const std::vector<double>& amounts) {
    Run run;
    for (double a : amounts) {
        const Split s = next(a);
        run.amount = r2(run.amount + s.amount);
        run.applied = r2(run.applied + s.applied);
        run.remaining = r2(run.remaining + s.remaining);
        run.rows.push_back(s);
    }
    return run;
}

}  // namespace tlv::offsets
