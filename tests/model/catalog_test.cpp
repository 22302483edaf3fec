// The record catalogue's text layouts: every field inside the row, typed writes and reads of every
// field of every layout, rows as the screens store them read and written back unchanged, and the
// edges of number and date fields.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "model/catalog.h"
#include "model/layouts.h"
#include "model/records.h"
#include "runtime/format/format.h"

namespace tlv::model::testing {
namespace {

// A table from another installation may hold TEXTO in as few as 79 characters: every field must
// lie within them.
constexpr int kNarrowestText = 79;

// Treats end() as the last position a field covers, the same inclusive reading the coverage check
// below uses, so ranges 3..5 and 5..8 overlap because they share position 5.
bool overlap(const TextField& a, const TextField& b) { return a.pos <= b.end() && b.pos <= a.end(); }
// Equal ranges count as inside each other, so every field is inside itself.
bool inside(const TextField& f, const TextField& g) { return f.pos >= g.pos && f.end() <= g.end(); }
// Both numeric kinds count; NumBlankZero differs in storing zero as blanks, as the number edge
// cases below show.
bool is_num(const TextField& f) { return f.kind == FieldKind::Num || f.kind == FieldKind::NumBlankZero; }

// A field that spans others (BA's whole account, I4's whole office data).
bool container(const TextLayout& l, const TextField& f) {
    // The address comparison keeps a field from counting as its own container. Two fields with
    // identical ranges would each make the other a container.
    for (const TextField& g : l.fields)
        if (&g != &f && inside(g, f)) return true;
    return false;
}

// Label for SCOPED_TRACE and failure messages: layout type, shape and field name.
std::string where(const TextLayout& l, const TextField& f) {
    return std::string(l.type) + " " + l.shape + " " + f.name;
}

// Checks each (type, shape) pair appears once in carac::all(). Within each layout it checks that
// names are unique, positions start at 1, every field ends by position 79, dates are 8 wide,
// numbers have room for sign and digits, and no two fields overlap only in part.
TEST(Catalogue, EveryFieldLiesInsideTheRowHasOneNameAndFieldsNestOrStayApart) {
    // insert().second is false when the pair was already present, which flags a layout listed
    // twice.
    std::set<std::pair<std::string, std::string>> shapes;
    for (const TextLayout* l : carac::all()) {
        EXPECT_TRUE(shapes.insert({l->type, l->shape}).second) << l->type << " " << l->shape << " listed twice";
        std::set<std::string> names;
        for (const TextField& f : l->fields) {
            SCOPED_TRACE(where(*l, f));
            // Positions are 1-based, so 0 or less is outside the row.
            EXPECT_GE(f.pos, 1);
            EXPECT_GE(f.width, 1);
            // Checked against the narrowest installation rather than kCaracTextWidth, which the
            // rows below are built with.
            EXPECT_LE(f.end(), kNarrowestText);
            EXPECT_TRUE(names.insert(f.name).second) << "name used twice";
            if (f.kind == FieldKind::Date) {
                // Eight characters is exactly "dd-mm-yy".
                EXPECT_EQ(f.width, 8);
            }
            if (is_num(f)) {
                // A sign and at least one digit before the point.
                EXPECT_GE(f.width, 2 + (f.decimals > 0 ? f.decimals + 1 : 0));
            } else {
                // Only numeric fields may carry decimals.
                EXPECT_EQ(f.decimals, 0);
            }
            // Every pair is visited twice, once from each side, so a partial overlap is reported
            // for both fields.
            for (const TextField& g : l->fields)
                if (&f != &g && overlap(f, g)) {
                    EXPECT_TRUE(inside(f, g) || inside(g, f)) << "overlaps " << g.name << " in part";
                }
        }
    }
}

// ---------------------------------------------------------------- every field set and read back

// A text that fills the field, different for every field, with code page 850 letters in it.
std::string fill_text(int seed, int width) {
    // Letters, digits and punctuation that the writer must keep byte for byte.
    static const std::string kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\xA5\xA4\xB5\x90\xD6\xE0\xE9\xA6\xA7+-.,/";
    std::string s;
    // The start index is seed * 5, so consecutive seeds begin five characters apart and
    // neighbouring fields get different text. Seed 1 starts at 'F'.
    for (int k = 0; k < width; ++k) s += kChars[static_cast<size_t>(seed * 5 + k) % kChars.size()];
    return s;
}

// The widest negative number the field holds, with varied digits, as it is stored.
std::string fill_number(int seed, const TextField& f) {
    // Whole digits are the width less the sign and, with decimals, less the point and decimals.
    // Width 6 with 2 decimals gives 2 whole digits, and seed 1 yields "-23.45", exactly six
    // characters.
    int whole = f.width - 1 - (f.decimals > 0 ? f.decimals + 1 : 0);
    std::string s = "-";
    // Digits run 1 to 9 and never 0, so no leading zero makes the stored text ambiguous.
    for (int k = 0; k < whole; ++k) s += static_cast<char>('1' + (seed + k) % 9);
    if (f.decimals > 0) {
        s += '.';
        for (int k = 0; k < f.decimals; ++k) s += static_cast<char>('1' + (seed + whole + k) % 9);
    }
    return s;
}

// Years stay in 2000–2029, inside the two-digit window, and days stay at or below 28, so every
// date exists. Seed 1 gives 2001-02-04.
Date fill_date(int seed) { return Date::from_ymd(2000 + seed % 30, 1 + seed % 12, 1 + (seed * 3) % 28); }

// Formats as the stored text expects, with the year reduced modulo 100: 2001-02-04 becomes
// "04-02-01".
std::string dd_mm_yy(Date d) {
    int y, m, dd;
    d.ymd(y, m, dd);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%02d", dd, m, y % 100);
    return buf;
}

// Writes field f of the row with its typed setter; returns the text the field must then hold.
std::string set_field(TextRow& row, const TextField& f, int seed) {
    switch (f.kind) {
    case FieldKind::Text: {
        std::string v = fill_text(seed, f.width);
        row.set_text(f.name, v);
        return v;
    }
    case FieldKind::Num:
    case FieldKind::NumBlankZero: {
        std::string v = fill_number(seed, f);
        // set_num must accept the value, and the row must then show exactly v, so formatting must
        // reproduce width, sign and decimals.
        EXPECT_TRUE(row.set_num(f.name, std::strtod(v.c_str(), nullptr))) << v;
        return v;
    }
    // fill_date is deterministic, so calling it twice with one seed yields the same date for the
    // write and the expectation.
    case FieldKind::Date: row.set_date(f.name, fill_date(seed)); return dd_mm_yy(fill_date(seed));
    }
    // Reached only if f.kind falls outside the four handled kinds.
    return {};
}

// Text is compared for every kind; numbers and dates are also read through their typed getter and
// compared against the same text.
void expect_reads(const TextRow& row, const TextField& f, const std::string& text) {
    EXPECT_EQ(row.text(f.name), text);
    if (is_num(f)) {
        EXPECT_DOUBLE_EQ(row.num(f.name), std::strtod(text.c_str(), nullptr));
    }
    if (f.kind == FieldKind::Date) {
        EXPECT_EQ(dd_mm_yy(row.date(f.name)), text);
    }
}

// Writes every non-spanning field of each layout with a distinct seed and reads them all back
// after all writes are done. This catches one write spilling into another field or into uncovered
// positions.
TEST(Catalogue, EveryFieldOfEveryLayoutIsWrittenAndReadBackByItsTypeWithoutTouchingAnotherCharacter) {
    for (const TextLayout* l : carac::all()) {
        // Characters outside every field are kept as they were ('~' here).
        TextRow row(*l, std::string(kCaracTextWidth, '~'));
        // Parallel to l->fields; entries for spanning fields stay empty and are never read.
        std::vector<std::string> expected(l->fields.size());
        int seed = 0;
        for (size_t i = 0; i < l->fields.size(); ++i)
            if (!container(*l, l->fields[i])) expected[i] = set_field(row, l->fields[i], ++seed);
        // Setters must not grow or shrink the row.
        ASSERT_EQ(row.str().size(), static_cast<size_t>(kCaracTextWidth));
        for (size_t i = 0; i < l->fields.size(); ++i) {
            const TextField& f = l->fields[i];
            SCOPED_TRACE(where(*l, f));
            if (!container(*l, f)) expect_reads(row, f, expected[i]);
        }
        for (int p = 1; p <= kCaracTextWidth; ++p) {
            bool covered = false;
            for (const TextField& f : l->fields) covered = covered || (p >= f.pos && p <= f.end());
            if (!covered) {
                // Positions are 1-based, so p - 1 indexes the string.
                EXPECT_EQ(row.str()[static_cast<size_t>(p) - 1], '~') << l->type << " " << l->shape << " position " << p;
            }
        }
        // A field that spans others: its text is theirs, and writing it rewrites exactly them.
        for (const TextField& c : l->fields) {
            if (!container(*l, c)) continue;
            SCOPED_TRACE(where(*l, c));
            // A copy, so each spanning field starts from the row as the individual writes left it.
            TextRow spanned = row;
            std::string v = fill_text(++seed, c.width);
            spanned.set_text(c.name, v);
            EXPECT_EQ(spanned.text(c.name), v);
            for (size_t i = 0; i < l->fields.size(); ++i) {
                const TextField& f = l->fields[i];
                if (container(*l, f)) continue;
                // A contained field should show its slice of v at offset f.pos - c.pos. A
                // container at 3 and a field at 7 of width 4 expect v[4..7]. Fields outside c keep
                // what they were written with.
                std::string want = inside(f, c) ? v.substr(static_cast<size_t>(f.pos - c.pos), static_cast<size_t>(f.width)) : expected[i];
                EXPECT_EQ(spanned.text(f.name), want) << f.name;
            }
        }
    }
}

// ---------------------------------------------------------------- rows as the screens store them

// A stored row written out piece by piece, each piece a field's text padded to its width (or a
// gap of blanks); the row is the pieces one after the other from position 1.
struct Piece {
    std::string field;   // empty: a gap
    std::string text;
    int width;
};
// One stored row, plus the typed values some of its fields must read as; nums and dates default to
// empty so brace lists may omit them.
struct Stored {
    const TextLayout* layout;
    std::vector<Piece> pieces;
    // Only the listed fields are checked by value; other numeric fields are checked as text only.
    std::vector<std::pair<std::string, double>> nums = {};
    std::vector<std::pair<std::string, Date>> dates = {};
};

// The pieces are concatenated with no separators, so the first piece starts at position 1 and each
// width sets where the next begins.
std::string join(const std::vector<Piece>& pieces) {
    std::string s;
    for (const Piece& p : pieces) s += PADR(p.text, p.width);
    return s;
}

Date ymd(int y, int m, int d) { return Date::from_ymd(y, m, d); }

// The first characteristics row with every flag set (flags 8 and 22 take "1").
Stored i3_first_every_flag() {
    // REGIME occupies position 1, and flags 2 to 14 follow one character each at positions 2 to
    // 14.
    Stored s{&carac::I3_FIRST, {{"REGIME", "4", 1}}};
    for (int n = 2; n <= 14; ++n) s.pieces.push_back({carac::i3_flag(n), n == 8 ? "1" : "+", 1});
    // Staff 1–4 take 15–38 at six characters each, then sheets 39–42, cooperative rate 43–44 and
    // type 45, matching the handle positions checked further down.
    s.pieces.insert(s.pieces.end(), {{carac::i3_staff(1), "    12", 6},
                                     {carac::i3_staff(2), "    11", 6},
                                     {carac::i3_staff(3), "   3.5", 6},
                                     {carac::i3_staff(4), "     2", 6},
                                     {"SHEETS", "8", 4},
                                     {"COOPRATE", "20", 2},
                                     {"TYPE", "1", 1}});
    // Flags 15 to 23 take positions 46 to 54; flag 22 holds "1" like flag 8.
    for (int n = 15; n <= 23; ++n) s.pieces.push_back({carac::i3_flag(n), n == 22 ? "1" : "+", 1});
    // The three-blank gap covers 55–57, so RESERVED1 ends at 63, RESERVED2 at 69 and DRAWNUP at
    // 77.
    s.pieces.insert(s.pieces.end(), {{"", "", 3}, {"RESERVED1", "  1.50", 6}, {"RESERVED2", " 12.00", 6}, {"DRAWNUP", "31-03-20", 8}});
    s.nums = {{"COOPRATE", 20}, {"RESERVED1", 1.5}, {"RESERVED2", 12}};
    s.dates = {{"DRAWNUP", ymd(2020, 3, 31)}};
    return s;
}

// Staff 5 to 14 start at position 1, six wide each, so staff i starts at 1 + 6 * (i - 5): staff 10
// at 31 and staff 14 ending at 60.
Stored i3_staff() {
    Stored s{&carac::I3_STAFF, {}};
    // One entry is all blanks, so a blank staff count must survive the round trip.
    static const char* const kValues[] = {"     1", "    12", "   0.5", "      ", "   100", "     3", "     7", "    10", "  12.5", "     4"};
    for (int i = 5; i <= 14; ++i) s.pieces.push_back({carac::i3_staff(i), kValues[i - 5], 6});
    return s;
}

std::vector<Stored> stored_rows() {
    // Where a byte escape is followed by a letter, the literal is split, because "\xD6A" would
    // otherwise be read as one longer hex escape. Pieces shorter than their width, and empty IDs,
    // are padded to blanks.
    return {
        i3_first_every_flag(),
        i3_staff(),
        {&carac::I3_CAUSE, {{"CAUSE", "EL ADMINISTRADOR NO FIRMA POR ENCONTRARSE AUSENTE EN EL MOMENTO..", 64}}},
        {&carac::I2, {{"DESCRIPTION", "FABRICACION DE PAN Y PRODUCTOS DE PANADER\xD6" "A", 50}, {"CODE", "1071", 6}}},
        {&carac::I4_OFFICER,
         {{"NIF", " 12345678Z", 10}, {"NAME", "MU\xA5OZ GARC\xD6" "A, M\xA6 JOS\x90", 35}, {"PERSON", "F", 1}, {"OFFICE", "5", 1},
          {"SIGNSTAX", "+", 1}, {"SIGNSCERT", "+", 1}, {"MEETING", "P", 1}, {"SIGNSACCOUNTS", "+", 1}}},
        {&carac::I4_OFFICE,
         {{"APPOINTED", "15-03-12", 8}, {"TERM", " 5", 2}, {"NOTARY", "NU\xA5" "EZ SERRANO", 15}, {"VOLUME", " 1234", 5},
          {"FOLIO", "   56", 5}, {"ENTRY", "7", 1},
          {"PROVINCE", "28", 2}, {"ADDRESS", "DE LA MONTA\xA5" "A", 15}},
         {},
         {{"APPOINTED", ymd(2012, 3, 15)}}},
        {&carac::P1,
         {{"NIF", "B28123456", 10}, {"NAME", "INVERSIONES DEL NORTE S.L.", 35}, {"PROVINCE", "28", 2},
          {"AMOUNT", " 300506.00", 10}, {"PERCENT", " 99.99", 6}},
         {{"AMOUNT", 300506}, {"PERCENT", 99.99}}},
        {&carac::P2,
         {{"NIF", " 12345678Z", 10}, {"NAME", "GARCIA PEREZ, JUAN", 29}, {"PROVINCE", "08", 2}, {"AMOUNT", "   3005.06", 10},
          {"PERCENT", " 50.00", 6}, {"PERSON", "F", 1}, {"REPRESENTATIVE", "X", 1}, {"LISTPCT1", "100.00", 6},
          {"LISTPCT2", "  5.25", 6}},
         {{"AMOUNT", 3005.06}, {"LISTPCT1", 100}, {"LISTPCT2", 5.25}}},
        {&carac::VI,
         {{"ID", "B46987654", 15}, {"NAME", "TRANSPORTES LEVANTE", 26}, {"PROVINCE", "46", 2}, {"AMOUNT", "-123456.78", 10},
          {"PERSON", "J", 1}, {"LINK", "C", 1}, {"OPERATION", "10", 2}, {"DIRECTION", "I", 1}, {"METHOD", "3A", 2}},
         {{"AMOUNT", -123456.78}}},
        {&carac::T1,
         {{"NIF", "U50111222", 10}, {"NAME", "CONSTRUCCIONES IBERICA", 29}, {"PROVINCE", "50", 2}, {"SHARE", "  45000.10", 10},
          {"PERCENT", " 33.3333", 8}, {"PERSON", "J", 1}, {"RESIDENT", "R", 1}, {"REPRESENTATIVE", "X", 1}},
         {{"SHARE", 45000.10}, {"PERCENT", 33.3333}}},
        {&carac::GR_1,
         {{"ID1", "A08000001", 9}, {"ID2", "B08000002", 9}, {"ID3", "B08000003", 9}, {"ID4", "B08000004", 9},
          {"ID5", "B08000005", 9}, {"ID6", "B08000006", 9}, {"ID7", "B08000007", 9}, {"", "", 3},
          {"AMOUNT1", "  1234567.89", 12}},
         {{"AMOUNT1", 1234567.89}}},
        {&carac::GR_2,
         {{"ID8", "B08000008", 9}, {"ID9", "B08000009", 9}, {"ID10", "B08000010", 9}, {"ID11", "", 9}, {"ID12", "", 9},
          {"ID13", "", 9}, {"ID14", "B08000014", 9}, {"NUMBER", " 12", 3}, {"AMOUNT2", "        0.00", 12}},
         {{"NUMBER", 12}, {"AMOUNT2", 0}}},
        {&carac::FU_1,
         {{"KIND", "A", 1}, {"ID", "B15123456", 9}, {"NAME", "TALLERES CAMPO\xA5" "A S.L.", 45}, {"DATE", "01-07-19", 8},
          {"AMOUNT1", "   250000.00", 12}},
         {{"AMOUNT1", 250000}},
         {{"DATE", ymd(2019, 7, 1)}}},
        {&carac::FU_2,
         {{"KIND", "C", 1}, {"ID", "A15654321", 9}, {"NAME", "COMERCIAL ATLANTICO S.A.", 45}, {"AMOUNT2", "    -1500.50", 12},
          {"AMOUNT3", " 99999999.99", 12}},
         {{"AMOUNT2", -1500.5}, {"AMOUNT3", 99999999.99}}},
        {&carac::BA,
         {{"IBANCHECK", "91", 2}, {"IBAN1", "2100", 4}, {"IBAN2", "0418", 4}, {"IBAN3", "4502", 4}, {"IBAN4", "0005", 4},
          {"IBAN5", "1332", 4}, {"RECEIPT", "2001234567890", 13}, {"CASH", "+", 1}, {"WAIVER", "+", 1}}},
        {&carac::IG, {{"LINE", "DURANTE EL EJERCICIO, MANTENIENDO SU POSICION EN EL MERCADO.", 60}}},
        {&carac::CE, {{"", "", 17}, {"MEETING", "29-06-20", 8}}, {}, {{"MEETING", ymd(2020, 6, 29)}}},
        {&carac::CJ_HEADER,
         {{"MODEL", "4", 1}, {"PLACE", "A CORU\xA5" "A", 15}, {"SIGNED", "30-06-20", 8}, {"AUDITFIRST", "  1", 3},
          {"AUDITLAST", " 23", 3}, {"NEWSPAPER", "DIARIO PROVINC.", 15}, {"NEWSDATE", "14-06-20", 8},
          {"GAZETTEDATE", "12-06-20", 8}, {"CONVOCATION", "1", 1}, {"PRESENT", "  6", 3}, {"PRESENTPCT", " 85", 3},
          {"REPRESENTED", "  2", 3}, {"REPRESENTEDPCT", " 10", 3}, {"ADOPTEDPCT", "100", 3},
          {"RESULTSIGN", "-", 1}},
         {{"AUDITLAST", 23}, {"PRESENTPCT", 85}, {"ADOPTEDPCT", 100}},
         {{"SIGNED", ymd(2020, 6, 30)}, {"NEWSDATE", ymd(2020, 6, 14)}, {"GAZETTEDATE", ymd(2020, 6, 12)}}},
        {&carac::CJ_LINE, {{"LINE", "LAS BENEFICIOS DEL EJERCICIO POR IMPORTE DE   123456.78 EUROS,", 60}}},
    };
}

// Each field read by its type and written into an empty row by its type.
TextRow rewrite(const TextRow& in) {
    // Every position the stored row left blank, including gaps and padding, must match what a
    // fresh row holds there, or the round-trip comparison fails.
    TextRow out(in.layout());
    // Spanning fields are rewritten as text too. Their text is exactly that of the fields they
    // contain, so the write order does not change the result.
    for (const TextField& f : in.layout().fields) {
        switch (f.kind) {
        case FieldKind::Text: out.set_text(f, in.text(f)); break;
        case FieldKind::Num:
        // The value just read must be accepted back, otherwise the field would keep the fresh
        // row's content.
        case FieldKind::NumBlankZero: EXPECT_TRUE(out.set_num(f, in.num(f))) << f.name; break;
        case FieldKind::Date: out.set_date(f, in.date(f)); break;
        }
    }
    return out;
}

TEST(Catalogue, StoredRowsOfEveryLayoutReadFieldByFieldAndWriteBackUnchanged) {
    std::set<const TextLayout*> seen;
    for (const Stored& s : stored_rows()) {
        const TextLayout& l = *s.layout;
        SCOPED_TRACE(std::string(l.type) + " " + l.shape);
        seen.insert(&l);
        // The concatenated pieces may be shorter than the full row, so only the prefix is compared
        // at the end.
        const std::string stored = join(s.pieces);
        TextRow row(l, stored);
        // Every field that does not span others is one of the pieces.
        for (const TextField& f : l.fields) {
            // A spanning field needs no piece of its own, since its contents are covered by the
            // pieces of the fields inside it.
            bool named = container(l, f);
            for (const Piece& p : s.pieces) named = named || p.field == f.name;
            EXPECT_TRUE(named) << f.name << " has no piece in the stored row";
        }
        for (const Piece& p : s.pieces)
            if (!p.field.empty()) {
                EXPECT_EQ(row.text(p.field), PADR(p.text, p.width)) << p.field;
            }
        for (const auto& [field, v] : s.nums) EXPECT_DOUBLE_EQ(row.num(field), v) << field;
        for (const auto& [field, d] : s.dates) EXPECT_EQ(row.date(field), d) << field;
        // Reading every field and writing it into a fresh row must reproduce the row character for
        // character.
        EXPECT_EQ(rewrite(row).str(), row.str());
        EXPECT_EQ(row.str().substr(0, stored.size()), stored);
    }
    // Every catalogued layout must appear among the stored rows, so adding a layout without a
    // sample fails here.
    for (const TextLayout* l : carac::all()) EXPECT_TRUE(seen.count(l)) << l->type << " " << l->shape << " has no stored row here";
}

TEST(Catalogue, TheI3FirstRowWithEveryFlagSetReadsEachFlagAndTheRegime) {
    TextRow row(carac::I3_FIRST, join(i3_first_every_flag().pieces));
    EXPECT_EQ(row.ch("REGIME"), '4');
    // Flags 8 and 22 carry '1'; every other flag carries '+'.
    for (int n = 2; n <= 23; ++n) EXPECT_EQ(row.ch(carac::i3_flag(n)), n == 8 || n == 22 ? '1' : '+') << "flag " << n;
    // Flags 2-14 lie at positions 2-14, flags 15-23 at positions 46-54.
    const int kPosition[24] = {0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 46, 47, 48, 49, 50, 51, 52, 53, 54};
    for (int n = 2; n <= 23; ++n) {
        // The field found by name, the typed handle, and a typed view over the same string must
        // agree on position and content.
        EXPECT_EQ(carac::I3_FIRST.field(carac::i3_flag(n)).pos, kPosition[n]) << "flag " << n;
        EXPECT_EQ(I3First::flag(n).pos, kPosition[n]) << "flag " << n;
        EXPECT_EQ(Text<I3First>(row.str()).ch(I3First::flag(n)), row.ch(carac::i3_flag(n))) << "flag " << n;
    }
}

// A typed row takes the handles of its own shape only, and a typed amount row the slots of its own
// record only: another record's handle, or a bare number, does not compile.
template <class Row, class F>
concept ReadsField = requires(const Row& r, F f) { r.text(f); };
template <class Row, class K>
concept ReadsSlot = requires(const Row& r, K k) { r.value(k); };
// A requires-expression that is ill-formed only makes the concept false, so the negative
// assertions compile and check that the call is rejected.
static_assert(ReadsField<Text<BA>, Field<BA>>);
static_assert(!ReadsField<Text<BA>, Field<P1>>);
static_assert(!ReadsField<Text<I3First>, Field<I3Staff>>);
static_assert(!ReadsField<Text<BA>, const char*>);
static_assert(ReadsSlot<Amounts<L1>, Slot<L1>>);
static_assert(!ReadsSlot<Amounts<L1>, Slot<A6>>);
static_assert(!ReadsSlot<Amounts<L1>, int>);

TEST(Catalogue, TypedHandlesLieWhereTheRecordLayoutPutsThem) {
    // Positions and widths of a few fields as the record layout gives them.
    struct Case {
        const char* what;
        int pos, width, end;
    };
    // Each case lists a handle's position and width next to its expected last position. Staff 1
    // starts at 15, is 6 wide and ends at 20.
    const Case cases[] = {
        {"I3 staff 1", I3First::staff(1).pos, I3First::staff(1).width, 20},
        {"I3 staff 4", I3First::staff(4).pos, I3First::staff(4).width, 38},
        {"I3 sheets", I3First::sheets.pos, I3First::sheets.width, 42},
        {"I3 cooperative rate", I3First::coop_rate.pos, I3First::coop_rate.width, 44},
        {"I3 type", I3First::type.pos, I3First::type.width, 45},
        {"I3 reserved 1", I3First::reserved1.pos, I3First::reserved1.width, 63},
        {"I3 reserved 2", I3First::reserved2.pos, I3First::reserved2.width, 69},
        {"I3 drawn up", I3First::drawn_up.pos, I3First::drawn_up.width, 77},
        {"I3 staff 5", I3Staff::staff(5).pos, I3Staff::staff(5).width, 6},
        {"I3 staff 14", I3Staff::staff(14).pos, I3Staff::staff(14).width, 60},
        {"GR id 7", GR1::id(7).pos, GR1::id(7).width, 63},
        {"GR id 14", GR2::id(14).pos, GR2::id(14).width, 63},
        {"BA group 5", BA::iban(5).pos, BA::iban(5).width, 22},
    };
    // BA's IBAN groups start at 3 and are four wide, so group 5 starts at 19 and ends at 22.
    for (const Case& c : cases) EXPECT_EQ(c.pos + c.width - 1, c.end) << c.what;
    EXPECT_EQ(I3First::staff(1).pos, 15);
    EXPECT_EQ(I3Staff::staff(10).pos, 31);
    EXPECT_EQ(BA::iban(1).pos, 3);
}

TEST(Catalogue, EveryAmountRecordTypeHasItsRowsAndSlots) {
    struct Case {
        const char* type;
        int rows;
        std::vector<int> slots;
    };
    // Type codes are two characters, so "B " keeps its trailing blank. Slot counts are given per
    // row, in row order.
    const Case cases[] = {
        {"B ", 4, {21, 32, 21, 32}}, {"PE", 2, {63, 63}}, {"A1", 1, {40}}, {"A6", 1, {50}}, {"L1", 1, {70}},
        {"D8", 1, {70}},             {"CO", 1, {29}},     {"TR", 1, {70}}, {"EC", 4, {60, 50, 60, 50}},
        {"M1", 2, {40, 40}},         {"M6", 2, {40, 40}},
    };
    for (const Case& c : cases) {
        const AmountType* t = amount_type(c.type);
        ASSERT_NE(t, nullptr) << c.type;
        EXPECT_EQ(t->rows, c.rows) << c.type;
        // Rows are indexed from 0, while the messages number them from 1.
        for (int r = 0; r < c.rows; ++r) EXPECT_EQ(t->slots[r], c.slots[static_cast<size_t>(r)]) << c.type << " row " << r + 1;
    }
    // The eleven cases are a sample of the 32 amount types. amount_type returns nullptr for a code
    // that is not an amount type, such as I3 or L3.
    EXPECT_EQ(amount_types().size(), 32u);
    EXPECT_EQ(amount_type("I3"), nullptr);
    EXPECT_EQ(amount_type("L3"), nullptr);
}

// ---------------------------------------------------------------- numbers and dates at their edges

struct NumCase {
    FieldKind kind;
    int width, decimals;
    double value;
    const char* stored;   // nullptr: refused, the field keeps what it held
    // The value num() must return after a successful store; it is ignored when the write is
    // refused.
    double read;
};

TEST(Catalogue, NumbersAreRoundedToTheirFieldAndOneThatDoesNotFitLeavesTheFieldAsItWas) {
    using K = FieldKind;
    // Plain numbers store zero right-aligned, as "  0", while NumBlankZero stores blanks, even for
    // 0.004, which rounds to zero. 2.675 has no exact binary form and lies just below, yet must
    // store 2.68. 999.995 is refused because it rounds to 1000.00, seven characters, and -100 with
    // 2 decimals would need "-100.00", also seven.
    const NumCase cases[] = {
        {K::Num, 3, 0, 999, "999", 999},
        {K::Num, 3, 0, -99, "-99", -99},
        {K::Num, 3, 0, 0, "  0", 0},
        {K::Num, 3, 0, 1000, nullptr, 0},
        {K::Num, 3, 0, -100, nullptr, 0},
        {K::Num, 2, 0, 20, "20", 20},
        {K::NumBlankZero, 6, 2, 0, "      ", 0},
        {K::NumBlankZero, 6, 2, 0.004, "      ", 0},
        {K::NumBlankZero, 6, 2, 0.005, "  0.01", 0.01},
        {K::NumBlankZero, 6, 2, 2.675, "  2.68", 2.68},
        {K::NumBlankZero, 6, 2, 999.994, "999.99", 999.99},
        {K::NumBlankZero, 6, 2, 999.995, nullptr, 0},
        {K::NumBlankZero, 6, 2, -99.99, "-99.99", -99.99},
        {K::NumBlankZero, 6, 2, -100, nullptr, 0},
        {K::NumBlankZero, 8, 4, 33.33335, " 33.3334", 33.3334},
        {K::NumBlankZero, 8, 4, 100, "100.0000", 100},
        {K::Num, 12, 2, 123456789.12, "123456789.12", 123456789.12},
        {K::Num, 12, 2, 1234567890, nullptr, 0},
        {K::Num, 12, 2, 0, "        0.00", 0},
    };
    for (const NumCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "," + std::to_string(c.decimals) + " " + std::to_string(c.value));
        // A one-field layout with N at position 5, so the first four characters lie before it.
        const TextLayout l{"ZZ", "test", {{"N", 5, c.width, c.kind, c.decimals}}};
        const TextField& f = l.field("N");
        // "ABCD" before the field and "Z" after it detect any write outside it; '#' shows whether
        // a refused write left the field as it was.
        TextRow row(l, "ABCD" + std::string(static_cast<size_t>(c.width), '#') + "Z");
        EXPECT_EQ(number_fits(c.value, f), c.stored != nullptr);
        EXPECT_EQ(row.set_num("N", c.value), c.stored != nullptr);
        EXPECT_EQ(row.text("N"), c.stored ? std::string(c.stored) : std::string(static_cast<size_t>(c.width), '#'));
        EXPECT_EQ(row.str().substr(0, 4), "ABCD");
        // Index 4 + width is the first character after the field.
        EXPECT_EQ(row.str()[static_cast<size_t>(4 + c.width)], 'Z');
        if (c.stored) {
            // number_text must produce the same text set_num stores, and number_fits must agree
            // with set_num on refusal.
            EXPECT_EQ(number_text(c.value, f), c.stored);
            EXPECT_DOUBLE_EQ(row.num("N"), c.read);
        }
    }
}

TEST(Catalogue, DatesAreDayMonthTwoDigitYearInTheEpochWindowAndBlanksForTheEmptyDate) {
    struct Case {
        const char* stored;
        Date date;
    };
    // "30" reads as 1930 and "29" as 2029, so years 30–99 belong to the 1900s and 00–29 to the
    // 2000s. 29 February 2020 checks the leap day, and the empty Date{} is stored as eight blanks.
    const Case cases[] = {
        {"31-03-20", ymd(2020, 3, 31)}, {"15-06-99", ymd(1999, 6, 15)}, {"01-01-30", ymd(1930, 1, 1)},
        {"31-12-29", ymd(2029, 12, 31)}, {"29-02-20", ymd(2020, 2, 29)}, {"        ", Date{}},
    };
    // D covers positions 3 to 10, leaving positions 1 and 2 outside every field.
    const TextLayout l{"ZZ", "test", {{"D", 3, 8, FieldKind::Date}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // A row built from the layout alone must leave the two positions before D blank after the
        // date is set.
        TextRow row(l);
        row.set_date("D", c.date);
        EXPECT_EQ(row.text("D"), c.stored);
        EXPECT_EQ(row.str().substr(0, 2), "  ");
        // Reading back needs two blanks in front to put the stored text at position 3.
        EXPECT_EQ(TextRow(l, "  " + std::string(c.stored)).date("D"), c.date);
    }
    // What the screens show for the empty date, a day after a blank, and texts that are no date.
    EXPECT_EQ(TextRow(l, "    -  -  ").date("D"), Date{});
    // Field text " 1-03-20", with a blank before the single day digit, reads as 1 March 2020.
    EXPECT_EQ(TextRow(l, "   1-03-20").date("D"), ymd(2020, 3, 1));
    // 29 February in a non-leap year, 31 April, day 00, a letter in the day, and month 13 all read
    // as the empty date rather than failing.
    for (const char* bad : {"  29-02-19", "  31-04-20", "  00-01-20", "  1A-01-20", "  12-13-20"})
        EXPECT_EQ(TextRow(l, bad).date("D"), Date{}) << bad;
}

}  // namespace
}  // namespace tlv::model::testing
