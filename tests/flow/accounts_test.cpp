// The annual-accounts texts and finishing a declaration through the declaration menu: options 6 and
// 7 of a declarant, what they show and what they leave in the tables.
#include <gtest/gtest.h>

#include <string>

#include "flow.h"
#include "declarants.h"
#include "model/catalog.h"
#include "model/layouts.h"
#include "model/records.h"
#include "runtime/console/cp850.h"
#include "runtime/memfile/memfile.h"
#include "runtime/table/table.h"

using flow::Install;

namespace {

constexpr int kN = 9;

// A declarant row added to the tables of a first run, with its status.
void add_declarant(const Install& in, const std::string& estado, const std::string& municipality = "") {
    tlv::table::Workspace ws;
    ASSERT_TRUE(in.open_table(ws, tlv::model::kEmpre));
    tlvtest::DeclarantRow row{.n = kN, .texts = {{"NOMBRE", "CUENTAS DE PRUEBA SL"}, {"ESTADO", estado}, {"CUENTA", "+ "}, {"MEMORIA", "+ "}}};
    if (!municipality.empty()) row.texts["MUNIC"] = municipality;
    tlvtest::add_declarant(ws, row);
    EXPECT_TRUE(ws.close_all());
}

std::string status(const Install& in) {
    tlv::table::Workspace ws;
    if (!in.open_table(ws, tlv::model::kEmpre) || !ws.cur().seek(static_cast<double>(kN))) return "missing";
    return ws.cur().text("ESTADO") + ws.cur().text("CUENTA") + ws.cur().text("MEMORIA");
}

std::string pad(std::string s, size_t n) {
    s.resize(n, ' ');
    return s;
}

std::vector<std::string> texts(const Install& in, const std::string& type) {
    tlv::table::Workspace ws;
    if (!in.open_table(ws, tlv::model::kCarac)) return {"the table did not open"};
    return tlv::model::read_texts(ws, kN, type);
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
        const auto rows = tlv::model::read_amounts<tlv::model::M1>(ws, kN);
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
    const auto ba = tlv::model::read_texts<tlv::model::BA>(ws, kN);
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

TEST(AccountsFlow, CertificateOfALossWithModelThreeStoredAndReadBackAfterARestart) {
    Install in;
    ASSERT_EQ(in.run(std::string(flow::kToMenu) + flow::kLeave).status, 0);
    add_declarant(in, "L ", "ALCALA DE HENARES");
    {
        // The balance sheet: a loss of 1,234.56 as the result of the year.
        tlv::table::Workspace wd;
        ASSERT_TRUE(in.open_table(wd, tlv::model::kDatos));
        std::vector<tlv::model::Slots> b = {tlv::model::Slots(21, 0.0), tlv::model::Slots(32, 0.0),
                                            tlv::model::Slots(21, 0.0), tlv::model::Slots(32, 0.0)};
        b[1][9] = -1234.56;
        ASSERT_TRUE(tlv::model::write_amounts<tlv::model::B>(wd, kN, b));
    }

    // Option 6, [3], model 3: a new certificate opens editable with the loss proposed.
    flow::Run r = in.run(kToDeclaration + "63{Dump}3{Dump}" +
                         "{Enter}{Enter}el pais{Enter}010619020619" "2" "5{Enter}60{Enter}2{Enter}20{Enter}80{Enter}" +
                         "{Enter}{Enter}aprobada en la misma junta{Enter}{Enter}{Enter}{Dump}{Enter}{Dump}-" + kOut);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 5u);
    EXPECT_EQ(r.screens[0].at(23, 4, 27), "¿ MODELO ? [C ]   [-] Salir");
    EXPECT_EQ(r.screens[0].at(15, 40, 30), " C3  ANONIMA    CONVOCADA   NO");
    const auto& fresh = r.screens[1];
    EXPECT_EQ(fresh.at(5, 1, 58), "Modelo C3 : Sociedad Anónima Junta Convocada Sin Auditoría");
    EXPECT_EQ(fresh.at(7, 24, 8), "30-06-20");
    EXPECT_EQ(fresh.at(7, 36, 15), "ALCALA DE HENAR");   // the municipality, cut to its field
    EXPECT_EQ(fresh.at(16, 5, 60), "LAS PERDIDAS DEL EJERCICIO POR IMPORTE DE     1234.56 EUROS,");
    EXPECT_EQ(fresh.at(17, 5, 42), "SE COMPENSARAN CON LOS BENEFICIOS FUTUROS.");
    EXPECT_EQ(r.screens[2].at(23, 4, 12), "¿ CORRECTO ?");
    EXPECT_EQ(r.screens[3].at(8, 17, 40), "[1] Memoria Anual : Cuadros normalizados");   // back at the menu
    EXPECT_EQ(status(in), "L +   ");

    const auto cj = texts(in, "CJ");
    ASSERT_EQ(cj.size(), 5u);
    EXPECT_EQ(cj[0].substr(0, 77), "3ALCALA DE HENAR30-06-20  0  0EL PAIS        01-06-1902-06-192  5 60  2 20 80");
    EXPECT_EQ(cj[1].substr(0, 60), "LAS PERDIDAS DEL EJERCICIO POR IMPORTE DE     1234.56 EUROS,");
    EXPECT_EQ(cj[2].substr(0, 60), pad("SE COMPENSARAN CON LOS BENEFICIOS FUTUROS.", 60));
    EXPECT_EQ(cj[3].substr(0, 60), pad("APROBADA EN LA MISMA JUNTA", 60));
    EXPECT_EQ(cj[4].substr(0, 60), std::string(60, ' '));
    const auto ce = texts(in, "CE");
    ASSERT_EQ(ce.size(), 1u);
    EXPECT_EQ(ce[0].substr(0, 25), std::string(17, ' ') + "30-06-20");

    // After a restart: the stored model is offered; the certificate opens read-only as stored and,
    // left with "-", stays as it is.
    r = in.run(kToDeclaration + "63{Dump}{Enter}{Dump}-" + "-" + kOut);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.screens.size(), 2u);
    EXPECT_EQ(r.screens[0].at(23, 17, 1), "3");
    const auto& again = r.screens[1];
    EXPECT_EQ(again.at(23, 4, 12), "¿ CORRECTO ?");
    EXPECT_EQ(again.at(5, 1, 58), "Modelo C3 : Sociedad Anónima Junta Convocada Sin Auditoría");
    EXPECT_EQ(again.at(7, 36, 15), "ALCALA DE HENAR");
    EXPECT_EQ(again.at(9, 13, 15), "EL PAIS        ");
    EXPECT_EQ(again.at(9, 38, 8), "01-06-19");
    EXPECT_EQ(again.at(10, 38, 8), "02-06-19");
    EXPECT_EQ(again.at(11, 24, 1), "2");
    EXPECT_EQ(again.at(12, 5, 3), "  5");
    EXPECT_EQ(again.at(12, 28, 3), " 60");
    EXPECT_EQ(again.at(14, 28, 3), " 80");
    EXPECT_EQ(again.at(16, 5, 60), "LAS PERDIDAS DEL EJERCICIO POR IMPORTE DE     1234.56 EUROS,");
    EXPECT_EQ(again.at(19, 5, 26), "APROBADA EN LA MISMA JUNTA");
    EXPECT_EQ(again.at(21, 34, 8), "30-06-20");
    EXPECT_EQ(texts(in, "CJ"), cj);
}

