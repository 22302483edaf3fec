// File maintenance through tlvkeys: rebuilding the indexes (which frees the declarants a stopped
// workstation left reserved), deleting a declaration, and the previous-year import refusing
// directories it must not read — each checked on the screens and on the tables written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "declarants.h"
#include "flow.h"
#include "model/layouts.h"
#include "model/records.h"
#include "runtime/table/table.h"

using flow::Install;
namespace tbl = tlv::table;
namespace model = tlv::model;

namespace {

struct Tables {
    Tables(const Install& in, bool deleted_hidden) {
        ws.set_deleted_hidden(deleted_hidden);
        for (const auto& t : {model::kEmpre, model::kCarac, model::kDatos}) ok = in.open_table(ws, t) && ok;
    }
    tbl::Workspace ws;
    bool ok = true;
    tbl::Area& empre() { return *ws.find("EMPRE"); }
    // The rows of a declarant in CARAC or DATOS: how many, and how many flagged deleted.
    std::pair<int, int> rows(const char* alias, int n) {
        tbl::Area& a = *ws.find(alias);
        int all = 0, deleted = 0;
        for (a.go_top(); !a.eof(); a.skip(1))
            if (static_cast<int>(a.num("EMPRESA")) == n) ++all, deleted += a.deleted();
        return {all, deleted};
    }
};

// Declarants 3, 5 and 7 with text and amount rows, and declarant 9 deleted with all its rows, in
// the tables of a first run.
void add_declarants(const Install& in) {
    tbl::Workspace ws;
    for (const auto& t : {model::kEmpre, model::kCarac, model::kDatos}) ASSERT_TRUE(in.open_table(ws, t));
    for (int n : {3, 5, 7, 9}) {
        tlvtest::add_declarant(ws, {.n = n, .texts = {{"NOMBRE", "SOCIEDAD " + std::to_string(n) + " SL"}}});
        ASSERT_TRUE(model::write_texts<tlv::model::I3>(ws, n, {"0", "second"}));
        ASSERT_TRUE(model::write_texts<tlv::model::I2>(ws, n, {"activity"}));
        ASSERT_TRUE(model::write_amounts<tlv::model::B>(ws, n, std::vector<model::Slots>(4, model::Slots(21, n))));
        ASSERT_TRUE(model::write_amounts<tlv::model::PE>(ws, n, std::vector<model::Slots>(2, model::Slots(50, n))));
    }
    // Declarant 9 deleted: its rows and its EMPRE row flagged.
    for (const char* alias : {"CARAC", "DATOS", "EMPRE"}) {
        ws.select(alias);
        tbl::Area& a = ws.cur();
        for (a.go_top(); !a.eof(); a.skip(1))
            if (static_cast<int>(a.num(alias == std::string("EMPRE") ? "NUMERO" : "EMPRESA")) == 9) {
                ASSERT_TRUE(a.lock_record() && a.delete_row());
                EXPECT_TRUE(a.unlock());
            }
    }
    EXPECT_TRUE(ws.close_all());
}

std::string caracter(const Install& in, int n) {
    Tables t(in, false);
    return t.empre().seek(static_cast<double>(n)) ? t.empre().text("CARACTER") : "missing";
}

std::string bytes(const Install& in, const std::string& name) { return in.exists(name) ? in.read(name) : ""; }

// The screen text at (row, col) as long as `expected`, counted in characters.
std::string text_at(const flow::ScreenDump& s, int row, int col, const std::string& expected) {
    int n = 0;
    for (unsigned char c : expected) n += (c & 0xC0) != 0x80;
    return s.at(row, col, n);
}
#define EXPECT_AT(screen, row, col, text) EXPECT_EQ(text_at(screen, row, col, text), text)

class Maintenance : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(in.run(std::string(flow::kToMenu) + flow::kLeave).status, 0);   // the tables are made
        add_declarants(in);
    }
    Install in;
};

