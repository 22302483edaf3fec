// The annual-accounts texts and finishing a declaration through the declaration menu: options 6 and
// 7 of a declarant, what they show and what they leave in the tables.
#include <gtest/gtest.h>

#include <string>

#include "flow.h"
#include "model/layouts.h"
#include "model/records.h"
#include "runtime/table/table.h"

using flow::Install;

namespace {

constexpr int kN = 9;

// A declarant row added to the tables of a first run, with its status.
void add_declarant(const Install& in, const std::string& estado) {
    tlv::table::Workspace ws;
    ASSERT_TRUE(in.open_table(ws, tlv::model::kEmpre));
    ASSERT_TRUE(ws.ADDREC(0));
    ws.cur().put_num("NUMERO", kN);
    ws.cur().put_text("NOMBRE", "CUENTAS DE PRUEBA SL");
    ws.cur().put_text("ESTADO", estado);
    ws.cur().put_text("CUENTA", "+ ");
    ws.cur().put_text("MEMORIA", "+ ");
    ws.close_all();
}

std::string status(const Install& in) {
    tlv::table::Workspace ws;
    if (!in.open_table(ws, tlv::model::kEmpre) || !ws.cur().seek(static_cast<double>(kN))) return "missing";
    return ws.cur().text("ESTADO") + ws.cur().text("CUENTA") + ws.cur().text("MEMORIA");
}

const std::string kToDeclaration = std::string(flow::kToMenu) + "19{Enter}";
const std::string kOut = std::string("--") + flow::kLeave;   // the declaration menu, the prompt, the program

}  // namespace

TEST(AccountsFlow, NotesTableOneEnteredAndReadBackAfterARestart) {
    Install in;
    ASSERT_EQ(in.run(std::string(flow::kToMenu) + flow::kLeave).status, 0);
    add_declarant(in, "L ");

    // Option 6, [1]: table 1 has no rows and opens editable; the five other tables are left at once.
    flow::Run r = in.run(kToDeclaration + "6{Dump}1100{Enter}{Enter}200{Enter}{Enter}-50{Enter}{Dump}{PgDn}{Enter}" +
                         "{Enter}{Enter}{Enter}" + "{Esc}{Esc}{Esc}{Esc}{Esc}{Dump}-" + kOut);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 4u);
    const auto& menu = r.screens[0];
    EXPECT_NE(menu.row(3).find(" 1.6.- OTROS DATOS CUENTAS ANUALES "), std::string::npos) << menu.row(3);
    EXPECT_EQ(menu.at(8, 17, 40), "[1] Memoria Anual : Cuadros normalizados");
    EXPECT_EQ(menu.at(14, 17, 47), "[4] Datos Presentante para Instancia de Cuentas");
    EXPECT_EQ(menu.at(1, 21, 20), "CUENTAS DE PRUEBA SL");
    const auto& typed = r.screens[1];
    EXPECT_NE(typed.row(3).find("MEMORIA ANUAL MP5 (Pantalla 1/4)"), std::string::npos) << typed.row(3);
    EXPECT_EQ(typed.at(10, 49, 13), "       250.00");
    EXPECT_EQ(r.screens[2].at(8, 17, 40), "[1] Memoria Anual : Cuadros normalizados");   // back at the menu
    EXPECT_EQ(status(in), "L + " + std::string("  "));

    {
        tlv::table::Workspace ws;
        ASSERT_TRUE(in.open_table(ws, tlv::model::kDatos));
        const auto rows = tlv::model::read_amounts(ws, kN, "M1", 2);
        EXPECT_DOUBLE_EQ(rows[0][0], 100);
        EXPECT_DOUBLE_EQ(rows[0][1], 200);
        EXPECT_DOUBLE_EQ(rows[0][2], -50);
        EXPECT_EQ(ws.cur().reccount(), 2);   // the two rows of table 1 only
    }

    // After a restart: table 1 opens read-only with what was stored.
    r = in.run(kToDeclaration + "61{Dump}-{Esc}{Esc}{Esc}{Esc}{Esc}-" + kOut);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto& again = r.screens[0];
    EXPECT_EQ(again.at(7, 49, 13), "       100.00");
    EXPECT_EQ(again.at(8, 49, 13), "       200.00");
    EXPECT_EQ(again.at(10, 49, 13), "       250.00");
    EXPECT_EQ(again.at(23, 4, 12), "¿ CORRECTO ?");
}

