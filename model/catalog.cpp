#include "model/catalog.h"

#include <cstdio>
#include <cstdlib>
#include <deque>

namespace tlv::model {

using K = FieldKind;

// ---------------------------------------------------------------- layouts

const TextField& TextLayout::field(std::string_view name) const {
    for (const TextField& f : fields)
        if (name == f.name) return f;
    std::fprintf(stderr, "record catalogue: %s (%s) has no field %.*s\n", type, shape, static_cast<int>(name.size()),
                 name.data());
    std::abort();
}

bool TextLayout::has(std::string_view name) const {
    for (const TextField& f : fields)
        if (name == f.name) return true;
    return false;
}

std::string number_text(double v, const TextField& f) {
    v = ROUND(v, f.decimals);
    if (f.kind == K::NumBlankZero && v == 0) return std::string(f.width, ' ');
    return STR(v, f.width, f.decimals);
}

bool number_fits(double v, const TextField& f) {
    v = ROUND(v, f.decimals);
    if (f.kind == K::NumBlankZero && v == 0) return true;
    return STR(v, f.width, f.decimals).find('*') == std::string::npos;
}

std::string ddmmyy(Date d) {
    if (d.empty()) return std::string(8, ' ');
    int y, m, dd;
    d.ymd(y, m, dd);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%02d", dd % 100, m % 100, y % 100);
    return buf;
}

Date from_ddmmyy(std::string_view s) {
    if (s.size() < 8) return {};
    auto two = [&s](size_t i, int& out) {
        // Each field is two digits, optionally after one blank.
        char a = s[i], b = s[i + 1];
        if (a == ' ') a = '0';
        if (a < '0' || a > '9' || b < '0' || b > '9') return false;
        out = (a - '0') * 10 + (b - '0');
        return true;
    };
    int dd, mm, yy;
    if (!two(0, dd) || !two(3, mm) || !two(6, yy)) return {};
    int year = EPOCH() / 100 * 100 + yy;
    if (year < EPOCH()) year += 100;
    return Date::from_ymd(year, mm, dd);
}

// ---------------------------------------------------------------- rows

TextRow::TextRow(const TextLayout& layout, std::string text) : layout_(&layout), text_(std::move(text)) {
    text_.resize(kCaracTextWidth, ' ');
}

bool TextRow::blank() const { return text_.find_first_not_of(' ') == std::string::npos; }

std::string TextRow::text(const TextField& f) const { return text_.substr(f.pos - 1, f.width); }
double TextRow::num(const TextField& f) const { return ROUND(VAL(text(f)), f.decimals); }
Date TextRow::date(const TextField& f) const { return from_ddmmyy(text(f)); }

void TextRow::set_text(const TextField& f, std::string_view value) {
    std::string v(value.substr(0, f.width));
    v.resize(f.width, ' ');
    text_.replace(f.pos - 1, f.width, v);
}

bool TextRow::set_num(const TextField& f, double value) {
    if (!number_fits(value, f)) return false;
    text_.replace(f.pos - 1, f.width, number_text(value, f));
    return true;
}

void TextRow::set_date(const TextField& f, Date d) { text_.replace(f.pos - 1, f.width, ddmmyy(d)); }

std::string TextRow::text(std::string_view name) const { return text(layout_->field(name)); }
double TextRow::num(std::string_view name) const { return num(layout_->field(name)); }
Date TextRow::date(std::string_view name) const { return date(layout_->field(name)); }
void TextRow::set_text(std::string_view name, std::string_view value) { set_text(layout_->field(name), value); }
bool TextRow::set_num(std::string_view name, double value) { return set_num(layout_->field(name), value); }
void TextRow::set_date(std::string_view name, Date d) { set_date(layout_->field(name), d); }

// ---------------------------------------------------------------- the CARAC types

namespace carac {

int i3_flag_position(int n) { return n <= 14 ? n : n + 31; }
std::string i3_flag(int n) { return "FLAG" + std::to_string(n); }
std::string i3_staff(int i) { return "STAFF" + std::to_string(i); }
std::string gr_id(int i) { return "ID" + std::to_string(i); }

namespace {

// Fields whose names are built (flags, staff values, identifiers) keep their names alive here.
const char* keep(std::string s) {
    static std::deque<std::string>* names = new std::deque<std::string>();   // never moves its strings
    names->push_back(std::move(s));
    return names->back().c_str();
}

std::vector<TextField> i3_first() {
    std::vector<TextField> f;
    f.push_back({"REGIME", 1, 1});
    for (int n = 2; n <= 23; ++n) f.push_back({keep(i3_flag(n)), i3_flag_position(n), 1});
    for (int i = 1; i <= 4; ++i) f.push_back({keep(i3_staff(i)), 15 + 6 * (i - 1), 6});
    f.push_back({"SHEETS", 39, 4});
    f.push_back({"COOPRATE", 43, 2, K::Num, 0});
    f.push_back({"TYPE", 45, 1});
    f.push_back({"RESERVED1", 58, 6, K::Num, 2});
    f.push_back({"RESERVED2", 64, 6, K::Num, 2});
    f.push_back({"DRAWNUP", 70, 8, K::Date});
    return f;
}

std::vector<TextField> i3_staff_row() {
    std::vector<TextField> f;
    for (int i = 5; i <= 14; ++i) f.push_back({keep(i3_staff(i)), 1 + 6 * (i - 5), 6});
    return f;
}

std::vector<TextField> gr_row(int first) {
    std::vector<TextField> f;
    for (int i = first; i < first + 7; ++i) f.push_back({keep(gr_id(i)), 1 + 9 * (i - first), 9});
    return f;
}

std::vector<TextField> with(std::vector<TextField> a, std::initializer_list<TextField> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

const TextLayout I3_FIRST{"I3", "first", i3_first()};
const TextLayout I3_STAFF{"I3", "staff", i3_staff_row()};
const TextLayout I3_CAUSE{"I3", "cause", {{"CAUSE", 1, 64}}};

const TextLayout I2{"I2", "activity", {{"DESCRIPTION", 1, 50}, {"CODE", 51, 6}}};

const TextLayout I4_OFFICER{"I4",
                            "officer",
                            {{"NIF", 1, 10},
                             {"NAME", 11, 35},
                             {"PERSON", 46, 1},
                             {"OFFICE", 47, 1},
                             {"SIGNSTAX", 48, 1},
                             {"SIGNSCERT", 49, 1},
                             {"MEETING", 50, 1},
                             {"SIGNSACCOUNTS", 51, 1}}};
const TextLayout I4_OFFICE{"I4",
                           "office",
                           {{"DATA", 1, 78},
                            {"APPOINTED", 1, 8, K::Date},
                            {"TERM", 9, 2},
                            {"NOTARY", 11, 15},
                            // The registry entry of the appointment: volume, folio, entry mark.
                            {"VOLUME", 26, 5},
                            {"FOLIO", 31, 5},
                            {"ENTRY", 36, 1},
                            {"PROVINCE", 37, 2},
                            {"ADDRESS", 39, 15}}};

const TextLayout P2{"P2",
                    "holder",
                    {{"NIF", 1, 10},
                     {"NAME", 11, 29},
                     {"PROVINCE", 40, 2},
                     {"AMOUNT", 42, 10, K::NumBlankZero, 2},
                     {"PERCENT", 52, 6, K::NumBlankZero, 2},
                     {"PERSON", 58, 1},
                     {"REPRESENTATIVE", 59, 1},
                     {"LISTPCT1", 60, 6, K::NumBlankZero, 2},
                     {"LISTPCT2", 66, 6, K::NumBlankZero, 2}}};
const TextLayout P1{"P1",
                    "holding",
                    {{"NIF", 1, 10},
                     {"NAME", 11, 35},
                     {"PROVINCE", 46, 2},
                     {"AMOUNT", 48, 10, K::NumBlankZero, 2},
                     {"PERCENT", 58, 6, K::NumBlankZero, 2}}};
const TextLayout VI{"VI",
                    "operation",
                    {{"ID", 1, 15},
                     {"NAME", 16, 26},
                     {"PROVINCE", 42, 2},
                     {"AMOUNT", 44, 10, K::NumBlankZero, 2},
                     {"PERSON", 54, 1},
                     {"LINK", 55, 1},
                     {"OPERATION", 56, 2},
                     {"DIRECTION", 58, 1},
                     {"METHOD", 59, 2}}};
const TextLayout T1{"T1",
                    "partner",
                    {{"NIF", 1, 10},
                     {"NAME", 11, 29},
                     {"PROVINCE", 40, 2},
                     {"SHARE", 42, 10, K::NumBlankZero, 2},
                     {"PERCENT", 52, 8, K::NumBlankZero, 4},
                     {"PERSON", 60, 1},
                     {"RESIDENT", 61, 1},
                     {"REPRESENTATIVE", 62, 1}}};

const TextLayout GR_1{"GR", "first", with(gr_row(1), {{"AMOUNT1", 67, 12, K::Num, 2}})};
const TextLayout GR_2{"GR", "second", with(gr_row(8), {{"NUMBER", 64, 3, K::Num, 0}, {"AMOUNT2", 67, 12, K::Num, 2}})};

const TextLayout FU_1{"FU",
                      "first",
                      {{"KIND", 1, 1}, {"ID", 2, 9}, {"NAME", 11, 45}, {"DATE", 56, 8, K::Date}, {"AMOUNT1", 64, 12, K::Num, 2}}};
const TextLayout FU_2{
    "FU",
    "second",
    {{"KIND", 1, 1}, {"ID", 2, 9}, {"NAME", 11, 45}, {"AMOUNT2", 56, 12, K::Num, 2}, {"AMOUNT3", 68, 12, K::Num, 2}}};

const TextLayout BA{"BA",
                    "account",
                    {{"IBANCHECK", 1, 2},
                     {"IBAN1", 3, 4},
                     {"IBAN2", 7, 4},
                     {"IBAN3", 11, 4},
                     {"IBAN4", 15, 4},
                     {"IBAN5", 19, 4},
                     {"ACCOUNT", 1, 22},
                     {"RECEIPT", 23, 13},
                     {"CASH", 36, 1},
                     {"WAIVER", 37, 1},
                     {"ALL", 1, 37}}};

const TextLayout IG{"IG", "line", {{"LINE", 1, 60}}};
const TextLayout CE{"CE", "meeting", {{"MEETING", 18, 8, K::Date}}};
const TextLayout CJ_HEADER{"CJ",
                           "header",
                           {{"MODEL", 1, 1},
                            {"PLACE", 2, 15},
                            {"SIGNED", 17, 8, K::Date},
                            {"AUDITFIRST", 25, 3, K::Num, 0},
                            {"AUDITLAST", 28, 3, K::Num, 0},
                            {"NEWSPAPER", 31, 15},
                            {"NEWSDATE", 46, 8, K::Date},
                            {"GAZETTEDATE", 54, 8, K::Date},
                            {"CONVOCATION", 62, 1},
                            {"PRESENT", 63, 3, K::Num, 0},
                            {"PRESENTPCT", 66, 3, K::Num, 0},
                            {"REPRESENTED", 69, 3, K::Num, 0},
                            {"REPRESENTEDPCT", 72, 3, K::Num, 0},
                            {"ADOPTEDPCT", 75, 3, K::Num, 0},
                            // The sign of the result the result lines were written for ("+", "-",
                            // "0"; blank in rows stored before it was kept).
                            {"RESULTSIGN", 78, 1}}};
const TextLayout CJ_LINE{"CJ", "line", {{"LINE", 1, 60}}};

const std::vector<const TextLayout*>& all() {
    static const std::vector<const TextLayout*> v = {&I3_FIRST, &I3_STAFF, &I3_CAUSE, &I2,   &I4_OFFICER, &I4_OFFICE,
                                                     &P1,       &P2,       &VI,       &T1,   &GR_1,       &GR_2,
                                                     &FU_1,     &FU_2,     &BA,       &IG,   &CE,         &CJ_HEADER,
                                                     &CJ_LINE};
    return v;
}

}  // namespace carac

// ---------------------------------------------------------------- the DATOS types

const std::vector<AmountType>& amount_types() {
    static const std::vector<AmountType> v = {
        {"B ", 4, {B_ASSETS, B_LIABILITIES, B_ASSETS, B_LIABILITIES}},
        {"PE", 2, {63, 63}},
        {"A1", 1, {40}},
        {"A2", 1, {40}},
        {"A3", 1, {40}},
        {"A4", 1, {40}},
        {"A5", 1, {40}},
        {"A6", 1, {50}},
        {"L1", 1, {kAmountSlots}},
        {"L2", 1, {kAmountSlots}},
        {"L4", 1, {kAmountSlots}},
        {"L5", 1, {kAmountSlots}},
        {"L6", 1, {kAmountSlots}},
        {"L7", 1, {kAmountSlots}},
        {"D1", 1, {kAmountSlots}},
        {"D2", 1, {kAmountSlots}},
        {"D3", 1, {kAmountSlots}},
        {"D4", 1, {kAmountSlots}},
        {"D5", 1, {kAmountSlots}},
        {"D6", 1, {kAmountSlots}},
        {"D7", 1, {kAmountSlots}},
        {"D8", 1, {kAmountSlots}},
        {"CO", 1, {29}},
        {"T2", 1, {kAmountSlots}},
        {"TR", 1, {kAmountSlots}},
        {"EC", 4, {60, 50, 60, 50}},
        {"M1", 2, {40, 40}},
        {"M2", 2, {40, 40}},
        {"M3", 2, {40, 40}},
        {"M4", 2, {40, 40}},
        {"M5", 2, {40, 40}},
        {"M6", 2, {40, 40}},
    };
    return v;
}

const AmountType* amount_type(std::string_view type) {
    for (const AmountType& t : amount_types())
        if (type == t.type) return &t;
    return nullptr;
}

}  // namespace tlv::model
