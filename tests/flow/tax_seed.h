// Declarants for the flow tests of the tax screens: the EMPRE row with its period and status, the
// first characteristics row (regime, joint taxation, rate class, cooperative rate, transparency
// type), the balance sheet, the result of the year and any amount records, written into the tables
// of an installation before the program runs; and the records read back afterwards.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "flow.h"
#include "model/catalog.h"
#include "model/layouts.h"
#include "model/records.h"
#include "model/slots.h"
#include "runtime/table/table.h"

namespace taxflow {

using tlv::model::Slots;

// A record of `n` slots with the given (slot, amount) pairs.
inline Slots slots(std::initializer_list<std::pair<int, double>> values, int n = tlv::model::kAmountSlots) {
    Slots s(static_cast<std::size_t>(n), 0.0);
    for (const auto& [k, v] : values) s[static_cast<std::size_t>(k - 1)] = v;
    return s;
}

struct Declarant {
    int n = 7;
    std::string name = "IMPUESTOS DE PRUEBA SL";
    tlv::Date perini = tlv::Date::from_ymd(2019, 1, 1), perfin = tlv::Date::from_ymd(2019, 12, 31);
    std::string estado = "  ";
    char regime = '0';
    char rate_class = ' ';   // characteristics flag 22: "1" the 15 % rate, "2" the two brackets
    bool joint = false;
    int coop_rate = 0;
    char type = ' ';         // transparency or cooperative type
    double year_result = 0;  // the result of the year, in the distribution of results
    std::map<std::string, std::vector<Slots>> datos;   // further amount records
    std::vector<std::string> partners;                  // T1 rows
};

// A partner of a transparent entity: tax identification number, name, percentage, "R" resident
// or "X" non-resident.
inline std::string partner(const std::string& nif, const std::string& name, double percent, const std::string& mark) {
    tlv::model::TextRow t(tlv::model::carac::T1);
    t.set_text("NIF", nif);
    t.set_text("NAME", name);
    EXPECT_TRUE(t.set_num("PERCENT", percent));
    t.set_text("PERSON", "J");
    t.set_text("RESIDENT", mark);
    return t.str();
}

inline void seed(const flow::Install& in, const Declarant& d) {
    namespace m = tlv::model;
    tlv::table::Workspace ws;
    ASSERT_TRUE(in.open_table(ws, m::kEmpre));
    ASSERT_TRUE(in.open_table(ws, m::kCarac));
    ASSERT_TRUE(in.open_table(ws, m::kDatos));
    ws.select(m::kEmpre.alias);
    if (!ws.cur().seek(static_cast<double>(d.n))) {
        ASSERT_TRUE(ws.ADDREC(0));
        ws.cur().put_num("NUMERO", d.n);
    } else {
        ASSERT_TRUE(ws.RECLOCK(0));
    }
    tlv::table::Area& e = ws.cur();
    e.put_text("NOMBRE", d.name);
    e.put_date("PERINI", d.perini.jd);
    e.put_date("PERFIN", d.perfin.jd);
    e.put_text("ESTADO", d.estado);
    e.put_text("CUENTA", "- ");
    e.put_text("MEMORIA", "- ");
    EXPECT_TRUE(e.unlock());

    m::TextRow i3(m::carac::I3_FIRST);
    i3.set_text("REGIME", std::string(1, d.regime));
    if (d.joint) i3.set_text(m::carac::i3_flag(3), "+");
    i3.set_text(m::carac::i3_flag(22), std::string(1, d.rate_class));
    if (d.coop_rate) {
        EXPECT_TRUE(i3.set_num("COOPRATE", d.coop_rate));
    }
    i3.set_text("TYPE", std::string(1, d.type));
    ASSERT_TRUE(m::replace_texts<tlv::model::I3>(ws, d.n, {i3.str()}));
    if (!d.partners.empty()) {
        ASSERT_TRUE(m::replace_texts<tlv::model::T1>(ws, d.n, d.partners));
    }

    // The result of the year, in the profit and loss account and its distribution, and in the equity
    // of the balance sheet, so that the balance sheet squares with the result as its only entry on
    // either side when the assets hold the same amount.
    Slots pe = slots({{1, d.year_result}, {m::PE_DIST_FIRST, d.year_result}});
    ASSERT_TRUE(m::write_amounts<tlv::model::PE>(ws, d.n, {pe, slots({})}));
    ASSERT_TRUE(m::write_amounts<tlv::model::B>(ws, d.n, {slots({{1, d.year_result}}), slots({{m::B_LIAB_RESULT, d.year_result}}),
                                                  slots({}), slots({})}));
    for (const auto& [type, rows] : d.datos) ASSERT_TRUE(m::write_amounts(ws, d.n, type, rows));
    EXPECT_TRUE(ws.close_all());
}

// A record of the declarant as stored (70 slots, zeros when missing), and whether it exists.
inline Slots record(const flow::Install& in, int n, const std::string& type, bool* found = nullptr) {
    tlv::table::Workspace ws;
    Slots s(tlv::model::kAmountSlots, 0.0);
    if (!in.open_table(ws, tlv::model::kDatos)) return s;
    const tlv::model::AmountRow row = tlv::model::read_amount_row(ws, n, type);
    if (found) *found = row.found;
    for (int k = 1; k <= tlv::model::kAmountSlots; ++k) s[static_cast<std::size_t>(k - 1)] = row.value(k);
    return s;
}

inline std::string estado(const flow::Install& in, int n) {
    tlv::table::Workspace ws;
    if (!in.open_table(ws, tlv::model::kEmpre) || !ws.cur().seek(static_cast<double>(n))) return "?";
    return ws.cur().text("ESTADO");
}

// Every (slot, amount) expected of a record.
inline void expect_record(const flow::Install& in, int n, const std::string& type,
                          std::initializer_list<std::pair<int, double>> expected) {
    const Slots s = record(in, n, type);
    for (const auto& [k, v] : expected) EXPECT_NEAR(s[static_cast<std::size_t>(k - 1)], v, 0.001) << type << " slot " << k;
}

// Keys: from the start-up screen to the other tax data menu of declarant n, and from that menu out
// of the program.
inline std::string to_tax_menu(int n) { return std::string(flow::kToMenu) + "1" + std::to_string(n) + "{Enter}5"; }
inline std::string leave_tax_menu() { return std::string("---") + flow::kLeave; }
inline std::string repeat(const std::string& keys, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += keys;
    return s;
}

}  // namespace taxflow