TEST_F(Maintenance, RebuildFreesTheDeclarantOfAStoppedWorkstation) {
    // A workstation stops inside the declaration menu of declarant 5: the mark stays.
    flow::Run stopped = in.run(std::string(flow::kToMenu) + "15{Enter}");
    ASSERT_EQ(stopped.status, 3);
    ASSERT_EQ(caracter(in, 5), "R ");

    flow::Run r = in.run(std::string(flow::kToMenu) + "31{Dump}+{Dump}-" + flow::kLeave);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto& screen = r.screens[0];
    EXPECT_AT(screen, 3, 27, " 3.1.- RESTAURAR INDICES ");
    EXPECT_AT(screen, 8, 17, "¡ ATENCION ! con esta opción se restauran");
    EXPECT_AT(screen, 11, 17, "             correcto funcionamiento.");
    EXPECT_AT(screen, 13, 17, "IMPORTANTE : esta opción es conveniente");
    EXPECT_AT(screen, 16, 17, "             el orden de los menús.");
    EXPECT_AT(screen, 23, 4, "¿ CONTINUAR ? [ ]  [+] Sí / [-] Salir");
    EXPECT_AT(r.screens[1], 3, 24, " 3.- MANTENIMIENTO DE FICHEROS ");
    EXPECT_EQ(caracter(in, 5), "  ");

    // The indexes hold every row, the deleted declarant's too: it can still be recalled, and it
    // is the highest number taken.
    {
        Tables t(in, false);
        ASSERT_TRUE(t.ok);
        EXPECT_TRUE(t.empre().seek(9.0));
        EXPECT_TRUE(t.empre().deleted());
        t.empre().go_bottom();
        EXPECT_EQ(t.empre().num("NUMERO"), 9);
        EXPECT_EQ(t.rows("DATOS", 9), std::make_pair(6, 6));
        tbl::Area& datos = *t.ws.find("DATOS");
        EXPECT_TRUE(datos.seek(model::key5(9, "PE")));
    }
    // Declarant 5 can be chosen again.
    flow::Run again = in.run(std::string(flow::kToMenu) + "15{Enter}{Dump}");
    EXPECT_FALSE(again.screens[0].contains("RESERVADA"));   // neither refused nor taken over
    EXPECT_EQ(again.screens[0].at(1, 4, 13), "Empresa    : ");
    EXPECT_EQ(again.screens[0].at(1, 17, 3), "  5");
}

TEST_F(Maintenance, RebuildAnsweredMinusChangesNothing) {
    ASSERT_EQ(in.run(std::string(flow::kToMenu) + "15{Enter}").status, 3);
    const std::string before = bytes(in, "TLVEMPRE.DBF");
    flow::Run r = in.run(std::string(flow::kToMenu) + "31-{Dump}-" + flow::kLeave);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_AT(r.screens[0], 3, 24, " 3.- MANTENIMIENTO DE FICHEROS ");
    EXPECT_EQ(bytes(in, "TLVEMPRE.DBF"), before);
    EXPECT_EQ(caracter(in, 5), "R ");
}

TEST_F(Maintenance, DeleteFlagsEveryRowOfTheDeclarant) {
    flow::Run r = in.run(std::string(flow::kToMenu) + "32{Dump}7{Enter}{Dump}+{Dump}-" + flow::kLeave);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto& prompt = r.screens[0];
    EXPECT_AT(prompt, 3, 23, " 3.2.- ELIMINAR UNA DECLARACION ");
    EXPECT_AT(prompt, 23, 4, "¿ EMPRESA ?");
    EXPECT_TRUE(prompt.row(23).find(" ELIJA LA EMPRESA DE TRABAJO") != std::string::npos);
    const auto& ask = r.screens[1];
    EXPECT_AT(ask, 1, 4, "Empresa    :   7 SOCIEDAD 7 SL");
    EXPECT_AT(ask, 8, 17, "¡ ATENCION ! con esta opción se elimina");
    EXPECT_AT(ask, 9, 17, "             del fichero la Declaración");
    EXPECT_AT(ask, 10, 17, "             que especifique.");
    EXPECT_AT(ask, 23, 4, "¿ CONTINUAR ? [ ]  [+] Sí / [-] Salir");
    EXPECT_AT(r.screens[2], 3, 24, " 3.- MANTENIMIENTO DE FICHEROS ");

    Tables t(in, false);
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.rows("CARAC", 7), std::make_pair(3, 3));
    EXPECT_EQ(t.rows("DATOS", 7), std::make_pair(6, 6));
    ASSERT_TRUE(t.empre().seek(7.0));
    EXPECT_TRUE(t.empre().deleted());
    EXPECT_EQ(t.empre().text("CARACTER"), "  ");
    // The other declarants keep everything.
    for (int n : {3, 5}) {
        EXPECT_EQ(t.rows("CARAC", n), std::make_pair(3, 0)) << n;
        EXPECT_EQ(t.rows("DATOS", n), std::make_pair(6, 0)) << n;
        ASSERT_TRUE(t.empre().seek(static_cast<double>(n)));
        EXPECT_FALSE(t.empre().deleted());
    }
    // The number prompt no longer knows declarant 7.
    flow::Run again = in.run(std::string(flow::kToMenu) + "17{Enter}{Dump}-" + flow::kLeave);
    EXPECT_TRUE(again.screens[0].contains("¡ NO EXISTE !"));
}

