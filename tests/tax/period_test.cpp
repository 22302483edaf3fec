// The tax period: its days, whether it is a whole year, and the amounts prorated by it.
#include "cases.h"
#include "tax/period.h"

namespace tlv::tax {
namespace {

using testing::day;

struct PeriodCase {
    const char* name;
    Period period;
    long days;
    bool whole;
    double threshold;   // 1,000,000.00 for the period
};

// prorated is amount × days / 365 rounded to cents unless the period is a whole year: 1,000,000 ×
// 181 / 365 = 495,890.41, and one day gives 2,739.73. Twelve months count as whole even at 366
// days, and from 29 February they end on 27 February.
TEST(Period, DaysWholeYearAndProratedAmount) {
    const PeriodCase cases[] = {
        {"calendar year", {day(2019, 1, 1), day(2019, 12, 31)}, 365, true, 1000000.00},
        {"twelve months of 366 days take the whole amount", {day(2019, 3, 1), day(2020, 2, 29)}, 366, true, 1000000.00},
        {"leap calendar year", {day(2020, 1, 1), day(2020, 12, 31)}, 366, true, 1000000.00},
        {"181 days", {day(2019, 1, 1), day(2019, 6, 30)}, 181, false, 495890.41},
        {"one day short of a year", {day(2019, 1, 2), day(2019, 12, 31)}, 364, false, 997260.27},
        {"from 29 February, twelve months end on 27 February", {day(2020, 2, 29), day(2021, 2, 27)}, 365, true, 1000000.00},
        {"a single day", {day(2019, 12, 31), day(2019, 12, 31)}, 1, false, 2739.73},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(period_days(c.period), c.days) << c.name;
        EXPECT_EQ(whole_year(c.period), c.whole) << c.name;
        EXPECT_DOUBLE_EQ(prorated(1000000.00, c.period), c.threshold) << c.name;
    }
}

// Without an end date, or with an end before the start, the amount is left whole, and an empty
// period counts as a whole year.
TEST(Period, APeriodWithoutDatesIsNotProrated) {
    EXPECT_TRUE(whole_year(Period{}));
    EXPECT_DOUBLE_EQ(prorated(300000.00, Period{day(2019, 1, 1), Date{}}), 300000.00);
    EXPECT_DOUBLE_EQ(prorated(300000.00, Period{day(2019, 12, 31), day(2019, 1, 1)}), 300000.00);
}

}  // namespace
}  // namespace tlv::tax
