// The filing season from the main menu, through the headless driver: option 2.5 lists the
// readiness of every declarant into the print file and starts the viewer; option 2.6 writes the
// files of a range, one progress line per declarant, skipping the one another workstation has
// reserved, and leaves on the screen the declarants whose file was not written, and the totals.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "flow.h"
#include "model/declarant.h"
#include "model/layouts.h"
#include "runtime/format/format.h"
#include "ui/dialogs.h"

namespace {

struct Company {
    int n;
    const char* estado;
    const char* caracter;
    bool complete;   // NIF, period and the rest page 01 needs
};

void add(tlv::table::Workspace& ws, const Company& c) {
    ASSERT_TRUE(ws.ADDREC(0));
    tlv::table::Area& a = ws.cur();
    a.put_num("NUMERO", c.n);
    ASSERT_TRUE(a.put_text("NOMBRE", "EMPRESA " + std::to_string(c.n)));
    ASSERT_TRUE(a.put_text("ESTADO", c.estado));
    ASSERT_TRUE(a.put_text("CARACTER", c.caracter));
    if (c.complete) {
        ASSERT_TRUE(a.put_text("NIF", "B12345674"));
        ASSERT_TRUE(a.put_text("PERIODO", "1"));
        ASSERT_TRUE(a.put_text("CNAE", "2562"));
        a.put_date("PERINI", tlv::Date::from_ymd(2019, 1, 1).jd);
        a.put_date("PERFIN", tlv::Date::from_ymd(2019, 12, 31).jd);
    }
}

std::string range_keys() { return "{Enter}{Enter}{Enter}"; }

}  // namespace

TEST(SeasonFlow, TheReadinessListingAndTheRunOfFilesFromTheListingsMenu) {
    flow::Install in;
    ASSERT_EQ(in.run(std::string(flow::kToMenu) + flow::kLeave).status, 0);   // the tables are made
    {
        tlv::table::Workspace ws;
        ASSERT_TRUE(in.open_table(ws, tlv::model::kEmpre));
        for (const Company& c : {Company{1, "- ", "  ", true}, Company{2, "- ", "  ", false}, Company{3, "- ", "  ", true},
                                 Company{4, "  ", "  ", true}})
            add(ws, c);
        ASSERT_TRUE(ws.close_all());
    }
    // Declarant 3 is being worked on at another workstation, alive.
    flow::Reserver live(in, 3);
    ASSERT_EQ(live.pick(), static_cast<int>(tlv::model::Pick::Reserved));
    flow::Run r = in.run(std::string(flow::kToMenu) + "2{Dump}5" + range_keys() + "6" + range_keys() + "+{Dump}{Enter}-" +
                         flow::kLeave);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.screens.size(), 2u);
    EXPECT_EQ(r.screens[0].at(16, 17, 29), "[5] Situación de Presentación");
    EXPECT_EQ(r.screens[0].at(18, 17, 40), "[6] Ficheros Internet de Varias Empresas");
    // The readiness listing went to the viewer.
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0], "VIEWER " + in.path("LISTLVIE.TXT"));
    const std::string text = in.read("LISTLVIE.TXT");
    EXPECT_NE(text.find("SE PUEDE GENERAR EL FICHERO"), std::string::npos) << text;
    EXPECT_NE(text.find(tlv::cp("-> PÁG. 01 POS. 109: VACÍO, DEBE SER NUMÉRICO")), std::string::npos) << text;
    EXPECT_NE(text.find("NO INICIADA"), std::string::npos) << text;
    // The run: three finished declarations, one written, one refused, one in use.
    const flow::ScreenDump& run = r.screens[1];
    EXPECT_NE(run.row(3).find(" 2.6.- FICHEROS INTERNET DE VARIAS EMPRESAS "), std::string::npos) << run.row(3);
    // At the end, what is left: the declarants refused or in use, with their progress lines.
    EXPECT_EQ(run.at(6, 2, 36), "  2 de   3    2 EMPRESA 2           ");
    EXPECT_EQ(run.at(6, 39, 9), "RECHAZADO");
    EXPECT_EQ(run.at(7, 2, 43), "  3 de   3    3 EMPRESA 3            EN USO");
    EXPECT_EQ(run.at(8, 2, 40), std::string(40, ' '));
    EXPECT_EQ(run.at(21, 2, 41), "GENERADOS   1  RECHAZADOS   1  EN USO   1");
    EXPECT_TRUE(std::filesystem::is_regular_file(in.root + "/AEAT/200/20019001.TLV"));
    EXPECT_FALSE(std::filesystem::exists(in.root + "/AEAT/200/20019002.TLV"));
    EXPECT_FALSE(std::filesystem::exists(in.root + "/AEAT/200/20019003.TLV"));
    tlv::table::Workspace ws;
    ASSERT_TRUE(in.open_table(ws, tlv::model::kEmpre));
    ASSERT_TRUE(ws.cur().seek(1.0));
    EXPECT_EQ(ws.cur().text("ESTADO"), "+ ");
    EXPECT_EQ(ws.cur().text("CARACTER"), "  ");
    ASSERT_TRUE(ws.cur().seek(3.0));
    EXPECT_EQ(ws.cur().text("ESTADO"), "- ");
    EXPECT_EQ(ws.cur().text("CARACTER"), "R ");
}