TEST_F(Maintenance, DeleteAnsweredMinusFreesTheDeclarant) {
    // "-" at the question: nothing flagged, and the reservation the prompt made is given back.
    flow::Run r = in.run(std::string(flow::kToMenu) + "327{Enter}-{Dump}");
    ASSERT_EQ(r.status, 3);   // stopped at the maintenance menu, as if switched off
    EXPECT_AT(r.screens[0], 3, 24, " 3.- MANTENIMIENTO DE FICHEROS ");
    EXPECT_EQ(caracter(in, 7), "  ");
    Tables t(in, false);
    EXPECT_EQ(t.rows("CARAC", 7), std::make_pair(3, 0));
    EXPECT_EQ(t.rows("DATOS", 7), std::make_pair(6, 0));
}

TEST_F(Maintenance, DeleteOfANewDeclarantOrLeavingChangesNothing) {
    std::map<std::string, std::string> before;
    for (const char* f : {"TLVEMPRE.DBF", "TLVCARAC.DBF", "TLVDATOS.DBF"}) before[f] = bytes(in, f);
    for (const char* answer : {"+", "-"}) {
        flow::Run r = in.run(std::string(flow::kToMenu) + "32" + answer + "{Dump}-" + flow::kLeave);
        ASSERT_EQ(r.status, 0) << answer << r.err;
        EXPECT_AT(r.screens[0], 3, 24, " 3.- MANTENIMIENTO DE FICHEROS ");
        for (const auto& [f, b] : before) EXPECT_EQ(bytes(in, f), b) << answer << " " << f;
    }
}

TEST_F(Maintenance, ImportRefusesDirectoriesItMustNotRead) {
    namespace fs = std::filesystem;
    // A directory without TLVCARAC.DBF; one whose CARAC is no table of text rows; a link to the
    // program's directory.
    fs::create_directories(in.root + "/NOCARAC");
    fs::create_directories(in.root + "/OTRO");
    for (const char* f : {"TLVEMPRE.DBF", "TLVDATOS.DBF"}) {
        fs::copy_file(in.path(f), in.root + "/NOCARAC/" + f);
        fs::copy_file(in.path(f), in.root + "/OTRO/" + f);
    }
    fs::copy_file(in.path("TLVEMPRE.DBF"), in.root + "/OTRO/TLVCARAC.DBF");
    fs::create_directory_symlink(in.dir, in.root + "/ENLACE");
    struct Case {
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {"NOCARAC", "¡ NO ESTAN LOS FICHEROS EN EL DIRECTORIO \\NOCARAC!"},
        {"NINGUNO", "¡ NO ESTAN LOS FICHEROS EN EL DIRECTORIO \\NINGUNO!"},
        {"TLV19", "¡ \\TLV19 ES EL DIRECTORIO DEL PROGRAMA !"},
        {"tlv19", "¡ \\TLV19 ES EL DIRECTORIO DEL PROGRAMA !"},
        {"ENLACE", "¡ \\ENLACE ES EL DIRECTORIO DEL PROGRAMA !"},
        {"..", "¡ NOMBRE DE DIRECTORIO NO VALIDO: .. !"},
        {"../TLV", "¡ NOMBRE DE DIRECTORIO NO VALIDO: ../TLV !"},
        {"A/B", "¡ NOMBRE DE DIRECTORIO NO VALIDO: A/B !"},
        {"A B", "¡ NOMBRE DE DIRECTORIO NO VALIDO: A B !"},
        {"OTRO", "¡ LOS FICHEROS DEL DIRECTORIO \\OTRO NO SON DE 2018 !"},
    };
    std::map<std::string, std::string> before;
    for (const char* f : {"TLVEMPRE.DBF", "TLVCARAC.DBF", "TLVDATOS.DBF", "TLVMEMOR.MEM"}) before[f] = bytes(in, f);
    for (const auto& c : cases) {
        flow::Run r = in.run(std::string(flow::kToMenu) + "34{Ctrl-Y}" + c.typed + "{Enter}{Dump}{Enter}{Dump}-" +
                             flow::kLeave);
        ASSERT_EQ(r.status, 0) << c.typed << r.err;
        EXPECT_AT(r.screens[0], 23, 4, c.message) << c.typed;
        EXPECT_AT(r.screens[1], 3, 24, " 3.- MANTENIMIENTO DE FICHEROS ") << c.typed;
        for (const auto& [f, b] : before) EXPECT_EQ(bytes(in, f), b) << c.typed << " " << f;
        EXPECT_FALSE(in.exists("LIBROS.DBF")) << c.typed;
    }
}

}  // namespace
