// The deduction screens: eleven screens over the records D5, D1, D2, D3, D7, D8, D4 and D6, each a
// table of cells over its record. A screen saves only after an editable pass; saving refreshes the
// deduction totals A_DEDUC and raises the flags of the optional return pages.
#include <string>
#include <vector>

#include "ui/context.h"
#include "ui/tables.h"
#include "entry/taxdata.h"
#include "entry/taxscreen.h"
#include "model/layouts.h"
#include "runtime/console/console.h"
#include "tax/deductions.h"

namespace tlv {

using namespace model;

namespace {

constexpr const char* kRatePicture = "99.99";   // the percentages of D7 and D8

// Two entered slots on a row: `left` at column 40, `right` at column 66.
void pair(std::vector<SlotCell>& cells, int row, int left, int right, int group = 1) {
    cells.push_back(tax_entered(row, 40, left, group));
    cells.push_back(tax_entered(row, 66, right, group));
}
// Slots first..last down a column from `row`.
void column(std::vector<SlotCell>& cells, int row, int col, int first, int last, int group = 1,
            const char* picture = kTaxPicture) {
    for (int k = first; k <= last; ++k) cells.push_back(tax_entered(row + k - first, col, k, group, picture));
}
// The base, percentage and pending amount of the lines of D7 and D8, row by row.
void rate_lines(std::vector<SlotCell>& cells, int row, int rows, int base, int rate, int pending) {
    for (int i = 0; i < rows; ++i) {
        cells.push_back(tax_entered(row + i, 23, base + i));
        cells.push_back(tax_entered(row + i, 38, rate + i, 1, kRatePicture));
        cells.push_back(tax_entered(row + i, 44, pending + i));
    }
}

// A deduction screen: its record, its block among the deduction screens of the text table (the
// cooperative variant of D5 is the second block), the size of its working array and its fields.
struct DeductionScreen {
    int type, screen, block, slots;
};
constexpr DeductionScreen kScreens[] = {
    {5, 1, 1, 30}, {1, 1, 3, 34}, {1, 2, 4, 34}, {2, 1, 5, 70},  {2, 2, 6, 70}, {2, 3, 7, 70},
    {3, 1, 8, 32}, {7, 1, 9, 60}, {8, 1, 10, 40}, {4, 1, 11, 24}, {6, 1, 12, 40},
};

std::vector<SlotCell> deduction_cells(int type, int screen, bool coop) {
    std::vector<SlotCell> c;
    switch (type) {
    case 5:
        if (coop) {
            for (int j = 1; j <= D5_LAST_COOP / 2; ++j) pair(c, 5 + j, 2 * j - 1, 2 * j);
        } else {
            for (int j = 1; j <= D5_LAST_BASE / 2; ++j) pair(c, 5 + j, 2 * j - 1, 2 * j);
            c.push_back(tax_entered(17, 66, D5_LAST_BASE));
        }
        break;
    case 1:
        if (screen == 1) {
            for (int j = 0; j < 3; ++j) pair(c, 6 + j, 2 + 2 * j, 3 + 2 * j);
            c.push_back(tax_entered(9, 66, D1_FIRST_GROUP_LAST));
        } else {
            for (int j = 0; j < 4; ++j) pair(c, 6 + j, 9 + 2 * j, 10 + 2 * j);
            const int lines[][2] = {{17, 20}, {23, 26}, {29, 32}, {18, 19}, {21, 22},
                                    {24, 25}, {27, 28}, {30, 31}, {33, 34}};
            for (int j = 0; j < 9; ++j) pair(c, 10 + j, lines[j][0], lines[j][1]);
        }
        break;
    case 2:
        if (screen == 1) {
            c.push_back(tax_entered(6, 26, D2_DECIDER));
            column(c, 8, 40, 1, 14);
            column(c, 8, 66, 15, 26, 2);
        } else if (screen == 2) {
            column(c, 8, 13, 27, 37);
            column(c, 8, 40, 38, 48);
            column(c, 8, 66, 49, D2_RESEARCH_LAST);
        } else {
            column(c, 8, 40, D2_FIRST_AT_80, D2_LAST_AT_80);
            for (int k = D2_FIRST_REDUCED; k <= D2_LAST_REDUCED; ++k) c.push_back(tax_shown(8 + k - D2_FIRST_REDUCED, 66, k));
        }
        break;
    case 3:
        for (int j = 0; j < 6; ++j) pair(c, 5 + j, 1 + 2 * j, 2 + 2 * j);
        c.push_back(tax_entered(12, 55, D3_SHOWN));
        for (int j = 0; j < 7; ++j) pair(c, 14 + j, D3_SECOND_FIRST + 2 * j, D3_SECOND_FIRST + 1 + 2 * j, 2);
        break;
    case 7:
        rate_lines(c, 6, D7_PENDING_LAST - D7_PENDING_FIRST + 1, D7_BASE_FIRST, D7_RATE_FIRST, D7_PENDING_FIRST);
        c.push_back(tax_entered(14, 38, D7_BLOCK_RATE, 1, kRatePicture));
        rate_lines(c, 15, D7_BLOCK2_LAST - D7_BLOCK2_FIRST + 1, D7_BASE2_FIRST, D7_RATE2_FIRST, D7_BLOCK2_FIRST);
        c.push_back(tax_entered(20, 38, D7_BLOCK2_RATE, 1, kRatePicture));
        c.push_back(tax_entered(21, 23, D7_SINGLE));
        break;
    case 8:
        rate_lines(c, 6, D8_BLOCK1_LAST - D8_BLOCK1_FIRST + 1, D8_BASE1_FIRST, D8_RATE1_FIRST, D8_BLOCK1_FIRST);
        rate_lines(c, 15, D8_BLOCK2_LAST - D8_BLOCK2_FIRST + 1, D8_BASE2_FIRST, D8_RATE2_FIRST, D8_BLOCK2_FIRST);
        c.push_back(tax_entered(19, 23, D8_SINGLES_FIRST, 2));
        c.push_back(tax_entered(20, 23, D8_SINGLES_LAST, 2));
        break;
    case 4:
        c.push_back(tax_entered(5, 48, D4_DECIDER));
        column(c, 6, 35, D4_GROUP_FIRST, D4_GROUP_LAST);
        column(c, 12, 66, 1, D4_LINES_LAST, 2);
        break;
    case 6:
        for (int l = D6_FIRST_LINE; l <= D6_LAST_LINE; ++l) {
            const int row = 8 + l - D6_FIRST_LINE;
            c.push_back(tax_entered(row, 16, l));
            c.push_back(tax_entered(row, 29, l + D6_INVESTED_OF));
            c.push_back(tax_entered(row, 44, l + D6_INVESTED2_OF));
        }
        c.push_back(tax_entered(13, 29, D6_FIRST_SINGLE));
        c.push_back(tax_entered(13, 44, D6_LAST_AMOUNT));
        break;
    default:
        break;
    }
    return c;
}

const DeductionScreen* find_screen(int type, int screen) {
    for (const DeductionScreen& d : kScreens)
        if (d.type == type && d.screen == screen) return &d;
    return nullptr;
}

// The background: the first screen by its key (a cooperative's variant of it drawn over its lines);
// every other one as the block that follows the one before it.
void draw_background(const DeductionScreen& d, bool coop) {
    draw_block("D ", d.block);
    if (d.block == 1 && coop) draw_next_lines();
}

// The flags of the current declarant as the deduction rules raise them, and back.
void raise_flags(int type, const Slots& record, bool coop) {
    Program& p = prog();
    tax::DeductionFlags f;
    for (int k = 1; k <= 7; ++k) f.regdedu[static_cast<std::size_t>(k)] = p.M_REGDEDU[k - 1] == "+";
    f.resercan = p.M_RESERCAN == "+";
    tax::raise_deduction_flags(type, record, coop, f);
    for (int k = 1; k <= 7; ++k)
        if (f.regdedu[static_cast<std::size_t>(k)]) p.M_REGDEDU[k - 1] = "+";
    if (f.resercan) p.M_RESERCAN = "+";
}

}  // namespace

bool F_DEDUC(int type, int screen) {
    Program& p = prog();
    const DeductionScreen* d = find_screen(type, screen);
    if (!d) return true;
    const bool coop = is_cooperative();
    draw_background(*d, coop);
    const std::string record = "D" + std::to_string(type);
    TaxRecord rec = load_record(record, d->slots);

    std::vector<tax::Shown> shown;
    TaxScreen s{"ADEDUC", deduction_cells(type, screen, coop),
                [&shown, type, screen, coop](SlotScreen& sc, int, int) {
                    shown = tax::compute_deduction_screen(type, screen, sc.prov[0], prog().A_DEDUC, coop);
                },
                [&shown](SlotScreen&, int, int) {
                    for (const tax::Shown& v : shown) console().write_at(v.row, v.col, amount_text(v.value, kTaxPicture));
                }};
    const Review r = run_tax_screen(s, rec.slots);
    if (r == Review::Abandoned) return false;
    // Accepted as shown: nothing is saved and nothing else changes.
    if (r == Review::Accepted) return true;
    if (!save_record(record, rec.slots)) return false;
    tax::update_deduction_totals(type, rec.slots, p.A_DEDUC);
    raise_flags(type, rec.slots, coop);
    return true;
}

bool F_TLVDEDUC() {
    select_area(kDatos.alias);
    for (const DeductionScreen& d : kScreens)
        if (!F_DEDUC(d.type, d.screen)) break;
    return true;
}

}  // namespace tlv
