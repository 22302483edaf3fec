// The pages of the return that are not annual statements: identification (1, 2), adjustments and
// liquidation (12 to 14), negative bases and deductions (15 to 17), special regimes (21 to 26).
// Each page is built from the declarant as the outputs read it and written line by line.
#include <algorithm>
#include <array>

#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/tables.h"
#include "model/listrows.h"
#include "model/view.h"
#include "pages/lines.h"
#include "return/offsets.h"
#include "return/view.h"
#include "tax/adjust.h"
#include "tax/liquidation.h"
#include "tax/regimes.h"

namespace tlv {

namespace {

using namespace model;
using pagelines::amount_at;
using pagelines::Builder;
using pagelines::text_at;
using pagelines::total_at;
using Fields = std::vector<pages::Field>;

// Each page builds its own view from the database, the program's MNUMERO as an int and the
// declarant record prog().D.
model::DeclarantView declarant() { return model::DeclarantView(db(), static_cast<int>(prog().MNUMERO), prog().D); }

// Columns of the liquidation pages: increases (left) and decreases or results (right).
constexpr int kLeft = 53, kRight = 66;
// Columns of the pending-amount tables: amount, applied, balance.
constexpr int kAmount = 40, kApplied = 53, kBalance = 66;

// A thin alias over AmountRow::value, so page code can read a slot by its index.
double slot(const AmountRow& r, int k) { return r.value(k); }
// Rounds the running sum with r2 after each slot, so a total matches the sum of the two-decimal
// values shown.
double sum(const AmountRow& r, std::initializer_list<int> ks) {
    double s = 0;
    for (int k : ks) s = r2(s + r.value(k));
    return s;
}
// Formats a percentage through STR with the given width and decimals; callers that divide by 100
// first pass a stored value scaled by 100.
std::string pct(double v, int width, int decimals) { return STR(v, width, decimals); }

// The officers (I4): pairs of the officer's row and the office data row, blank rows left out.
struct Officer {
    // The officer's own row; office is the row stored after it.
    Text<I4Officer> who;
    Text<I4Office> office;
};
// I4 rows come in pairs: an officer row at an even index, then its office row. A blank officer row
// drops the whole pair, and a last officer without a following row gets an empty office. Example:
// five rows give the pairs (0,1), (2,3) and (4, empty).
std::vector<Officer> officers(const DeclarantView& dv) {
    const auto& rows = dv.texts<I4>();
    std::vector<Officer> out;
    for (size_t i = 0; i < rows.size(); i += 2) {
        Text<I4Officer> who(rows[i]);
        if (model::list_row_empty(who.str())) continue;
        out.push_back({who, Text<I4Office>(i + 1 < rows.size() ? rows[i + 1] : std::string())});
    }
    return out;
}
// The non-blank rows of a list under its layout.
template <class S>
std::vector<Text<S>> list_rows(const DeclarantView& dv) {
    std::vector<Text<S>> out;
    for (const std::string& r : dv.texts<S>()) {
        Text<S> t(r);
        if (!model::list_row_empty(t.str())) out.push_back(t);
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- page 1

bool VISSO1() {
    page_key(" 1");
    const DeclarantView dv = declarant();
    const Declarant& d = prog().D;
    // The I3 text is read either way, but every mark below checks has_i3, so a missing
    // characteristics record gives blank marks.
    const bool has_i3 = !dv.texts<I3>().empty();
    const Text<I3First> i3 = dv.text<I3First>();
    // A mark of the characteristics record (blank without it): "X" when the flag is "+".
    auto flag = [&](int n) { return has_i3 && i3.text(I3First::flag(n)) == "+"; };
    auto x = [](bool on) { return std::string(on ? "X" : ""); };
    const std::string& regime = d.M_REGTRIBU;
    const std::string& type = d.M_TIPOTRAN;
    const AmountRow& l1 = dv.amounts<L1>().row();
    // A flag that may hold a digit: the digit itself ("1", "2"), "X" for "+".
    auto digit_or_x = [&](int n) {
        if (!has_i3) return std::string();
        // Example: "1" or "2" is written as it stands, "+" becomes "X", and any other value gives
        // an empty mark.
        const std::string v = i3.text(I3First::flag(n));
        return v == "1" || v == "2" ? v : x(v == "+");
    };
    // L and R are the columns of the left and right marks of the regime lines.
    constexpr int L = 38, R = 74;
    Builder b;
    b.line({text_at(24, dv.empre(empre::DELEG)), text_at(69, DTOC(dv.empre_date(empre::PERINI)))});
    b.line({text_at(24, dv.empre(empre::ADMIN)), text_at(69, DTOC(dv.empre_date(empre::PERFIN)))});
    b.line({text_at(24, dv.empre(empre::CODIGADM)), text_at(72, dv.empre(empre::PERIODO))});
    // Only the first two characters of the CNAE code are printed.
    b.line({text_at(69, dv.empre(empre::CNAE).substr(0, 2))});
    b.line({text_at(2, dv.empre(empre::NIF)), text_at(13, dv.empre(empre::NOMBRE))});
    b.line({text_at(2, dv.empre(empre::CODIGVIA)), text_at(9, dv.empre(empre::NOMBRVIA)), text_at(40, dv.empre(empre::NUMERVIA)),
            text_at(48, dv.empre(empre::ESCALVIA)), text_at(54, dv.empre(empre::PISOVIA)), text_at(60, dv.empre(empre::PUERTVIA)),
            text_at(67, dv.empre(empre::TELEFONO))});
    b.line({text_at(2, dv.empre(empre::MUNIC)), text_at(29, dv.empre(empre::PROVI)), text_at(51, dv.empre(empre::CODIGPOS))});
    // Complementary return ("1") or new return ("2").
    b.line({text_at(L, digit_or_x(8))}).pause();
    b.line({text_at(R, x(flag(7)))});
    // Each entry gives the left and right marks of one line, in page order. The first right mark
    // is set only when an L1 row exists and its base is zero or below.
    const std::pair<bool, bool> marks[] = {
        {regime == "1", l1.found && slot(l1, L1_BASE) <= 0},
        {regime == "2", flag(3)},
        {regime == "5", flag(9)},
        {regime == "6", flag(10)},
        {regime == "7", flag(11)},
        {false, flag(12)},   // left: flag 4, with its digit (below)
        {flag(6), flag(13)},
        {regime == "3" && type == "1", flag(14)},
        {regime == "3" && type == "3", flag(15)},
        {regime == "3" && type == "4", flag(16)},
        {regime == "3" && type == "5", flag(20)},
        {flag(5), d.M_REGGRUPO == "+"},
        {regime == "4" && type == "1", flag(17)},
        {regime == "4" && type == "2", flag(21)},
        {regime == "4" && type == "3", flag(23)},
        {regime == "8", has_i3 && i3.text(I3First::flag(22)) == "2"},
        {regime == "9", has_i3 && i3.text(I3First::flag(22)) == "1"},
    };
    // The sixth line, i == 5, takes its left mark from flag 4 through digit_or_x, so it can show a
    // digit. Its table entry is false.
    for (size_t i = 0; i < std::size(marks); ++i) {
        const std::string left = i == 5 ? digit_or_x(4) : x(marks[i].first);
        b.line({text_at(L, left), text_at(R, x(marks[i].second))});
    }
    b.pause();
    // The two staff values from I3 are blank without a characteristics record.
    b.line({text_at(64, has_i3 ? i3.text(I3First::staff(1)) : std::string())});
    b.line({text_at(64, has_i3 ? i3.text(I3First::staff(3)) : std::string())});
    const std::vector<Officer> all = officers(dv);
    // The first officer whose signs_cert is "+" is printed. Without one, an empty line is added so
    // the lines after it do not shift up.
    auto representative = std::find_if(all.begin(), all.end(), [](const Officer& o) { return o.who.text(I4Officer::signs_cert) == "+"; });
    if (representative != all.end())
        b.line({text_at(5, representative->who.text(I4Officer::name)), text_at(43, representative->who.text(I4Officer::nif))});
    else
        b.line();
    b.captions(5);
    // Up to three officers with signs_tax "+" are printed in list order; continue skips the rest
    // once three are shown. The count passed to captions and the officers shown always add up to
    // three.
    int shown = 0;
    for (const Officer& o : all) {
        if (o.who.text(I4Officer::signs_tax) != "+" || shown == 3) continue;
        b.line({text_at(2, o.who.text(I4Officer::nif)), text_at(13, o.who.text(I4Officer::name)), text_at(49, o.office.text(I4Office::appointed)),
                text_at(58, o.office.text(I4Office::notary))});
        ++shown;
    }
    b.captions(3 - shown);
    return show_lines(b.done());
}

// ---------------------------------------------------------------- page 2

bool VISSO2() {
    page_key(" 2");
    const DeclarantView dv = declarant();
    // P1, P2 and the officer block each get six rows, and entries past the sixth are not shown.
    constexpr int kRows = 6;
    Builder b;
    b.captions(2);
    int shown = 0;
    for (const Officer& o : officers(dv)) {
        const std::string office = o.who.text(I4Officer::office);
        // An officer row is shown only when its office is a single character among 1 to 9 or R.
        // For R an "X" is also written at column 17.
        if (office.size() != 1 || std::string("123456789R").find(office[0]) == std::string::npos || shown == kRows) continue;
        b.line({text_at(2, o.who.text(I4Officer::nif)), text_at(14, o.who.text(I4Officer::person)), text_at(17, office == "R" ? "X" : ""),
                text_at(19, o.who.text(I4Officer::name)), text_at(56, o.office.text(I4Office::address)), text_at(73, o.office.text(I4Office::province))});
        ++shown;
    }
    b.captions(kRows - shown);
    b.captions(2);
    const std::vector<Text<P1>> p1 = list_rows<P1>(dv);
    // Lists shorter than six rows are padded with empty lines, so the next block starts at the
    // same place.
    for (int i = 0; i < kRows; ++i) {
        if (i >= static_cast<int>(p1.size())) {
            b.line();
            continue;
        }
        const Text<P1>& r = p1[static_cast<size_t>(i)];
        b.line({text_at(2, r.text(P1::nif)), text_at(15, r.text(P1::name)), text_at(53, r.text(P1::province)),
                amount_at(58, VAL(r.text(P1::amount))), text_at(72, r.text(P1::percent))});
    }
    b.pause();
    b.captions(2);
    const std::vector<Text<P2>> p2 = list_rows<P2>(dv);
    for (int i = 0; i < kRows; ++i) {
        if (i >= static_cast<int>(p2.size())) {
            b.line();
            continue;
        }
        const Text<P2>& r = p2[static_cast<size_t>(i)];
        b.line({text_at(2, r.text(P2::nif)), text_at(14, r.text(P2::representative)), text_at(18, r.text(P2::person)),
                text_at(22, r.text(P2::name)), text_at(55, r.text(P2::province)), amount_at(58, VAL(r.text(P2::amount))),
                text_at(72, r.text(P2::percent))});
    }
    // The two list percentages are read from the first P2 row. An empty Text is used when the list
    // is empty, so those lines are written without values.
    const Text<P2> first = p2.empty() ? Text<P2>() : p2.front();
    b.line({text_at(72, first.text(P2::list_pct1))});
    b.line({text_at(72, first.text(P2::list_pct2))});
    return show_lines(b.done());
}

// ---------------------------------------------------------------- pages 12 to 14

namespace {

// The lines of an adjustment screen shown on page 12: for each line the increase and the decrease
// shown (a side the screen does not enter is not shown).
struct AdjustLines {
    int screen;                            // A1 to A5
    const AmountRow& row;
    int first, last;                       // lines
    std::vector<int> no_increase, no_decrease;
};

bool has(const std::vector<int>& v, int k) { return std::find(v.begin(), v.end(), k) != v.end(); }

}  // namespace

bool VISSO12() {
    page_key("12");
    const DeclarantView dv = declarant();
    const Declarant& d = prog().D;
    const AmountRow& a1 = dv.amounts<A1>().row();
    const AmountRow& a6 = dv.amounts<A6>().row();
    const AmountRow& l1 = dv.amounts<L1>().row();
    double increases = 0, decreases = 0;
    // Adds each rounded increase and decrease to the page totals and returns both fields. Amounts
    // written directly with amount_at stay out of the totals.
    auto pair = [&](double inc, double dec) {
        increases = r2(increases + r2(inc));
        decreases = r2(decreases + r2(dec));
        return Fields{amount_at(kLeft, inc), amount_at(kRight, dec)};
    };
    Builder b;
    b.captions(2);
    b.line({amount_at(kRight, at(d.A_DIST1, 1))});
    b.line({amount_at(kLeft, slot(a1, A1_RESULT_INCREASE)), amount_at(kRight, slot(a1, A1_RESULT_DECREASE))});
    // Without an A1 row, a zero vector of A_SLOTS values is passed, so the corrected result is
    // computed from zeros.
    b.line({amount_at(kRight, tax::a1_corrected_result(a1.found ? a1.values : Slots(A_SLOTS, 0.0)))});
    const AdjustLines screens[] = {
        {1, a1, A1_FIRST_TOTALLED, A1_LAST_TOTALLED, {}, {}},
        {2, dv.amounts<A2>().row(), 2, 16, {8}, {9, 10, 11, 12, 14, 15}},
        {3, dv.amounts<A3>().row(), 2, 16, {9, 10}, {}},
        {4, dv.amounts<A4>().row(), 2, 16, {}, {3}},
        {5, dv.amounts<A5>().row(), 2, 10, {2}, {}},
    };
    for (const AdjustLines& s : screens) {
        const AmountRow& a = s.row;
        for (int k = s.first; k <= s.last; ++k) {
            if (s.screen == 5 && k == 5) {
                b.line({amount_at(kRight, slot(a6, A6_COOP_APPLIED))});
                decreases = r2(decreases + slot(a6, A6_COOP_APPLIED));
                b.line(pair(slot(a6, A6_INCREASE_1), slot(a6, A6_DECREASE)));
            }
            // The decrease of line k is stored A_DECREASE_OF slots after its increase.
            b.line(pair(has(s.no_increase, k) ? 0.0 : slot(a, k), has(s.no_decrease, k) ? 0.0 : slot(a, k + A_DECREASE_OF)));
            if (s.screen == 4 && k == 9) b.line(pair(slot(a6, A6_INCREASE_2), slot(a6, A6_LIMITED_APPLIED)));
        }
        // Screen 5 has no pause after it, so the totals line follows it directly.
        if (s.screen != 5) b.pause();
    }
    b.line({total_at(kLeft, increases), total_at(kRight, decreases)}).pause();

    // Page 13: from the base before the reserves to the gross tax.
    const double capital = sum(a6, {A6_CAPITAL_APPLIED[0], A6_CAPITAL_APPLIED[1], A6_CAPITAL_APPLIED[2]});
    double added = 0, reduced = 0;
    for (int k : A6_LEVEL_ADDED) added = r2(added + slot(a6, k));
    for (int k : A6_LEVEL_REDUCED) reduced = r2(reduced + slot(a6, k));
    const double base = slot(a6, A6_BASE);
    // The base is taken back to before the levelling adjustments. Example: base 1000, added 200
    // and reduced 50 give 850.
    const double before_levelling = r2(base - added + reduced);
    const bool coop = d.M_REGTRIBU == "4";
    const bool transparent = d.M_REGTRIBU == "3";
    b.line();
    // The first line adds back the three capital amounts applied and the offset. The next three
    // lines show those parts one by one.
    b.line({amount_at(kRight, r2(before_levelling + capital + slot(a6, A6_OFFSET)))});
    b.line({amount_at(kRight, capital)});
    b.line({amount_at(kRight, slot(a6, A6_OFFSET))});
    b.line({amount_at(kRight, before_levelling)});
    b.line({amount_at(kLeft, added), amount_at(kRight, reduced)});
    b.line({total_at(kRight, base)});
    // The two cooperative base lines are given under when(coop), and the three transparent lines
    // under when(transparent). always() comes before the rate line.
    b.when(coop);
    b.line({amount_at(kRight, slot(l1, L1_COOP_BASE))});
    b.line({amount_at(kRight, slot(l1, L1_OTHER_BASE))});
    b.when(transparent);
    b.line({amount_at(kRight, slot(l1, L1_RESIDENT))});
    b.line({amount_at(kRight, slot(l1, L1_NONRESIDENT))});
    b.line({amount_at(kRight, slot(l1, L1_AT_ONE_PERCENT))});
    b.always();
    const double rate = slot(l1, L1_RATE);
    // The rate is blank when it is zero, and also for a transparent return of type "4".
    b.line({text_at(63, (transparent && d.M_TIPOTRAN == "4") || rate == 0 ? std::string() : STR(rate, 2))});
    b.line({total_at(kRight, slot(l1, L1_GROSS))});
    b.when(coop);
    b.line({amount_at(kAmount, slot(l1, L1_COOP_ADDED_1)), amount_at(kLeft, slot(l1, L1_COOP_SUBTRACTED_1))});
    b.line({amount_at(kAmount, slot(l1, L1_COOP_ADDED_2)), amount_at(kLeft, slot(l1, L1_COOP_SUBTRACTED_2))});
    b.line({amount_at(kLeft, slot(l1, L1_COOP_OFFSET))});
    b.line({amount_at(kAmount, slot(l1, L1_COOP_ADDED_AFTER)), amount_at(kLeft, slot(l1, L1_COOP_SUBTRACTED_AFTER))});
    b.always();
    b.line({total_at(kRight, slot(l1, L1_AFTER_COOP))}).pause();
    // The && means page 14 is shown only when show_lines returns true for pages 12 and 13.
    return show_lines(b.done()) && VISSO14();
}

bool VISSO14() {
    page_key("14");
    const DeclarantView dv = declarant();
    const AmountRow& l1 = dv.amounts<L1>().row();
    const AmountRow& l2 = dv.amounts<L2>().row();
    const AmountRow& l4 = dv.amounts<L4>().row();
    const AmountRow& l7 = dv.amounts<L7>().row();
    const AmountRow& l5 = dv.amounts<L5>().row();
    Builder b;
    b.line();
    b.line({total_at(kRight, slot(l1, L1_AFTER_COOP))});
    b.line({amount_at(kRight, slot(l1, L1_ADDED))});
    // L2 slots 23 to 28, an empty line, then slots 29 to 35, all in the left column.
    for (int k = 23; k <= 28; ++k) b.line({amount_at(kLeft, slot(l2, k))});
    b.line();
    for (int k = 29; k <= 35; ++k) b.line({amount_at(kLeft, slot(l2, k))});
    b.line({total_at(kRight, slot(l4, L4_ADJUSTED))}).pause();
    // The L4 slots are listed in page order, not slot order.
    for (int k : std::initializer_list<int>{L4_FIRST, 15, 13, 17, 14, 18, L4_LAST, 16}) b.line({amount_at(kLeft, slot(l4, k))});
    b.line({total_at(kRight, slot(l4, L4_NET))}).pause();
    b.line();
    // Each left slot k is paired with the right slot at the same distance from L7_RIGHT[0] as k is
    // from L7_LEFT[0].
    for (int k = L7_LEFT[0]; k <= L7_LEFT[1]; ++k)
        b.line({amount_at(kLeft, slot(l7, k)), amount_at(kRight, slot(l7, k + L7_RIGHT[0] - L7_LEFT[0]))});
    b.line({amount_at(kRight, slot(l7, L7_TOTAL))});
    b.line({amount_at(kRight, slot(l7, L7_DIFFERENCE))}).pause();
    b.line();
    // Writes one line with the state amount on the left and the region amount on the right.
    auto pair = [&](int state, int region) { b.line({amount_at(kLeft, slot(l5, state)), amount_at(kRight, slot(l5, region))}); };
    pair(L5_STATE_SHARE, L5_REGION_SHARE);
    for (int i = 0; i < 3; ++i) pair(L5_STATE_SUBTRACTED[static_cast<size_t>(i)], L5_REGION_SUBTRACTED[static_cast<size_t>(i)]);
    pair(L5_STATE_DIFFERENCE, L5_REGION_DIFFERENCE);
    for (int i = 0; i < 4; ++i) pair(L5_STATE_ADDED[static_cast<size_t>(i)], L5_REGION_ADDED[static_cast<size_t>(i)]);
    pair(L5_STATE_RESULT, L5_REGION_RESULT);
    b.captions(3);
    const AmountRow& tr = dv.amounts<TR>().row();
    // TR percentages are shown only for a return with M_REGCONJU "+" and a TR row. Each stored
    // value is divided by 100, and the territories go at columns 39, 49, 59 and so on.
    if (prog().D.M_REGCONJU == "+" && tr.found) {
        Fields f{text_at(29, pct(slot(tr, TR_STATE_PERCENT) / 100, 6, 2))};
        for (int k = TR_FIRST_PERCENT; k <= TR_LAST_PERCENT; ++k)
            f.push_back(text_at(39 + 10 * (k - TR_FIRST_PERCENT), pct(slot(tr, k) / 100, 6, 2)));
        b.line(f);
    } else {
        b.line();
    }
    b.pause();
    return show_lines(b.done());
}

// ---------------------------------------------------------------- pages 15 to 17

namespace {

// A line of a split column: the amount, the part applied and the balance.
Fields split_line(const offsets::Split& s, int amount_col = kAmount, int applied_col = kApplied, int balance_col = kBalance) {
    // Writes one row's amount, applied part and balance at the three given columns, which default
    // to the pending-table columns.
    return {amount_at(amount_col, s.amount), amount_at(applied_col, s.applied), amount_at(balance_col, s.remaining)};
}
Fields run_totals(const offsets::Run& r, int amount_col = kAmount, int applied_col = kApplied, int balance_col = kBalance) {
    return {amount_at(amount_col, r.amount), amount_at(applied_col, r.applied), amount_at(balance_col, r.remaining)};
}
// The values of slots first to last, inclusive; the result is empty when last is below first.
std::vector<double> slots_of(const AmountRow& r, int first, int last) {
    std::vector<double> v;
    for (int k = first; k <= last; ++k) v.push_back(r.value(k));
    return v;
}

}  // namespace

bool VISSO15() {
    page_key("15");
    const DeclarantView dv = declarant();
    const AmountRow& d5 = dv.amounts<D5>().row();
    const AmountRow& d7 = dv.amounts<D7>().row();
    const AmountRow& d8 = dv.amounts<D8>().row();
    const AmountRow& a6 = dv.amounts<A6>().row();
    Builder b;
    b.captions(2);

    // The D5 table is tied to a return that is not cooperative (regime "4") and that has a D5 row.
    b.when(prog().D.M_REGTRIBU != "4" && d5.found);
    // run_a leaves non-positive bases unsplit and out of the totals. Example: offset 500 and bases
    // 300, 0, 400 give applied 300, 0, 200 and remaining 0, 0, 200; the totals are 700, 500 and
    // 200.
    const offsets::Run bases = offsets::run_a(slots_of(d5, 1, D5_LAST_BASE), slot(a6, A6_OFFSET));
    for (size_t i = 0; i < bases.rows.size(); ++i) {
        b.line(split_line(bases.rows[i]));
        // A pause is added after the eleventh row.
        if (i + 1 == 11) b.pause();
    }
    b.line(run_totals(bases));
    // A negative base is shown as a positive amount, and it is zero when the base is zero or more.
    // Example: base -250 shows 250 in the amount and balance columns.
    const double negative = std::max(0.0, -slot(a6, A6_BASE));
    b.line({total_at(kAmount, negative), total_at(kBalance, negative)}).pause();

    // D7: a base, its percentage, the amount pending and the part of it applied.
    auto d7_line = [&](int base, int percent, const offsets::Split& s) {
        const double p = slot(d7, percent);
        return Fields{amount_at(18, slot(d7, base)), text_at(32, p > 0 ? pct(p, 5, 2) : std::string()), amount_at(38, s.amount),
                      amount_at(52, s.applied), amount_at(66, s.remaining)};
    };
    auto d7_totals = [&](double bases_total, const offsets::Run& r) {
        return Fields{amount_at(18, bases_total), amount_at(38, r.amount), amount_at(52, r.applied), amount_at(66, r.remaining)};
    };
    b.when(d7.found);
    b.line();
    // run_b also splits negative amounts. The loop reads seven rows, with bases in slots 1 to 7
    // and percentages in slots 23 to 29.
    const offsets::Run first = offsets::run_b(slots_of(d7, D7_PENDING_FIRST, D7_PENDING_LAST), slot(d7, D7_APPLIED_1));
    for (int i = 0; i < 7; ++i) b.line(d7_line(1 + i, 23 + i, first.rows[static_cast<size_t>(i)]));
    b.line(d7_totals(sum_r2(d7.values, 1, 7), first));
    b.line({text_at(32, slot(d7, 30) > 0 ? pct(slot(d7, 30), 5, 2) : std::string())});
    // The second block reads four rows, with bases in slots 40 to 43 and percentages in slots 50
    // to 53.
    const offsets::Run second = offsets::run_b(slots_of(d7, D7_BLOCK2_FIRST, D7_BLOCK2_LAST), slot(d7, D7_APPLIED_2));
    for (int i = 0; i < 4; ++i) b.line(d7_line(40 + i, 50 + i, second.rows[static_cast<size_t>(i)]));
    b.line(d7_totals(sum_r2(d7.values, 40, 43), second));
    b.line({text_at(32, slot(d7, 54) > 0 ? pct(slot(d7, 54), 5, 2) : std::string())});
    // A single amount is split on its own against its own limit.
    const offsets::Run single = offsets::run_b({slot(d7, D7_SINGLE)}, slot(d7, D7_APPLIED_SINGLE));
    b.line({amount_at(38, single.rows[0].amount), amount_at(52, single.rows[0].applied), amount_at(66, single.rows[0].remaining)}).pause();

    b.when(d8.found);
    b.line();
    // The percentage of base slot k is stored 26 slots after it.
    auto d8_line = [&](int k, const offsets::Split& s) {
        const double p = slot(d8, k + 26);
        return Fields{amount_at(18, slot(d8, k)), text_at(32, p > 0 ? pct(p, 5, 2) : std::string()), amount_at(38, s.amount),
                      amount_at(52, s.applied), amount_at(66, s.remaining)};
    };
    // The loop reads eight rows of the first block, then the totals line and a pause.
    const offsets::Run block1 = offsets::run_b(slots_of(d8, D8_BLOCK1_FIRST, D8_BLOCK1_LAST), slot(d8, D8_APPLIED_1));
    for (int k = 1; k <= 8; ++k) b.line(d8_line(k, block1.rows[static_cast<size_t>(k - 1)]));
    b.line({amount_at(18, sum_r2(d8.values, 1, 8)), amount_at(38, block1.amount), amount_at(52, block1.applied),
            amount_at(66, block1.remaining)})
        .pause();
    const offsets::Run block2 = offsets::run_b(slots_of(d8, D8_BLOCK2_FIRST, D8_BLOCK2_LAST), slot(d8, D8_APPLIED_2));
    for (int k = 9; k <= 12; ++k) b.line(d8_line(k, block2.rows[static_cast<size_t>(k - 9)]));
    b.line({amount_at(18, sum_r2(d8.values, 9, 12)), amount_at(38, block2.amount), amount_at(52, block2.applied),
            amount_at(66, block2.remaining)});
    const offsets::Run singles = offsets::run_b(slots_of(d8, D8_SINGLES_FIRST, D8_SINGLES_LAST), slot(d8, D8_APPLIED_SINGLES));
    for (const offsets::Split& s : singles.rows) b.line(split_line(s, 38, 52, 66));
    b.line(run_totals(singles, 38, 52, 66)).pause();
    return show_lines(b.done());
}

bool VISSO16() {
    page_key("16");
    const DeclarantView dv = declarant();
    const AmountRow& d3 = dv.amounts<D3>().row();
    const AmountRow& d1 = dv.amounts<D1>().row();
    const AmountRow& d4 = dv.amounts<D4>().row();
    Builder b;
    b.captions(2);

    b.when(d3.found);
    b.line();
    offsets::Run applied;
    // Here the applied part is read from its stored slot, not computed. The remainder is the plain
    // difference, without the zero floor used for capital on page 17.
    for (int k = D3_SECOND_FIRST; k <= D3_SECOND_LAST; ++k) {
        offsets::Split s;
        s.amount = slot(d3, k);
        s.applied = slot(d3, k + D3_APPLIED_OF);
        s.remaining = r2(s.amount - s.applied);
        applied.amount = r2(applied.amount + s.amount);
        applied.applied = r2(applied.applied + s.applied);
        applied.remaining = r2(applied.remaining + s.remaining);
        b.line(split_line(s));
    }
    b.line(run_totals(applied)).pause();

    b.when(d1.found);
    b.line();
    // A RunC over slots 2 to D1_FIRST_GROUP_LAST, with the applied amount in D1 as its limit.
    const offsets::Run first_group = offsets::RunC(slot(d1, D1_FIRST_GROUP_APPLIED)).over(slots_of(d1, 2, D1_FIRST_GROUP_LAST));
    offsets::Run shown = first_group;
    for (size_t i = 0; i < first_group.rows.size(); ++i) {
        offsets::Split s = first_group.rows[i];
        if (i == 0) {   // the line of slot 2 has no balance
            // The balance hidden on the first line is also taken out of the shown total, so the
            // total matches the lines. Example: first balance 40 and total balance 100 show a
            // total of 60.
            shown.remaining = r2(shown.remaining - s.remaining);
            s.remaining = 0;
        }
        b.line(split_line(s));
    }
    b.line(run_totals(shown));

    b.when(d4.found);
    b.line();
    offsets::Run lines;
    // D4 lines use stored applied parts like the D3 table above, and their rows come before the
    // pause.
    for (int k = 1; k <= D4_LINES_LAST; ++k) {
        offsets::Split s;
        s.amount = slot(d4, k);
        s.applied = slot(d4, k + D4_APPLIED_OF);
        s.remaining = r2(s.amount - s.applied);
        lines.amount = r2(lines.amount + s.amount);
        lines.applied = r2(lines.applied + s.applied);
        lines.remaining = r2(lines.remaining + s.remaining);
        b.line(split_line(s));
    }
    b.pause();
    const offsets::Run group = offsets::RunC(slot(d4, D4_GROUP_APPLIED)).over(slots_of(d4, D4_GROUP_FIRST, D4_GROUP_LAST));
    for (const offsets::Split& s : group.rows) b.line(split_line(s));
    // The totals line after the group covers the group rows and the D4 lines above the pause
    // together.
    offsets::Run all = group;
    all.amount = r2(all.amount + lines.amount);
    all.applied = r2(all.applied + lines.applied);
    all.remaining = r2(all.remaining + lines.remaining);
    b.line(run_totals(all)).pause();
    return show_lines(b.done());
}

bool VISSO17() {
    page_key("17");
    const DeclarantView dv = declarant();
    const Declarant& d = prog().D;
    const AmountRow& d1 = dv.amounts<D1>().row();
    const AmountRow& d2 = dv.amounts<D2>().row();
    const AmountRow& d3 = dv.amounts<D3>().row();
    const AmountRow& l4 = dv.amounts<L4>().row();
    const AmountRow& a6 = dv.amounts<A6>().row();
    Builder b;
    b.captions(2);

    // D1 slots 9-34 and D2 slots 1-51: one list under one running sum.
    b.when(d1.found || d2.found);
    // One RunC runs over the D1 and D2 lists, so used_ carries over and only the limit changes
    // between them. Example: a D1 limit of 100 with 80 used, then a D2 limit of 150, lets the D2
    // rows apply 70 more.
    offsets::RunC run(slot(d1, D1_RESEARCH_APPLIED));
    offsets::Run totals;
    int n = 0;
    auto list_line = [&](const AmountRow& r, int k) {
        ++n;
        // Without the row, an empty line is added and the running sum does not advance.
        if (!r.found) {
            b.line();
        } else {
            const offsets::Split s = run.next(slot(r, k));
            totals.amount = r2(totals.amount + s.amount);
            totals.applied = r2(totals.applied + s.applied);
            totals.remaining = r2(totals.remaining + s.remaining);
            b.line(split_line(s));
        }
        if (n == 17 || n == 36 || n == 55 || n == 74) b.pause();
    };
    for (int k = D1_RESEARCH_FIRST; k <= D1_RESEARCH_LAST; ++k) list_line(d1, k);
    run.set_limit(slot(d2, D2_RESEARCH_APPLIED));
    for (int k = 1; k <= D2_RESEARCH_LAST; ++k) list_line(d2, k);
    b.line(run_totals(totals));

    b.when(d2.found);
    b.line();
    // Eight reduced D2 amounts run under L4 slot 16 as their limit. Each line also shows the
    // matching slot from D2_FIRST_AT_80 at column 27.
    const offsets::Run reduced = offsets::RunC(slot(l4, 16)).over(slots_of(d2, D2_FIRST_REDUCED, D2_LAST_REDUCED));
    for (int i = 0; i < 8; ++i) {
        Fields f = split_line(reduced.rows[static_cast<size_t>(i)]);
        f.push_back(amount_at(27, slot(d2, D2_FIRST_AT_80 + i)));
        b.line(f);
    }
    Fields t = run_totals(reduced);
    t.push_back(amount_at(27, sum_r2(d2.values, D2_FIRST_AT_80, D2_LAST_AT_80)));
    b.line(t).pause();

    b.when(d3.found);
    b.line();
    offsets::Run first;
    for (int k = 1; k <= D3_FIRST_LAST; ++k) {
        offsets::Split s;
        s.amount = slot(d3, k);
        s.applied = slot(d3, k + D3_APPLIED_OF);
        s.remaining = r2(s.amount - s.applied);
        first.amount = r2(first.amount + s.amount);
        first.applied = r2(first.applied + s.applied);
        first.remaining = r2(first.remaining + s.remaining);
        b.line(split_line(s));
    }
    b.line(run_totals(first));
    b.line({amount_at(kAmount, slot(d3, D3_SHOWN))}).pause();

    // The capital table is tied to deduction flag 6 of the declarant.
    b.when(d.deduction_flag(6));
    b.line();
    offsets::Run capital;
    for (size_t i = 0; i < A6_CAPITAL_CLAIMED.size(); ++i) {
        offsets::Split s;
        s.amount = slot(a6, A6_CAPITAL_CLAIMED[i]);
        s.applied = slot(a6, A6_CAPITAL_APPLIED[i]);
        // The balance never goes below zero. Example: claimed 100 and applied 120 give 0.
        s.remaining = std::max(0.0, r2(s.amount - s.applied));
        capital.amount = r2(capital.amount + s.amount);
        capital.applied = r2(capital.applied + s.applied);
        capital.remaining = r2(capital.remaining + s.remaining);
        b.line(split_line(s));
    }
    b.line(run_totals(capital));
    b.line({amount_at(kBalance, at(d.A_DIST1, 4))});

    b.always();
    b.line();
    offsets::Run levelling;
    // Three levelling rows: the amount pending against the amount added in A6.
    for (int i = 0; i < 3; ++i) {
        offsets::Split s;
        s.amount = slot(a6, A6_LEVEL_PENDING[static_cast<size_t>(i)]);
        s.applied = slot(a6, A6_LEVEL_ADDED[static_cast<size_t>(i)]);
        s.remaining = r2(s.amount - s.applied);
        levelling.amount = r2(levelling.amount + s.amount);
        levelling.applied = r2(levelling.applied + s.applied);
        levelling.remaining = r2(levelling.remaining + s.remaining);
        b.line(split_line(s));
    }
    // The fourth reduced amount is shown in the amount and balance columns but is not part of the
    // levelling totals.
    b.line({amount_at(kAmount, slot(a6, A6_LEVEL_REDUCED[3])), amount_at(kBalance, slot(a6, A6_LEVEL_REDUCED[3]))});
    b.line(run_totals(levelling));
    // The balance column is the sum of the two distribution amounts, each rounded first.
    b.line({amount_at(kAmount, at(d.A_DIST2, 5)), amount_at(kApplied, at(d.A_DIST1, 5)),
            amount_at(kBalance, r2(r2(at(d.A_DIST2, 5)) + r2(at(d.A_DIST1, 5))))})
        .pause();
    return show_lines(b.done());
}

// ---------------------------------------------------------------- pages 21 to 26

bool VISSO21() {
    page_key("21");
    const DeclarantView dv = declarant();
    // GR1 is read from record 0 and GR2 from record 1. Ids up to 7 come from GR1 and higher ids
    // from GR2.
    const Text<GR1> gr1 = dv.text<GR1>(0);
    const Text<GR2> gr2 = dv.text<GR2>(1);
    auto id = [&](int i) { return i <= 7 ? gr1.text(GR1::id(i)) : gr2.text(GR2::id(i)); };
    Builder b;
    b.when(prog().D.M_REGGRUPO == "+" && !dv.texts<GR>().empty());
    b.captions(3);
    b.line({amount_at(64, gr1.num(GR1::amount1))});
    b.line();
    // Ids are paired i with i + 5: 1 with 6, 2 with 7, 3 with 8 and 4 with 9. Ids 8 and 9 are read
    // from GR2.
    for (int i = 1; i <= 4; ++i) b.line({text_at(47, id(i)), text_at(64, id(i + 5))});
    b.line({text_at(47, id(5))});
    b.captions(2);
    b.line({amount_at(64, gr2.num(GR2::amount2))});
    // The number is blank when it is zero.
    b.line({text_at(60, gr2.num(GR2::number) != 0 ? STR(gr2.num(GR2::number), 3) : "")});
    for (int i = 10; i <= 14; ++i) b.line({text_at(47, id(i))});
    b.pause();
    return show_lines(b.done());
}

bool VISSO22() {
    page_key("22");
    const DeclarantView dv = declarant();
    const Declarant& d = prog().D;
    const AmountRow& d6 = dv.amounts<D6>().row();
    const AmountRow& co = dv.amounts<CO>().row();
    const AmountRow& d5 = dv.amounts<D5>().row();
    const AmountRow& l1 = dv.amounts<L1>().row();
    const bool coop = d.M_REGTRIBU == "4";
    Builder b;
    b.captions(2);

    b.when(d6.found);
    b.line();
    // Each D6 line shows slots l, l + 5 and l + 10. From the second line on, a fourth column holds
    // the first minus the other two; for example, 1000, 300 and 200 give 500.
    for (int l = D6_FIRST_LINE; l <= D6_LAST_LINE; ++l) {
        Fields f{amount_at(15, slot(d6, l)), amount_at(28, slot(d6, l + 5)), amount_at(43, slot(d6, l + 10))};
        if (l != D6_FIRST_LINE) f.push_back(amount_at(66, r2(slot(d6, l) - slot(d6, l + 5) - slot(d6, l + 10))));
        b.line(f);
    }
    b.line({amount_at(28, slot(d6, 30)), amount_at(43, slot(d6, D6_LAST_AMOUNT))}).pause();

    b.when(coop);
    b.line();
    auto pair = [&](int left, int right) { b.line({amount_at(kLeft, slot(co, left)), amount_at(kRight, slot(co, right))}); };
    pair(CO_COOP_RESULT, CO_OTHER_RESULT);
    for (size_t i = 0; i < 2; ++i) pair(CO_COOP_SUBTRACTED[i], CO_OTHER_SUBTRACTED[i]);
    pair(CO_COOP_SUBTRACTED[2], CO_OTHER_SUBTRACTED[2]);
    b.line({amount_at(kRight, slot(co, CO_UNEXPLAINED))});
    pair(CO_COOP_NET, CO_OTHER_NET);
    // Each share slot s is paired with the slot CO_OTHER_SHARE_OF after it.
    for (int s = CO_SHARE_FIRST; s <= CO_SHARE_LAST; ++s) pair(s, s + CO_OTHER_SHARE_OF);
    pair(CO_COOP_BASE, CO_OTHER_BASE);
    b.pause();

    b.when(coop && d5.found);
    b.line();
    // The cooperative D5 amounts are split with run_a against the cooperative offset in L1. A
    // pause is added after the tenth row.
    const offsets::Run amounts = offsets::run_a(slots_of(d5, 1, D5_LAST_COOP), slot(l1, L1_COOP_OFFSET));
    for (size_t i = 0; i < amounts.rows.size(); ++i) {
        b.line(split_line(amounts.rows[i]));
        if (i + 1 == 10) b.pause();
    }
    b.line(run_totals(amounts));
    // The last cooperative slot is also printed alone, in the amount and balance columns.
    b.line({amount_at(kAmount, slot(d5, D5_LAST_COOP)), amount_at(kBalance, slot(d5, D5_LAST_COOP))}).pause();
    return show_lines(b.done());
}

bool VISSO23() {
    page_key("23");
    const DeclarantView dv = declarant();
    const Text<FU1> fu1 = dv.text<FU1>(0);
    const Text<FU2> fu2 = dv.text<FU2>(1);
    const std::string kind = fu1.text(FU1::kind);
    // The kind code A, B or C picks the description, and any other code gives an empty one. The
    // two accented texts pass through cp.
    const std::string kind_text = kind == "A" ? cp("Fusión") : kind == "B" ? cp("Escisión") : kind == "C" ? "Canje de valores" : "";
    Builder b;
    b.captions(2);
    b.when(prog().D.M_REGFUSIO == "+" && !dv.texts<FU>().empty());
    b.line({text_at(48, kind), text_at(50, kind_text)});
    b.line({text_at(8, fu1.text(FU1::id)), text_at(26, fu1.text(FU1::name))});
    b.line({text_at(8, fu2.text(FU2::id)), text_at(26, fu2.text(FU2::name))});
    const Date when = fu1.date(FU1::date);
    // An empty date is written as blank.
    b.line({text_at(48, when.empty() ? std::string() : DTOC(when))});
    b.line({amount_at(63, fu1.num(FU1::amount1))});
    b.line({amount_at(63, fu2.num(FU2::amount2))});
    b.line({amount_at(63, fu2.num(FU2::amount3))}).pause();
    return show_lines(b.done());
}

bool VISSO24() {
    page_key("24");
    const DeclarantView dv = declarant();
    const Declarant& d = prog().D;
    const std::string& type = d.M_TIPOTRAN;
    const AmountRow& a1 = dv.amounts<A1>().row();
    const AmountRow& a6 = dv.amounts<A6>().row();
    const AmountRow& l1 = dv.amounts<L1>().row();
    const AmountRow& l2 = dv.amounts<L2>().row();
    const AmountRow& l4 = dv.amounts<L4>().row();
    const AmountRow& l5 = dv.amounts<L5>().row();
    const AmountRow& t2 = dv.amounts<T2>().row();
    // When the type is empty, '1' is passed to partners_base.
    const double base = tax::partners_base(slot(a6, A6_BASE), type.empty() ? '1' : type[0]);
    Builder b;
    b.when(d.M_REGTRIBU == "3");
    b.captions(2);
    b.line({text_at(71, type == "4" ? std::string() : pct(d.M_RESITRAN, 6, 2))});
    b.line({amount_at(kRight, slot(a1, A_CARRIED))});
    b.line({amount_at(kRight, slot(l1, L1_BASE))});
    // The eight T2 lines are shown only for a positive base and a type other than "4".
    b.when(d.M_REGTRIBU == "3" && base > 0 && type != "4");
    for (int k = 1; k <= 8; ++k) b.line({amount_at(26, slot(t2, k + 8)), text_at(56, pct(slot(t2, k), 6, 2))});
    b.when(d.M_REGTRIBU == "3");
    b.line({amount_at(kRight, sum(l2, {3, 4, 5, 6, 7, 8, 9}))});
    b.line({amount_at(kRight, slot(l4, L4_RESEARCH_GROUP))});
    b.line({amount_at(kRight, sum(l5, {2, 21, 28}))});
    b.line({amount_at(kRight, slot(t2, 17))});
    b.line({amount_at(kRight, slot(t2, 18))}).pause();
    b.captions(2);
    constexpr int kPartners = 12;
    int shown = 0;
    double percent = 0, shares = 0;
    // At most twelve partners are shown. Each share is the base times the percentage over 100,
    // rounded; for example, base 10000 and 25 percent give 2500. Percentages add up with r4.
    for (const Text<T1>& t : list_rows<T1>(dv)) {
        if (shown == kPartners) break;
        const double p = t.num(T1::percent);
        const double share = r2(base * p / 100);
        percent = r4(percent + p);
        shares = r2(shares + share);
        Fields f{text_at(2, t.text(T1::nif)), text_at(13, t.text(T1::representative)), text_at(15, t.text(T1::person))};
        // The resident mark is written only for type "4".
        if (type == "4") f.push_back(text_at(17, t.text(T1::resident)));
        f.push_back(text_at(19, t.text(T1::name)));
        f.push_back(text_at(49, t.text(T1::province)));
        f.push_back(amount_at(57, share));
        f.push_back(text_at(71, t.text(T1::percent)));
        b.line(f);
        ++shown;
    }
    // When the shown percentages are below 100 and a row is free, one more line carries the rest.
    // Example: 60 and 25 percent leave 15.0000 percent, and the base minus the shares.
    if (percent < 100 && shown < kPartners) {
        b.line({text_at(19, "SOCIOS NO IDENTIFICADOS"), amount_at(57, r2(base - shares)), text_at(71, pct(r4(100 - percent), 8, 4))});
        ++shown;
    }
    b.captions(kPartners - shown);
    return show_lines(b.done());
}

bool VISSO26() {
    page_key("26");
    const DeclarantView dv = declarant();
    const AmountRow& tr = dv.amounts<TR>().row();
    const AmountRow& l5 = dv.amounts<L5>().row();
    const AmountRow& l6 = dv.amounts<L6>().row();
    Builder b;
    b.when(prog().D.M_REGCONJU == "+");
    b.captions(2);
    for (int k = TR_VOLUME; k <= TR_NET; ++k) b.line({amount_at(kLeft, slot(tr, k))});
    for (int k = TR_FIRST_TERRITORY; k <= TR_STATE_VOLUME; ++k)
        b.line({amount_at(kLeft, slot(tr, k)), text_at(69, pct(slot(tr, k + TR_PERCENT_OF) / 100, 6, 2))});
    b.pause();
    // A missing TR, L5 or L6 row is passed as kAmountSlots zeros. compute_l6 then works on the
    // loaded copy g.
    Slots g = tax::load_l6(tr.found ? tr.values : Slots(kAmountSlots, 0.0), l5.found ? l5.values : Slots(kAmountSlots, 0.0),
                           l6.found ? l6.values : Slots(kAmountSlots, 0.0));
    tax::compute_l6(g);
    b.line();
    Fields percents;
    // The percentages go at columns 21, 34, 47 and 60, and their sum goes at column 73.
    for (int t = 0; t < 4; ++t) percents.push_back(text_at(14 + 13 * t + 7, pct(at(g, L6_FIRST_PERCENT + t), 6, 2)));
    percents.push_back(text_at(66 + 7, pct(at(g, L6_PERCENT_SUM), 6, 2)));
    b.line(percents);
    for (int r = 1; r <= 10; ++r) {
        Fields f;
        // The amount of row r for territory t is slot r + 10t. Example: row 3 of territory 2 is
        // slot 23, at column 40.
        for (int t = 0; t < 4; ++t) f.push_back(amount_at(14 + 13 * t, at(g, r + 10 * t)));
        f.push_back(amount_at(66, at(g, r + L6_TOTAL_OF)));
        b.line(f);
    }
    b.pause();
    return show_lines(b.done());
}

}  // namespace tlv
