// The offset runs that split pending amounts against what was applied this year.
#include "return/offsets.h"

#include <gtest/gtest.h>

using namespace tlv::offsets;

namespace {

// Expected values of one row of a run: the amount as the run sees it, the part applied against the
// limit, the part still pending, and whether the row counts.
struct Row {
    double amount, applied, remaining;
    bool counted;
};

// The sizes are asserted first so that a run with fewer rows stops the test before the loop reads
// past its end.
void expect_rows(const tlv::offsets::Run& run, const std::vector<Row>& rows, const char* what) {
    ASSERT_EQ(run.rows.size(), rows.size()) << what;
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_DOUBLE_EQ(run.rows[i].amount, rows[i].amount) << what << " row " << i;
        EXPECT_DOUBLE_EQ(run.rows[i].applied, rows[i].applied) << what << " row " << i;
        EXPECT_DOUBLE_EQ(run.rows[i].remaining, rows[i].remaining) << what << " row " << i;
        EXPECT_EQ(run.rows[i].counted, rows[i].counted) << what << " row " << i;
    }
}

TEST(OffsetRuns, RunAHandsTheLimitOutInOrderAndSkipsRowsWithNothingPending) {
    // Limit 300: 100 takes 100 (200 left), 250 takes 200 and keeps 50, 80 gets nothing; 0 and -5
    // show as zero rows that do not count, so the total is 100+250+80 = 430.
    const tlv::offsets::Run r = run_a({100, 0, 250, -5, 80}, 300);
    expect_rows(r, {{100, 100, 0, true}, {0, 0, 0, false}, {250, 200, 50, true}, {0, 0, 0, false}, {80, 0, 80, true}},
                "run A");
    EXPECT_DOUBLE_EQ(r.amount, 430);
    EXPECT_DOUBLE_EQ(r.applied, 300);
    EXPECT_DOUBLE_EQ(r.remaining, 130);
    // A limit below zero gives nothing.
    expect_rows(run_a({10}, -4), {{10, 0, 10, true}}, "negative limit");
}

TEST(OffsetRuns, RunBSplitsEveryRowSoANegativeAmountGivesBackToTheLimit) {
    const tlv::offsets::Run r = run_b({100, -30, 50}, 100);
    // 100 takes the whole limit; -30 is applied as -30 and gives 30 back; 50 takes those 30.
    expect_rows(r, {{100, 100, 0, true}, {-30, -30, 0, true}, {50, 30, 20, true}}, "run B");
    EXPECT_DOUBLE_EQ(r.applied, 100);
}

TEST(OffsetRuns, RunCKeepsItsRunningSumAcrossColumnsAndLimits) {
    // Limit 150: 100 is applied whole, 80 takes the remaining 50, and 10 gets nothing.
    RunC c(150);
    const tlv::offsets::Run first = c.over({100, 80, 10});
    expect_rows(first, {{100, 100, 0, true}, {80, 50, 30, true}, {10, 0, 10, true}}, "first column");
    c.set_limit(200);   // the next column, the same running sum
    // The running sum is already 150, so the limit of 200 leaves 50: 30 is applied whole and 40
    // takes 20.
    const tlv::offsets::Run second = c.over({30, 40});
    expect_rows(second, {{30, 30, 0, true}, {40, 20, 20, true}}, "second column");
    EXPECT_DOUBLE_EQ(c.used(), 200);
}

TEST(OffsetRuns, AmountsAreRoundedToTheCentFirst) {
    // 10.005 becomes 10.01, so the limit of 10 leaves 0.01 pending; 0.004 becomes 0 and does not
    // count.
    const tlv::offsets::Run r = run_a({10.005, 0.004}, 10);
    expect_rows(r, {{10.01, 10, 0.01, true}, {0, 0, 0, false}}, "rounding");
}

}  // namespace
