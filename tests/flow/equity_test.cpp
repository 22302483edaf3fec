// The statement of changes in equity through the declaration menu (option 4): table 2's first line
// follows table 1, Esc on one screen puts back that screen only, and what the four "EC" rows hold.
#include <gtest/gtest.h>

#include <string>

#include "flow.h"
#include "declarants.h"
#include "model/layouts.h"
#include "model/records.h"
#include "runtime/table/table.h"

using flow::Install;

namespace {

void add_declarant(const Install& in, int n) {
    tlv::table::Workspace ws;
    ASSERT_TRUE(in.open_table(ws, tlv::model::kEmpre));
    tlvtest::add_declarant(ws, {.n = n, .texts = {{"NOMBRE", "PATRIMONIO DE PRUEBA SL"}, {"ESTADO", "- "}, {"CUENTA", "+ "},
                                                {"MEMORIA", "+ "}}});
    EXPECT_TRUE(ws.close_all());
}

}  // namespace

TEST(EquityFlow, TableTwoFollowsTableOneAndEscapeRestoresOneScreen) {
    Install in;
    ASSERT_EQ(in.run(std::string(flow::kToMenu) + flow::kLeave).status, 0);   // the tables are made
    add_declarant(in, 9);

    const std::string keys = std::string(flow::kToMenu) + "19{Enter}" +
                             // Group 1, table 1: 1,000.00 and 250.00 in column 1, 40.00 in column 3.
                             "4{Dump}+1000{Enter}{Enter}40{Enter}250{PgDn}{Enter}" +
                             // Group 1, table 2: its first line is table 1's totals.
                             "{Dump}{Enter}" +
                             // Group 2, table 1: 77.00 typed, then Esc in the next field.
                             "+77{Enter}{Dump}{Esc}{Dump}" +
                             // Option 4 again: what was kept.
                             "4{Enter}{Dump}{Enter}{Dump}-" +
                             // Leave the declaration menu, the number prompt and the program.
                             "--" + flow::kLeave;
    flow::Run r = in.run(keys);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 7u);

    const auto& first = r.screens[0];
    EXPECT_NE(first.row(3).find("ESTADO DE CAMBIOS EN EL PATRIMONIO NETO   (1/8)"), std::string::npos) << first.row(3);
    EXPECT_EQ(first.at(1, 21, 23), "PATRIMONIO DE PRUEBA SL");
    EXPECT_EQ(first.at(7, 36, 13), "         0.00");
    EXPECT_EQ(first.at(23, 4, 12), "¿ CORRECTO ?");

    const auto& table2 = r.screens[1];
    EXPECT_NE(table2.row(3).find("(2/8)"), std::string::npos) << table2.row(3);
    EXPECT_EQ(table2.at(7, 36, 13), "     1,250.00");
    EXPECT_EQ(table2.at(7, 66, 13), "        40.00");
    EXPECT_EQ(table2.at(20, 36, 13), "     1,250.00");
    EXPECT_EQ(table2.at(10, 1, 1), "D");

    const auto& typing = r.screens[2];   // group 2, table 1, while typing
    EXPECT_NE(typing.row(3).find("(3/8)"), std::string::npos) << typing.row(3);
    EXPECT_EQ(typing.at(7, 36, 13), "        77.00");
    EXPECT_EQ(typing.at(20, 36, 13), "        77.00");

    const auto& menu = r.screens[3];   // back in the declaration menu
    EXPECT_NE(menu.row(3).find("PREPARAR DECLARACIONES"), std::string::npos) << menu.row(3);

    const auto& again = r.screens[4];   // group 1, table 2 of the second entry
    EXPECT_EQ(again.at(7, 36, 13), "     1,250.00");
    const auto& restored = r.screens[5];   // group 2, table 1: the 77.00 was dropped
    EXPECT_NE(restored.row(3).find("(3/8)"), std::string::npos) << restored.row(3);
    EXPECT_EQ(restored.at(7, 36, 13), "         0.00");

    tlv::table::Workspace ws;
    ASSERT_TRUE(in.open_table(ws, tlv::model::kEmpre));
    ASSERT_TRUE(in.open_table(ws, tlv::model::kDatos));
    auto ec = tlv::model::read_amounts<tlv::model::EC>(ws, 9);
    EXPECT_EQ(ws.cur().reccount(), 4);
    // Elements 1-60, 61-110, 111-170, 171-220 in the four rows; row 1 slot k is element k.
    EXPECT_DOUBLE_EQ(ec[0][0], 1000);    // line 1, column 1 of group 1
    EXPECT_DOUBLE_EQ(ec[0][1], 250);     // line 2
    EXPECT_DOUBLE_EQ(ec[0][20], 40);     // line 1, column 3
    EXPECT_DOUBLE_EQ(ec[0][30], 0);      // group 2: the 77.00 was not kept
    EXPECT_DOUBLE_EQ(ec[2][0], 1250);    // table 2, line 1, column 1
    EXPECT_DOUBLE_EQ(ec[2][20], 40);     // table 2, line 1, column 3
    double others = 0;
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < tlv::model::kAmountSlots; ++k) others += std::abs(ec[r][k]);
    EXPECT_DOUBLE_EQ(others, 1000 + 250 + 40 + 1250 + 40);
    ws.select("EMPRE");
    ASSERT_TRUE(ws.cur().seek(9.0));
    EXPECT_EQ(ws.cur().text("ESTADO") + ws.cur().text("CUENTA") + ws.cur().text("MEMORIA"), "      ");
}
