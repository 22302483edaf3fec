// The reservation of a declarant when its workstation stops without leaving the menus: other
// workstations, real processes, find the mark; a mark whose workstation is gone is taken over
// with a word on the message line, while a workstation that is only stopped still holds its
// declarant, at the number prompt, in the deletion and in the index rebuild.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "flow.h"
#include "model/declarant.h"
#include "runtime/table/table.h"

using flow::Install;
using flow::Reserver;
using tlv::model::Pick;

namespace {

const char* const kTakenOver = "¡ EMPRESA RESERVADA POR UN PUESTO QUE SE DETUVO ! Pasa a este puesto";
const char* const kBusy = "¡ FICHEROS EN USO EN OTRO PUESTO ! Repita cuando los demás hayan salido";
// Main menu option 1, the declarations; option 3 and 1 or 2, the rebuild and the deletion.
const std::string kDeclarations = std::string(flow::kToMenu) + "1";
const std::string kRebuild = std::string(flow::kToMenu) + "31+";
const std::string kDeletion = std::string(flow::kToMenu) + "32";

int chars(const std::string& utf8) {
    int n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

// A first run makes the tables; then declarants 3, 4 and 5 are written with the table store, free.
void prepare(const Install& in) {
    flow::Run first = in.run(std::string(flow::kToMenu) + flow::kLeave);
    ASSERT_EQ(first.status, 0) << first.err;
    tlv::table::Workspace w;
    ASSERT_TRUE(in.open_table(w, tlv::model::kEmpre));
    tlv::table::Area& e = w.cur();
    for (int n : {3, 4, 5}) {
        ASSERT_TRUE(e.append_blank());
        ASSERT_TRUE(e.put_num("NUMERO", n));
        ASSERT_TRUE(e.put_text("NOMBRE", "SOCIEDAD " + std::to_string(n)));
        ASSERT_TRUE(e.put_text("CARACTER", "  "));
        ASSERT_TRUE(e.unlock());
    }
    ASSERT_TRUE(w.close_all());
}

struct Empre {
    bool found = false, deleted = false;
    std::string caracter;
};

Empre empre(const Install& in, int n) {
    Empre r;
    tlv::table::Workspace w;
    w.set_deleted_hidden(false);
    if (!in.open_table(w, tlv::model::kEmpre) || !w.cur().seek(static_cast<double>(n))) return r;
    r.found = true;
    r.deleted = w.cur().deleted();
    r.caracter = w.cur().text("CARACTER");
    return r;
}

// Declarant n reserved by a workstation that was then killed: the mark stays, nobody holds it.
void leave_stale_mark(const Install& in, int n) {
    Reserver dead(in, n);
    ASSERT_EQ(dead.pick(), static_cast<int>(Pick::Reserved));
    dead.signal(SIGKILL);
    ASSERT_EQ(empre(in, n).caracter, "R ");
}

class Reservation : public ::testing::Test {
protected:
    void SetUp() override { prepare(in); }
    Install in;
};

TEST_F(Reservation, AKilledWorkstationsMarkIsTakenOverWithAWord) {
    leave_stale_mark(in, 3);
    flow::Run r = in.run(kDeclarations + "3{Enter}{Dump}{Enter}{Dump}-{Dump}-" + flow::kLeave);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 4u);
    EXPECT_EQ(r.screens[0].at(23, 4, chars(kTakenOver)), kTakenOver);
    EXPECT_EQ(r.screens[0].at(1, 4, 24), "Empresa    :   3 SOCIEDA");
    // After a key the user goes on with the declarant.
    EXPECT_EQ(r.screens[1].at(23, 4, 27), "¿ OPCION ?   [ ]  [-] Salir");
    EXPECT_EQ(r.screens[1].at(1, 4, 24), "Empresa    :   3 SOCIEDA");
    // Leaving the declaration menu frees it as usual.
    EXPECT_EQ(r.screens[2].at(23, 4, 11), "¿ EMPRESA ?");
    EXPECT_EQ(empre(in, 3).caracter, "  ");
}

TEST_F(Reservation, AWorkstationThatTookAMarkOverHoldsItAsItsOwn) {
    leave_stale_mark(in, 3);
    Reserver taker(in, 3);
    ASSERT_EQ(taker.pick(), static_cast<int>(Pick::TakenOver));
    EXPECT_EQ(empre(in, 3).caracter, "R ");
    flow::Run refused = in.run(kDeclarations + "3{Enter}{Dump}-" + flow::kLeave);
    ASSERT_EQ(refused.status, 0) << refused.err;
    EXPECT_EQ(refused.screens[0].at(23, 47, 23), "(+) Alta  ¡ RESERVADA !");
    EXPECT_TRUE(taker.release());
    EXPECT_EQ(empre(in, 3).caracter, "  ");
}

TEST_F(Reservation, AStoppedWorkstationStillHoldsItsDeclarant) {
    Reserver stopped(in, 4);
    ASSERT_EQ(stopped.pick(), static_cast<int>(Pick::Reserved));
    stopped.signal(SIGSTOP);
    struct Case {
        const char* how;
        std::string keys;
        int col;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"main menu", kDeclarations + "4{Enter}{Dump}-" + flow::kLeave, 47, "(+) Alta  ¡ RESERVADA !"},
        {"deletion", kDeletion + "4{Enter}{Dump}--" + flow::kLeave, 47, " ¡ EMPRESA RESERVADA !"},
        {"rebuild", kRebuild + "{Dump}{Enter}-" + flow::kLeave, 4, kBusy},
    };
    for (const Case& c : cases) {
        const std::string before = in.read("TLVEMPRE.DBF");
        flow::Run r = in.run(c.keys);
        ASSERT_EQ(r.status, 0) << c.how << r.err;
        EXPECT_EQ(r.screens[0].at(23, c.col, chars(c.text)), c.text) << c.how;
        EXPECT_EQ(in.read("TLVEMPRE.DBF"), before) << c.how;
    }
    // Woken up, it is still the holder, and leaves in order.
    stopped.signal(SIGCONT);
    EXPECT_TRUE(stopped.release());
    EXPECT_EQ(empre(in, 4).caracter, "  ");
}

