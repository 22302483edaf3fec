// The statement of changes in equity: two tables (the year before, the current year) of ten lines by
// four column groups (three columns each, the fourth group two columns and the line total), held as
// 220 elements over four EC records.
#pragma once
#include <array>
#include <vector>

#include "model/slots.h"

namespace tlv::tax {

using namespace model;   // the slot names of the record catalogue

inline constexpr int EC_LINES = 10;
inline constexpr int EC_GROUPS = 4;
// The screen row of each line (1-10).
inline constexpr std::array<int, EC_LINES> EC_LINE_ROWS = {7, 8, 9, 11, 13, 14, 16, 17, 18, 19};

// The element of line r (1-10), column c (1-3) of group g (1-4) in table t (1-2).
int ec_element(int line, int column, int group, int table);
// The entered columns of a group: 3, or 2 for the fourth.
int ec_columns(int group);

// The 220 elements from the four records (missing records are empty: zeros), and back.
Slots ec_join(const std::vector<Slots>& records);
std::vector<Slots> ec_split(const Slots& acambi);

// The subtotals of a column: lines 1-3 (row 10), lines 5-6 (row 12), lines 7-9 (row 15), lines
// 1-10 (row 20).
struct EcSubtotals {
    double lines_1_3 = 0;
    double lines_5_6 = 0;
    double lines_7_9 = 0;
    double total = 0;
};
EcSubtotals ec_column_subtotals(const Slots& acambi, int group, int column, int table);
// The total of a line over the whole table (the fourth group's third column), and the subtotals
// of those totals.
double ec_line_total(const Slots& acambi, int line, int table);
EcSubtotals ec_line_total_subtotals(const Slots& acambi, int table);

// After a table-1 screen: line 1 of each column of the group in table 2 := that column's total
// (lines 1-10) in table 1.
void ec_carry_table1(Slots& acambi, int group);

// The elements a screen (group, table) edits: lines 1-10 of its entered columns. Abandoning a
// screen restores these, and only these.
std::vector<int> ec_screen_elements(int group, int table);
void ec_restore_screen(Slots& acambi, const Slots& before, int group, int table);

}  // namespace tlv::tax
