// Helpers of the filing-file tests: a declarant made row by row in the program's tables, its file
// composed, the page records found in the file by their tags, and an expected record built from
// the agency's design (numbers zeros, texts blanks, the tags in place) with the values a test
// states laid over it at their positions.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ui/context.h"
#include "ui/tables.h"
#include "model/catalog.h"
#include "model/declarant.h"
#include "model/records.h"
#include "model/view.h"
#include "program.h"
#include "return/design.h"
#include "return/filing.h"
#include "runtime/format/format.h"

namespace filing_test {

// The bytes of a file (empty when it cannot be read).
inline std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The number of characters of a UTF-8 text (its width on the dumped screen).
inline int characters(const std::string& utf8) {
    int n = 0;
    for (unsigned char ch : utf8) n += (ch & 0xC0) != 0x80;
    return n;
}

using tlv::Date;
using tlv::model::TextRow;

// The EMPRE row of declarant n with a calendar-year period; `fields` are laid over the defaults
// ("NOPERIOD" leaves the period dates empty).
inline void add_company(int n, const std::map<std::string, std::string>& fields = {}) {
    tlv::table::Workspace& w = tlv::db();
    w.select("EMPRE");
    ASSERT_TRUE(w.ADDREC(0));
    tlv::table::Area& a = w.cur();
    std::map<std::string, std::string> f = {{"NOMBRE", "TALLERES DEL NORTE S.L."},
                                            {"NIF", "B12345674"},
                                            {"PERIODO", "1"},
                                            {"CNAE", "2562"},
                                            {"TELEFONO", "987654321"},
                                            {"ESTADO", "- "},
                                            {"CUENTA", "- "},
                                            {"MEMORIA", "- "}};
    for (const auto& [k, v] : fields) f[k] = v;
    a.put_num("NUMERO", n);
    for (const auto& [k, v] : f) {
        if (k != "NOPERIOD") {
            ASSERT_TRUE(a.put_text(k, v)) << k;
        }
    }
    if (!fields.count("NOPERIOD")) {
        a.put_date("PERINI", tlv::Date::from_ymd(2019, 1, 1).jd);
        a.put_date("PERFIN", tlv::Date::from_ymd(2019, 12, 31).jd);
    }
    tlv::prog().MREGISLIS = a.recno();
    EXPECT_TRUE(a.unlock());
    tlv::prog().MNUMERO = n;
}

// Slots of one row of an amount record: {slot, value}.
using SlotValues = std::vector<std::pair<int, double>>;
inline void put_amounts(int n, const std::string& type, const std::vector<SlotValues>& rows) {
    std::vector<tlv::model::Slots> out;
    for (const SlotValues& r : rows) {
        tlv::model::Slots s(tlv::model::kAmountSlots, 0.0);
        for (const auto& [k, v] : r) s[static_cast<size_t>(k - 1)] = v;
        out.push_back(s);
    }
    ASSERT_TRUE(tlv::model::write_amounts(tlv::db(), n, type, out));
}
inline void put_amounts(int n, const std::string& type, const SlotValues& row) { put_amounts(n, type, std::vector<SlotValues>{row}); }

// Text rows of a record type, each made under a layout with named fields.
using Named = std::vector<std::pair<std::string, std::string>>;
inline TextRow row(const tlv::model::TextLayout& l, const Named& fields) {
    TextRow r(l);
    for (const auto& [k, v] : fields) r.set_text(k, v);
    return r;
}
inline void put_texts(int n, const std::string& type, const std::vector<TextRow>& rows) {
    std::vector<std::string> out;
    for (const TextRow& r : rows) out.push_back(r.str());
    ASSERT_TRUE(tlv::model::write_texts(tlv::db(), n, type, out));
}

// The first characteristics row with a regime and flags (catalogue numbers) set to "+".
inline TextRow characteristics(const std::string& regime, std::initializer_list<int> flags = {}, const Named& more = {}) {
    TextRow r(tlv::model::carac::I3_FIRST);
    r.set_text("REGIME", regime);
    for (int k : flags) r.set_text(tlv::model::carac::i3_flag(k), "+");
    for (const auto& [k, v] : more) r.set_text(k, v);
    return r;
}

// The bank-account row: the account's 22 characters, the receipt, the cash and waiver flags.
inline TextRow bank(const std::string& account, const std::string& receipt = "", const std::string& cash = "",
                    const std::string& waiver = "") {
    return row(tlv::model::carac::BA, {{"ACCOUNT", account}, {"RECEIPT", receipt}, {"CASH", cash}, {"WAIVER", waiver}});
}
// A Spanish IBAN without its "ES" (check digits 91 over 2100 0418 45 0200051332), as the final-data
// screen stores it.
inline const char* kAccount = "9121000418450200051332";

// Loads the declarant's working arrays and flags (as the declaration menu does).
inline void load(int n) {
    tlv::model::load_declarant(tlv::db(), n, tlv::prog().D);
    tlv::prog().MNUMERO = n;
}

inline tlv::filing::Options options(int n, const std::string& variant = "P") {
    tlv::filing::Options o;
    o.variant = variant;
    o.disco = tlv::filing::file_name(n);
    o.refer = true;
    o.today = Date::from_ymd(2020, 7, 15);
    return o;
}

inline tlv::filing::Composed compose(int n, const std::string& variant = "P") {
    load(n);
    const tlv::model::DeclarantView v(tlv::db(), n, tlv::prog().D);
    return tlv::filing::compose(v, options(n, variant));
}

// The records of a file, in order: each with its code and sheet indicator.
struct Record {
    std::string code;
    std::string bytes;
    // Positions counted from 1 within the record.
    std::string at(int pos, int len) const { return bytes.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(len)); }
};
inline std::vector<Record> records(const std::string& file) {
    std::vector<Record> out;
    size_t at = tlv::design::frame().pages_start - 1;
    while (at < file.size() && file.compare(at, 5, "<T200") == 0 && file.compare(at, 3, "</T") != 0) {
        Record r;
        r.code = file.substr(at + 5, 5);
        const std::string end = "</T200" + r.code + ">";
        const size_t e = file.find(end, at);
        if (e == std::string::npos) break;
        r.bytes = file.substr(at, e + end.size() - at);
        at = e + end.size();
        out.push_back(r);
    }
    return out;
}
inline std::vector<Record> records_of(const std::string& file, const std::string& code) {
    std::vector<Record> out;
    for (Record& r : records(file))
        if (r.code == code) out.push_back(std::move(r));
    return out;
}
inline Record record_of(const std::string& file, const std::string& code) {
    auto v = records_of(file, code);
    return v.empty() ? Record{} : v.front();
}