TEST(AccountsFlow, ManagementReportStoredAsTypedAndShownAgainAfterARestart) {
    Install in;
    ASSERT_EQ(in.run(std::string(flow::kToMenu) + flow::kLeave).status, 0);
    add_declarant(in, "L ");
    const std::vector<std::string> lines = {
        "La evolución de los negocios ha sido favorable.",
        "Cifra de negocios en aumento; márgenes estables.",
        "Después del cierre no hubo hechos relevantes.",
        "",
        "Evolución previsible: crecimiento moderado en 2020.",
        "I+D: ninguna actividad en el ejercicio.",
        "Acciones propias: la Sociedad no posee ninguna.",
        "Instrumentos financieros: sin uso de derivados.",
    };
    std::string typed;
    for (const std::string& l : lines) typed += l + "{Enter}";

    // Option 6, [2]: opens read-only; "+" and the eight lines; accepted.
    flow::Run r = in.run(kToDeclaration + "62{Dump}+" + typed + "{Dump}{Enter}{Dump}-" + kOut);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 4u);
    EXPECT_EQ(r.screens[0].at(23, 4, 12), "¿ CORRECTO ?");
    EXPECT_EQ(r.screens[1].at(23, 4, 12), "¿ CORRECTO ?");
    EXPECT_EQ(r.screens[2].at(8, 17, 40), "[1] Memoria Anual : Cuadros normalizados");
    EXPECT_EQ(status(in), "L +   ");

    const auto ig = texts(in, "IG");
    ASSERT_EQ(ig.size(), 8u);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(ig[i].substr(0, 60), pad(tlv::utf8_to_cp850(lines[i]), 60)) << i;

    // After a restart: the lines shown as typed, where they were typed; accepted as shown, nothing
    // is written.
    r = in.run(kToDeclaration + "62{Dump}{Enter}-" + kOut);
    ASSERT_EQ(r.status, 0) << r.err;
    const int rows[8] = {10, 11, 13, 14, 16, 17, 19, 20};
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(r.screens[0].at(rows[i], 5, 60), tlv::cp850_to_utf8(pad(tlv::utf8_to_cp850(lines[i]), 60))) << i;
    EXPECT_EQ(texts(in, "IG"), ig);
}

