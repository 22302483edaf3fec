#include "entry/balance.h"

#include <vector>

#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/tables.h"
#include "entry/amounts.h"
#include "ui/declarant.h"
#include "entry/review.h"
#include "runtime/console/console.h"
#include "runtime/format/format.h"

namespace tlv {

namespace {

const char* const kDistPicture = "99999,999.99";

// ---- the balance sheet: assets (A_ACTI, 21 elements) on screens 1-3, equity and liabilities
// (A_PASI, 32 elements) on screens 4-7. Row 19 is the total of the screen's side; rows 20 and 21
// (the other side's total and the imbalance) are drawn by the screen's further figures.
using Rows = std::vector<AmountRow>;

const Rows& balance_rows(int screen) {
    static const Rows screens[7] = {
        {computed(6, 1, 10), computed(7, 1, 2), entered(8, 1), entered(9, 2), entered(10, 3), entered(11, 4),
         computed(12, 5, 6), entered(13, 5), entered(14, 6), computed(15, 7, 8), entered(16, 7), entered(17, 8),
         computed(19, 1, 21)},
        {computed(6, 1, 10), entered(7, 9), entered(8, 10), computed(10, 11, 21), entered(11, 11),
         computed(12, 12, 15), computed(13, 12, 13), entered(14, 12), entered(15, 13), entered(16, 14),
         entered(17, 15), computed(19, 1, 21)},
        {computed(6, 11, 21), computed(7, 16, 17), entered(8, 16), entered(9, 17), computed(10, 18, 19),
         entered(11, 18), entered(12, 19), entered(13, 20), entered(14, 21), computed(19, 1, 21)},
        {computed(6, 1, 13), computed(7, 1, 11), computed(8, 1, 2), entered(9, 1), entered(10, 2), entered(11, 3),
         computed(12, 4, 6), entered(13, 4), entered(14, 5), entered(15, 6), computed(19, 1, 32)},
        // Element 10, the result of the year, follows the profit and loss account: shown, never typed.
        {computed(6, 1, 13), computed(7, 1, 11), entered(8, 7), entered(9, 8), entered(10, 9), shown(11, 10),
         entered(12, 11), entered(13, 12), entered(14, 13), computed(19, 1, 32)},
        {computed(6, 14, 22), entered(7, 14), computed(8, 15, 17), entered(9, 15), entered(10, 16), entered(11, 17),
         entered(12, 18), entered(13, 19), entered(14, 20), entered(15, 21), entered(16, 22), computed(19, 1, 32)},
        {computed(6, 23, 32), entered(7, 23), computed(8, 24, 26), entered(9, 24), entered(10, 25), entered(11, 26),
         entered(12, 27), computed(13, 28, 30), entered(14, 28), entered(15, 29), entered(16, 30), entered(17, 31),
         entered(18, 32), computed(19, 1, 32)},
    };
    return screens[screen - 1];
}

// ---- the profit and loss account (A_RESU, 50 elements); row 21 of every screen is the result
// of the year.
const Rows& profit_rows(int screen) {
    static const Rows screens[6] = {
        {entered(6, 1), entered(7, 2), entered(8, 3), computed(9, 4, 9), entered(10, 4), entered(11, 5),
         entered(12, 6), entered(13, 7), entered(14, 8), entered(15, 9), computed(16, 10, 12), computed(17, 10, 11),
         entered(18, 10), entered(19, 11), entered(20, 12), computed(21, 1, 50)},
        {computed(7, 13, 19), entered(8, 13), entered(9, 14), entered(10, 15), entered(11, 16), entered(12, 17),
         entered(13, 18), entered(14, 19), entered(15, 20), entered(16, 21), entered(17, 22), entered(18, 23),
         computed(21, 1, 50)},
        // The operating result (row 15) covers every element this screen edits, so it is redrawn on
        // every validation.
        {computed(7, 24, 27), computed(8, 24, 25), entered(9, 24), entered(10, 25), computed(11, 26, 27),
         entered(12, 26), entered(13, 27), entered(14, 28), computed(15, 1, 28), computed(21, 1, 50)},
        {computed(7, 29, 33), computed(8, 29, 30), entered(9, 29), entered(10, 30), computed(11, 31, 32),
         entered(12, 31), entered(13, 32), entered(14, 33), computed(15, 34, 36), entered(16, 34), entered(17, 35),
         entered(18, 36), entered(19, 37), entered(20, 38), computed(21, 1, 50)},
        {computed(7, 39, 46), computed(8, 39, 42), entered(9, 39), entered(10, 40), entered(11, 41), entered(12, 42),
         computed(13, 43, 46), entered(14, 43), entered(15, 44), entered(16, 45), entered(17, 46),
         computed(21, 1, 50)},
        {computed(7, 47, 49), entered(8, 47), entered(9, 48), entered(10, 49), computed(11, 29, 49),
         computed(12, 1, 49), entered(13, 50), computed(21, 1, 50)},
    };
    return screens[screen - 1];
}

// ---- the distribution of results (A_DIST, 13 elements): the result of the year (element 1,
// shown), two further items of the base (2, 3), eight applications (4-11) and the remainder (12,
// derived). Computed values stand one column right of the fields, in a narrower picture.
const Rows& distribution_rows() {
    static const Rows rows = {
        computed(7, 1, 1, kDistPicture, 1), entered(8, 2, 1), entered(9, 3, 1), entered(12, 4, 2),
        entered(13, 5, 2), entered(14, 6, 2), entered(15, 7, 2), entered(16, 8, 2), entered(17, 9, 2),
        entered(18, 10, 2), entered(19, 11, 2),
    };
    return rows;
}

double base_of(const std::vector<double>& d) { return r2(d[0] + sum_r2(d, 2, 3)); }
double applied_of(const std::vector<double>& d) { return r2(d[3] + sum_r2(d, 5, 11)); }
double remainder_of(const std::vector<double>& d) { return r2(base_of(d) - applied_of(d)); }

// After an accepted change of the profit and loss account: the result of the year into the
// balance sheet and the distribution, and the remainder of the distribution derived again.
void carry_result(const std::vector<double>& resu, std::vector<double>& pasi, std::vector<double>& dist) {
    const double result = sum_r2(resu, 1, 50);
    pasi[9] = result;
    dist[0] = result;
    dist[11] = remainder_of(dist);
}

}  // namespace

// ---- balance sheet

bool F_BALA(const std::string& key, int screen, bool& M_GRABA) {
    Program& p = prog();
    Console& c = console();
    F_TITULO(key);
    const bool assets = screen <= 3;
    if (screen == 4) {
        p.A_PASI1[9] = sum_r2(p.A_RESU1, 1, 50);
        p.A_PASI2[9] = sum_r2(p.A_RESU2, 1, 50);
    }
    std::vector<double>& work1 = assets ? p.A_ACTI1 : p.A_PASI1;
    std::vector<double>& work2 = assets ? p.A_ACTI2 : p.A_PASI2;
    const int lines = assets ? 21 : 32;
    // The other side's totals: shown at row 20; the base of the imbalance (negated on the asset
    // screens, so that the imbalance is always assets minus equity and liabilities).
    double other[2] = {assets ? sum_r2(p.A_PASI1, 1, 32) : sum_r2(p.A_ACTI1, 1, 21),
                       assets ? sum_r2(p.A_PASI2, 1, 32) : sum_r2(p.A_ACTI2, 1, 21)};
    TwoYearScreen s(balance_rows(screen), work1, work2, [&c, assets, lines, other](int year, int, std::vector<double>& prov) {
        const int col = TwoYearScreen::kColumns[year - 1];
        const double base = assets ? -other[year - 1] : other[year - 1];
        const double total = sum_r2(prov, 1, lines);
        c.write_at(20, col, amount_text(other[year - 1]));
        c.write_at(21, col, amount_text(r2(assets ? base + total : base - total)));
    });
    s.redraw_all();
    Review r = s.review();
    if (r == Review::Abandoned) return false;
    if (r == Review::AcceptedEdited) {
        M_GRABA = true;
        work1 = s.prov[0];
        work2 = s.prov[1];
    }
    return true;
}

bool ENTRABAL() {
    Program& p = prog();
    bool M_GRABA = false;   // a screen of the sequence was accepted after editing: the sequence stores
    select_area("DATOS");
    bool ok = F_BALA("B ", 1, M_GRABA);
    for (int screen = 2; ok && screen <= 7; ++screen) ok = F_BALA("NO", screen, M_GRABA);
    if (M_GRABA) {
        const int n = static_cast<int>(p.MNUMERO);
        if (!SAVE_DECLARATION(model::Reset::All, [&] { return model::save_balance(db(), n, p.D); })) {
            // Not saved: the working arrays go back to what the tables hold.
            F_DATOSINI(n);
            return false;
        }
    }
    return ok;
}

// ---- profit and loss

bool F_PERD(const std::string& key, int screen, bool& M_GRABA) {
    Program& p = prog();
    F_TITULO(key);
    TwoYearScreen s(profit_rows(screen), p.A_RESU1, p.A_RESU2);
    s.redraw_all();
    Review r = s.review();
    if (r == Review::Abandoned) return false;
    if (r == Review::AcceptedEdited) {
        M_GRABA = true;
        p.A_RESU1 = s.prov[0];
        p.A_RESU2 = s.prov[1];
        carry_result(p.A_RESU1, p.A_PASI1, p.A_DIST1);
        carry_result(p.A_RESU2, p.A_PASI2, p.A_DIST2);
    }
    return true;
}

bool F_DISTR(const std::string& key, bool& M_GRABA) {
    Program& p = prog();
    Console& c = console();
    F_TITULO(key);
    // The distribution totals of one year: the base (row 10), the remainder, derived into element
    // 12 (row 20), and the total applied, which equals the base (row 21).
    TwoYearScreen s(distribution_rows(), p.A_DIST1, p.A_DIST2, [&c](int year, int, std::vector<double>& prov) {
        const int col = TwoYearScreen::kColumns[year - 1] + 1;
        prov[11] = remainder_of(prov);
        c.write_at(10, col, TRANSFORM(base_of(prov), kDistPicture));
        c.write_at(20, col, TRANSFORM(prov[11], kDistPicture));
        c.write_at(21, col, TRANSFORM(r2(applied_of(prov) + prov[11]), kDistPicture));
    });
    s.redraw_all();
    Review r = s.review();
    if (r == Review::Abandoned) return false;
    if (r == Review::AcceptedEdited) {
        M_GRABA = true;
        p.A_DIST1 = s.prov[0];
        p.A_DIST2 = s.prov[1];
    }
    return true;
}

bool ENTRAPER() {
    Program& p = prog();
    bool M_GRABA = false;   // a screen of the sequence was accepted after editing: the sequence stores
    select_area("DATOS");
    bool ok = F_PERD("PE", 1, M_GRABA);
    for (int screen = 2; ok && screen <= 6; ++screen) ok = F_PERD("NO", screen, M_GRABA);
    if (ok) ok = F_DISTR("NO", M_GRABA);
    if (M_GRABA) {
        const int n = static_cast<int>(p.MNUMERO);
        if (!SAVE_DECLARATION(model::Reset::All, [&] { return model::save_profit(db(), n, p.D); })) {
            F_DATOSINI(n);
            return false;
        }
    }
    return ok;
}

}  // namespace tlv
