// The statement of changes in equity (declaration menu option 4): eight screens, one per column
// group and table, over the 220 elements of ACAMBI held in the four "EC" records.
//
// A screen is a table of slot cells over the one array ACAMBI: the entered columns of lines 1-10,
// the subtotals of each column (rows 10, 12, 15 and 20) and, for the fourth group, the total of
// each line over the whole table at column 66 with its subtotals. Table 2's line 1 is the closing
// total of table 1: it is carried after every table-1 screen and shown, never typed, on the
// table-2 screen. Abandoning a screen puts back that screen's elements only; the four records are
// written when some screen was accepted after an editable pass.
#include <array>
#include <string>
#include <vector>

#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/tables.h"
#include "entry/options.h"
#include "entry/review.h"
#include "entry/slotscreen.h"
#include "model/records.h"
#include "runtime/console/console.h"
#include "tax/equity.h"

namespace tlv {

namespace {

using tax::EcSubtotals;

// The screen texts of the first screen, under the record's own code.
const char* const kRecord = model::EC::code;

// The screen column of columns 1, 2 and 3 of a group; the fourth group's line totals stand in the
// third.
constexpr std::array<int, 3> kColumns = {36, 51, 66};

// The subtotal rows and the subtotal each one shows.
struct SubtotalRow {
    int row;
    double EcSubtotals::*value;
};
constexpr std::array<SubtotalRow, 4> kSubtotalRows = {{{10, &EcSubtotals::lines_1_3},
                                                       {12, &EcSubtotals::lines_5_6},
                                                       {15, &EcSubtotals::lines_7_9},
                                                       {20, &EcSubtotals::total}}};

// The row labels of a table: a letter at column 1 and a year at column 30 of rows 7, 10 and 20.
struct RowLabel {
    int row;
    const char* letter[2];   // table 1, table 2
    const char* year[2];
};
constexpr std::array<RowLabel, 3> kRowLabels = {{{7, {"A", "C"}, {"2017", "2018"}},
                                                 {10, {"B", "D"}, {"2018", "2019"}},
                                                 {20, {"C", "E"}, {"2018", "2019"}}}};

// The state of one run of the entry: the working array and whether a screen was accepted after
// an editable pass.
struct Equity {
    model::Slots ACAMBI;
    bool M_GRABA = false;
};

// The cells of the screen of (group, table) over array 0, ACAMBI.
std::vector<SlotCell> equity_cells(int group, int table) {
    std::vector<SlotCell> cells;
    const int columns = tax::ec_columns(group);
    for (int line = 1; line <= tax::EC_LINES; ++line) {
        const int row = tax::EC_LINE_ROWS[line - 1];
        for (int c = 1; c <= columns; ++c) {
            const int e = tax::ec_element(line, c, group, table);
            // Table 2's first line is table 1's closing total: shown, not typed.
            cells.push_back(table == 2 && line == 1 ? shown_cell(row, kColumns[c - 1], 0, e)
                                                    : entered_cell(row, kColumns[c - 1], 0, e));
        }
    }
    for (int c = 1; c <= columns; ++c)
        for (const SubtotalRow& s : kSubtotalRows)
            cells.push_back(value_cell(s.row, kColumns[c - 1], [group, c, table, s](const SlotScreen& screen) {
                return tax::ec_column_subtotals(screen.prov[0], group, c, table).*s.value;
            }));
    if (group == tax::EC_GROUPS) {
        for (int line = 1; line <= tax::EC_LINES; ++line)
            cells.push_back(value_cell(tax::EC_LINE_ROWS[line - 1], kColumns[2], [line, table](const SlotScreen& screen) {
                return tax::ec_line_total(screen.prov[0], line, table);
            }));
        for (const SubtotalRow& s : kSubtotalRows)
            cells.push_back(value_cell(s.row, kColumns[2], [table, s](const SlotScreen& screen) {
                return tax::ec_line_total_subtotals(screen.prov[0], table).*s.value;
            }));
    }
    return cells;
}

// One screen: the background (a table-1 screen draws it from the screen-text table, a table-2
// screen keeps it and puts its own number in the title), the row labels, the cells and the review
// cycle. False when abandoned; the screen's elements are then what they were on entering it.
bool F_CAMB(Equity& e, const std::string& key, int group, int table) {
    Console& c = console();
    if (table == 1) {
        F_TITULO(key);
    } else {
        colour_frame();
        c.write_at(3, 59, std::to_string(group * 2));
        colour_normal();
    }
    for (const RowLabel& l : kRowLabels) {
        c.write_at(l.row, 1, l.letter[table - 1]);
        c.write_at(l.row, 30, l.year[table - 1]);
    }
    const model::Slots before = e.ACAMBI;
    SlotScreen s(equity_cells(group, table), {e.ACAMBI}, {"ACAMBI"});
    s.redraw_all();
    const Review r = s.review();
    e.ACAMBI = s.prov[0];
    if (r == Review::Abandoned) tax::ec_restore_screen(e.ACAMBI, before, group, table);
    if (r == Review::AcceptedEdited) e.M_GRABA = true;
    if (table == 1) tax::ec_carry_table1(e.ACAMBI, group);
    return r != Review::Abandoned;
}

}  // namespace

bool ENTRACAM() {
    const int n = static_cast<int>(prog().MNUMERO);
    Equity e;
    e.ACAMBI = tax::ec_join(model::read_amounts<model::EC>(db(), n));
    bool ok = true;
    for (int screen = 0; ok && screen < 2 * tax::EC_GROUPS; ++screen)
        ok = F_CAMB(e, screen == 0 ? kRecord : "NO", screen / 2 + 1, screen % 2 + 1);
    if (e.M_GRABA &&
        !SAVE_DECLARATION(model::Reset::All, [n, &e] { return model::write_amounts<model::EC>(db(), n, tax::ec_split(e.ACAMBI)); }))
        return false;
    return ok;
}

}  // namespace tlv
