// Choosing a declarant through tlvkeys: creating one from the main menu, the refusals of the
// number prompt (reserved by another workstation, stored, missing), the row lock held by another
// process, the search window, and the gates of the declaration menu.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "flow.h"
#include "model/declarant.h"
#include "runtime/console/cp850.h"
#include "runtime/format/format.h"
#include "runtime/table/table.h"

using flow::Install;

namespace {

struct Decl {
    int numero;
    std::string nombre;
    std::string estado = "  ", cuenta = "  ", memoria = "  ", caracter = "  ";
    bool deleted = false;
};

// Opens the program's EMPRE table (with its index) in a workspace of the test.
bool open_empre(const Install& in, tlv::table::Workspace& w) {
    w.select(2);
    return w.cur().use(in.path("TLVEMPRE.DBF"), "EMPRE") && w.cur().index_add(in.path("TLVEMPRE.NDX"), "NUMERO");
}

// A first run creates the tables; then the declarants are added with the table store.
void prepare(const Install& in, const std::vector<Decl>& ds) {
    flow::Run first = in.run(std::string(flow::kToMenu) + flow::kLeave);
    ASSERT_EQ(first.status, 0) << first.err;
    tlv::table::Workspace w;
    ASSERT_TRUE(open_empre(in, w));
    tlv::table::Area& e = w.cur();
    for (const Decl& d : ds) {
        ASSERT_TRUE(e.append_blank());
        e.put_num("NUMERO", d.numero);
        e.put_text("NOMBRE", d.nombre);
        e.put_text("NIF", "B12345678");
        e.put_date("PERINI", tlv::Date::from_ymd(2019, 1, 1).jd);
        e.put_date("PERFIN", tlv::Date::from_ymd(2019, 12, 31).jd);
        e.put_text("PERIODO", "1");
        e.put_text("ESTADO", d.estado);
        e.put_text("CUENTA", d.cuenta);
        e.put_text("MEMORIA", d.memoria);
        e.put_text("CARACTER", d.caracter);
        if (d.deleted) {
            EXPECT_TRUE(e.delete_row());
        }
        EXPECT_TRUE(e.unlock());
    }
    EXPECT_TRUE(w.close_all());
}

struct Row {
    bool found = false;
    std::map<std::string, std::string> text;
    long perini = 0, perfin = 0;
};

Row empre(const Install& in, int numero) {
    Row r;
    tlv::table::Workspace w;
    if (!open_empre(in, w)) return r;
    tlv::table::Area& e = w.cur();
    if (!e.seek(static_cast<double>(numero))) return r;
    r.found = true;
    for (const char* f : {"NOMBRE", "NIF", "PERIODO", "JURIDICA", "ESTADO", "CUENTA", "MEMORIA", "CARACTER"})
        r.text[f] = e.text(f);
    r.perini = e.date("PERINI");
    r.perfin = e.date("PERFIN");
    return r;
}

long rows_in_empre(const Install& in) {
    tlv::table::Workspace w;
    return open_empre(in, w) ? w.cur().reccount() : -1;
}

std::string repeat(const std::string& k, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += k;
    return s;
}

// Main menu option 1.
const std::string kPrepare = std::string(flow::kToMenu) + "1";
// The refusal texts follow "¿ EMPRESA ?       (.) Buscar / (-) Salir / " (43 characters from col 4).
constexpr int kRefusalCol = 47;

// The general data of a new declarant, typed from its first field to ¿CORRECTO?: the delegation,
// the period as offered, the NIF (digits alone get their letter; a second Enter accepts it), the
// name, the other groups as they are.
std::string general_fields(const std::string& nif, const std::string& name) {
    return "MADRID{Enter}{Enter}{Enter}" + repeat("{Enter}", 4) + nif + "{Enter}{Enter}" + name + "{Enter}" +
           repeat("{Enter}", 13);
}
// The same, accepted: the number prompt follows.
std::string general_data(const std::string& nif, const std::string& name) { return general_fields(nif, name) + "{Enter}"; }
// After the number: activities (leave the empty list), characteristics as shown, officers.
const std::string kRestOfSequence = "-{Enter}{Enter}-{Enter}";

}  // namespace