// The record the design gives for a page when every number is zero and every text blank, with
// `values` laid over it at their record positions.
inline std::string expected(const std::string& code, const std::vector<std::pair<int, std::string>>& values,
                            char sheet = ' ') {
    const tlv::design::Page* p = tlv::design::page_of(code);
    std::string r;
    for (const tlv::design::Field& f : *p) {
        if (f.constant)
            r += f.constant;
        else if (f.marks & tlv::design::kSheetIndicator)
            r += sheet;
        else if (f.type == tlv::design::Type::N || f.type == tlv::design::Type::Num)
            r += std::string(static_cast<size_t>(f.len), '0');
        else
            r += std::string(static_cast<size_t>(f.len), ' ');
    }
    for (const auto& [pos, bytes] : values) r.replace(static_cast<size_t>(pos - 1), bytes.size(), bytes);
    return r;
}

// The first position (1-based) where two records differ, with both bytes there; empty when equal.
inline std::string first_difference(const std::string& got, const std::string& want) {
    for (size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
        const char g = i < got.size() ? got[i] : '#', w = i < want.size() ? want[i] : '#';
        if (g != w)
            return "position " + std::to_string(i + 1) + ": got \"" + got.substr(i, 20) + "\" want \"" + want.substr(i, 20) + "\"";
    }
    return std::string();
}

inline std::string cents(long long c, int width = 17) {
    std::string d = std::to_string(c < 0 ? -c : c);
    if (c < 0) return "N" + std::string(static_cast<size_t>(width - 1) - d.size(), '0') + d;
    return std::string(static_cast<size_t>(width) - d.size(), '0') + d;
}

}  // namespace filing_test