namespace {

// The records of a settings file: name, and where the record (header and data) starts and ends.
struct MemRecord {
    std::string name;
    size_t begin, end;
};

std::vector<MemRecord> mem_records(const std::string& bytes) {
    std::vector<MemRecord> out;
    size_t at = 0;
    while (at + 32 <= bytes.size()) {
        const std::string name = bytes.substr(at, 11).c_str();
        const unsigned char type = static_cast<unsigned char>(bytes[at + 11]);
        size_t len = 0;
        if (type == 0xC3)
            len = static_cast<unsigned char>(bytes[at + 16]) | static_cast<unsigned char>(bytes[at + 17]) << 8;
        else if (type == 0xCE || type == 0xC4 || type == 0xD4)
            len = 8;
        else if (type == 0xCC)
            len = 1;
        else
            break;
        out.push_back({name, at, at + 32 + len});
        at += 32 + len;
    }
    return out;
}

// A character setting as its record is written: the name zero-padded to 11 bytes, "C" + 128, the
// data length (text and its closing zero) in bytes 16-17, zeros, then the text and a zero byte.
std::string character_record(const std::string& name, const std::string& text) {
    std::string h(32, '\0');
    h.replace(0, name.size(), name);
    h[11] = static_cast<char>(0xC3);
    h[16] = static_cast<char>((text.size() + 1) & 0xFF);
    h[17] = static_cast<char>((text.size() + 1) >> 8);
    return h + text + std::string(1, '\0');
}

}  // namespace

TEST(AccountsFlow, PresenterDataWrittenIntoTheSettingsFileByteForByte) {
    Install in;
    ASSERT_EQ(in.run(std::string(flow::kToMenu) + flow::kLeave).status, 0);
    add_declarant(in, "L ");
    // The configuration accepted as shown: the file holds every setting of the program.
    ASSERT_EQ(in.run(std::string(flow::kToMenu) + "33{Enter}-" + flow::kLeave).status, 0);
    // A presenter type from an earlier installation: not shown, carried as it is.
    {
        tlv::MemStore m;
        ASSERT_GT(tlv::mem_decode(m, in.read("TLVMEMOR.MEM")), 0);
        m.set_text("MMEMPRETIP", "-");
        in.write("TLVMEMOR.MEM", tlv::mem_encode(m));
    }
    const std::string before = in.read("TLVMEMOR.MEM");

    flow::Run r = in.run(kToDeclaration + "64{Dump}" +
                         "GESTORÍA uno sl{Enter}b12345678calle mayor{Enter}12{Enter}ALCALÁ{Enter}28801madrid{Enter}"
                         "912345678Gestoria@Correo.es{Enter}{Dump}{Enter}-" + kOut);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.screens.size(), 2u);
    EXPECT_EQ(r.screens[0].at(5, 10, 23), "DATOS DEL PRESENTADOR :");
    EXPECT_EQ(r.screens[0].at(23, 4, 12), std::string(12, ' '));   // no presenter yet: editable at once
    EXPECT_EQ(r.screens[1].at(23, 4, 12), "¿ CORRECTO ?");
    EXPECT_EQ(status(in), "L + + ");   // no status touched

    // The file as it was, with the presenter's records rewritten in place at their widths.
    const std::vector<std::pair<std::string, std::string>> presenter = {
        {"MMEMPRENOM", pad(tlv::utf8_to_cp850("GESTORÍA UNO SL"), 40)},
        {"MMEMPRENIF", "B12345678"},
        {"MMEMPREDIR", pad("CALLE MAYOR", 30)},
        {"MMEMPRENUM", "12  "},
        {"MMEMPREMUN", pad(tlv::utf8_to_cp850("ALCALÁ"), 30)},
        {"MMEMPRECOD", "28801"},
        {"MMEMPREPRO", pad("MADRID", 20)},
        {"MMEMPRETEL", "912345678"},
        {"MMEMPRECOR", pad("Gestoria@Correo.es", 50)},
    };
    std::string want = before;
    const std::vector<MemRecord> records = mem_records(before);
    int replaced = 0;
    for (auto it = records.rbegin(); it != records.rend(); ++it)   // from the end: offsets stay valid
        for (const auto& [name, value] : presenter)
            if (it->name == name) {
                want.replace(it->begin, it->end - it->begin, character_record(name, value));
                ++replaced;
            }
    ASSERT_EQ(replaced, 9);
    const std::string after = in.read("TLVMEMOR.MEM");
    EXPECT_EQ(after, want);
    ASSERT_EQ(mem_records(after).size(), records.size());
    EXPECT_NE(after.find(character_record("MMEMPRETIP", "-")), std::string::npos);

    // After a restart the presenter is shown read-only; accepted as shown, the file is not written.
    r = in.run(kToDeclaration + "64{Dump}{Enter}-" + kOut);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.screens[0].at(23, 4, 12), "¿ CORRECTO ?");
    EXPECT_EQ(r.screens[0].at(7, 22, 15), "GESTORÍA UNO SL");
    EXPECT_EQ(r.screens[0].at(11, 22, 6), "ALCALÁ");
    EXPECT_EQ(r.screens[0].at(15, 22, 18), "Gestoria@Correo.es");
    EXPECT_EQ(in.read("TLVMEMOR.MEM"), after);
}
