// The special regimes' screens: cooperatives (CO), tax transparency (T2 and the partners' list),
// joint taxation (TR) and the regional distribution of the result (L6).
#include <array>
#include <string>
#include <vector>

#include "ui/context.h"
#include "ui/tables.h"
#include "entry/review.h"
#include "entry/rowlist.h"
#include "entry/taxdata.h"
#include "entry/taxscreen.h"
#include "model/declarant.h"
#include "model/records.h"
#include "tax/liquidation.h"
#include "tax/regimes.h"

namespace tlv {

using namespace model;

namespace {

constexpr int kLeftCol = 53, kRightCol = 66;

// ---- cooperatives: cooperative results on the left, other results on the right

std::vector<SlotCell> co_cells() {
    std::vector<SlotCell> c;
    // Rows 6-9: each column's result figure and the three amounts subtracted from it.
    const std::array<int, 4> left = {CO_COOP_RESULT, CO_COOP_SUBTRACTED[0], CO_COOP_SUBTRACTED[1], CO_COOP_SUBTRACTED[2]};
    const std::array<int, 4> right = {CO_OTHER_RESULT, CO_OTHER_SUBTRACTED[0], CO_OTHER_SUBTRACTED[1],
                                      CO_OTHER_SUBTRACTED[2]};
    for (std::size_t i = 0; i < left.size(); ++i) {
        c.push_back(tax_entered(6 + static_cast<int>(i), kLeftCol, left[i], 1));
        c.push_back(tax_entered(6 + static_cast<int>(i), kRightCol, right[i], 1));
    }
    c.push_back(tax_shown(10, kRightCol, CO_UNEXPLAINED));
    c.push_back(tax_shown(11, kLeftCol, CO_COOP_NET));
    c.push_back(tax_shown(11, kRightCol, CO_OTHER_NET));
    // Rows 12-16: the cooperative results' share of each adjustment line, the rest to the others.
    for (int s = CO_SHARE_FIRST; s <= CO_SHARE_LAST; ++s) {
        c.push_back(tax_entered(s + 2, kLeftCol, s, 2));
        c.push_back(tax_shown(s + 2, kRightCol, s + CO_OTHER_SHARE_OF));
    }
    c.push_back(tax_shown(17, kLeftCol, CO_COOP_BASE));
    c.push_back(tax_shown(17, kRightCol, CO_OTHER_BASE));
    return c;
}

// ---- transparency data: two blocks of four amounts with their percentages, two further amounts

std::vector<SlotCell> t2_cells() {
    std::vector<SlotCell> c;
    const struct {
        int row, amount, percent, group;
    } blocks[] = {{7, T2_AMOUNT_1, T2_PERCENT_1, 1}, {13, T2_AMOUNT_2, T2_PERCENT_2, 2}};
    for (const auto& b : blocks)
        for (int i = 0; i < T2_BLOCK; ++i) {
            c.push_back(tax_entered(b.row + i, 26, b.amount + i, b.group));
            c.push_back(tax_entered(b.row + i, 56, b.percent + i, b.group, kPercentPicture));
        }
    c.push_back(tax_entered(20, 66, T2_FOREIGN, 3));
    c.push_back(tax_entered(21, 66, T2_PAYMENTS, 3));
    return c;
}

// ---- joint taxation: volumes at column 49, percentages at column 63

std::vector<SlotCell> tr_cells() {
    std::vector<SlotCell> c = {tax_entered(6, 49, TR_VOLUME, 1), tax_entered(7, 49, TR_DEDUCTED, 1), tax_shown(8, 49, TR_NET)};
    for (int t = TR_FIRST_TERRITORY; t <= TR_LAST_TERRITORY; ++t) {
        c.push_back(tax_entered(t + 6, 49, t, 2));
        c.push_back(tax_shown(t + 6, 63, t + TR_PERCENT_OF, kPercentPicture));
    }
    c.push_back(tax_shown(14, 49, TR_STATE_VOLUME));
    c.push_back(tax_shown(14, 63, TR_STATE_PERCENT, kPercentPicture));
    return c;
}

// ---- the regional distribution: four territories and the total, ten lines on rows 9-18

constexpr int kTerritories = 4, kLines = 10;
int territory_col(int t) { return 14 + 13 * (t - 1); }

std::vector<SlotCell> l6_cells() {
    std::vector<SlotCell> c;
    // Row 8: the territories' percentages and their sum, right-aligned with the amounts below them.
    for (int t = 1; t <= kTerritories; ++t) c.push_back(tax_shown(8, territory_col(t), L6_FIRST_PERCENT + t - 1));
    c.push_back(tax_shown(8, kRightCol, L6_PERCENT_SUM));
    for (int line = 1; line <= kLines; ++line) {
        // Lines 2-4 (subtracted) are entered first, lines 6-9 (added) second, for the first three
        // territories; the fourth takes what they leave of the total.
        const int group = line >= 2 && line <= 4 ? 1 : line >= 6 && line <= 9 ? 2 : 0;
        for (int t = 1; t <= kTerritories; ++t) {
            const int e = line + kLines * (t - 1);
            c.push_back(group && t < kTerritories ? tax_entered(8 + line, territory_col(t), e, group)
                                                  : tax_shown(8 + line, territory_col(t), e));
        }
        c.push_back(tax_shown(8 + line, kRightCol, line + L6_TOTAL_OF));
    }
    return c;
}

}  // namespace

bool F_TLVCOOPE() {
    Program& p = prog();
    F_TITULO("CO");
    TaxRecord co = load_record<CO>(CO_SLOTS);
    const double year_result = p.A_DIST1[0];
    const bool unfinished = read_status(db(), p.MREGISLIS).ESTADO == "  ";
    const bool marked = tax::load_co(co.slots, year_result, unfinished);
    const TaxScreen screen{"ACOOPE", co_cells(),
                           [year_result](SlotScreen& s, int, int) { tax::compute_co(s.prov[0], year_result); }};
    const Review r = run_tax_screen(screen, co.slots);
    if (r == Review::Abandoned) return false;
    if (r == Review::Accepted && !marked) return true;
    return save_record<CO>(co.slots);
}

bool F_TRANS2() {
    F_TITULO("TF");
    TaxRecord t2 = load_record<T2>(T2_SLOTS);
    const Review r = run_tax_screen({"ATRANS", t2_cells()}, t2.slots);
    if (r == Review::Abandoned) return false;
    if (r == Review::Accepted) return true;
    return save_record<T2>(t2.slots);
}

bool F_TLVTRANS() {
    Program& p = prog();
    p.M_BASETRAN = tax::partners_base(read_amount_row<A6>(db(), static_cast<int>(p.MNUMERO)).value(A6_BASE),
                                      current_regime().tipotran);
    if (!F_TRANS2()) return true;
    set_deleted_hidden(false);
    texto_after("TF", 1);   // the partners' list is the block after the transparency data
    F_ENTRA(T1::code, "NO");
    set_deleted_hidden(true);
    return true;
}

bool F_TLVCONJU() {
    F_TITULO("TR");
    TaxRecord tr = load_record<TR>(TR_SLOTS);
    tax::load_tr(tr.slots);
    const TaxScreen screen{"ACONJU", tr_cells(), [](SlotScreen& s, int, int) { tax::compute_tr(s.prov[0]); }};
    const Review r = run_tax_screen(screen, tr.slots);
    if (r == Review::Abandoned) return false;
    if (r == Review::Accepted) return true;
    tax::store_tr(tr.slots);
    return save_record<TR>(tr.slots);
}

bool F_LIQCONJU() {
    F_TITULO("L6");
    Slots g = tax::load_l6(load_record<TR>(TR_SLOTS).slots, load_record<L5>(L5_SLOTS).slots,
                           load_record<L6>(L6_STORED).slots);
    const TaxScreen screen{"AGRUPO", l6_cells(), [](SlotScreen& s, int, int) { tax::compute_l6(s.prov[0]); }};
    const Review r = run_tax_screen(screen, g);
    if (r == Review::Abandoned) return false;
    if (r == Review::Accepted) return true;
    // The distribution is part of the liquidated declaration: its status stays as it is.
    return report_write(write_record<L6>(tax::store_l6(g))) && COMMIT_IF_ASKED();
}

}  // namespace tlv
