// The special regimes: the cooperative record, joint taxation and the regional distribution.
#include "cases.h"
#include "tax/regimes.h"

namespace tlv::tax {
namespace {

using testing::expect_slots;
using testing::record;

// Column two takes what the first column leaves of the year's result: 10,000 − 6,000 = 4,000 in
// slot 15. Slot 8 is that amount less slot 5, giving 1,000.
TEST(Cooperative, TheResultSplitBetweenTheTwoColumns) {
    Slots co = record(CO_SLOTS, {{1, 6000}, {5, 3000}});
    compute_co(co, 10000);
    expect_slots(co, {{8, 1000}, {9, 6000}, {15, 4000}, {21, 6000}, {22, 4000}});

    // Subtracted amounts of each column; the adjustments shared out row by row.
    Slots c = record(CO_SLOTS, {{1, 8000}, {2, 500}, {3, 300}, {28, 200}, {5, 4000}, {6, 100}, {7, 100}, {29, 800},
                                {23, 5000}, {24, 1000}, {25, 3000}, {26, 700}, {27, 400},
                                {10, 2000}, {11, 600}, {12, 1800}, {13, 500}, {14, 100}});
    // Slot 9 is 8,000 less 500, 300 and 200, and slot 15 is 12,000 − 7,000. Each row total in
    // slots 23 to 27, less the first column's share in slots 10 to 14, gives the second column's
    // share in slots 16 to 20, as 5,000 − 2,000 = 3,000.
    compute_co(c, 12000);
    expect_slots(c, {{9, 7000}, {15, 5000}, {8, 2000}, {16, 3000}, {17, 400}, {18, 1200}, {19, 200}, {20, 300},
                     {21, 7000 + 2000 - 600 - 1800 + 500 + 100}, {22, 5000 + 3000 - 400 - 1200 + 200 + 300}});
}

// load_co returns true, meaning the screen saves unrevised, when slots 9 and 15 no longer add up
// to the year's result or when the status is blank.
TEST(Cooperative, LoadingAndWhenTheScreenSavesUnrevised) {
    struct Case {
        const char* name;
        Slots co;
        double year_result;
        bool status_blank;
        bool save;
    };
    const Case cases[] = {
        {"results add up, declaration liquidated", record(CO_SLOTS, {{9, 6000}, {15, 4000}}), 10000, false, false},
        {"the year's result changed", record(CO_SLOTS, {{9, 6000}, {15, 4000}}), 11000, false, true},
        {"declaration not finished", record(CO_SLOTS, {{9, 6000}, {15, 4000}}), 10000, true, true},
    };
    for (auto c : cases) EXPECT_EQ(load_co(c.co, c.year_result, c.status_blank), c.save) << c.name;

    // The 99 stored in slot 13 does not carry into slot 19, which loads as 0.
    Slots co = record(CO_SLOTS, {{13, 99}, {26, 700}});
    load_co(co, 0, false);
    EXPECT_DOUBLE_EQ(at(co, CO_ROW6_SHARE), 700);   // row 15 starts at the net A6 increases
    EXPECT_DOUBLE_EQ(at(co, 19), 0);
}

// Each territory's percentage is its amount over the volume, slot 1 less slot 2: 250 / 1,000 = 25.
// The State's share in slot 13 is what the others leave of 100. Percentages are stored in
// hundredths, and loading then computing must give the worked values back. Thirds of 3,000 round
// to 33.33 each, leaving the State 0.01.
TEST(JointTaxation, PercentagesOfEachAdministration) {
    struct Case {
        const char* name;
        Slots tr;
        std::initializer_list<std::pair<int, double>> worked, stored;
    };
    const Case cases[] = {
        {"one territory", record(TR_SLOTS, {{1, 1000}, {4, 250}}), {{3, 1000}, {9, 25}, {8, 750}, {13, 75}},
         {{9, 2500}, {13, 7500}}},
        {"two territories and a deduction", record(TR_SLOTS, {{1, 1200}, {2, 200}, {4, 255}, {6, 100}}),
         {{3, 1000}, {9, 25.5}, {11, 10}, {8, 645}, {13, 64.5}}, {{9, 2550}, {11, 1000}, {13, 6450}}},
        {"no volume: all to the State", record(TR_SLOTS, {{4, 250}}), {{3, 0}, {9, 0}, {8, -250}, {13, 100}}, {{13, 10000}}},
        {"a third that does not divide", record(TR_SLOTS, {{1, 3000}, {4, 1000}, {5, 1000}, {6, 1000}}),
         {{9, 33.33}, {10, 33.33}, {11, 33.33}, {8, 0}, {13, 0.01}}, {{9, 3333}, {13, 1}}},
    };
    // Copying the case lets the loop compute, store, load and compute again on its own record.
    for (auto c : cases) {
        compute_tr(c.tr);
        expect_slots(c.tr, c.worked, c.name);
        store_tr(c.tr);
        expect_slots(c.tr, c.stored, c.name);
        load_tr(c.tr);
        compute_tr(c.tr);
        expect_slots(c.tr, c.worked, c.name);
    }
}

// The regional share is split by the percentages over their own sum, not over 100: 10, 20 and 30
// of 1,000 give 166.67, 333.33 and 500. The fourth territory gets what the first three leave, so
// three thirds of 100 leave it 33.34.
TEST(RegionalDistribution, ShareByPercentageAndTheRestToTheFourthTerritory) {
    struct Case {
        const char* name;
        Slots tr;   // percentages as stored
        double regional;
        double first, second, third, fourth;
    };
    const Case cases[] = {
        {"percentages 10, 20, 30, 0", record(TR_SLOTS, {{9, 1000}, {10, 2000}, {11, 3000}}), 1000, 166.67, 333.33, 500, 0},
        {"two regions, the fourth takes the rest", record(TR_SLOTS, {{9, 3333}, {12, 3333}}), 1000, 500, 0, 0, 500},
        {"three thirds", record(TR_SLOTS, {{9, 1}, {10, 1}, {12, 1}}), 100, 33.33, 33.33, 0, 33.34},
        {"no percentages: everything to the fourth", record(TR_SLOTS), 1000, 0, 0, 0, 1000},
    };
    for (const auto& c : cases) {
        Slots l5 = record(L5_SLOTS, {{L5_REGION_SHARE, c.regional}});
        Slots g = load_l6(c.tr, l5, record(L6_STORED));
        EXPECT_DOUBLE_EQ(at(g, 1), c.first) << c.name;
        EXPECT_DOUBLE_EQ(at(g, 11), c.second) << c.name;
        EXPECT_DOUBLE_EQ(at(g, 21), c.third) << c.name;
        EXPECT_DOUBLE_EQ(at(g, 31), c.fourth) << c.name;
        EXPECT_DOUBLE_EQ(r2(at(g, 1) + at(g, 11) + at(g, 21) + at(g, 31)), c.regional) << c.name;
    }
}

TEST(RegionalDistribution, LinesPerTerritory) {
    // Regional column of L5: share 1,000; subtracted 100, 0, 0; difference 900; added 50, 0, 0, 10;
    // result 960. Two regions at 60 % and 40 %.
    Slots tr = record(TR_SLOTS, {{9, 6000}, {10, 4000}});
    Slots l5 = record(L5_SLOTS, {{4, 1000}, {8, 100}, {12, 900}, {16, 50}, {24, 10}, {20, 960}});
    Slots l6 = record(L6_STORED, {{2, 70}, {12, 30}, {6, 50}, {19, 10}, {1, 12345}, {31, 999}});
    Slots g = load_l6(tr, l5, l6);
    // Territory amounts come from the percentages and replace the stored 12,345 and 999, while the
    // entered 70, 50, 30 and 10 stay. The fourth territory takes each line's total less the first
    // three, which is 0 here.
    expect_slots(g, {{61, 60}, {62, 40}, {65, 100}, {49, 1000}, {50, 100}, {53, 900}, {54, 50}, {57, 10}, {58, 960}}, "totals");
    expect_slots(g, {{1, 600}, {2, 70}, {5, 530}, {6, 50}, {10, 580}}, "first territory");
    expect_slots(g, {{11, 400}, {12, 30}, {15, 370}, {19, 10}, {20, 380}}, "second territory");
    expect_slots(g, {{31, 0}, {32, 0}, {35, 0}, {36, 0}, {39, 0}, {40, 0}}, "fourth territory");

    // Amounts entered for the first three leave the rest of each line to the fourth.
    at(g, 2) = 60;
    compute_l6(g);
    expect_slots(g, {{5, 540}, {10, 590}, {32, 10}, {35, -10}, {40, -10}}, "line 2 changed");
    // store_l6 returns the 40 slots of the four territory blocks, keeping the fourth's 10 in slot
    // 32.
    const Slots stored = store_l6(g);
    ASSERT_EQ(stored.size(), 40u);
    EXPECT_DOUBLE_EQ(at(stored, 32), 10);
}

}  // namespace
}  // namespace tlv::tax