TEST_F(Reservation, TwoWorkstationsRacingForAStaleMarkOneGetsIt) {
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        std::vector<int> picks;
        {
            Reserver a(in, 5, gate[0]), b(in, 5, gate[0]);
            close(gate[0]);
            ASSERT_EQ(write(gate[1], "go", 2), 2);
            close(gate[1]);
            picks = {a.pick(), b.pick()};
            // Both let go at the end of the scope: the mark stays for the next round.
        }
        // The first round finds the declarant free, the others a mark nobody holds.
        const int got = static_cast<int>(round == 0 ? Pick::Reserved : Pick::TakenOver);
        const int refused = static_cast<int>(Pick::InUse);
        EXPECT_TRUE((picks[0] == got && picks[1] == refused) || (picks[0] == refused && picks[1] == got))
            << picks[0] << " " << picks[1];
        EXPECT_EQ(empre(in, 5).caracter, "R ");
    }
}

TEST(ReservationDeletion, OfADeclarantWhoseWorkstationWasKilled) {
    struct Case {
        const char* answer;
        bool deleted;
    };
    for (const Case& c : {Case{"+", true}, Case{"-", false}}) {
        SCOPED_TRACE(c.answer);
        Install one;
        prepare(one);
        leave_stale_mark(one, 3);
        flow::Run r = one.run(kDeletion + "3{Enter}{Dump}{Enter}{Dump}" + c.answer + "-" + flow::kLeave);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.screens[0].at(23, 4, chars(kTakenOver)), kTakenOver);
        EXPECT_EQ(r.screens[1].at(8, 17, 39), "¡ ATENCION ! con esta opción se elimina");
        EXPECT_EQ(r.screens[1].at(23, 4, 37), "¿ CONTINUAR ? [ ]  [+] Sí / [-] Salir");
        const Empre e = empre(one, 3);
        ASSERT_TRUE(e.found);
        EXPECT_EQ(e.deleted, c.deleted);
        EXPECT_EQ(e.caracter, "  ");
        // Nobody holds it afterwards: another workstation reserves it at once (or finds no row).
        Reserver next(one, 3);
        EXPECT_EQ(next.pick(), static_cast<int>(c.deleted ? Pick::NotFound : Pick::Reserved));
    }
}

TEST_F(Reservation, RebuildFreesTheMarksOfKilledWorkstationsOnceNoneLives) {
    leave_stale_mark(in, 3);
    {
        Reserver live(in, 4);
        ASSERT_EQ(live.pick(), static_cast<int>(Pick::Reserved));
        flow::Run refused = in.run(kRebuild + "{Dump}{Enter}-" + flow::kLeave);
        ASSERT_EQ(refused.status, 0) << refused.err;
        EXPECT_EQ(refused.screens[0].at(23, 4, chars(kBusy)), kBusy);
        EXPECT_EQ(empre(in, 3).caracter, "R ");
        EXPECT_EQ(empre(in, 4).caracter, "R ");
    }
    // The live one let go too (switched off): both marks are stale, and the rebuild frees them.
    flow::Run r = in.run(kRebuild + "-" + flow::kLeave);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(empre(in, 3).caracter, "  ");
    EXPECT_EQ(empre(in, 4).caracter, "  ");
}

}  // namespace
