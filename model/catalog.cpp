/*
 * Gives every CARAC record type its named text layouts and reads and writes single rows through
 * them. A TextLayout lists fields by name, 1-based position, width and kind. A TextRow keeps one
 * padded row of text and cuts, pads, formats or parses each field in place, looking fields up by
 * name or taking them directly. Names built from numbers (flags, staff values, group identifiers)
 * are stored in one append-only store so that the layouts' const char* names stay valid. The DATOS
 * amount types are collected once into a static list that is searched by code.
 */
#include "model/catalog.h"

#include <cstdio>
#include <cstdlib>
#include <deque>

namespace tlv::model {

using K = FieldKind;

// ---------------------------------------------------------------- layouts

const TextField& TextLayout::field(std::string_view name) const {
    // A linear search by name. The first field with a matching name wins.
    for (const TextField& f : fields)
        if (name == f.name) return f;
    // The view is not null-terminated, so it is printed with an explicit length. The call never
    // returns, so callers can keep the reference without testing it.
    std::fprintf(stderr, "record catalogue: %s (%s) has no field %.*s\n", type, shape, static_cast<int>(name.size()),
                 name.data());
    std::abort();
}

// The same search without aborting, for callers that only probe whether a field exists.
bool TextLayout::has(std::string_view name) const {
    for (const TextField& f : fields)
        if (name == f.name) return true;
    return false;
}

std::string number_text(double v, const TextField& f) {
    // Rounding comes before the zero test, so a value that rounds to zero at the field's decimals
    // also prints as blanks.
    v = ROUND(v, f.decimals);
    if (f.kind == K::NumBlankZero && v == 0) return std::string(f.width, ' ');
    return STR(v, f.width, f.decimals);
}

bool number_fits(double v, const TextField& f) {
    v = ROUND(v, f.decimals);
    // A blanked zero always fits. Otherwise a '*' anywhere in the formatted text counts as not
    // fitting.
    if (f.kind == K::NumBlankZero && v == 0) return true;
    return STR(v, f.width, f.decimals).find('*') == std::string::npos;
}

std::string ddmmyy(Date d) {
    if (d.empty()) return std::string(8, ' ');
    int y, m, dd;
    d.ymd(y, m, dd);
    char buf[16];
    // Taking each part % 100 keeps it to two digits, so a year of 2024 prints as "24" and the text
    // is always eight characters.
    std::snprintf(buf, sizeof buf, "%02d-%02d-%02d", dd % 100, m % 100, y % 100);
    return buf;
}

Date from_ddmmyy(std::string_view s) {
    // Fewer than eight characters give the empty date. The separators at positions 2 and 5 are
    // never looked at.
    if (s.size() < 8) return {};
    auto two = [&s](size_t i, int& out) {
        // Each field is two digits, optionally after one blank.
        char a = s[i], b = s[i + 1];
        // A leading blank reads as zero, so " 5-03-24" gives day 5. A blank in the second position
        // is refused.
        if (a == ' ') a = '0';
        if (a < '0' || a > '9' || b < '0' || b > '9') return false;
        out = (a - '0') * 10 + (b - '0');
        return true;
    };
    int dd, mm, yy;
    if (!two(0, dd) || !two(3, mm) || !two(6, yy)) return {};
    // The two-digit year is placed in the century of EPOCH() and moved on a century when it falls
    // before it. With an epoch of 1950, for example, "49" gives 2049 and "50" gives 1950.
    int year = EPOCH() / 100 * 100 + yy;
    if (year < EPOCH()) year += 100;
    return Date::from_ymd(year, mm, dd);
}

// ---------------------------------------------------------------- rows

TextRow::TextRow(const TextLayout& layout, std::string text) : layout_(&layout), text_(std::move(text)) {
    // The text is padded with blanks or cut to the fixed row width, so every field read or written
    // stays inside text_ and characters outside the written fields survive.
    text_.resize(kCaracTextWidth, ' ');
}

bool TextRow::blank() const { return text_.find_first_not_of(' ') == std::string::npos; }

// pos is 1-based, hence the - 1.
std::string TextRow::text(const TextField& f) const { return text_.substr(f.pos - 1, f.width); }
double TextRow::num(const TextField& f) const { return ROUND(VAL(text(f)), f.decimals); }
Date TextRow::date(const TextField& f) const { return from_ddmmyy(text(f)); }

void TextRow::set_text(const TextField& f, std::string_view value) {
    // Cutting and then padding makes v exactly the field's width, so the replace keeps the row's
    // length unchanged.
    std::string v(value.substr(0, f.width));
    v.resize(f.width, ' ');
    text_.replace(f.pos - 1, f.width, v);
}

bool TextRow::set_num(const TextField& f, double value) {
    // The fit is tested before anything is written, so a refused number leaves the row exactly as
    // it was.
    if (!number_fits(value, f)) return false;
    text_.replace(f.pos - 1, f.width, number_text(value, f));
    return true;
}

// ddmmyy gives eight blanks for the empty date, so clearing a date blanks its field.
void TextRow::set_date(const TextField& f, Date d) { text_.replace(f.pos - 1, f.width, ddmmyy(d)); }

// These by-name overloads resolve the field through the layout and then use the by-field versions.
// A name the layout lacks aborts in TextLayout::field.
std::string TextRow::text(std::string_view name) const { return text(layout_->field(name)); }
double TextRow::num(std::string_view name) const { return num(layout_->field(name)); }
Date TextRow::date(std::string_view name) const { return date(layout_->field(name)); }
void TextRow::set_text(std::string_view name, std::string_view value) { set_text(layout_->field(name), value); }
bool TextRow::set_num(std::string_view name, double value) { return set_num(layout_->field(name), value); }
void TextRow::set_date(std::string_view name, Date d) { set_date(layout_->field(name), d); }

// ---------------------------------------------------------------- the CARAC types

namespace carac {

// The position comes from the flag's field handle, so it never drifts from the layout.
int i3_flag_position(int n) { return I3First::flag(n).pos; }
// These built names must match the ones the layout builders store, since lookups compare text.
std::string i3_flag(int n) { return "FLAG" + std::to_string(n); }
std::string i3_staff(int i) { return "STAFF" + std::to_string(i); }
std::string gr_id(int i) { return "ID" + std::to_string(i); }

namespace {

// Fields whose names are built (flags, staff values, identifiers) keep their names alive here.
const char* keep(std::string s) {
    // A deque never relocates its existing elements when one is appended, so each earlier c_str()
    // pointer stays valid. The deque is allocated and never freed, so the names outlive every
    // layout, including at static destruction.
    static std::deque<std::string>* names = new std::deque<std::string>();   // never moves its strings
    names->push_back(std::move(s));
    return names->back().c_str();
}

std::vector<TextField> i3_first() {
    using S = I3First;
    std::vector<TextField> f;
    f.push_back(named("REGIME", S::regime));
    // Flags start at 2 because flag 1 is the regime code held in REGIME.
    for (int n = 2; n <= 23; ++n) f.push_back(named(keep(i3_flag(n)), S::flag(n)));
    // Staff values 1 to 4 sit in the first row; 5 to 14 are in the staff row.
    for (int i = 1; i <= 4; ++i) f.push_back(named(keep(i3_staff(i)), S::staff(i)));
    f.push_back(named("SHEETS", S::sheets));
    f.push_back(named("COOPRATE", S::coop_rate));
    f.push_back(named("TYPE", S::type));
    f.push_back(named("RESERVED1", S::reserved1));
    f.push_back(named("RESERVED2", S::reserved2));
    f.push_back(named("DRAWNUP", S::drawn_up));
    return f;
}

std::vector<TextField> i3_staff_row() {
    std::vector<TextField> f;
    for (int i = 5; i <= 14; ++i) f.push_back(named(keep(i3_staff(i)), I3Staff::staff(i)));
    return f;
}

template <class S>
std::vector<TextField> gr_row(int first) {
    std::vector<TextField> f;
    // Each group row holds seven identifiers, so GR_1 starting at 1 gets ID1 to ID7 and GR_2
    // starting at 8 gets ID8 to ID14.
    for (int i = first; i < first + 7; ++i) f.push_back(named(keep(gr_id(i)), S::id(i)));
    return f;
}

// The fixed fields are appended after the generated ones, so a name lookup meets the generated
// fields first.
std::vector<TextField> with(std::vector<TextField> a, std::initializer_list<TextField> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// These namespace-scope layouts are built during dynamic initialization, and the builders call
// keep for their generated names.
const TextLayout I3_FIRST{"I3", "first", i3_first()};
const TextLayout I3_STAFF{"I3", "staff", i3_staff_row()};
const TextLayout I3_CAUSE{"I3", "cause", {named("CAUSE", I3Cause::cause)}};

const TextLayout I2{"I2", "activity", {named("DESCRIPTION", model::I2::description), named("CODE", model::I2::activity_code)}};

const TextLayout I4_OFFICER{"I4",
                            "officer",
                            {named("NIF", I4Officer::nif),
                             named("NAME", I4Officer::name),
                             named("PERSON", I4Officer::person),
                             named("OFFICE", I4Officer::office),
                             named("SIGNSTAX", I4Officer::signs_tax),
                             named("SIGNSCERT", I4Officer::signs_cert),
                             named("MEETING", I4Officer::meeting),
                             named("SIGNSACCOUNTS", I4Officer::signs_accounts)}};
const TextLayout I4_OFFICE{"I4",
                           "office",
                           {named("DATA", I4Office::data),
                            named("APPOINTED", I4Office::appointed),
                            named("TERM", I4Office::term),
                            named("NOTARY", I4Office::notary),
                            named("VOLUME", I4Office::volume),
                            named("FOLIO", I4Office::folio),
                            named("ENTRY", I4Office::entry),
                            named("PROVINCE", I4Office::province),
                            named("ADDRESS", I4Office::address)}};

const TextLayout P2{"P2",
                    "holder",
                    {named("NIF", model::P2::nif),
                     named("NAME", model::P2::name),
                     named("PROVINCE", model::P2::province),
                     named("AMOUNT", model::P2::amount),
                     named("PERCENT", model::P2::percent),
                     named("PERSON", model::P2::person),
                     named("REPRESENTATIVE", model::P2::representative),
                     named("LISTPCT1", model::P2::list_pct1),
                     named("LISTPCT2", model::P2::list_pct2)}};
const TextLayout P1{"P1",
                    "holding",
                    {named("NIF", model::P1::nif),
                     named("NAME", model::P1::name),
                     named("PROVINCE", model::P1::province),
                     named("AMOUNT", model::P1::amount),
                     named("PERCENT", model::P1::percent)}};
const TextLayout VI{"VI",
                    "operation",
                    {named("ID", model::VI::id),
                     named("NAME", model::VI::name),
                     named("PROVINCE", model::VI::province),
                     named("AMOUNT", model::VI::amount),
                     named("PERSON", model::VI::person),
                     named("LINK", model::VI::link),
                     named("OPERATION", model::VI::operation),
                     named("DIRECTION", model::VI::direction),
                     named("METHOD", model::VI::method)}};
const TextLayout T1{"T1",
                    "partner",
                    {named("NIF", model::T1::nif),
                     named("NAME", model::T1::name),
                     named("PROVINCE", model::T1::province),
                     named("SHARE", model::T1::share),
                     named("PERCENT", model::T1::percent),
                     named("PERSON", model::T1::person),
                     named("RESIDENT", model::T1::resident),
                     named("REPRESENTATIVE", model::T1::representative)}};

// The amount field follows the seven identifiers of the first group row.
const TextLayout GR_1{"GR", "first", with(gr_row<GR1>(1), {named("AMOUNT1", GR1::amount1)})};
const TextLayout GR_2{"GR", "second", with(gr_row<GR2>(8), {named("NUMBER", GR2::number), named("AMOUNT2", GR2::amount2)})};

const TextLayout FU_1{"FU",
                      "first",
                      {named("KIND", FU1::kind), named("ID", FU1::id), named("NAME", FU1::name), named("DATE", FU1::date),
                       named("AMOUNT1", FU1::amount1)}};
const TextLayout FU_2{"FU",
                      "second",
                      {named("KIND", FU2::kind), named("ID", FU2::id), named("NAME", FU2::name), named("AMOUNT2", FU2::amount2),
                       named("AMOUNT3", FU2::amount3)}};

// BA lists both the parts of the IBAN and wider fields over them, so writing one field changes
// what an overlapping field reads.
const TextLayout BA{"BA",
                    "account",
                    {named("IBANCHECK", model::BA::iban_check),
                     named("IBAN1", model::BA::iban(1)),
                     named("IBAN2", model::BA::iban(2)),
                     named("IBAN3", model::BA::iban(3)),
                     named("IBAN4", model::BA::iban(4)),
                     named("IBAN5", model::BA::iban(5)),
                     named("ACCOUNT", model::BA::account),
                     named("RECEIPT", model::BA::receipt),
                     named("CASH", model::BA::cash),
                     named("WAIVER", model::BA::waiver),
                     named("ALL", model::BA::all)}};

const TextLayout IG{"IG", "line", {named("LINE", model::IG::line)}};
const TextLayout CE{"CE", "meeting", {named("MEETING", model::CE::meeting)}};
const TextLayout CJ_HEADER{"CJ",
                           "header",
                           {named("MODEL", CJHeader::model_kind),
                            named("PLACE", CJHeader::place),
                            named("SIGNED", CJHeader::signed_on),
                            named("AUDITFIRST", CJHeader::audit_first),
                            named("AUDITLAST", CJHeader::audit_last),
                            named("NEWSPAPER", CJHeader::newspaper),
                            named("NEWSDATE", CJHeader::news_date),
                            named("GAZETTEDATE", CJHeader::gazette_date),
                            named("CONVOCATION", CJHeader::convocation),
                            named("PRESENT", CJHeader::present),
                            named("PRESENTPCT", CJHeader::present_pct),
                            named("REPRESENTED", CJHeader::represented),
                            named("REPRESENTEDPCT", CJHeader::represented_pct),
                            named("ADOPTEDPCT", CJHeader::adopted_pct),
                            named("RESULTSIGN", CJHeader::result_sign)}};
const TextLayout CJ_LINE{"CJ", "line", {named("LINE", CJLine::line)}};

// Lists all nineteen layouts defined above, built once on the first call. A layout added above has
// to be added here to be covered by the checks.
const std::vector<const TextLayout*>& all() {
    static const std::vector<const TextLayout*> v = {&I3_FIRST, &I3_STAFF, &I3_CAUSE, &I2,   &I4_OFFICER, &I4_OFFICE,
                                                     &P1,       &P2,       &VI,       &T1,   &GR_1,       &GR_2,
                                                     &FU_1,     &FU_2,     &BA,       &IG,   &CE,         &CJ_HEADER,
                                                     &CJ_LINE};
    return v;
}

}  // namespace carac

// The layout of each typed shape.
const TextLayout& I2::layout() { return carac::I2; }
// Each typed shape hands back its catalogue layout, which Text<S> uses to build its row.
const TextLayout& I3First::layout() { return carac::I3_FIRST; }
const TextLayout& I3Staff::layout() { return carac::I3_STAFF; }
const TextLayout& I3Cause::layout() { return carac::I3_CAUSE; }
const TextLayout& I4Officer::layout() { return carac::I4_OFFICER; }
const TextLayout& I4Office::layout() { return carac::I4_OFFICE; }
const TextLayout& P1::layout() { return carac::P1; }
const TextLayout& P2::layout() { return carac::P2; }
const TextLayout& VI::layout() { return carac::VI; }
const TextLayout& T1::layout() { return carac::T1; }
const TextLayout& GR1::layout() { return carac::GR_1; }
const TextLayout& GR2::layout() { return carac::GR_2; }
const TextLayout& FU1::layout() { return carac::FU_1; }
const TextLayout& FU2::layout() { return carac::FU_2; }
const TextLayout& BA::layout() { return carac::BA; }
const TextLayout& IG::layout() { return carac::IG; }
const TextLayout& CE::layout() { return carac::CE; }
const TextLayout& CJHeader::layout() { return carac::CJ_HEADER; }
const TextLayout& CJLine::layout() { return carac::CJ_LINE; }

// ---------------------------------------------------------------- the DATOS types

const std::vector<AmountType>& amount_types() {
    // Built once on the first call, with one entry per record type that for_each_amount_record
    // visits, in the order it visits them.
    static const std::vector<AmountType> v = [] {
        std::vector<AmountType> out;
        for_each_amount_record([&out]<class R>() { out.push_back(amount_type_of<R>()); });
        return out;
    }();
    return v;
}

// A linear search by code. The pointer points into the static list, so it stays valid for the rest
// of the run; an unknown code gives nullptr.
const AmountType* amount_type(std::string_view type) {
    for (const AmountType& t : amount_types())
        if (type == t.type) return &t;
    return nullptr;
}

}  // namespace tlv::model
