// Pages 01 to 08 and the payment document (DID) of the filing file, and the helpers every page
// builder shares.
#include <algorithm>
#include <memory>
#include <optional>

#include "return/filing_pages.h"

namespace tlv::filing {

using namespace model;
using pages::Field;
using pages::Value;

// ---------------------------------------------------------------- shared helpers

Context::Context(const DeclarantView& view, const Options& options)
    : v(view), d(view.data()), o(options), result(result_of(view)) {}

// Adds elements i to j inclusive, each read through Context::at. els(a, 5, 6) gives a[5] + a[6].
// When i > j the loop never runs and the sum is 0.
double Context::el_sum(const std::vector<double>& a, int i, int j) {
    double s = 0;
    for (int k = i; k <= j; ++k) s += at(a, k);
    return s;
}

// The I4 text rows come in pairs: row i is the officer and row i + 1 is that officer's office. So
// six rows give three officers, kept in table order.
std::vector<Officer> officers(const Context& c) {
    std::vector<Officer> out;
    const size_t n = c.text_rows<I4>();
    for (size_t i = 0; i < n; i += 2)
        out.push_back({c.text<I4Officer>(i), c.text<I4Office>(i + 1)});
    return out;
}

// The producer runs only when the page writer writes the field, not when the field is built.
// Everything it captures by reference must therefore still be alive at that point.
Field amount(std::function<double()> f) {
    return pages::amount(17, [f = std::move(f)] { return Value{f()}; });
}
// Wraps a double producer into a number field of the given width. The value is rounded and
// zero-padded when written.
Field number(int width, std::function<double()> f) {
    return pages::number(width, [f = std::move(f)] { return Value{f()}; });
}
// Wraps a string producer into a text field of the given width. F_ALFANUM converts the text when
// it is written.
Field text(int width, std::function<std::string()> f) {
    return pages::text(width, [f = std::move(f)] { return Value{f()}; });
}
// A one-character indicator: "1" when the test holds, "0" otherwise.
Field flag(std::function<bool()> f) {
    return pages::indicator([f = std::move(f)] { return Value{std::string(f() ? "1" : "0")}; });
}
// Packs a date as yyyymmdd in one number, so 31 December 2019 gives 20191231. An empty date gives
// 0, which an 8-wide number field writes as zeros.
double date_number(Date d) {
    if (d.empty()) return 0;
    int y, m, dd;
    d.ymd(y, m, dd);
    return y * 10000.0 + m * 100.0 + dd;
}
// Appends every field of a list, keeping their order, which is the order of the file's positions.
void add(Fields& out, const Fields& more) { out.insert(out.end(), more.begin(), more.end()); }
void add(Fields& out, Field f) { out.push_back(std::move(f)); }

namespace {

using pages::blanks;
using pages::constant;
using pages::zeros;

// An amount of element i of a working array, or of the sum of elements i..j.
Field el(const std::vector<double>& a, int i) {
    // The array is captured by reference, so it is read when the file is written. The declarant
    // data it belongs to must outlive the fields.
    return amount([&a, i] { return Context::el(a, i); });
}
Field els(const std::vector<double>& a, int i, int j) {
    // An amount field holding the subtotal of elements i to j, computed when the field is written.
    return amount([&a, i, j] { return Context::el_sum(a, i, j); });
}
// "1" when the characteristics flag (catalogue number) is "+".
Field i3_flag(const Context& c, int n) {
    // Compares the whole text at the flag's position with "+". i3_is compares a single character
    // instead.
    return flag([&c, n] { return c.text<I3First>().text(I3First::flag(n)) == "+"; });
}
// "1" when the characteristic (catalogue number) holds the character.
Field i3_is(const Context& c, int n, char ch) {
    return flag([&c, n, ch] { return c.text<I3First>().ch(I3First::flag(n)) == ch; });
}
// Compares the declarant's M_REGTRIBU with one regime code. regime_type also requires M_TIPOTRAN
// to match.
Field regime_is(const Context& c, const char* r) {
    return flag([&c, r] { return c.d.M_REGTRIBU == r; });
}
Field regime_type(const Context& c, const char* r, const char* t) {
    return flag([&c, r, t] { return c.d.M_REGTRIBU == r && c.d.M_TIPOTRAN == t; });
}
Field empre_text(const Context& c, int width, EmpreText field) {
    return text(width, [&c, field] { return c.v.empre(field); });
}
// The field's width is the length of the format string. "yyyymmdd" gives 8 positions and "ddmmyy"
// gives 6.
Field empre_date(const Context& c, EmpreDate field, const char* format) {
    return pages::date(static_cast<int>(std::string(format).size()),
                       [&c, field] { return Value{c.v.empre_date(field)}; }, format);
}
Field indicator_of(std::function<std::string()> f) {
    return pages::indicator([f = std::move(f)] { return Value{f()}; });
}

// The characteristics flag that says which kind of return this is: "1" complementary, "2" new.
constexpr int kReturnKindFlag = 8;

// The return is complementary only when characteristic 8 holds '1'. Any other character counts as
// not complementary.
bool complementary_return(const Context& c) { return c.text<I3First>().ch(I3First::flag(kReturnKindFlag)) == '1'; }

// The officers of a list that pass a test.
std::vector<Officer> officers_where(const Context& c, bool (*keep)(const Officer&)) {
    // Keeps only the officers that pass the test, in the order they are listed.
    std::vector<Officer> all = officers(c), out;
    for (Officer& o : all)
        if (keep(o)) out.push_back(std::move(o));
    return out;
}

}  // namespace

// ---------------------------------------------------------------- page 01

Fields page01(const Context& c, int, bool&) {
    Fields f;
    // The result type computed by result_of. It is blank when the final data is missing.
    add(f, indicator_of([&c] { return std::string(1, c.result.type); }));
    add(f, empre_text(c, 9, empre::NIF));
    add(f, empre_text(c, 80, empre::NOMBRE));
    add(f, constant("2019"));
    add(f, constant("0A"));
    add(f, empre_date(c, empre::PERINI, "yyyymmdd"));
    add(f, empre_date(c, empre::PERFIN, "yyyymmdd"));
    add(f, indicator_of([&c] { return c.v.empre(empre::PERIODO); }));
    // The CNAE and telephone are stored as text and written as numbers, through VAL.
    add(f, number(4, [&c] { return VAL(c.v.empre(empre::CNAE)); }));
    add(f, number(9, [&c] { return VAL(c.v.empre(empre::TELEFONO)); }));
    add(f, constant("000000000"));
    add(f, regime_is(c, "1"));
    add(f, regime_is(c, "2"));
    add(f, constant("0"));
    add(f, regime_is(c, "5"));
    add(f, regime_is(c, "6"));
    add(f, regime_is(c, "7"));
    add(f, regime_type(c, "3", "1"));
    add(f, regime_type(c, "3", "3"));
    add(f, regime_type(c, "3", "4"));
    add(f, regime_type(c, "4", "1"));
    add(f, regime_type(c, "4", "2"));
    add(f, regime_type(c, "4", "3"));
    add(f, regime_is(c, "9"));
    add(f, constant("000"));
    add(f, i3_flag(c, 11));
    add(f, i3_flag(c, 12));
    add(f, constant("0"));
    add(f, constant("000"));
    add(f, i3_flag(c, 16));
    add(f, constant("0"));
    add(f, i3_flag(c, 4));
    add(f, regime_type(c, "3", "5"));
    add(f, regime_type(c, "3", "6"));
    add(f, constant("0"));
    add(f, i3_flag(c, 3));
    add(f, constant("0"));
    add(f, i3_flag(c, 15));
    add(f, constant("0"));
    add(f, i3_flag(c, 9));
    add(f, i3_flag(c, 13));
    add(f, i3_flag(c, 14));
    add(f, i3_flag(c, 20));
    add(f, constant("00000"));
    add(f, regime_is(c, "8"));
    add(f, constant("00000"));
    add(f, i3_flag(c, 5));
    add(f, i3_flag(c, 7));
    // Set only when an L1 record exists and its base slot is zero or negative. Without L1 the flag
    // is "0".
    add(f, flag([&c] { return c.has<L1>() && c.slot(L1_BASE) <= 0; }));
    add(f, i3_flag(c, 10));
    add(f, flag([&c] { return c.d.M_REGGRUPO == "+"; }));
    add(f, i3_flag(c, 17));
    add(f, i3_flag(c, 21));
    // Characteristic 22 feeds two positions. The first is "1" when it holds '2', the next when it
    // holds '1'.
    add(f, i3_is(c, 22, '2'));
    add(f, i3_is(c, 22, '1'));
    add(f, constant("0000"));
    add(f, i3_flag(c, 6));
    add(f, i3_flag(c, 23));
    add(f, constant("3"));
    // Only the equity variant ("E") writes "3" here; the plain variant writes "0".
    add(f, indicator_of([&c] { return std::string(c.o.variant == "E" ? "3" : "0"); }));
    add(f, constant("3"));
    add(f, constant("000"));
    add(f, blanks(90));
    // The staff figure is multiplied by 100 before rounding, so two decimals survive. For example,
    // 12.5 becomes 1250, written "000001250".
    add(f, number(9, [&c] { return VAL(c.text<I3First>().text(I3First::staff(1))) * 100; }));
    add(f, number(9, [&c] { return VAL(c.text<I3First>().text(I3First::staff(3))) * 100; }));
    add(f, flag([&c] { return complementary_return(c); }));
    // The receipt of the earlier return: digits only, zeros when there is none to give.
    add(f, pages::zero_padded(13, [&c] {
        // Zeros unless the return is complementary and a BA row exists. When both hold, the stored
        // receipt is written, zero-padded to 13 positions.
        if (!complementary_return(c) || c.text_rows<BA>() == 0) return Value{std::string("0")};
        return Value{c.text<BA>().text(BA::receipt)};
    }));
    // The representative: the first officer who signs the certificate; the signing officers: the
    // first three who sign the return.
    const std::vector<Officer> all = officers(c);
    // The `!rep` test keeps the first officer who signs the certificate and ignores any later one.
    std::optional<Officer> rep;
    for (const Officer& o : all)
        if (!rep && o.officer.ch(I4Officer::signs_cert) == '+') rep = o;
    // Held in a shared_ptr because the field lambdas outlive this function. The raw pointers taken
    // below point into this vector. Only the first three officers marked as signing the return are
    // taken.
    auto signers = std::make_shared<std::vector<Officer>>();
    for (const Officer& o : all)
        if (o.officer.ch(I4Officer::signs_tax) == '+' && signers->size() < 3) signers->push_back(o);
    // rep is captured by value, a copy of the optional, so it stays valid after page01 returns.
    add(f, text(21, [rep] { return rep ? rep->officer.text(I4Officer::name) : std::string(); }));
    add(f, pages::zero_padded(9, [rep] { return Value{rep ? rep->officer.text(I4Officer::nif) : std::string()}; }));
    // Today's date is written only under regime "9". Every other regime writes zeros.
    add(f, number(8, [&c] { return c.d.M_REGTRIBU == "9" ? date_number(c.o.today) : 0.0; }));
    // The whole name of a signing officer goes into the design's one 36-position name field.
    for (size_t r = 0; r < 3; ++r) {
        // o points into *signers. Each lambda also captures `signers` so that the vector, and with
        // it the pointed-to officer, stays alive until the field is written. Slots past the last
        // signer write blanks and zeros.
        const Officer* o = r < signers->size() ? &(*signers)[r] : nullptr;
        add(f, text(36, [signers, o] { return o ? o->officer.text(I4Officer::name) : std::string(); }));
        add(f, pages::zero_padded(9, [signers, o] { return Value{o ? o->officer.text(I4Officer::nif) : std::string()}; }));
        add(f, number(8, [signers, o] { return o ? date_number(o->office.date(I4Office::appointed)) : 0.0; }));
        add(f, text(12, [signers, o] { return o ? o->office.text(I4Office::notary) : std::string(); }));
    }
    add(f, blanks(21));
    // The file's own DOS name appears here only when MMEMREFER is "+". Otherwise the field is
    // blank.
    add(f, text(20, [&c] { return c.o.refer ? c.o.disco : std::string(); }));
    // The first signer's name again, this time over 50 positions. It is blank when no officer
    // signs the return.
    add(f, text(50, [signers] { return signers->empty() ? std::string() : (*signers)[0].officer.text(I4Officer::name); }));
    add(f, number(9, [&c] { return VAL(c.v.empre(empre::TELEFONO)); }));
    add(f, constant("000000000"));
    add(f, blanks(63));
    // "1" when there is no CE row or when the meeting date is later than the generation date. "0"
    // when the meeting is on or before that date.
    add(f, flag([&c] {
        if (c.text_rows<CE>() == 0) return true;
        const Date meeting = c.text<CE>().date(CE::meeting);
        return meeting > c.o.today;
    }));
    // Characteristic 8 holding '2' marks a new return. This complements the complementary-return
    // flag above.
    add(f, i3_is(c, kReturnKindFlag, '2'));
    return f;
}

// ---------------------------------------------------------------- page 02

namespace {

// The rows of a list shown on a sheet of k rows: rows (sheet - 1) k + 1 to sheet k; `more` when
// the list goes on past them.
template <class T>
std::vector<std::optional<T>> sheet_rows(const std::vector<T>& all, int sheet, int k, bool& more) {
    // Sheet s with k rows takes list indices (s-1)k to sk-1. For sheet 2 and k = 5, that is
    // indices 5 to 9. Indices past the list's end give nullopt, which writes blanks and zeros.
    std::vector<std::optional<T>> out;
    const size_t first = static_cast<size_t>((sheet - 1) * k);
    for (size_t i = first; i < first + static_cast<size_t>(k); ++i)
        out.push_back(i < all.size() ? std::optional<T>(all[i]) : std::nullopt);
    // `more` is only ever set, never cleared. A page that calls this for several lists therefore
    // ends with `more` true when any of the lists goes on past this sheet.
    if (all.size() > first + static_cast<size_t>(k)) more = true;
    return out;
}

template <class S>
std::vector<Text<S>> rows_of(const Context& c) {
    std::vector<Text<S>> out;
    // Copies every row of the S table, in table order.
    for (size_t i = 0, n = c.text_rows<S>(); i < n; ++i) out.push_back(c.text<S>(i));
    return out;
}

// The officers listed on page 02: office "1" to "9" or "R".
bool listed_officer(const Officer& o) {
    // The office code is a single character. Only the digits 1 to 9 and 'R' put an officer on page
    // 02.
    const char k = o.officer.ch(I4Officer::office);
    return (k >= '1' && k <= '9') || k == 'R';
}

}  // namespace

Fields page02(const Context& c, int sheet, bool& more) {
    Fields f;
    // Each row's fields read the row they were made for; a missing row writes blanks and zeros.
    auto officers_shown = std::make_shared<std::vector<std::optional<Officer>>>(
        sheet_rows(officers_where(c, listed_officer), sheet, 5, more));
    for (size_t r = 0; r < 5; ++r) {
        // Returns a reference into the shared vector, so each field reads its own row at the time
        // it is written.
        auto row = [officers_shown, r]() -> const std::optional<Officer>& { return (*officers_shown)[r]; };
        add(f, pages::zero_padded(9, [row] { return Value{row() ? row()->officer.text(I4Officer::nif) : std::string()}; }));
        add(f, text(1, [row] { return row() ? row()->officer.text(I4Officer::person) : std::string(); }));
        add(f, flag([row] { return row() && row()->officer.ch(I4Officer::office) == 'R'; }));
        add(f, text(40, [row] { return row() ? row()->officer.text(I4Officer::name) : std::string(); }));
        // The officer's address and province are written only under regime "9". Other regimes
        // write blanks.
        add(f, text(17, [&c, row] { return row() && c.d.M_REGTRIBU == "9" ? row()->office.text(I4Office::address) : std::string(); }));
        add(f, text(2, [&c, row] { return row() && c.d.M_REGTRIBU == "9" ? row()->office.text(I4Office::province) : std::string(); }));
    }
    const std::vector<Text<P1>> p1_all = rows_of<P1>(c);
    auto p1 = std::make_shared<std::vector<std::optional<Text<P1>>>>(sheet_rows(p1_all, sheet, 3, more));
    for (size_t r = 0; r < 3; ++r) {
        auto row = [p1, r]() -> const std::optional<Text<P1>>& { return (*p1)[r]; };
        add(f, pages::zero_padded(15, [row] { return Value{row() ? row()->text(P1::nif) : std::string()}; }, 9));
        add(f, text(30, [row] { return row() ? row()->text(P1::name) : std::string(); }));
        add(f, text(2, [row] { return row() ? row()->text(P1::province) : std::string(); }));
        // The percentage is written in hundredths, so 33.33 becomes 3333.
        add(f, number(5, [row] { return row() ? row()->num(P1::percent) * 100 : 0.0; }));
        add(f, amount([row] { return row() ? row()->num(P1::amount) : 0.0; }));
        add(f, zeros(221));
    }
    const bool first_sheet = sheet == 1;
    // p1_all is copied into the lambda. The total is written only on the first sheet and only when
    // the P1 list has at most two rows; otherwise it is 0.
    add(f, amount([p1_all, first_sheet] {
        if (!first_sheet || p1_all.size() > 2) return 0.0;
        double s = 0;
        for (const Text<P1>& t : p1_all) s += t.num(P1::amount);
        return s;
    }));
    add(f, zeros(153));
    const std::vector<Text<P2>> p2_all = rows_of<P2>(c);
    auto p2 = std::make_shared<std::vector<std::optional<Text<P2>>>>(sheet_rows(p2_all, sheet, 6, more));
    for (size_t r = 0; r < 6; ++r) {
        auto row = [p2, r]() -> const std::optional<Text<P2>>& { return (*p2)[r]; };
        // The NIF is written only when the row's province text reads as a number above zero.
        // Otherwise the field is zero-padded.
        add(f, pages::zero_padded(15, [row] {
            return Value{row() && VAL(row()->text(P2::province)) > 0 ? row()->text(P2::nif) : std::string()};
        }, 9));
        add(f, flag([row] { return row() && row()->ch(P2::representative) == 'X'; }));
        add(f, text(1, [row] { return row() ? row()->text(P2::person) : std::string(); }));
        add(f, text(37, [row] { return row() ? row()->text(P2::name) : std::string(); }));
        add(f, text(2, [row] { return row() ? row()->text(P2::province) : std::string(); }));
        add(f, amount([row] { return row() ? row()->num(P2::amount) : 0.0; }));
        add(f, number(5, [row] { return row() ? row()->num(P2::percent) * 100 : 0.0; }));
    }
    // The two list percentages come from the P2 table's default row, the same on every sheet.
    const Text<P2> first_p2 = c.text<P2>();
    add(f, number(5, [first_p2] { return first_p2.num(P2::list_pct1) * 100; }));
    add(f, number(5, [first_p2] { return first_p2.num(P2::list_pct2) * 100; }));
    add(f, blanks(196));
    return f;
}

// ---------------------------------------------------------------- pages 03 to 08: the accounts

Fields page03(const Context& c, int, bool&) {
    // Balance sheet assets from A_ACTI1. An els field is a box that sums a range of elements. A
    // zeros run fills boxes the declaration never uses, 17 positions per amount box. The order
    // must follow the design's positions exactly.
    const auto& a = c.d.A_ACTI1;
    return {els(a, 1, 10), els(a, 1, 2), zeros(51), el(a, 1),  zeros(68),       el(a, 2),  el(a, 3),
            zeros(51),     el(a, 4),     zeros(34), els(a, 5, 6), el(a, 5),     zeros(85), el(a, 6),
            els(a, 7, 8),  el(a, 7),     zeros(85), el(a, 8),  el(a, 9),        el(a, 10), els(a, 11, 21),
            zeros(17),     el(a, 11),    zeros(187)};
}

Fields page04(const Context& c, int, bool&) {
    const auto& a = c.d.A_ACTI1;
    // Ends with the total of assets, elements 1 to 21, which spans pages 03 and 04.
    return {els(a, 12, 15), els(a, 12, 13), el(a, 12), el(a, 13),  zeros(85),      el(a, 14),      el(a, 15),
            els(a, 16, 17), el(a, 16),      zeros(85), el(a, 17),  els(a, 18, 19), el(a, 18),      zeros(85),
            el(a, 19),      el(a, 20),      el(a, 21), zeros(34),  els(a, 1, 21)};
}

Fields page05(const Context& c, int, bool&) {
    const auto& p = c.d.A_PASI1;
    // Liabilities and equity from A_PASI1, elements 1 to 22, with their subtotals.
    return {els(p, 1, 13), els(p, 1, 11), els(p, 1, 2),   el(p, 1),       el(p, 2),  el(p, 3),  els(p, 4, 6),
            zeros(17),     el(p, 6),      zeros(17),      el(p, 4),       el(p, 5),  el(p, 7),  el(p, 8),
            zeros(34),     el(p, 9),      el(p, 10),      el(p, 11),      zeros(119), el(p, 12), el(p, 13),
            els(p, 14, 22), el(p, 14),    zeros(68),      els(p, 15, 17), zeros(17), el(p, 15), el(p, 16),
            zeros(34),     el(p, 17),     el(p, 18),      el(p, 19),      el(p, 20), el(p, 21), el(p, 22)};
}

Fields page06(const Context& c, int, bool&) {
    const auto& p = c.d.A_PASI1;
    // Ends with the grand total of elements 1 to 32, which spans pages 05 and 06.
    return {els(p, 23, 32), zeros(17),  el(p, 23),      zeros(34),      els(p, 24, 26), zeros(17),  el(p, 24),
            el(p, 25),      zeros(34),  el(p, 26),      el(p, 27),      els(p, 28, 30), els(p, 28, 29), el(p, 28),
            el(p, 29),      zeros(102), el(p, 30),      el(p, 31),      el(p, 32),      els(p, 1, 32)};
}

Fields page07(const Context& c, int, bool&) {
    const auto& r = c.d.A_RESU1;
    // Profit and loss from A_RESU1, elements 1 to 28. It ends with their total.
    return {el(r, 1),       zeros(119),     el(r, 2),       el(r, 3),  els(r, 4, 9),   els(r, 4, 5),  el(r, 4),
            el(r, 5),       els(r, 6, 7),   el(r, 6),       el(r, 7),  el(r, 8),       el(r, 9),      els(r, 10, 12),
            els(r, 10, 11), el(r, 10),      el(r, 11),      el(r, 12), els(r, 13, 19), el(r, 13),     el(r, 14),
            el(r, 15),      el(r, 16),      el(r, 17),      el(r, 18), el(r, 19),      el(r, 20),     zeros(85),
            el(r, 21),      el(r, 22),      el(r, 23),      els(r, 24, 27), els(r, 24, 25), el(r, 24), el(r, 25),
            els(r, 26, 27), el(r, 26),      el(r, 27),      zeros(34), el(r, 28),      els(r, 1, 28)};
}

Fields page08(const Context& c, int, bool&) {
    const auto& r = c.d.A_RESU1;
    // Elements 29 to 49 and their subtotal, then totals over 1 to 49 and over 1 to 50. The total
    // over 1 to 50 is written in two boxes.
    return {els(r, 29, 33), els(r, 29, 30), el(r, 29),      el(r, 30),      els(r, 31, 32), el(r, 31),      el(r, 32),
            el(r, 33),      els(r, 34, 36), el(r, 34),      el(r, 35),      el(r, 36),      el(r, 37),      zeros(34),
            el(r, 38),      els(r, 39, 46), els(r, 39, 42), el(r, 39),      el(r, 40),      el(r, 41),      el(r, 42),
            els(r, 43, 46), el(r, 43),      el(r, 44),      el(r, 45),      el(r, 46),      els(r, 47, 49), el(r, 47),
            el(r, 48),      el(r, 49),      els(r, 29, 49), els(r, 1, 49),  el(r, 50),      els(r, 1, 50),  zeros(17),
            els(r, 1, 50)};
}

// ---------------------------------------------------------------- the payment document

Fields page_did(const Context& c, int, bool&) {
    // A reference into the Context. The lambdas below capture it by reference, so the Context must
    // outlive the fields.
    const Result& res = c.result;
    const bool refund = res.R < 0, payment = res.R > 0;
    Fields f;
    add(f, constant("0"));
    add(f, constant("2019"));
    add(f, indicator_of([&c] { return c.v.empre(empre::PERIODO); }));
    add(f, constant("0A"));
    add(f, empre_date(c, empre::PERINI, "ddmmyy"));
    add(f, empre_date(c, empre::PERFIN, "ddmmyy"));
    add(f, empre_text(c, 9, empre::NIF));
    add(f, empre_text(c, 80, empre::NOMBRE));
    add(f, amount([&c] {
        // The base slot, plus each reduced slot, minus its added counterpart. The loop is bounded
        // by the size of A6_LEVEL_ADDED, and the same index is used in A6_LEVEL_REDUCED.
        double s = c.slot(A6_BASE);
        for (size_t i = 0; i < A6_LEVEL_ADDED.size(); ++i) s += c.slot(A6_LEVEL_REDUCED[i]) - c.slot(A6_LEVEL_ADDED[i]);
        return s;
    }));
    add(f, slot(c, L1_CARRIED));
    add(f, slot(c, L5_STATE_RESULT));
    // Refund: a waiver ("R") or a transfer to the account ("D").
    const char refund_type = refund && (res.type == 'R' || res.type == 'D') ? res.type : ' ';
    add(f, indicator_of([refund_type] { return std::string(1, refund_type); }));
    add(f, amount([&res, refund_type] { return refund_type != ' ' ? -res.R : 0.0; }));
    add(f, flag([refund_type] { return refund_type == 'D'; }));
    add(f, text(34, [&res, refund_type] { return refund_type == 'D' ? res.iban : std::string(); }));
    add(f, blanks(11));
    // Payment: in cash ("I") or charged to the account ("U").
    const char payment_type = payment && (res.type == 'I' || res.type == 'U') ? res.type : ' ';
    add(f, indicator_of([payment_type] { return std::string(1, payment_type); }));
    // This amount follows R alone. It is written whenever R is above zero, whatever the result
    // type.
    add(f, amount([&res, payment] { return payment ? res.R : 0.0; }));
    add(f, text(34, [&res, payment_type] { return payment_type == 'U' ? res.iban : std::string(); }));
    add(f, zeros(34));
    // "1" only when the result is exactly zero.
    add(f, flag([&res] { return res.R == 0; }));
    add(f, blanks(137));
    return f;
}

}  // namespace tlv::filing
