// The activities and officers lists through tlvkeys, reached as the user reaches them: option 1
// of the declaration menu, after the identification screen and after the characteristics screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow.h"
#include "declarants.h"
#include "model/layouts.h"
#include "runtime/table/table.h"

using flow::Install;

namespace {

void add_declarant(const Install& in, int n) {
    tlv::table::Workspace ws;
    ASSERT_TRUE(in.open_table(ws, tlv::model::kEmpre));
    tlvtest::add_declarant(ws, {.n = n, .texts = {{"NOMBRE", "LISTAS DE PRUEBA SL"}, {"NIF", "B12345678"}, {"ESTADO", "- "},
                                                {"CUENTA", "- "}, {"MEMORIA", "- "}}});
    EXPECT_TRUE(ws.close_all());
}

struct Rec {
    std::string text;
    bool deleted;
};

// The declarant's records of a type in index order, deleted ones included.
std::vector<Rec> records(const Install& in, int n, const std::string& type) {
    tlv::table::Workspace ws;
    ws.set_deleted_hidden(false);
    std::vector<Rec> out;
    if (!in.open_table(ws, tlv::model::kCarac)) return out;
    tlv::table::Area& a = ws.cur();
    const std::string key = tlv::model::key5(n, type);
    a.seek(key);
    while (!a.eof() && a.key().compare(0, 5, key) == 0) {
        std::string t = a.text(3);
        t.erase(t.find_last_not_of(' ') + 1);
        out.push_back({t, a.deleted()});
        a.skip(1);
    }
    return out;
}

std::string status(const Install& in, int n) {
    tlv::table::Workspace ws;
    if (!in.open_table(ws, tlv::model::kEmpre) || !ws.cur().seek(static_cast<double>(n))) return "?";
    return ws.cur().text("ESTADO") + "|" + ws.cur().text("CUENTA") + "|" + ws.cur().text("MEMORIA");
}

std::string pad(std::string s, size_t n) {
    s.resize(n, ' ');
    return s;
}

}  // namespace

TEST(ListsFlow, ActivitiesAndOfficersOfTheIdentificationSequence) {
    Install in;
    ASSERT_EQ(in.run(std::string(flow::kToMenu) + flow::kLeave).status, 0);   // the tables are made
    add_declarant(in, 7);

    // Declarant 7, option 1: screen 1 accepted as shown; the activities list (nothing stored:
    // editing at once) with two activities; the characteristics accepted as shown; the officers
    // list with three officers, the first one's office code through the table and the dialog.
    const std::string to_lists = std::string(flow::kToMenu) + "17{Enter}1{Enter}";
    const std::string first =
        to_lists + "COMERCIO AL POR MENOR{Enter}4711{Enter}FABRICACION DE MUEBLES{Enter}3109{Enter}{Dump}-{Enter}" +
        "{Enter}" +
        "B87654321{Enter}ALFA GESTION SL{Enter}J{Dump}1{Dump}{Enter}+ P+" +
        "23T{Enter}PEREZ GARCIA JUAN{Enter}F5{Enter}  S " +
        "X1234567L{Enter}SMITH JOHN{Enter}FR{Enter}+  +{Dump}-{Enter}" +
        "--" + flow::kLeave;
    flow::Run r = in.run(first);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 5u);

    const auto& activities = r.screens[0];
    EXPECT_EQ(activities.at(8, 2, 21), "COMERCIO AL POR MENOR");
    EXPECT_EQ(activities.at(8, 68, 6), "4711  ");
    EXPECT_EQ(activities.at(9, 2, 22), "FABRICACION DE MUEBLES");
    EXPECT_EQ(activities.at(21, 4, 19), "Movimiento Pantalla");
    EXPECT_EQ(activities.at(23, 4, 16), "En blanco borra.");
    EXPECT_EQ(r.screens[1].at(6, 63, 15), "TABLA DE CARGOS");
    EXPECT_EQ(r.screens[2].at(11, 49, 24), "Cargo   : ADMIN.UNICO   ");
    const auto& officers = r.screens[3];
    EXPECT_EQ(officers.at(8, 2, 26), "B87654321  ALFA GESTION SL");
    EXPECT_EQ(officers.at(9, 2, 10), "       23T");
    EXPECT_EQ(officers.at(10, 2, 10), "X1234567L ");

    const std::vector<Rec> acts = records(in, 7, "I2");
    ASSERT_EQ(acts.size(), 2u);
    EXPECT_EQ(acts[0].text, pad("COMERCIO AL POR MENOR", 50) + "4711");
    EXPECT_EQ(acts[1].text, pad("FABRICACION DE MUEBLES", 50) + "3109");
    std::vector<Rec> offs = records(in, 7, "I4");
    ASSERT_EQ(offs.size(), 6u);
    EXPECT_EQ(offs[0].text, pad("B87654321", 10) + pad("ALFA GESTION SL", 35) + "J1+ P+");
    EXPECT_EQ(offs[1].text, "");
    EXPECT_EQ(offs[2].text, pad("       23T", 10) + pad("PEREZ GARCIA JUAN", 35) + "F5  S");
    EXPECT_EQ(offs[4].text, pad("X1234567L", 10) + pad("SMITH JOHN", 35) + "FR+  +");
    EXPECT_EQ(status(in, 7), "  |  |  ");

    // Again: both lists shown as stored; the officers revised, the second one deleted.
    const std::string second =
        to_lists + "{Dump}{Enter}{Enter}{Dump}+{Down}{Ctrl-Y}{Enter}-{Enter}" + "--" + flow::kLeave;
    r = in.run(second);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 3u);
    EXPECT_EQ(r.screens[0].at(9, 2, 22), "FABRICACION DE MUEBLES");
    EXPECT_EQ(r.screens[0].at(23, 4, 12), "¿ CORRECTO ?");
    EXPECT_EQ(r.screens[1].at(10, 2, 10), "X1234567L ");
    offs = records(in, 7, "I4");
    ASSERT_EQ(offs.size(), 6u);
    EXPECT_EQ(offs[0].text, pad("B87654321", 10) + pad("ALFA GESTION SL", 35) + "J1+ P+");
    EXPECT_EQ(offs[2].text, pad("X1234567L", 10) + pad("SMITH JOHN", 35) + "FR+  +");
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(offs[i].deleted) << i;
    EXPECT_TRUE(offs[4].deleted);
    EXPECT_TRUE(offs[5].deleted);
    EXPECT_EQ(records(in, 7, "I2").size(), 2u);
}
