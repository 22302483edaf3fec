// Rebuilding the indexes while another workstation is working, and what a deletion leaves for the
// allocation of the next declarant number.
#include <gtest/gtest.h>

#include <map>

#include "admin/maintenance.h"
#include "admin_support.h"
#include "declarants.h"
#include "ui/context.h"
#include "ui/tables.h"
#include "ui/declarant.h"
#include "holder.h"
#include "model/records.h"
#include "program.h"

namespace {

namespace tbl = tlv::table;
using tlvtest::Holder;

TEST(Rebuild, RefusedWhileAnotherWorkstationHoldsEmpre) {
    for (Holder::Hold how : {Holder::Hold::Row, Holder::Hold::File}) {
        SCOPED_TRACE(how == Holder::Hold::Row ? "row lock" : "file lock");
        flow::Install in;
        tlvtest::write_current_year(in, 50);   // reserved ("R ")
        ASSERT_EQ(in.run(std::string("{Enter}") + flow::kLeave).status, 0);
        std::map<std::string, std::string> before;
        for (const char* f : {"TLVEMPRE.DBF", "TLVTEXTO.NDX", "TLVEMPRE.NDX", "TLVCARAC.NDX", "TLVDATOS.NDX"})
            before[f] = tlvtest::file_bytes(in.path(f));
        flow::Run r;
        {
            Holder other(in.path("TLVEMPRE.DBF"), how, 1);
            ASSERT_TRUE(other.holding());
            r = in.run(std::string("{Enter}31+{Dump}{Enter}-") + flow::kLeave);
        }
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.screens[0].at(23, 4, 71),
                  "¡ FICHEROS EN USO EN OTRO PUESTO ! Repita cuando los demás hayan salido");
        for (const auto& [f, bytes] : before) EXPECT_EQ(tlvtest::file_bytes(in.path(f)), bytes) << f;
        // Once the other workstation has left, the rebuild frees the declarant and says that it
        // ended at the menu's next question.
        r = in.run(std::string("{Enter}31+{Dump}-") + flow::kLeave);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.screens[0].row(23).find("[-] Salir ¡ INDICES RESTAURADOS !"), std::string::npos) << r.screens[0].row(23);
        tlvtest::Tables t(in.dir);
        ASSERT_TRUE(t.ok) << t.why;
        ASSERT_TRUE(t.empre().seek(50.0));
        EXPECT_EQ(t.empre().text("CARACTER"), "  ");
    }
}

void add_declarant(int n) {
    tbl::Workspace& w = tlv::db();
    tlvtest::add_declarant(w, {.n = n, .texts = {{"NOMBRE", "SOCIEDAD " + std::to_string(n)}}});
    ASSERT_TRUE(tlv::model::write_texts<tlv::model::I3>(w, n, {"0"}));
    ASSERT_TRUE(tlv::model::write_amounts<tlv::model::B>(w, n, std::vector<tlv::model::Slots>(4, tlv::model::Slots(21, n))));
}

TEST(Delete, TheNumberOfADeletedDeclarantIsNotGivenAgain) {
    tlvtest::ProgramFixture pf;
    tlv::Program& p = tlv::prog();
    for (int n : {2, 4, 7}) add_declarant(n);
    // Declarant 7, the highest, deleted with "+".
    p.MOPCION = "2";
    pf.keys("7{Enter}+");
    tlv::ENTRAMAN();
    EXPECT_EQ(pf.keys_left(), 0u);
    EXPECT_FALSE(tlv::db().find("EMPRE")->seek(7.0));
    EXPECT_EQ(tlv::model::read_amounts(tlv::db(), 7, "B ", 1)[0][0], 0);
    EXPECT_EQ(tlv::model::read_amounts(tlv::db(), 4, "B ", 1)[0][0], 4);
    // The indexes made again: the deleted declarant is still in them.
    p.MOPCION = "1";
    pf.keys("+");
    tlv::ENTRAMAN();
    EXPECT_EQ(pf.keys_left(), 0u);
    // The next consecutive number follows the deleted declarant.
    tlv::set_deleted_hidden(false);   // as during the identification screen
    pf.keys("+");
    ASSERT_TRUE(tlv::allocate_declarant_number());
    tlv::set_deleted_hidden(true);
    EXPECT_EQ(p.MNUMERO, 8);
}

}  // namespace

namespace {

// A table whose end was lost (a power cut, a workstation that died on a network share): the
// program opens it with the whole rows it has, says so once at start-up, and goes on; the file then
// says what it holds, so the next start says nothing.
TEST(Startup, ATableWhoseEndWasLostIsOpenedWithItsWholeRowsAndTheUserTold) {
    flow::Install in;
    tlvtest::write_current_year(in, 50);
    ASSERT_EQ(in.run(std::string("{Enter}") + flow::kLeave).status, 0);
    std::string datos = tlvtest::file_bytes(in.path("TLVDATOS.DBF"));
    const long rows = static_cast<unsigned char>(datos[4]);
    ASSERT_EQ(rows, 5);
    // The header counts the five rows, the file holds three and a half.
    tbl::Workspace probe;
    ASSERT_TRUE(probe.cur().use(in.path("TLVDATOS.DBF")));
    const size_t rl = static_cast<size_t>(probe.cur().file()->record_length());
    const size_t hl = static_cast<size_t>(probe.cur().file()->header().header_length);
    EXPECT_TRUE(probe.close_all());
    in.write("TLVDATOS.DBF", datos.substr(0, hl + 3 * rl + rl / 2));
    flow::Run r = in.run("{Dump}{Enter}{Dump}{Enter}{Dump}" + std::string(flow::kLeave));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.screens[0].at(23, 4, 71), "¡ TLVDATOS.DBF ESTABA INCOMPLETO ! Faltaban 2 filas; se sigue sin ellas");
    EXPECT_TRUE(r.screens[1].contains("Pulse cualquier tecla para continuar")) << r.screens[1].row(23);
    EXPECT_TRUE(r.screens[2].contains("MENU DE TALVERO-19"));
    tlvtest::Tables t(in.dir);
    ASSERT_TRUE(t.ok) << t.why;
    EXPECT_EQ(t.w.area(4)->reccount(), 3);
    EXPECT_EQ(t.count("DATOS", 50, "B "), 3);
    // Said once: the next start goes straight on.
    flow::Run again = in.run("{Dump}{Enter}" + std::string(flow::kLeave));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(again.screens[0].contains("Pulse cualquier tecla para continuar")) << again.screens[0].row(23);
}

}  // namespace