TEST(AccountsFlow, EveryOptionOfTheTextsMenuIsReached) {
    Install in;
    ASSERT_EQ(in.run(std::string(flow::kToMenu) + flow::kLeave).status, 0);
    add_declarant(in, "L ");
    flow::Run r = in.run(kToDeclaration + "62{Dump}-3{Dump}-4{Dump}{Esc}-" + kOut);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.screens.size(), 3u);
    EXPECT_NE(r.screens[0].row(3).find(" 1.6.2.- INFORME DE GESTION "), std::string::npos) << r.screens[0].row(3);
    EXPECT_NE(r.screens[1].row(3).find(" 1.6.3.- CERTIFICACION DE JUNTA "), std::string::npos) << r.screens[1].row(3);
    EXPECT_EQ(r.screens[1].at(23, 4, 27), "¿ MODELO ? [C ]   [-] Salir");
    EXPECT_NE(r.screens[2].row(3).find(" 1.6.4.- DATOS PRESENTANTE PARA INSTANCIA DE CUENTAS "), std::string::npos);
    EXPECT_EQ(status(in), "L + + ");   // nothing was stored
}

TEST(AccountsFlow, FinishingWithABankAccountAfterAWrongOne) {
    Install in;
    ASSERT_EQ(in.run(std::string(flow::kToMenu) + flow::kLeave).status, 0);
    add_declarant(in, "L ");
    // Option 7: the return finished and pending; the final data: an account with wrong IBAN check
    // digits is refused, the check digits mended; the accounts finished, balance printed.
    flow::Run r = in.run(kToDeclaration + "7{Dump}+-+9221000418450200051332{Dump}" +
                         "{Up}{Up}{Up}{Up}{Up}91{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Dump}++-" + kOut);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.screens.size(), 3u);
    const auto& summary = r.screens[0];
    EXPECT_EQ(summary.at(6, 26, 15), "REGIMEN GENERAL");
    EXPECT_EQ(summary.at(20, 48, 12), "        0.00");
    const auto& refused = r.screens[1];
    EXPECT_NE(refused.row(23).find("¡ IBAN ERRONEO"), std::string::npos) << refused.row(23);
    EXPECT_EQ(refused.bells, 3);   // the two questions and the refusal
    const auto& accounts = r.screens[2];
    EXPECT_EQ(accounts.at(23, 4, 10), "¿ ACABAR ?");
    EXPECT_EQ(status(in), "- + - ");

    tlv::table::Workspace ws;
    ASSERT_TRUE(in.open_table(ws, tlv::model::kCarac));
    const auto ba = tlv::model::read_texts(ws, kN, "BA");
    ASSERT_EQ(ba.size(), 1u);
    EXPECT_EQ(ba[0].substr(0, 37), "9121000418450200051332" + std::string(15, ' '));
}

TEST(AccountsFlow, MinusAtTheFirstQuestionLeavesTheReturnUnfinished) {
    Install in;
    ASSERT_EQ(in.run(std::string(flow::kToMenu) + flow::kLeave).status, 0);
    add_declarant(in, "L ");
    flow::Run r = in.run(kToDeclaration + "7-8{Dump}{Enter}" + kOut);
    ASSERT_EQ(r.status, 0) << r.err;
    // Option 8 is refused now: the return is no longer finished nor liquidated.
    EXPECT_NE(r.screens[0].row(23).find("¡ IMPUESTO DE SOCIEDADES INACABADO !"), std::string::npos) << r.screens[0].row(23);
    EXPECT_EQ(status(in), "  + + ");
}
