// The statement of changes in equity: element numbering over the four EC records, the subtotals,
// the line totals of the fourth group, table 2's line 1 following table 1, and restoring one screen.
#include "cases.h"
#include "tax/equity.h"

namespace tlv::tax {
namespace {

using testing::record;

TEST(Equity, ElementNumbering) {
    struct Case {
        int line, column, group, table, element;
    };
    const Case cases[] = {
        {1, 1, 1, 1, 1}, {10, 3, 1, 1, 30}, {1, 1, 2, 1, 31}, {10, 2, 4, 1, 110},
        {1, 1, 1, 2, 111}, {5, 2, 3, 2, 185}, {10, 2, 4, 2, 220},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ec_element(c.line, c.column, c.group, c.table), c.element) << c.line << "," << c.column << "," << c.group << "," << c.table;
    EXPECT_EQ(ec_columns(1), 3);
    EXPECT_EQ(ec_columns(4), 2);
}

TEST(Equity, FourRecordsOfSixtyAndFiftySlots) {
    std::vector<Slots> records = {record(60, {{1, 1}, {60, 60}}), record(50, {{1, 61}, {50, 110}}),
                                  record(60, {{1, 111}, {60, 170}}), record(50, {{1, 171}, {50, 220}})};
    Slots a = ec_join(records);
    for (int e : {1, 60, 61, 110, 111, 170, 171, 220}) EXPECT_DOUBLE_EQ(at(a, e), e);
    const std::vector<Slots> back = ec_split(a);
    ASSERT_EQ(back.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(back[i].size(), records[i].size());
        EXPECT_EQ(back[i], records[i]);
    }
    // No records: all amounts zero.
    Slots empty = ec_join({});
    EXPECT_EQ(empty, Slots(EC_SIZE, 0.0));
}

TEST(Equity, SubtotalsAndLineTotals) {
    Slots a(EC_SIZE, 0.0);
    for (int r = 1; r <= EC_LINES; ++r) at(a, ec_element(r, 2, 1, 1)) = r;   // column 2 of group 1: 1..10
    at(a, ec_element(3, 1, 4, 1)) = 100;
    at(a, ec_element(3, 3, 2, 1)) = 0.005;   // rounded before it is added
    at(a, ec_element(3, 1, 1, 2)) = 5000;    // table 2 is apart
    const EcSubtotals s = ec_column_subtotals(a, 1, 2, 1);
    EXPECT_DOUBLE_EQ(s.lines_1_3, 6);
    EXPECT_DOUBLE_EQ(s.lines_5_6, 11);
    EXPECT_DOUBLE_EQ(s.lines_7_9, 24);
    EXPECT_DOUBLE_EQ(s.total, 55);
    EXPECT_DOUBLE_EQ(ec_line_total(a, 3, 1), 3 + 100 + 0.01);
    const EcSubtotals t = ec_line_total_subtotals(a, 1);
    EXPECT_DOUBLE_EQ(t.lines_1_3, 6 + 100.01);
    EXPECT_DOUBLE_EQ(t.total, 55 + 100.01);
}

TEST(Equity, TableTwoLineOneFollowsTableOne) {
    Slots a(EC_SIZE, 0.0);
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= EC_LINES; ++r) at(a, ec_element(r, c, 2, 1)) = 10.0 * c;
    at(a, ec_element(1, 1, 2, 2)) = 7;        // an earlier value of table 2's line 1
    at(a, ec_element(2, 1, 2, 2)) = 8;        // table 2's other lines are the user's
    at(a, ec_element(1, 1, 4, 1)) = 40;
    ec_carry_table1(a, 2);
    EXPECT_DOUBLE_EQ(at(a, ec_element(1, 1, 2, 2)), 100);
    EXPECT_DOUBLE_EQ(at(a, ec_element(1, 2, 2, 2)), 200);
    EXPECT_DOUBLE_EQ(at(a, ec_element(1, 3, 2, 2)), 300);
    EXPECT_DOUBLE_EQ(at(a, ec_element(2, 1, 2, 2)), 8);
    EXPECT_DOUBLE_EQ(at(a, ec_element(1, 1, 4, 2)), 0);   // only the group passed
    ec_carry_table1(a, 4);
    EXPECT_DOUBLE_EQ(at(a, ec_element(1, 1, 4, 2)), 40);
    EXPECT_DOUBLE_EQ(at(a, ec_element(1, 2, 4, 2)), 0);
}

TEST(Equity, AbandoningAScreenRestoresThatScreenOnly) {
    Slots a(EC_SIZE, 0.0);
    for (int e = 1; e <= EC_SIZE; ++e) at(a, e) = e;
    const Slots before = a;
    for (double& v : a) v += 1000;   // edits on every screen
    ec_restore_screen(a, before, 3, 2);
    for (int e = 1; e <= EC_SIZE; ++e) {
        const bool on_screen = e >= ec_element(1, 1, 3, 2) && e <= ec_element(10, 3, 3, 2);
        EXPECT_DOUBLE_EQ(at(a, e), on_screen ? e : e + 1000) << "element " << e;
    }
    EXPECT_EQ(ec_screen_elements(4, 1).size(), 20u);
    EXPECT_EQ(ec_screen_elements(1, 2).size(), 30u);
}

}  // namespace
}  // namespace tlv::tax
