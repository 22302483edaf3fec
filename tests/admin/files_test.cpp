// Rebuilding the indexes while another workstation is working, and what a deletion leaves for the
// allocation of the next declarant number.
#include <gtest/gtest.h>

#include <map>

#include "admin/maintenance.h"
#include "admin_support.h"
#include "app/context.h"
#include "app/tables.h"
#include "entry/declarant.h"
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
        // Once the other workstation has left, the rebuild frees the declarant.
        ASSERT_EQ(in.run(std::string("{Enter}31+-") + flow::kLeave).status, 0);
        tlvtest::Tables t(in.dir);
        ASSERT_TRUE(t.ok) << t.why;
        ASSERT_TRUE(t.empre().seek(50.0));
        EXPECT_EQ(t.empre().text("CARACTER"), "  ");
    }
}

void add_declarant(int n) {
    tbl::Workspace& w = tlv::db();
    w.select("EMPRE");
    ASSERT_TRUE(w.ADDREC(0));
    w.cur().put_num("NUMERO", n);
    w.cur().put_text("NOMBRE", "SOCIEDAD " + std::to_string(n));
    w.cur().unlock();
    ASSERT_TRUE(tlv::model::write_texts(w, n, "I3", {"0"}));
    ASSERT_TRUE(tlv::model::write_amounts(w, n, "B ", std::vector<tlv::model::Slots>(4, tlv::model::Slots(21, n))));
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