TEST(Declarant, CreatedFromTheMainMenu) {
    Install in;
    prepare(in, {{1, "UNO"}, {2, "DOS"}, {3, "TRES"}, {4, "CUATRO"}, {5, "CINCO"}, {6, "SEIS", "  ", "  ", "  ", "  ", true}});
    // "6" is taken even though declarant 6 is deleted; "+" gives the number after the highest.
    flow::Run r = in.run(kPrepare + "+{Dump}" + general_data("12345678", "alfa sl") + "6{Enter}{Dump}+{Dump}" +
                         kRestOfSequence + "{Dump}");
    ASSERT_EQ(r.status, 3) << r.err;   // the keys end inside the declaration menu
    ASSERT_EQ(r.screens.size(), 5u);
    EXPECT_EQ(r.screens[0].at(1, 4, 10), "Nueva Alta");
    EXPECT_EQ(r.screens[0].at(3, 1, 78).find("DATOS DE IDENTIFICACIÓN") != std::string::npos, true);
    EXPECT_EQ(r.screens[1].at(23, 4, 12), "Alta Número ");
    EXPECT_EQ(r.screens[1].at(23, 21, 54), "(-) Salir / (+) Correlativo  ¡ YA EXISTE ESTE NUMERO !");
    EXPECT_EQ(r.screens[2].at(1, 4, 26), "Empresa    :   7 ALFA SL  ");
    EXPECT_EQ(r.last().at(1, 4, 26), "Empresa    :   7 ALFA SL  ");
    EXPECT_EQ(r.last().at(5, 17, 27), "[1] Datos de Identificación");
    EXPECT_EQ(r.last().at(23, 4, 27), "¿ OPCION ?   [ ]  [-] Salir");

    const Row row = empre(in, 7);
    ASSERT_TRUE(row.found);
    EXPECT_EQ(row.text.at("NIF"), " 12345678Z");
    EXPECT_EQ(row.text.at("NOMBRE"), "ALFA SL" + std::string(28, ' '));
    EXPECT_EQ(row.perini, tlv::Date::from_ymd(2019, 1, 1).jd);
    EXPECT_EQ(row.perfin, tlv::Date::from_ymd(2019, 12, 31).jd);
    EXPECT_EQ(row.text.at("PERIODO"), "1");
    EXPECT_EQ(row.text.at("JURIDICA"), "+");
    EXPECT_EQ(row.text.at("CARACTER"), "R ");
    EXPECT_EQ(row.text.at("ESTADO"), "  ");
    EXPECT_EQ(rows_in_empre(in), 7);
}

TEST(Declarant, LeavingTheMenuFreesTheNewDeclarant) {
    Install in;
    prepare(in, {{1, "UNO"}});
    flow::Run r = in.run(kPrepare + "+" + general_data("B87654321", "BETA SA") + "9{Enter}" + kRestOfSequence + "-{Dump}-" +
                         flow::kLeave);
    ASSERT_EQ(r.status, 0) << r.err;
    // Back at the number prompt, the last declarant is offered again.
    EXPECT_EQ(r.screens[0].at(23, 4, 11), "¿ EMPRESA ?");
    EXPECT_EQ(r.screens[0].at(23, 17, 3), "  9");
    const Row row = empre(in, 9);
    ASSERT_TRUE(row.found);
    EXPECT_EQ(row.text.at("NIF"), "B87654321 ");
    EXPECT_EQ(row.text.at("CARACTER"), "  ");
}

