/*
 * Lays out the annual statements' pages as tables with one entry per caption. Each StatementLine
 * of kAssets, kLiabilities and kProfit stands for one caption of its screen-text block.
 * statement() walks a table into a Builder and, for each entry, writes an empty line, a header or
 * summed figures, or passes the caption over when the entry belongs to the other view. The
 * distribution of the result and the changes in equity build their lines by hand, in caption
 * order. Each page routine positions the captions with page_key, then hands the built page to
 * show_lines. The lines must consume their block's captions one per line, in order; the
 * static_asserts check the table-driven blocks by count.
 */
#include "pages/statements.h"

#include <algorithm>

#include "ui/context.h"
#include "ui/tables.h"
#include "model/records.h"
#include "pages/lines.h"
#include "tax/equity.h"

namespace tlv {

namespace {

using pagelines::Builder;
using pagelines::amount_at;
using pagelines::text_at;

// Which view writes a line: Return is the one-year view and Accounts the two-year view; in the
// other view the line is passed over, so its caption is still consumed.
enum class Shown { Both, Return, Accounts };
enum class Kind { Caption, Header, Sum };

// One caption line of a statement: a caption, the header of the years' columns, or the sum of a run
// of elements of one array (a detail line or a total), with the screenfuls it ends in each view.
struct StatementLine {
    Kind kind;
    // The sum covers elements first to last of the year's array, both ends included; captions and
    // headers leave them at zero.
    int first = 0, last = 0;
    bool detail = false;
    Shown shown = Shown::Both;
    bool grand = false;       // the balance sheet's two grand totals
    bool pause_one = false;   // ends a screenful of the return page
    bool pause_two = false;   // ends a screenful of the accounts page
    bool two_year_totals = false;   // a detail line the accounts page writes at the totals' columns
};

// Short builders that keep the tables readable: C is a caption, H the header, T a total and D a
// detail; P, G and W wrap a line to add a pause, mark a grand total or move a detail to the
// totals' columns.
constexpr StatementLine C(Shown s = Shown::Both) { return {Kind::Caption, 0, 0, false, s}; }
constexpr StatementLine H() { return {Kind::Header}; }
constexpr StatementLine T(int a, int b, Shown s = Shown::Both) { return {Kind::Sum, a, b, false, s}; }
constexpr StatementLine D(int a, int b, Shown s = Shown::Both) { return {Kind::Sum, a, b, true, s}; }
// By default the line ends a screenful in both views; P(l, true, false) pauses only in the
// one-year view.
constexpr StatementLine P(StatementLine l, bool one = true, bool two = true) {
    l.pause_one = one;
    l.pause_two = two;
    return l;
}
constexpr StatementLine G(StatementLine l) {
    l.grand = true;
    return l;
}
// The reserves' details 4, 5 and 6 of the accounts page stand in the totals' columns.
constexpr StatementLine W(StatementLine l) {
    l.two_year_totals = true;
    return l;
}
constexpr Shown R = Shown::Return;
constexpr Shown A = Shown::Accounts;

// The balance sheet: assets (lines 1-36) then equity and liabilities (37-80).
constexpr StatementLine kAssets[] = {
    C(), C(), H(),
    T(1, 10), T(1, 2), D(1, 1, R), D(2, 2, R), T(3, 3), T(4, 4), T(5, 6), D(5, 5, R), D(6, 6, R),
    T(7, 8), D(7, 7, R), D(8, 8, R), T(9, 9), T(10, 10), P(C()),
    T(11, 21), T(11, 11), T(12, 15), D(12, 13), D(12, 12), D(13, 13), D(14, 14), D(15, 15),
    T(16, 17), D(16, 16, R), D(17, 17, R), T(18, 19), D(18, 18, R), D(19, 19, R), T(20, 20), T(21, 21),
    G(T(1, 21)), P(C()),
};
// Its element numbers restart at 1 because balance_lines sums them from the liabilities' own
// arrays, A_PASI1 and A_PASI2.
constexpr StatementLine kLiabilities[] = {
    H(), T(1, 13), T(1, 11), T(1, 2), D(1, 1), D(2, 2), T(3, 3), T(4, 6), W(D(4, 4)), W(D(5, 5)), W(D(6, 6)),
    T(7, 7), T(8, 8), T(9, 9), T(10, 10), T(11, 11), T(12, 12), P(T(13, 13)),
    T(14, 22), T(14, 14), T(15, 17), D(15, 15), D(16, 16), D(17, 17), T(18, 18), T(19, 19), T(20, 20),
    T(21, 21), P(T(22, 22)),
    T(23, 32), T(23, 23), T(24, 26), D(24, 24), D(25, 25), D(26, 26), T(27, 27), T(28, 30), D(28, 29),
    D(28, 28), D(29, 29), D(30, 30), T(31, 31), T(32, 32), P(G(T(1, 32))),
};
// The profit and loss account.
constexpr StatementLine kProfit[] = {
    C(), C(), H(), C(),
    T(1, 1), T(2, 2), T(3, 3),
    T(4, 9), D(4, 4, R), D(5, 5, R), C(R), D(6, 6, R), D(7, 7, R), C(R), D(8, 8, R), P(D(9, 9, R), true, false),
    T(10, 12), D(10, 11, R), D(10, 10, R), D(11, 11, R), D(12, 12, R),
    T(13, 19), D(13, 13, R), D(14, 14, R), D(15, 15, R), D(16, 16, R), D(17, 17, R), D(18, 18, R), D(19, 19, R),
    T(20, 20), T(21, 21), T(22, 22), P(T(23, 23), true, false),
    T(24, 27), D(24, 25, R), D(24, 24, R), D(25, 25, R), D(26, 27, R), D(26, 26, R), D(27, 27, R),
    T(28, 28), P(T(1, 28)),
    T(29, 33), D(29, 30, R), D(29, 29, R), D(30, 30, R), D(31, 32, R), D(31, 31, R), D(32, 32, R), D(33, 33, R),
    D(33, 33, A), D(29, 32, A),
    T(34, 36), D(34, 34, R), D(35, 35, R), P(D(36, 36, R), true, false),
    T(37, 37), T(38, 38),
    T(39, 46), D(39, 42, R), D(39, 39, R), D(40, 40, R), D(41, 41, R), D(42, 42, R), D(43, 46, R), D(43, 43, R),
    D(44, 44, R), D(45, 45, R), P(D(46, 46, R), true, false),
    T(47, 49), D(47, 47), D(48, 48), D(49, 49), T(29, 49), T(1, 49), T(50, 50), T(1, 50), P(C()),
};
// The tables must match their caption blocks line for line: one entry more or fewer would put
// every later figure under the wrong caption. The balance sheet's two tables share one block.
static_assert(std::size(kAssets) + std::size(kLiabilities) == kBalanceCaptions);
static_assert(std::size(kProfit) == kProfitCaptions);

// Both years use the same element ranges; previous is read only in the two-year view.
void statement(Builder& b, const StatementLine* lines, size_t n, const std::vector<double>& current,
               const std::vector<double>& previous, bool two_years) {
    for (size_t i = 0; i < n; ++i) {
        const StatementLine& l = lines[i];
        // A Return line shows only when two_years is false, and an Accounts line only when it is
        // true, because false == !two_years holds just when two_years is set.
        const bool shown = l.shown == Shown::Both || (l.shown == Shown::Return) == !two_years;
        if (!shown) {
            // The caption is consumed without a row, which keeps the following lines aligned with
            // their captions.
            b.skip(1);
        } else if (l.kind == Kind::Caption) {
            b.line();
        } else if (l.kind == Kind::Header) {
            // Only the two-year view writes a heading, the previous year's at column 67; the
            // one-year view writes the caption alone.
            b.line(two_years ? std::vector<pages::Field>{text_at(kPreviousHeaderCol, kPreviousHeader)}
                             : std::vector<pages::Field>{});
        } else if (two_years) {
            // A line marked by W is a detail that this view places at the totals' columns 52 and
            // 65 instead of 49 and 62.
            const bool detail = l.detail && !l.two_year_totals;
            b.line({amount_at(detail ? kCurrentDetail : kCurrentTotal, sum_r2(current, l.first, l.last)),
                    amount_at(detail ? kPreviousDetail : kPreviousTotal, sum_r2(previous, l.first, l.last))});
        } else {
            // Example: G(T(1, 21)) writes elements 1 to 21 summed at column 51, D(12, 13) writes
            // elements 12 and 13 at column 49, and T(3, 3) writes element 3 at column 52.
            const int col = l.grand ? kOneYearGrand : l.detail ? kOneYearDetail : kOneYearTotal;
            b.line({amount_at(col, sum_r2(current, l.first, l.last))});
        }
        // The flag for the current view is checked even for a passed-over line; the tables give no
        // such line a pause in the view that passes it.
        if (two_years ? l.pause_two : l.pause_one) b.pause();
    }
}

}  // namespace

// Assets and then liabilities go into one Builder, so the 80 captions of "b " form a single page.
pages::DevicePage balance_lines(const model::Declarant& d, bool two_years) {
    Builder b;
    statement(b, kAssets, std::size(kAssets), d.A_ACTI1, d.A_ACTI2, two_years);
    statement(b, kLiabilities, std::size(kLiabilities), d.A_PASI1, d.A_PASI2, two_years);
    return b.done();
}

pages::DevicePage profit_lines(const model::Declarant& d, bool two_years) {
    Builder b;
    statement(b, kProfit, std::size(kProfit), d.A_RESU1, d.A_RESU2, two_years);
    return b.done();
}

// Writes the 16 captions of the distribution: elements 1-3 and their base, a blank caption, the
// sum of 4-6 and those elements, elements 7-10, the remainder, element 11, and the base again,
// ending with a pause.
pages::DevicePage distribution_lines(const model::Declarant& d, bool two_years) {
    // Elements 1-3 (the base) never show below zero; in the return every element.
    struct Year {
        std::vector<double> e;   // elements 1-11 as shown
        double base = 0, to_six = 0, applied = 0;
    };
    auto year = [&](const std::vector<double>& dist) {
        Year y;
        // Twelve slots, so elements keep their 1-based numbers; slot 0 stays zero and unused.
        y.e.assign(12, 0.0);
        for (int k = 1; k <= 11; ++k) {
            const double v = r2(model::at(dist, k));
            // Example: -50 for element 5 shows as 0 in the return view and as -50 in the accounts
            // view; for element 2 it is 0 in both.
            y.e[static_cast<size_t>(k)] = (k <= 3 || !two_years) ? std::max(0.0, v) : v;
        }
        y.base = r2(y.e[1] + y.e[2] + y.e[3]);
        y.to_six = r2(y.e[4] + y.e[5] + y.e[6]);
        // applied adds elements 4 to 11, rounding after each addition; it is what the remainder
        // line subtracts from the base.
        for (int k = 4; k <= 11; ++k) y.applied = r2(y.applied + y.e[static_cast<size_t>(k)]);
        return y;
    };
    const Year cur = year(d.A_DIST1), prev = year(d.A_DIST2);
    // One year writes every figure at the totals' column 52; two years write the current year at
    // 49 and the previous one at 65.
    const int col = two_years ? kCurrentDetail : kOneYearTotal;
    const int col_prev = kPreviousTotal;
    // The rows of elements 4-6 use column 46 and, in two years, column 62 for the previous year.
    const int col_six = 46, col_six_prev = 62;
    auto row = [&](double c, double p, bool six = false) {
        std::vector<pages::Field> f{amount_at(six ? col_six : col, c)};
        if (two_years) f.push_back(amount_at(six ? col_six_prev : col_prev, p));
        return f;
    };
    Builder b;
    for (int k = 1; k <= 3; ++k) b.line(row(cur.e[static_cast<size_t>(k)], prev.e[static_cast<size_t>(k)]));
    b.line(row(cur.base, prev.base));
    b.line();
    b.line(row(cur.to_six, prev.to_six));
    for (int k = 4; k <= 6; ++k) b.line(row(cur.e[static_cast<size_t>(k)], prev.e[static_cast<size_t>(k)], true));
    for (int k = 7; k <= 10; ++k) b.line(row(cur.e[static_cast<size_t>(k)], prev.e[static_cast<size_t>(k)]));
    // The remainder never goes below zero: a base of 1000 with 700 applied gives 300, and with
    // 1200 applied gives 0.
    b.line(row(std::max(0.0, r2(cur.base - cur.applied)), std::max(0.0, r2(prev.base - prev.applied))));
    b.line(row(cur.e[11], prev.e[11]));
    // The base is written a second time on the last caption, the line that carries the page's
    // pause.
    b.line(row(cur.base, prev.base)).pause();
    return b.done();
}

bool VISSO3() {
    page_key("b ");
    return show_lines(balance_lines(prog().D, false));
}

bool VISSO7() {
    page_key("pe");
    // The distribution continues the "pe" block after the profit and loss account's 78 captions;
    // the && leaves it unshown when the user ended the first page.
    return show_lines(profit_lines(prog().D, false)) && show_lines(distribution_lines(prog().D, false));
}

// ---------------------------------------------------------------- changes in equity

pages::DevicePage equity_lines(const model::Slots& acambi, int group, int table, bool accounts, ViewTarget target) {
    using namespace tax;
    // The print file and the printer both count as printing.
    const bool printing = target != ViewTarget::Screen;
    const int columns = ec_columns(group);
    // Column c of the group goes at kCols[c - 1]; with two columns, the third place holds each
    // line's total.
    static constexpr int kCols[3] = {36, 51, 66};
    std::vector<EcSubtotals> subs;
    // Each column's subtotals are computed once, before any line, and the subtotal lambda reads
    // them.
    for (int c = 1; c <= columns; ++c) subs.push_back(ec_column_subtotals(acambi, group, c, table));
    const EcSubtotals line_totals = ec_line_total_subtotals(acambi, table);
    const bool totals_column = columns == 2;   // the fourth group: each line's total over the table

    auto line_of = [&](int r) {
        std::vector<pages::Field> f;
        for (int c = 1; c <= columns; ++c) f.push_back(amount_at(kCols[c - 1], at(acambi, ec_element(r, c, group, table))));
        if (totals_column) f.push_back(amount_at(kCols[2], ec_line_total(acambi, r, table)));
        return f;
    };
    // which names one member of EcSubtotals, so a single lambda writes any subtotal row from every
    // column's value and, with the totals column, from the line totals.
    auto subtotal = [&](double EcSubtotals::*which) {
        std::vector<pages::Field> f;
        for (int c = 1; c <= columns; ++c) f.push_back(amount_at(kCols[c - 1], subs[static_cast<size_t>(c - 1)].*which));
        if (totals_column) f.push_back(amount_at(kCols[2], line_totals.*which));
        return f;
    };

    Builder b;
    // Captions per group of 32: on the screen or in the return view a table takes 4 headings, 13
    // passed, 14 rows and a blank, which is 32; table 1 on the screen takes 18, which F_VISCAMB
    // rewinds. When the accounts view is printed, table 1 takes 4 + 13 = 17 and table 2 continues
    // with 15, again 32.
    if (!(table == 2 && accounts && printing)) b.captions(4);
    if (table == 2 && !(accounts && printing)) b.skip(13);
    b.line(line_of(1)).line(line_of(2)).line(line_of(3));
    b.line(subtotal(&EcSubtotals::lines_1_3));
    b.line(line_of(4));
    b.line(subtotal(&EcSubtotals::lines_5_6));
    b.line(line_of(5)).line(line_of(6));
    b.line(subtotal(&EcSubtotals::lines_7_9));
    b.line(line_of(7)).line(line_of(8)).line(line_of(9)).line(line_of(10));
    // On paper, table 1 leaves out its total row; on the screen both tables show it.
    if (!printing || table == 2) b.line(subtotal(&EcSubtotals::total));
    if (table == 2) b.line();
    // Each table ends with a pause, so on the screen each table is its own screenful.
    b.pause();
    return b.done();
}

namespace {

model::Slots load_acambi() {
    // Every EC row of the company numbered MNUMERO is read and joined into one set of slots; this
    // runs again for each table shown.
    std::vector<model::Slots> rows = model::read_amounts<model::EC>(db(), static_cast<int>(prog().MNUMERO));
    return tax::ec_join(rows);
}

}  // namespace

bool F_VISCAMB(int group, int table) {
    ViewOutput& o = view_output();
    // Page "3" is the accounts view's equity page, where both tables of each group are written.
    const bool accounts = o.page == "3";
    const bool ok = show_lines(equity_lines(load_acambi(), group, table, accounts, o.target));
    // On the screen the table of the year before shares its captions with the current year's.
    if (table == 1 && o.target == ViewTarget::Screen) o.captions.skip(-18);
    return ok;
}

bool VISSO10() {
    page_key("ec");
    const bool accounts = view_output().page == "3";
    // Groups go in order; in the accounts view each group's year-before table precedes its
    // current-year table, and the first page the user ends stops the loop with false.
    for (int g = 1; g <= tax::EC_GROUPS; ++g) {
        if (accounts && !F_VISCAMB(g, 1)) return false;
        if (!F_VISCAMB(g, 2)) return false;
    }
    return true;
}

}  // namespace tlv
