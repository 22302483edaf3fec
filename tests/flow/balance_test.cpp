// The balance sheet and the profit and loss account through the declaration menu: options 2 and
// 3 of a declarant, what they show and what they leave in the tables.
#include <gtest/gtest.h>

#include <string>

#include "flow.h"
#include "declarants.h"
#include "model/layouts.h"
#include "model/records.h"
#include "runtime/table/table.h"

using flow::Install;

namespace {

// A declarant row added to the tables of a first run.
void add_declarant(const Install& in, int n) {
    tlv::table::Workspace ws;
    ASSERT_TRUE(in.open_table(ws, tlv::model::kEmpre));
    tlvtest::add_declarant(ws, {.n = n, .texts = {{"NOMBRE", "BALANCES DE PRUEBA SL"}, {"ESTADO", "L "}, {"CUENTA", "- "}}});
    EXPECT_TRUE(ws.close_all());
}

std::string repeat(const std::string& keys, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += keys;
    return s;
}

}  // namespace

TEST(BalanceFlow, OptionsTwoAndThreeOfTheDeclarationMenu) {
    Install in;
    ASSERT_EQ(in.run(std::string(flow::kToMenu) + flow::kLeave).status, 0);   // the tables are made
    add_declarant(in, 7);

    const std::string keys = std::string(flow::kToMenu) + "17{Enter}" +
                             // Option 2: screen 1 read-only, then 1,000.00 on its first line.
                             "2{Dump}+1000{PgDn}{Dump}" + repeat("{Enter}", 7) +
                             // Option 3: net turnover 100,000.00 and income tax -25,000.00.
                             "3+100000{PgDn}{Enter}{Dump}" + repeat("{Enter}", 4) + "+" + repeat("{Enter}", 6) +
                             "-25000{PgDn}{Enter}{Dump}{Enter}" +
                             // Option 2 again: screen 5 shows the result of the year.
                             "2" + repeat("{Enter}", 4) + "{Dump}" + repeat("{Enter}", 3) +
                             // Leave the declaration menu, the number prompt and the program.
                             "--" + flow::kLeave;
    flow::Run r = in.run(keys);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 6u);

    const auto& first = r.screens[0];
    EXPECT_NE(first.row(3).find("BALANCE ABREVIADO: ACTIVO (1/7)"), std::string::npos) << first.row(3);
    EXPECT_EQ(first.at(1, 21, 21), "BALANCES DE PRUEBA SL");   // the declarant stays on row 1
    EXPECT_EQ(first.at(8, 1, 29), "       Fondo de comercio     ");
    EXPECT_EQ(first.at(8, 49, 13), "         0.00");
    EXPECT_EQ(first.at(23, 4, 12), "¿ CORRECTO ?");

    const auto& typed = r.screens[1];
    for (int row : {6, 7, 8, 19, 21}) EXPECT_EQ(typed.at(row, 49, 13), "     1,000.00") << row;

    const auto& profit = r.screens[2];   // screen 2 of the profit and loss account
    EXPECT_NE(profit.row(3).find("(2/6)"), std::string::npos) << profit.row(3);
    EXPECT_EQ(profit.at(21, 49, 13), "   100,000.00");

    const auto& distribution = r.screens[3];
    EXPECT_NE(distribution.row(3).find("DISTRIBUCIÓN"), std::string::npos) << distribution.row(3);
    EXPECT_EQ(distribution.at(7, 50, 12), "   75,000.00");
    EXPECT_EQ(distribution.at(20, 50, 12), "   75,000.00");

    const auto& equity = r.screens[4];
    EXPECT_EQ(equity.at(11, 49, 13), "    75,000.00");
    EXPECT_EQ(equity.at(21, 49, 13), "   -74,000.00");   // 1,000.00 of assets, 75,000.00 of equity

    tlv::table::Workspace ws;
    ASSERT_TRUE(in.open_table(ws, tlv::model::kEmpre));
    ASSERT_TRUE(in.open_table(ws, tlv::model::kDatos));
    auto b = tlv::model::read_amounts<tlv::model::B>(ws, 7);
    EXPECT_DOUBLE_EQ(b[0][0], 1000);
    EXPECT_DOUBLE_EQ(b[1][9], 75000);
    auto pe = tlv::model::read_amounts<tlv::model::PE>(ws, 7);
    EXPECT_DOUBLE_EQ(pe[0][0], 100000);
    EXPECT_DOUBLE_EQ(pe[0][49], -25000);
    EXPECT_DOUBLE_EQ(pe[0][50], 75000);
    EXPECT_DOUBLE_EQ(pe[0][61], 75000);
    EXPECT_EQ(ws.cur().reccount(), 6);   // four "B " rows and two "PE" rows
    ws.select("EMPRE");
    ASSERT_TRUE(ws.cur().seek(7.0));
    EXPECT_EQ(ws.cur().text("ESTADO"), "  ");
    EXPECT_EQ(ws.cur().text("CUENTA"), "  ");
    EXPECT_EQ(ws.cur().text("CARACTER"), "  ");   // the reservation is cleared on leaving
}

TEST(BalanceFlow, EscAtTheCorrectQuestionDiscardsAsMinusDoes) {
    Install in;
    ASSERT_EQ(in.run(std::string(flow::kToMenu) + flow::kLeave).status, 0);
    add_declarant(in, 7);
    // An amount typed on screen 1, then Esc at "¿ CORRECTO ?": back in the declaration menu.
    const std::string keys = std::string(flow::kToMenu) + "17{Enter}" + "2+1000{PgDn}{Esc}{Dump}--" + flow::kLeave;
    flow::Run r = in.run(keys);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 2u);
    EXPECT_EQ(r.screens[0].at(23, 4, 10), "¿ OPCION ?");
    EXPECT_NE(r.screens[0].row(3).find("PREPARAR DECLARACIONES"), std::string::npos);
    tlv::table::Workspace ws;
    ASSERT_TRUE(in.open_table(ws, tlv::model::kDatos));
    EXPECT_EQ(ws.cur().reccount(), 0);   // nothing stored
    ASSERT_TRUE(in.open_table(ws, tlv::model::kEmpre));
    ASSERT_TRUE(ws.cur().seek(7.0));
    EXPECT_EQ(ws.cur().text("ESTADO"), "L ");
}