TEST(Declarant, NewDeclarantGivenUpLeavesNoRow) {
    struct Case {
        const char* how;
        std::string keys;
    };
    const Case cases[] = {
        {"Esc on the general data", "+MADRID{Enter}{Esc}"},
        {"- at ¿CORRECTO?", "+" + general_fields("87654321", "BETA SA") + "-"},
        {"- at the number prompt", "+" + general_data("87654321", "BETA SA") + "-"},
    };
    for (const Case& c : cases) {
        Install in;
        prepare(in, {{1, "UNO"}});
        flow::Run r = in.run(kPrepare + c.keys + "{Dump}-" + flow::kLeave);
        ASSERT_EQ(r.status, 0) << c.how << r.err;
        EXPECT_EQ(r.screens[0].at(23, 4, 11), "¿ EMPRESA ?") << c.how;
        EXPECT_EQ(r.screens[0].at(23, kRefusalCol, 9), "(+) Alta ") << c.how;
        EXPECT_EQ(r.screens[0].at(1, 4, 10), "          ") << c.how;
        EXPECT_EQ(rows_in_empre(in), 1) << c.how;
    }
}

TEST(Declarant, RefusedWhenReservedStoredOrMissing) {
    Install in;
    prepare(in, {{3, "TERCERA SA"}, {4, "CUARTA SA", "12"}});
    // The first workstation holds declarant 3, and is still working.
    flow::Reserver first(in, 3);
    ASSERT_EQ(first.pick(), static_cast<int>(tlv::model::Pick::Reserved));
    EXPECT_EQ(empre(in, 3).text.at("CARACTER"), "R ");
    // A second workstation is refused at once.
    flow::Run second = in.run(kPrepare + "3{Enter}{Dump}4{Enter}{Dump}9{Enter}{Dump}0{Enter}{Dump}-" + flow::kLeave);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.screens[0].at(23, kRefusalCol, 23), "(+) Alta  ¡ RESERVADA !");
    EXPECT_EQ(second.screens[1].at(23, kRefusalCol, 22), "(+) Alta  ¡ GUARDADA !");
    EXPECT_EQ(second.screens[2].at(23, kRefusalCol, 23), "(+) Alta  ¡ NO EXISTE !");
    EXPECT_EQ(second.screens[3].at(23, 17, 1), "0");   // 0 is refused by the field itself: still in it
    EXPECT_EQ(second.screens[3].at(23, kRefusalCol, 23), "(+) Alta  ¡ NO EXISTE !");
    EXPECT_EQ(empre(in, 4).text.at("CARACTER"), "  ");
}

