// The XML accounts file; the layout is documented in xml.h. The keys are tables walked by one
// writer (F_XMLCOD): the identification and closing keys as (code, source) rows, the amount keys
// as (code, array, expression) rows written once for the year and once for the previous year.
#include "accounts/xml.h"

#include <dlfcn.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstdio>
#include <string>
#include <type_traits>

#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/tables.h"
#include "model/catalog.h"
#include "runtime/console/cp850.h"
#include "runtime/device/device.h"
#include "runtime/format/trim.h"
#include "runtime/platform/platform.h"

namespace tlv {

namespace accounts {

namespace {

// Up to n leading characters; a shorter string comes back whole, and first("28001", 2) gives "28".
std::string first(const std::string& s, size_t n) { return s.substr(0, n); }

// "dd.mm.yyyy"; "ddmmyy"; blanks for the empty date.
std::string dotted(Date d) {
    // Day, month and year are each reduced to their field width so the text keeps ten characters;
    // 31 December 2019 gives "31.12.2019".
    int y, m, dd;
    d.ymd(y, m, dd);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", dd % 100, m % 100, y % 10000);
    return buf;
}

std::string ddmmyy_plain(Date d) {
    // The empty date gives six blanks so a key built from it keeps its length; 31 December 2019
    // gives "311219".
    if (d.empty()) return std::string(6, ' ');
    int y, m, dd;
    d.ymd(y, m, dd);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d", dd % 100, m % 100, y % 100);
    return buf;
}

// These three split a date with ymd and keep one part of it.
int year_of(Date d) {
    int y, m, dd;
    d.ymd(y, m, dd);
    return y;
}
int month_of(Date d) {
    int y, m, dd;
    d.ymd(y, m, dd);
    return m;
}
int day_of(Date d) {
    int y, m, dd;
    d.ymd(y, m, dd);
    return dd;
}

// ---------------------------------------------------------------- sources

std::string E(const XmlSource& s, model::EmpreText field) { return s.view.empre(field); }
Date perini(const XmlSource& s) { return s.view.empre_date(model::empre::PERINI); }
Date perfin(const XmlSource& s) { return s.view.empre_date(model::empre::PERFIN); }

// The period is the calendar year 2019: the previous-period keys are written.
bool calendar_2019(const XmlSource& s) {
    // Only a period of exactly 1 January to 31 December 2019 counts; any other start or end makes
    // the previous-period keys pass 0 as their value.
    return perini(s) == Date::from_ymd(2019, 1, 1) && perfin(s) == Date::from_ymd(2019, 12, 31);
}

// A staff average of the first (row 0) or second (row 1) characteristics row, read as a number;
// 0 when the row does not exist.
XmlValue staff(const XmlSource& s, size_t row, int i) {
    // Row 0 is read with the I3First layout and row 1 with I3Staff, each through its own staff(i)
    // field, and the text is turned into a number with VAL.
    const std::string t = row == 0 ? s.view.text<model::I3First>(row).text(model::I3First::staff(i))
                                   : s.view.text<model::I3Staff>(row).text(model::I3Staff::staff(i));
    return XmlValue::amount(VAL(t));
}

// The cause lines: the third characteristics row, then the fourth (its trailing blanks kept
// between them); blank without a third row.
std::string causes(const XmlSource& s) {
    const auto& rows = s.view.texts<model::I3>();
    // With fewer than three I3 rows there are no causes. The fourth row's text is appended
    // directly, so no blank is added beyond those the third row ends with.
    if (rows.size() < 3) return {};
    std::string t = s.view.text<model::I3Cause>(2).text(model::I3Cause::cause);
    if (rows.size() >= 4) t += s.view.text<model::I3Cause>(3).text(model::I3Cause::cause);
    return t;
}

// The names of the officers who sign the certificate, in table order, as their key values (those
// whose name converts to nothing are not counted).
std::vector<std::string> signatories(const XmlSource& s) {
    std::vector<std::string> out;
    // Rows pair up, so an odd count still includes its last officer: 5 rows give 3 officers, at
    // rows 0, 2 and 4.
    const size_t officers = (s.view.texts<model::I4>().size() + 1) / 2;
    for (size_t i = 0; i < officers; ++i) {
        const model::Text<model::I4Officer> r = s.view.text<model::I4Officer>(2 * i);
        if (r.ch(model::I4Officer::signs_cert) != '+') continue;
        const std::string name = r.text(model::I4Officer::name);
        // The test uses the name after the XML conversion, but the raw name is kept; value_text
        // converts it again when the key is written.
        if (!ALLTRIM(F_ALFAXML(name)).empty()) out.push_back(name);
    }
    return out;
}

using Source = XmlValue (*)(const XmlSource&, int i);

// One row of the identification or closing keys: `count` keys numbered from `code` (one unless a
// list), the value of the i-th (0-based); `code_of` replaces the code when the value decides it.
struct KeyRow {
    long code;
    Source value;
    int count = 1;
    long (*code_of)(const XmlSource&) = nullptr;
};

XmlValue text(std::string s) { return XmlValue::str(std::move(s)); }

// Written in this order by write_rows; the order is not by code, since 1102 comes before 1101.
const KeyRow kIdentification[] = {
    {1010, [](const XmlSource& s, int) { return text(E(s, model::empre::NIF)); }},
    {1013, [](const XmlSource&, int) { return text("1"); }, 1,
     [](const XmlSource& s) -> long {
         // A NIF starting with 'B' files the key under 1012, one starting with 'A' under 1011, and
         // anything else, an empty NIF included, under 1013; the value is "1" in every case.
         const char c = E(s, model::empre::NIF)[0];
         return c == 'B' ? 1012 : c == 'A' ? 1011 : 1013;
     }},
    {1020, [](const XmlSource& s, int) { return text(E(s, model::empre::NOMBRE)); }},
    {1022,
     [](const XmlSource& s, int) {
         // The street's parts, each trimmed, one blank between each two.
         using namespace model::empre;
         static const model::EmpreText parts[] = {CODIGVIA, NOMBRVIA, NUMERVIA, ESCALVIA, PISOVIA, PUERTVIA};
         std::string t;
         // A blank goes before every part except the first, even before an empty one, so empty
         // middle parts leave double blanks; value_text trims only the ends.
         for (const model::EmpreText& f : parts) t += (&f == &parts[0] ? "" : " ") + ALLTRIM(E(s, f));
         return text(t);
     }},
    {1023, [](const XmlSource& s, int) { return text(E(s, model::empre::MUNIC)); }},
    {1024, [](const XmlSource& s, int) { return text(E(s, model::empre::CODIGPOS)); }},
    {1025, [](const XmlSource& s, int) { return text(first(E(s, model::empre::CODIGPOS), 2)); }},
    {1031, [](const XmlSource& s, int) { return text(E(s, model::empre::TELEFONO)); }},
    {2010, [](const XmlSource& s, int) { return text(s.view.text<model::I2>(0).text(model::I2::description)); }},
    {2001, [](const XmlSource& s, int) { return text(E(s, model::empre::CNAE)); }},
    {4001, [](const XmlSource& s, int) { return staff(s, 0, 1); }},
    {40019, [](const XmlSource& s, int) { return staff(s, 0, 2); }},
    {4002, [](const XmlSource& s, int) { return staff(s, 0, 3); }},
    {40029, [](const XmlSource& s, int) { return staff(s, 0, 4); }},
    {4010, [](const XmlSource& s, int) { return staff(s, 1, 10); }},
    {40109, [](const XmlSource& s, int) { return staff(s, 1, 5); }},
    {4120, [](const XmlSource& s, int) { return staff(s, 1, 11); }},
    {41209, [](const XmlSource& s, int) { return staff(s, 1, 6); }},
    {4121, [](const XmlSource& s, int) { return staff(s, 1, 13); }},
    {41219, [](const XmlSource& s, int) { return staff(s, 1, 8); }},
    {4122, [](const XmlSource& s, int) { return staff(s, 1, 12); }},
    {41229, [](const XmlSource& s, int) { return staff(s, 1, 7); }},
    {4123, [](const XmlSource& s, int) { return staff(s, 1, 14); }},
    {41239, [](const XmlSource& s, int) { return staff(s, 1, 9); }},
    {1102, [](const XmlSource& s, int) { return XmlValue::day(perini(s)); }},
    {1101, [](const XmlSource& s, int) { return XmlValue::day(perfin(s)); }},
    {11021, [](const XmlSource& s, int) { return XmlValue::whole(year_of(perini(s)), 4); }},
    {11022, [](const XmlSource& s, int) { return XmlValue::whole(month_of(perini(s)), 2); }},
    {11023, [](const XmlSource& s, int) { return XmlValue::whole(day_of(perini(s)), 2); }},
    {11011, [](const XmlSource& s, int) { return XmlValue::whole(year_of(perfin(s)), 4); }},
    {11012, [](const XmlSource& s, int) { return XmlValue::whole(month_of(perfin(s)), 2); }},
    {11013, [](const XmlSource& s, int) { return XmlValue::whole(day_of(perfin(s)), 2); }},
    {110219, [](const XmlSource& s, int) { return XmlValue::whole(calendar_2019(s) ? year_of(perini(s)) - 1 : 0, 4); }},
    {110229, [](const XmlSource& s, int) { return XmlValue::whole(calendar_2019(s) ? month_of(perini(s)) : 0, 2); }},
    {110239, [](const XmlSource& s, int) { return XmlValue::whole(calendar_2019(s) ? day_of(perini(s)) : 0, 2); }},
    {110119, [](const XmlSource& s, int) { return XmlValue::whole(calendar_2019(s) ? year_of(perfin(s)) - 1 : 0, 4); }},
    {110129, [](const XmlSource& s, int) { return XmlValue::whole(calendar_2019(s) ? month_of(perfin(s)) : 0, 2); }},
    {110139, [](const XmlSource& s, int) { return XmlValue::whole(calendar_2019(s) ? day_of(perfin(s)) : 0, 2); }},
    {1903, [](const XmlSource& s, int) { return text(causes(s)); }},
    {1902, [](const XmlSource&, int) { return text("0"); }},
};

// The constant value of the closing keys that always carry "1".
XmlValue one(const XmlSource&, int) { return text("1"); }
const Presenter& P(const XmlSource& s) { return s.presenter; }

const KeyRow kClosing[] = {
    {8080030, [](const XmlSource& s, int) { return XmlValue::whole(day_of(perfin(s)), 2); }},
    {8080020, [](const XmlSource& s, int) { return XmlValue::whole(month_of(perfin(s)), 2); }},
    {8080190, [](const XmlSource& s, int) { return XmlValue::whole(year_of(perfin(s)), 4); }},
    {8080850, one},
    {8080851, one},
    {8080852, one},
    {8080855, one},
    {8080800, one},
    {8080811, one},
    {8080819, one},
    {8091001,
     [](const XmlSource& s, int i) {
         // Recomputed for each of the ten codes 8091001 to 8091010: the i-th signatory fills code
         // 8091001 + i, and the codes past the list get an empty name, which leaves their keys
         // out.
         const std::vector<std::string> names = signatories(s);
         return text(static_cast<size_t>(i) < names.size() ? names[static_cast<size_t>(i)] : std::string());
     },
     10},
    {8081010, [](const XmlSource&, int) { return text("333301001001E00010"); }},
    {8081201, [](const XmlSource& s, int) { return text(P(s).MMEMPRENOM); }},
    {8081202, [](const XmlSource& s, int) { return text(P(s).MMEMPRENIF); }},
    {8081203, [](const XmlSource& s, int) { return text(ALLTRIM(P(s).MMEMPREDIR) + " " + ALLTRIM(P(s).MMEMPRENUM)); }},
    {8081205, [](const XmlSource& s, int) { return text(P(s).MMEMPRECOD); }},
    {8081204, [](const XmlSource& s, int) { return text(P(s).MMEMPREMUN); }},
    {8081206, [](const XmlSource& s, int) { return text(first(P(s).MMEMPRECOD, 2)); }},
    {8081208, [](const XmlSource& s, int) { return text(P(s).MMEMPRETEL); }},
    {8081002, [](const XmlSource& s, int) { return text(E(s, model::empre::TOMO)); }},
    {8081003, [](const XmlSource& s, int) { return text(E(s, model::empre::FOLIO)); }},
    {8081004, [](const XmlSource& s, int) { return text(E(s, model::empre::HOJA)); }},
    {8081209, [](const XmlSource& s, int) { return XmlValue::verbatim(PADR(P(s).MMEMPRECOR, 50)); }},
    {8081997, [](const XmlSource& s, int) { return text(first(E(s, model::empre::NIF), 3) + ddmmyy_plain(perfin(s))); }},
};

template <size_t N>
void write_rows(XmlDocument& doc, const XmlSource& src, const KeyRow (&rows)[N]) {
    for (const KeyRow& r : rows) {
        // code_of, when present, replaces the row's code before i is added; the list row of count
        // 10 from 8091001 writes codes 8091001 to 8091010.
        const long code = r.code_of ? r.code_of(src) : r.code;
        // F_XMLCOD's result is not used; a value that gives no text just leaves its key out of the
        // document.
        for (int i = 0; i < r.count; ++i) F_XMLCOD(doc, code + i, r.value(src, i));
    }
}

// ---------------------------------------------------------------- amount keys

// The working array a row reads: assets, equity and liabilities, profit and loss, distribution.
enum class Arr { A, P, R, D };

// An amount key: its year code (the previous-year code is the year code followed by 9) and an
// expression over the elements of one array: "i..j" adds the elements each rounded to 2 decimals,
// "i+j+k" (or one "i") adds them as they are.
struct AmountKey {
    long code;
    Arr arr;
    const char* expr;
};

// previous picks the second array of each pair; Arr::D, and any value the switch does not name,
// falls through to the distribution arrays.
const std::vector<double>& array_of(const model::Declarant& d, Arr a, bool previous) {
    switch (a) {
        case Arr::A:
            return previous ? d.A_ACTI2 : d.A_ACTI1;
        case Arr::P:
            return previous ? d.A_PASI2 : d.A_PASI1;
        case Arr::R:
            return previous ? d.A_RESU2 : d.A_RESU1;
        case Arr::D:
            break;
    }
    return previous ? d.A_DIST2 : d.A_DIST1;
}

double evaluate(const std::vector<double>& a, std::string_view expr) {
    // A range "i..j" goes to sum_r2 over elements i to j, e.g. "4..12"; otherwise the
    // '+'-separated indexes are read with model::at and added without rounding, so "6+7+9+10" is
    // at(6)+at(7)+at(9)+at(10).
    const size_t range = expr.find("..");
    if (range != std::string_view::npos)
        return sum_r2(a, std::stoi(std::string(expr.substr(0, range))), std::stoi(std::string(expr.substr(range + 2))));
    double v = 0;
    // After the last term plus is set to the size, so i becomes size + 1 and the loop ends.
    for (size_t i = 0; i <= expr.size();) {
        size_t plus = expr.find('+', i);
        if (plus == std::string_view::npos) plus = expr.size();
        v += model::at(a, std::stoi(std::string(expr.substr(i, plus - i))));
        i = plus + 1;
    }
    return v;
}

// The previous-year code appends a 9: 11000 becomes 110009 and 94705 becomes 947059.
long previous_code(long code) { return code * 10 + 9; }

template <size_t N>
void write_amounts(XmlDocument& doc, const XmlSource& src, const AmountKey (&keys)[N], bool previous) {
    // Each key is evaluated over the year's or the previous year's array, as previous selects; the
    // callers run every table once for each.
    for (const AmountKey& k : keys)
        F_XMLCOD(doc, previous ? previous_code(k.code) : k.code,
                 XmlValue::amount(evaluate(array_of(src.view.data(), k.arr, previous), k.expr)));
}

// Indexes into the distribution arrays; the last key totals elements 4 to 12, each rounded before
// adding.
const AmountKey kDistribution[] = {
    {91000, Arr::D, "1"},   {91001, Arr::D, "2"},        {91003, Arr::D, "3"}, {91004, Arr::D, "1+2+3"},
    {91007, Arr::D, "4+5"}, {91008, Arr::D, "6+7+9+10"}, {91009, Arr::D, "8"}, {91010, Arr::D, "12"},
    {91011, Arr::D, "11"},  {91012, Arr::D, "4..12"},
};

// The result to distribute of the notes' table M6, year and previous year.
constexpr long kM6Code = 94705;

// Totals take the ranges of their parts: 10000 is all assets (1..21), 30000 all of equity and
// liabilities (1..32), and 20000 the first 13 elements of that array.
const AmountKey kBalance[] = {
    {11000, Arr::A, "1..10"},  {11100, Arr::A, "1+2"},    {11200, Arr::A, "3"},           {11300, Arr::A, "4"},
    {11400, Arr::A, "5+6"},    {11500, Arr::A, "7+8"},    {11600, Arr::A, "9"},           {11700, Arr::A, "10"},
    {12000, Arr::A, "11..21"}, {12200, Arr::A, "11"},     {12300, Arr::A, "12+13+14+15"}, {12380, Arr::A, "12+13"},
    {12381, Arr::A, "12"},     {12382, Arr::A, "13"},     {12370, Arr::A, "14"},          {12390, Arr::A, "15"},
    {12400, Arr::A, "16+17"},  {12500, Arr::A, "18+19"},  {12600, Arr::A, "20"},          {12700, Arr::A, "21"},
    {10000, Arr::A, "1..21"},  {20000, Arr::P, "1..13"},  {21000, Arr::P, "1..11"},       {21100, Arr::P, "1+2"},
    {21110, Arr::P, "1"},      {21120, Arr::P, "2"},      {21200, Arr::P, "3"},           {21300, Arr::P, "4+5+6"},
    {21350, Arr::P, "4"},      {21360, Arr::P, "5+6"},    {21400, Arr::P, "7"},           {21500, Arr::P, "8"},
    {21600, Arr::P, "9"},      {21700, Arr::P, "10"},     {21800, Arr::P, "11"},          {22000, Arr::P, "12"},
    {23000, Arr::P, "13"},     {31000, Arr::P, "14..22"}, {31100, Arr::P, "14"},          {31200, Arr::P, "15+16+17"},
    {31220, Arr::P, "15"},     {31230, Arr::P, "16"},     {31290, Arr::P, "17"},          {31300, Arr::P, "18"},
    {31400, Arr::P, "19"},     {31500, Arr::P, "20"},     {31600, Arr::P, "21"},          {31700, Arr::P, "22"},
    {32000, Arr::P, "23..32"}, {32200, Arr::P, "23"},     {32300, Arr::P, "24+25+26"},    {32320, Arr::P, "24"},
    {32330, Arr::P, "25"},     {32390, Arr::P, "26"},     {32400, Arr::P, "27"},          {32500, Arr::P, "28+29+30"},
    {32580, Arr::P, "28+29"},  {32581, Arr::P, "28"},     {32582, Arr::P, "29"},          {32590, Arr::P, "30"},
    {32600, Arr::P, "31"},     {32700, Arr::P, "32"},     {30000, Arr::P, "1..32"},
};

// The 49xxx subtotals cover growing ranges of the result array: 1..28, 29..49, 1..49 and 1..50.
const AmountKey kProfit[] = {
    {40100, Arr::R, "1"},        {40200, Arr::R, "2"},      {40300, Arr::R, "3"},      {40400, Arr::R, "4+5+6+7+8+9"},
    {40500, Arr::R, "10+11+12"}, {40600, Arr::R, "13..19"}, {40700, Arr::R, "20"},     {40800, Arr::R, "21"},
    {40900, Arr::R, "22"},       {41000, Arr::R, "23"},     {41100, Arr::R, "24..27"}, {41300, Arr::R, "28"},
    {49100, Arr::R, "1..28"},    {41400, Arr::R, "29..33"}, {41430, Arr::R, "33"},     {41490, Arr::R, "29+30+31+32"},
    {41500, Arr::R, "34+35+36"}, {41600, Arr::R, "37"},     {41700, Arr::R, "38"},     {41800, Arr::R, "39..46"},
    {42100, Arr::R, "47+48+49"}, {42110, Arr::R, "47"},     {42120, Arr::R, "48"},     {42130, Arr::R, "49"},
    {49200, Arr::R, "29..49"},   {49300, Arr::R, "1..49"},  {41900, Arr::R, "50"},     {49500, Arr::R, "1..50"},
};

}  // namespace

// ---------------------------------------------------------------- the document

Presenter presenter_of(const MemStore& m) {
    // The fields go in the order of Presenter's members, each read as text from the memory store.
    return {m.text("MMEMPRENOM"), m.text("MMEMPRENIF"), m.text("MMEMPREDIR"), m.text("MMEMPRENUM"),
            m.text("MMEMPREMUN"), m.text("MMEMPRECOD"), m.text("MMEMPRETEL"), m.text("MMEMPRECOR")};
}

void XmlDocument::put(int advance, int col, std::string_view utf8) {
    line_ += advance;
    if (lines_.size() <= static_cast<size_t>(line_)) lines_.resize(static_cast<size_t>(line_) + 1);
    std::string& l = lines_[static_cast<size_t>(line_)];
    if (l.size() < static_cast<size_t>(col)) l.resize(static_cast<size_t>(col), ' ');
    l += utf8;
}

std::string XmlDocument::bytes() const {
    std::string out;
    for (size_t i = 0; i < lines_.size(); ++i) {
        // Lines are joined with CRLF and nothing follows the last one; CUEN_XML compares the file
        // read back with exactly this text.
        if (i > 0) out += "\r\n";
        out += lines_[i];
    }
    return out;
}

std::string xml_text(std::string_view cp850, bool attribute) {
    std::string out;
    out.reserve(cp850.size());
    for (unsigned char b : cp850) {
        // Each CP850 byte is converted to Unicode; control characters and DEL become blanks, the
        // three markup characters are escaped, the double quote only when attribute is set, and
        // everything else is appended as UTF-8.
        const char32_t c = cp850_to_unicode(b);
        if (c < 0x20 || c == 0x7F)
            out += ' ';
        else if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"' && attribute)
            out += "&quot;";
        else
            append_utf8(out, c);
    }
    return out;
}

std::string value_text(const XmlValue& v) {
    switch (v.kind) {
        case XmlValue::Kind::Number: {
            // A zero number gives no text, so F_XMLCOD leaves its key out; otherwise the leading
            // padding from STR is removed.
            if (v.number == 0) return {};
            std::string s = STR(v.number, v.width, v.decimals);
            return LTRIM(s);
        }
        case XmlValue::Kind::Date:
            // An empty date gives no text and its key is left out; any other date is "dd.mm.yyyy".
            return v.date.empty() ? std::string() : dotted(v.date);
        case XmlValue::Kind::Text:
            // Text goes through F_ALFAXML, is trimmed, and is then escaped; Verbatim skips the
            // first two steps, so padding such as the 50 columns from PADR stays.
            return xml_text(ALLTRIM(F_ALFAXML(v.text)));
        case XmlValue::Kind::Verbatim:
            return xml_text(v.text);
    }
    return {};
}

XmlDocument accounts_document(const XmlSource& src) {
    XmlDocument doc;
    const std::string nombre = E(src, model::empre::NOMBRE);
    // The declaration goes on the current line and each later element one or two lines further
    // down, which leaves blank lines between the sections.
    F_XMLSIM(doc, 0, 0, "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    F_XMLSIM(doc, 1, 0, "<Esquema xmlns:xsi=\"" + xml_text("http://www.w3.org/2001/XMLSchema-instance", true) + "\">");
    F_XMLSIM(doc, 2, 0, "<Cabecera>");
    F_XMLSIM(doc, 1, 0, "<CIF>" + xml_text(ALLTRIM(E(src, model::empre::NIF))) + "</CIF>");
    F_XMLSIM(doc, 1, 0, "<RazonSocial>" + xml_text(ALLTRIM(F_ALFAXML(nombre))) + "</RazonSocial>");
    // The description is the first 20 characters of the name, converted but not trimmed.
    F_XMLSIM(doc, 1, 0, "<Descripcion>" + xml_text(F_ALFAXML(first(nombre, 20))) + "</Descripcion>");
    F_XMLSIM(doc, 1, 0, "<TipoCuestionario>Pymes</TipoCuestionario>");
    F_XMLSIM(doc, 1, 0, "<IdiomaCuestionario>Castellano</IdiomaCuestionario>");
    F_XMLSIM(doc, 1, 0, "<MemoriaNormalizada>False</MemoriaNormalizada>");
    F_XMLSIM(doc, 1, 0, "<Ejercicio>2019</Ejercicio>");
    F_XMLSIM(doc, 1, 0, "</Cabecera>");
    F_XMLSIM(doc, 2, 0, "<Claves>");
    // The keys go in this order: identification, distribution, balance sheet, profit and loss,
    // closing.
    write_rows(doc, src, kIdentification);
    XMLDISTR(doc, src);
    XMLBALAN(doc, src);
    XMLRESUL(doc, src);
    write_rows(doc, src, kClosing);
    F_XMLSIM(doc, 2, 0, "</Claves>");
    F_XMLSIM(doc, 2, 0, "</Esquema>");
    return doc;
}

namespace {

// libxml2 is loaded the first time a file is checked, not with the program: it and the libraries
// it brings (ICU among them) would add milliseconds to every start.
struct LibXml {
    decltype(&xmlNewParserCtxt) new_ctxt = nullptr;
    decltype(&xmlCtxtReadMemory) read_memory = nullptr;
    decltype(&xmlFreeDoc) free_doc = nullptr;
    decltype(&xmlFreeParserCtxt) free_ctxt = nullptr;
    decltype(&xmlCtxtGetLastError) last_error = nullptr;
    bool ok = false;
};

const LibXml& libxml() {
    // The function-local static runs the loading once; later calls, even after a failure, get the
    // same result without trying again.
    static const LibXml lib = [] {
        LibXml l;
        void* h = nullptr;
        // The library names are tried in order and the first that opens is kept.
        for (const char* name : {"libxml2.so.2", "libxml2.so.16", "libxml2.so"})
            if ((h = ::dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
        if (!h) return l;
        auto sym = [h](auto& f, const char* name) {
            // Each symbol is stored through the pointer type of the real function; && stops at the
            // first symbol not found, leaving ok false.
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(::dlsym(h, name));
            return f != nullptr;
        };
        decltype(&xmlInitParser) init = nullptr;
        l.ok = sym(init, "xmlInitParser") && sym(l.new_ctxt, "xmlNewParserCtxt") &&
               sym(l.read_memory, "xmlCtxtReadMemory") && sym(l.free_doc, "xmlFreeDoc") &&
               sym(l.free_ctxt, "xmlFreeParserCtxt") && sym(l.last_error, "xmlCtxtGetLastError");
        // The parser is initialised only when every symbol was found.
        if (l.ok) init();
        return l;
    }();
    return lib;
}

}  // namespace

// Returns false, and a reason in *why when why is given, if the library or a parser context cannot
// be had or the text is not well-formed.
bool xml_well_formed(std::string_view bytes, std::string* why) {
    const LibXml& x = libxml();
    if (!x.ok) {
        if (why) *why = "no XML parser (libxml2)";
        return false;
    }
    xmlParserCtxtPtr ctxt = x.new_ctxt();
    if (!ctxt) {
        if (why) *why = "no parser";
        return false;
    }
    // The bytes are parsed from memory under the name DEPOSITO.XML; NONET forbids network access,
    // and NOERROR and NOWARNING keep messages off the output, so only why reports them.
    xmlDocPtr doc = x.read_memory(ctxt, bytes.data(), static_cast<int>(bytes.size()), "DEPOSITO.XML", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // A document may come back while the parser flagged the text as not well-formed, so both are
    // required.
    const bool ok = doc != nullptr && ctxt->wellFormed;
    if (!ok && why) {
        const xmlError* e = x.last_error(ctxt);
        *why = e && e->message ? RTRIM(std::string(e->message)) : "not well-formed";
        if (!why->empty() && why->back() == '\n') why->pop_back();
        if (e) *why += " (line " + std::to_string(e->line) + ")";
    }
    // The document, when there is one, and the context are freed on every path after parsing.
    if (doc) x.free_doc(doc);
    x.free_ctxt(ctxt);
    return ok;
}

std::string deposit_xml_file(int n) {
    char buf[32];
    // Declarant 7 gives "\D2_2019\007\DEPOSITO.XML"; %03d pads the number to three digits.
    std::snprintf(buf, sizeof buf, "\\D2_2019\\%03d\\DEPOSITO.XML", n);
    return buf;
}

}  // namespace accounts

using accounts::XmlDocument;
using accounts::XmlSource;
using accounts::XmlValue;

std::string F_ALFAXML(std::string_view cp850) {
    // Trailing blanks are cut first; bytes 32 to 93, 95 and 97 to 122 are kept, the nine listed
    // bytes become the letters in the switch, and every other byte, such as 94, 96 or 123 and
    // above, becomes a blank, so the trimmed length never changes.
    std::string s = RTRIM(cp850);
    for (char& ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 32 && c <= 93) || c == 95 || (c >= 97 && c <= 122)) continue;
        switch (c) {
            case 164:
                ch = 'n';
                break;
            case 165:
                ch = 'N';
                break;
            case 128:
                ch = 'C';
                break;
            case 135:
                ch = 'c';
                break;
            case 160:
                ch = 'a';
                break;
            case 130:
                ch = 'e';
                break;
            case 161:
                ch = 'i';
                break;
            case 162:
                ch = 'o';
                break;
            case 163:
                ch = 'u';
                break;
            default:
                ch = ' ';
                break;
        }
    }
    return s;
}

void F_XMLSIM(XmlDocument& doc, int advance, int col, std::string_view utf8) { doc.put(advance, col, utf8); }

// Returns false and writes nothing when the value gives no text, except for a Verbatim value,
// which is written even when empty.
bool F_XMLCOD(XmlDocument& doc, long code, const XmlValue& v) {
    const std::string value = accounts::value_text(v);
    if (value.empty() && v.kind != XmlValue::Kind::Verbatim) return false;
    doc.put(1, 0, "<Clave><Codigo>" + std::to_string(code) + "</Codigo><Valor>" + value + "</Valor></Clave>");
    return true;
}

void XMLDISTR(XmlDocument& doc, const XmlSource& src) {
    using namespace accounts;
    write_amounts(doc, src, kDistribution, false);
    write_amounts(doc, src, kDistribution, true);
    // Row 1 of M6's amounts is the year and row 2 the previous year; element 1 of each goes to
    // 94705 and 947059.
    F_XMLCOD(doc, kM6Code, XmlValue::amount(src.view.amounts<model::M6>(1).value(model::M6::at(1))));
    F_XMLCOD(doc, previous_code(kM6Code), XmlValue::amount(src.view.amounts<model::M6>(2).value(model::M6::at(1))));
}

void XMLBALAN(XmlDocument& doc, const XmlSource& src) {
    using namespace accounts;
    write_amounts(doc, src, kBalance, false);
    write_amounts(doc, src, kBalance, true);
}

void XMLRESUL(XmlDocument& doc, const XmlSource& src) {
    using namespace accounts;
    write_amounts(doc, src, kProfit, false);
    write_amounts(doc, src, kProfit, true);
}

// ---------------------------------------------------------------- the file

namespace {

// The document's lines through the printer target into the file: false when the file could not
// be created (nothing is then sent anywhere).
bool print_document(const std::string& file, const XmlDocument& doc) {
    OutputDevice& out = output();
    // Any open printer file is closed first; if the new one cannot be opened the device goes back
    // to the screen and nothing is printed.
    SET_PRINTER_TO("");
    if (!SET_PRINTER_TO(file)) {
        SET_DEVICE(OutDevice::Screen);
        return false;
    }
    // The margin is 0 while printing, so each line starts at column 0 as in bytes(); the caller's
    // margin is put back afterwards.
    const int margin = out.margin();
    out.set_margin(0);
    SET_DEVICE(OutDevice::Printer);
    SETPRC(0, 0);
    const auto& lines = doc.lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        // Line i goes to row i, so the document's blank lines keep their place in the file.
        DEVPOS(static_cast<int>(i), 0);
        DEVOUT(lines[i]);
    }
    SET_PRINTER_TO("");
    SET_DEVICE(OutDevice::Screen);
    out.set_margin(margin);
    return true;
}

}  // namespace

bool CUEN_XML() {
    Program& p = prog();
    const int n = static_cast<int>(p.MNUMERO);
    // The document is built from the current declarant's view and the presenter's data held in
    // MMEM.
    const model::DeclarantView view(db(), n, p.D);
    const accounts::Presenter presenter = accounts::presenter_of(p.MMEM);
    const XmlDocument doc = accounts::accounts_document({view, presenter});
    const std::string file = accounts::deposit_xml_file(n);
    std::string written;
    // The file is read back and must equal bytes() exactly; a failed open, a failed read or any
    // difference counts as not stored.
    const bool stored = print_document(file, doc) && platform::read_regular_file(platform::resolve(file), written) &&
                        written == doc.bytes();
    if (!stored) {
        notice(cp("¡ ERROR AL GRABAR ") + file + cp(" ! ... "));
        return false;
    }
    // The check parses the bytes read back from disk, not the document in memory.
    if (!accounts::xml_well_formed(written)) {
        notice(cp("¡ ") + file + cp(" NO ES UN XML VALIDO ! ... "));
        return false;
    }
    return true;
}

}  // namespace tlv