TEST(Declarant, RowLockHeldByAnotherProcessRefusesAtOnce) {
    Install in;
    prepare(in, {{3, "TERCERA SA"}});
    int locked[2], release[2];
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    if (child == 0) {
        // Another workstation: holds the row lock of declarant 3 until told to stop.
        close(locked[0]);
        close(release[1]);
        tlv::table::Workspace w;
        char ok = open_empre(in, w) && w.cur().seek(3.0) && w.cur().lock_record() ? '1' : '0';
        (void)!write(locked[1], &ok, 1);
        char c;
        (void)!read(release[0], &c, 1);
        _exit(0);
    }
    close(locked[1]);
    close(release[0]);
    char ok = '0';
    ASSERT_EQ(read(locked[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');
    flow::Run refused = in.run(kPrepare + "3{Enter}{Dump}-" + flow::kLeave);
    close(release[1]);   // the other workstation lets go
    int st = 0;
    waitpid(child, &st, 0);
    ASSERT_EQ(refused.status, 0) << refused.err;
    EXPECT_EQ(refused.screens[0].at(23, kRefusalCol, 23), "(+) Alta  ¡ RESERVADA !");
    EXPECT_EQ(empre(in, 3).text.at("CARACTER"), "  ");
    // Once released the declarant is taken.
    flow::Run taken = in.run(kPrepare + "3{Enter}{Dump}");
    EXPECT_EQ(taken.status, 3);
    EXPECT_EQ(taken.screens[0].at(1, 4, 28), "Empresa    :   3 TERCERA SA ");
    EXPECT_EQ(empre(in, 3).text.at("CARACTER"), "R ");
}

TEST(Declarant, SearchWindow) {
    Install in;
    prepare(in, {{8, "ZETA"}, {1, "ALFA"}, {2, "BETA"}, {3, "ALMENDRA"}, {4, "CASA"}, {5, "ALBA"},
                 {6, "DELTA", "  ", "  ", "  ", "  ", true}, {7, "EPSILON"}});
    flow::Run r = in.run(kPrepare + ".{Dump}{Enter}{Dump} {Dump}" + ".al{Enter}{Dump}" + ".XYZ{Enter}{Dump}" +
                         ".{Esc}{Dump}" + ".{Enter}{Dump}-{Dump}-" + flow::kLeave);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 9u);
    const auto& window = r.screens[0];
    EXPECT_EQ(window.at(9, 36, 43).find("LOCALIZACION DE EMPRESAS") != std::string::npos, true);
    EXPECT_EQ(window.at(11, 43, 25), "PRIMEROS DIGITOS A BUSCAR");
    EXPECT_EQ(window.at(12, 36, 14), "Número Nombre ");
    // Blanks: every declarant in number order, five at a time; the deleted one is not listed.
    const auto& page1 = r.screens[1];
    const char* first[5] = {"   1  ALFA", "   2  BETA", "   3  ALMENDRA", "   4  CASA", "   5  ALBA"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(page1.at(15 + i, 37, static_cast<int>(std::string(first[i]).size())), first[i]);
    EXPECT_EQ(page1.at(21, 43, 28), "¿ CONTINUAR ? [ ]  [-] Salir");
    const auto& page2 = r.screens[2];
    EXPECT_EQ(page2.at(15, 37, 13), "   7  EPSILON");
    EXPECT_EQ(page2.at(16, 37, 10), "   8  ZETA");
    EXPECT_EQ(page2.at(17, 36, 43), std::string(43, ' '));
    EXPECT_EQ(page2.at(21, 36, 43), std::string(43, ' '));
    EXPECT_EQ(page2.at(23, 4, 11), "¿ EMPRESA ?");   // the prompt again, the window still open
    EXPECT_EQ(page2.at(23, kRefusalCol, 9), "(+) Alta ");
    // A prefix lists its matches only (typed in lower case, searched in upper case).
    const auto& prefix = r.screens[3];
    EXPECT_EQ(prefix.at(15, 37, 10), "   1  ALFA");
    EXPECT_EQ(prefix.at(16, 37, 14), "   3  ALMENDRA");
    EXPECT_EQ(prefix.at(17, 37, 10), "   5  ALBA");
    EXPECT_EQ(prefix.at(18, 36, 43), std::string(43, ' '));
    EXPECT_EQ(r.screens[4].at(15, 43, 19), "¡ NO HAY EMPRESAS !");
    // Esc closes the window.
    EXPECT_EQ(r.screens[5].at(12, 36, 14), std::string(14, ' '));
    EXPECT_EQ(r.screens[5].at(23, 4, 11), "¿ EMPRESA ?");
    // "-" at ¿CONTINUAR? ends the listing, the page stays to be read.
    EXPECT_EQ(r.screens[6].at(21, 43, 13), "¿ CONTINUAR ?");
    EXPECT_EQ(r.screens[7].at(21, 36, 43), std::string(43, ' '));
    EXPECT_EQ(r.screens[7].at(19, 37, 10), "   5  ALBA");
    EXPECT_EQ(r.screens[7].at(23, 4, 11), "¿ EMPRESA ?");
}

// Upper-case fields give the Spanish letters their capitals: a name typed in small letters is
// stored in capitals. Names stored before that (only a-z in capitals, "MECáNICOS PEñA") and
// names stored in small letters are still found by the search, typed in whatever case.
TEST(Declarant, SpanishCapitalsStoredAndOldSmallLettersStillFound) {
    Install in;
    prepare(in, {{1, "TALLERES MEC\xA0NICOS PE\xA4" "A"}, {2, "pe\xA4" "a sl"}, {3, "PEDRO SA"}, {4, "\x81" "BEDA"}});
    flow::Run r = in.run(kPrepare + "+" + general_data("12345678", "talleres mecánicos peña") + "9{Enter}" +
                         kRestOfSequence + "-" + ".talleres mecá{Enter}{Dump}" + ".PEÑA{Enter}{Dump}" +
                         ".ü{Enter}{Dump}-" + flow::kLeave);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 4u);
    EXPECT_EQ(empre(in, 9).text.at("NOMBRE"), tlv::utf8_to_cp850("TALLERES MECÁNICOS PEÑA") + std::string(12, ' '));
    // Each listed as stored.
    const auto& talleres = r.screens[0];
    EXPECT_EQ(talleres.at(13, 43, 13), "TALLERES MECÁ");   // the search text in capitals
    EXPECT_EQ(talleres.at(15, 37, 29), "   1  TALLERES MECáNICOS PEñA");
    EXPECT_EQ(talleres.at(16, 37, 29), "   9  TALLERES MECÁNICOS PEÑA");
    EXPECT_EQ(talleres.at(17, 36, 43), std::string(43, ' '));
    const auto& pena = r.screens[1];
    EXPECT_EQ(pena.at(15, 37, 13), "   2  peña sl");
    EXPECT_EQ(pena.at(16, 36, 43), std::string(43, ' '));   // not PEDRO SA
    EXPECT_EQ(r.screens[2].at(15, 37, 11), "   4  üBEDA");
}

TEST(DeclarationMenu, OutputOptionsNeedAFinishedDeclaration) {
    struct Case {
        Decl decl;
        const char* option;
        const char* notice;   // the refusal; none when the option opens its view
        const char* title;    // the view's title when it opens
    };
    const char* const kReturnView = " 1.8.- I.SOCIEDADES VISUALIZAR POR PANTALLA ";
    const char* const kAccountsView = " 1.9.- CUENTAS VISUALIZAR POR PANTALLA ";
    const std::vector<Case> cases = {
        {{1, "UNO", "  "}, "8", "¡ IMPUESTO DE SOCIEDADES INACABADO ! ... ", nullptr},
        {{2, "DOS", "L "}, "8", "¡ IMPUESTO DE SOCIEDADES INACABADO ! ... ", nullptr},
        {{3, "TRES", "- "}, "8", nullptr, kReturnView},
        {{4, "CUATRO", "+ "}, "8", nullptr, kReturnView},
        {{5, "CINCO", "  ", "- ", "  "}, "9", "¡ CUENTAS ANUALES INACABADAS ! ... ", nullptr},
        {{6, "SEIS", "  ", "  ", "- "}, "9", "¡ CUENTAS ANUALES INACABADAS ! ... ", nullptr},
        {{7, "SIETE", "  ", "- ", "+ "}, "9", nullptr, kAccountsView},
    };
    Install in;
    std::vector<Decl> ds;
    for (const auto& c : cases) ds.push_back(c.decl);
    prepare(in, ds);
    std::string keys = kPrepare;
    for (const auto& c : cases) {
        keys += std::to_string(c.decl.numero) + "{Enter}" + c.option + "{Dump}";
        keys += c.notice ? "{Enter}" : "-";   // the key after the refusal, or leaving the view
        keys += "-";
    }
    flow::Run r = in.run(keys + "-" + flow::kLeave);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.screens.size(), cases.size() + 1);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string expected = c.notice ? c.notice : "¿ PAGINA ?";
        size_t chars = 0;
        for (unsigned char ch : expected) chars += (ch & 0xC0) != 0x80;
        EXPECT_EQ(r.screens[i].at(23, 4, static_cast<int>(chars)), expected) << c.decl.nombre;
        if (c.title)
            EXPECT_NE(r.screens[i].row(3).find(c.title), std::string::npos) << c.decl.nombre;
        else
            EXPECT_EQ(r.screens[i].at(3, 25, 28), " 1.- PREPARAR DECLARACIONES ") << c.decl.nombre;
        EXPECT_EQ(empre(in, c.decl.numero).text.at("CARACTER"), "  ") << c.decl.nombre;   // freed on leaving
    }
}

