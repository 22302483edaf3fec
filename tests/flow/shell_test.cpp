// The program's shell through tlvkeys: start-up, main menu, sub-menus, leave dialog, settings.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "flow.h"
#include "runtime/memfile/memfile.h"
#include "runtime/table/table.h"

using flow::Install;

namespace {

// Decodes the named settings file of the installation into a store. It defaults to the live
// settings file; passing the template name lets a test start from the shipped settings.
tlv::MemStore settings_of(const Install& in, const std::string& name = "TLVMEMOR.MEM") {
    tlv::MemStore m;
    tlv::mem_decode(m, in.read(name));
    return m;
}


}  // namespace

// The first run sees three screens: the start-up notice, the menu after Enter, and the goodbye
// that ends the leave keys.
TEST(Startup, FirstRunRenamesTemplatesAndBuildsIndexes) {
    Install in;
    flow::Run r = in.run(std::string("{Dump}{Enter}{Dump}") + flow::kLeave);
    ASSERT_EQ(r.status, 0) << r.err;
    // After the first run, the three tables, the settings file and the four indexes must all
    // exist.
    for (const char* f : {"TLVEMPRE.DBF", "TLVCARAC.DBF", "TLVDATOS.DBF", "TLVMEMOR.MEM", "TLVTEXTO.NDX", "TLVEMPRE.NDX",
                          "TLVCARAC.NDX", "TLVDATOS.NDX"})
        EXPECT_TRUE(in.exists(f)) << f;
    // No template is left beside the files it became.
    for (const char* f : {"TLVEMPRE.RES", "TLVCARAC.RES", "TLVDATOS.RES", "TLVMEMOR.RES"}) EXPECT_FALSE(in.exists(f)) << f;
    ASSERT_EQ(r.screens.size(), 3u);
    // The start-up screen waits for a key with its notice on the message line.
    EXPECT_EQ(r.screens[0].at(23, 4, 42), "Pulse cualquier tecla para continuar . . .");
    EXPECT_TRUE(r.screens[0].contains("Impuesto de Sociedades y Cuentas Anuales PYMES"));
    // The main menu.
    const auto& menu = r.screens[1];
    EXPECT_EQ(menu.at(3, 29, 20), " MENU DE TALVERO-19 ");
    EXPECT_EQ(menu.at(8, 17, 26), "[1] Preparar Declaraciones");
    EXPECT_EQ(menu.at(10, 17, 25), "[2] Listados Informativos");
    EXPECT_EQ(menu.at(12, 17, 29), "[3] Mantenimiento de Ficheros");
    EXPECT_EQ(menu.at(23, 4, 27), "¿ OPCION ?   [ ]  [-] Salir");
    // The corner characters at row 2, column 0 and at row 24, column 79 show that the frame spans
    // the whole 80-column screen.
    EXPECT_EQ(menu.at(2, 0, 1), "╔");
    EXPECT_EQ(menu.at(24, 79, 1), "╝");
    // The goodbye.
    EXPECT_EQ(r.last().at(23, 4, 48), "Salida de TALVERO-19. Gracias por su utilización");
    // A second start finds everything in place.
    flow::Run again = in.run(std::string("{Enter}{Dump}") + flow::kLeave);
    // The second run still passes the start-up notice with Enter, so its first dump already shows
    // the menu.
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.screens[0].at(3, 29, 20), " MENU DE TALVERO-19 ");
}

TEST(MainMenu, RefusesOtherKeysAndIgnoresEsc) {
    Install in;
    // Five dumps: the start-up screen, the menu, the menu after the refused "5", the menu after
    // Esc, and the goodbye from the leave keys.
    flow::Run r = in.run(std::string("{Dump}{Enter}{Dump}5{Dump}{Esc}{Dump}") + flow::kLeave);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.screens.size(), 5u);
    // A refused key stays echoed inside the prompt's brackets at column 17 while the menu remains.
    EXPECT_EQ(r.screens[2].at(23, 17, 3), "[5]");                 // refused: the prompt stays
    EXPECT_EQ(r.screens[2].at(3, 29, 20), " MENU DE TALVERO-19 ");
    EXPECT_EQ(r.screens[3].at(3, 29, 20), " MENU DE TALVERO-19 ");  // Esc does nothing
    // The warning sounds: before the start-up notice, before the menu question, at the refusal,
    // none for Esc; the leave question and the goodbye one each.
    std::vector<long> bells;
    for (const auto& s : r.screens) bells.push_back(s.bells);
    // One entry per dump, in order: the start-up notice, the menu question, the refusal, Esc with
    // no sound, then two for the leave question and the goodbye.
    EXPECT_EQ(bells, (std::vector<long>{1, 1, 1, 0, 2}));
}

TEST(MainMenu, SubMenusAndTheirWayBack) {
    struct Case {
        const char* key;
        const char* title;
        int title_col;
        std::vector<std::pair<int, std::string>> lines;
    };
    // Each title starts at its own column. The menu lines all start at column 17 on even rows 8 to
    // 14.
    const Case cases[] = {
        {"2", " 2.- LISTADOS INFORMATIVOS ", 26,
         {{8, "[1] De Declaraciones Inacabadas"}, {10, "[2] De Declaraciones Pendientes de Imprimir"},
          {12, "[3] De Declaraciones Impresas"}, {14, "[4] Total de Declarantes"}}},
        {"3", " 3.- MANTENIMIENTO DE FICHEROS ", 24,
         {{8, "[1] Restaurar Indices"}, {10, "[2] Eliminar una Declaración"}, {12, "[3] Configuraciones"},
          {14, "[4] Traspaso desde 2018"}}},
    };
    for (const auto& c : cases) {
        Install in;
        // Per sub-menu the keys are: Enter past the start-up, the option, a dump, a refused "9", a
        // dump, "-" back, a dump. That gives the sub-menu, the refusal and the main menu as
        // screens 0 to 2.
        flow::Run r = in.run(std::string("{Enter}") + c.key + "{Dump}9{Dump}-{Dump}" + flow::kLeave);
        ASSERT_EQ(r.status, 0) << c.key;
        const auto& sub = r.screens[0];
        // The title length is counted in bytes, which matches columns only because the titles hold
        // no accented letters.
        EXPECT_EQ(sub.at(3, c.title_col, static_cast<int>(std::string(c.title).size())), c.title);
        for (const auto& [row, text] : c.lines) {
            // Characters, not bytes: "ó" is one column.
            size_t chars = 0;
            // Only bytes that are not UTF-8 continuation bytes (top bits other than 10) are
            // counted. For example, "Declaración" has 12 bytes but 11 columns.
            for (unsigned char ch : text) chars += (ch & 0xC0) != 0x80;
            EXPECT_EQ(sub.at(row, 17, static_cast<int>(chars)), text) << c.key;
        }
        EXPECT_EQ(r.screens[1].at(23, 17, 3), "[9]") << c.key;             // refused
        // The refusal leaves the sub-menu's title where it was: its first five columns match those
        // of the first dump.
        EXPECT_EQ(r.screens[1].at(3, c.title_col, 5), sub.at(3, c.title_col, 5));
        EXPECT_EQ(r.screens[2].at(3, 29, 20), " MENU DE TALVERO-19 ") << c.key;  // "-" goes back
    }
}

TEST(LeaveDialog, MinusReturnsPlusEnds) {
    Install in;
    // Enter passes the start-up, "-" opens the leave dialog, "-" returns to the menu, and "-" then
    // "+" leaves for good. The screens are the dialog, the menu and the goodbye.
    flow::Run r = in.run("{Enter}-{Dump}-{Dump}-+");
    ASSERT_EQ(r.status, 0);
    const auto& dialog = r.screens[0];
    EXPECT_EQ(dialog.at(3, 29, 20), " SALIR DEL PROGRAMA ");
    EXPECT_EQ(dialog.at(23, 4, 46), "¿ SEGURO ?    [ ]  [+] Sí / [-] Volver al Menú");
    EXPECT_TRUE(dialog.contains("Impuesto de Sociedades"));
    EXPECT_EQ(r.screens[1].at(3, 29, 20), " MENU DE TALVERO-19 ");
    EXPECT_FALSE(r.screens[1].contains("Impuesto de Sociedades"));   // background restored
    EXPECT_EQ(r.last().at(23, 4, 48), "Salida de TALVERO-19. Gracias por su utilización");
}

TEST(LeaveDialog, KeysRunningOutExitWithThree) {
    Install in;
    // With no leave keys the program runs out of input at the menu and ends with status 3. The
    // single screen is taken without any dump key.
    flow::Run r = in.run("{Enter}");
    EXPECT_EQ(r.status, 3);
    ASSERT_EQ(r.screens.size(), 1u);
    EXPECT_EQ(r.screens[0].at(3, 29, 20), " MENU DE TALVERO-19 ");
}

TEST(Settings, PreviousYearSettingsAreTakenOver) {
    Install in;
    tlv::MemStore old;
    old.set_text("MMEMCOLOR", "-");
    // The previous directory is written as "TLVI17  " here and is expected back as "TLVI18  "
    // after the takeover.
    old.set_text("MMEMDIRANT", "TLVI17  ");
    old.set_text("MMEMPRENOM", "GESTORIA ANTIGUA");
    old.set_text("MMEMXYZ", "desconocida");
    // The previous year's settings sit, under a lower-case name, in the sibling directory that the
    // expected value names.
    in.write("../TLVI18/tlvmemor.mem", tlv::mem_encode(old));
    flow::Run r = in.run(std::string("{Enter}") + flow::kLeave);
    ASSERT_EQ(r.status, 0) << r.err;
    // The template stays in place because the settings came from the previous year's file.
    EXPECT_TRUE(in.exists("TLVMEMOR.RES"));   // the template is not used
    tlv::MemStore now = settings_of(in);
    EXPECT_EQ(now.text("MMEMDIRANT"), "TLVI18  ");
    EXPECT_EQ(now.text("MMEMPRENOM"), "GESTORIA ANTIGUA");
    EXPECT_EQ(now.text("MMEMXYZ"), "desconocida");   // kept and written back
    EXPECT_EQ(now.text("MMEMDOS"), "+");             // built-in defaults added
}

TEST(Settings, StartupCorrectionsReachTheFileOnTheNextSave) {
    struct Case {
        std::string dirant, expected;
    };
    // An unpadded old name, a padded old name and an unrelated directory. The two old names both
    // come back as "TLVI18", while the unrelated one is kept as written.
    for (const Case& c : {Case{"TLVI15", "TLVI18"}, Case{"TLVI12  ", "TLVI18"}, Case{"OTRODIR ", "OTRODIR "}}) {
        Install in;
        tlv::MemStore m;
        m.set_text("MMEMLIMI2", "-");
        m.set_text("MMEMDIRANT", c.dirant);
        m.set_text("MMEMCOLOR", "+");
        m.set_text("MMEMCONFIR", "-");
        m.set_number("MMEMCURSOR", 1);
        m.set_text("MMEMAVISO", "\x07");
        m.set_number("MMEMPAGINA", 66);
        // The store is written straight as the live settings file, so the run starts from these
        // values rather than from the template.
        in.write("TLVMEMOR.MEM", tlv::mem_encode(m));
        // Maintenance, configuration, accept as shown: the settings are saved.
        flow::Run r = in.run(std::string("{Enter}33{Enter}-") + flow::kLeave);
        ASSERT_EQ(r.status, 0) << r.err;
        tlv::MemStore now = settings_of(in);
        // A limit flag stored as "-" comes back as "+" once the configuration screen saves.
        EXPECT_EQ(now.text("MMEMLIMI2"), "+");
        EXPECT_EQ(now.text("MMEMDIRANT"), c.expected) << c.dirant;
    }
}

TEST(Settings, ConfigurationScreenStoresTheSoundOffAsEmptyText) {
    Install in;
    // Review ("+"), sound "-", Enter through the other fields (Enter past the last ends the pass).
    flow::Run r = in.run(std::string("{Enter}33{Dump}+-{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Dump}{Enter}-") + flow::kLeave);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto& screen = r.screens[0];
    EXPECT_EQ(screen.at(3, 28, 23), " 3.3.- CONFIGURACIONES ");
    EXPECT_EQ(screen.at(7, 11, 20), "Avisos Sonoros     :");
    EXPECT_EQ(screen.at(7, 35, 5), "(+/-)");
    EXPECT_EQ(screen.at(7, 32, 1), "+");
    EXPECT_EQ(screen.at(9, 35, 25), "(1='_'/2='▄'/3='█'/4='▀')");
    EXPECT_EQ(screen.at(9, 32, 1), "1");
    EXPECT_EQ(screen.at(14, 11, 20), "\\Ruta\\Programa Win.:");
    EXPECT_EQ(screen.at(14, 32, 18), "C:\\WINDOWS\\NOTEPAD");
    EXPECT_EQ(screen.at(16, 11, 20), "Imprimir en PDF    :");
    EXPECT_EQ(screen.at(16, 35, 5), "(+/-)");
    EXPECT_EQ(screen.at(16, 32, 1), "-");   // a settings file without it: no PDF
    EXPECT_EQ(screen.at(17, 11, 20), "Visor de PDF       :");
    EXPECT_EQ(screen.at(17, 32, 39), std::string(39, ' '));
    EXPECT_EQ(screen.at(23, 4, 30), "¿ CORRECTO ?  [ ]  [+] Revisar");
    EXPECT_EQ(r.screens[1].at(7, 32, 1), "-");
    std::string bytes = in.read("TLVMEMOR.MEM");
    // The stored variable is found by its name followed by a zero byte. The checks read bytes at
    // fixed offsets from the start of that name.
    size_t at = bytes.find(std::string("MMEMAVISO") + '\0');
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(static_cast<unsigned char>(bytes[at + 11]), 0xC3);
    EXPECT_EQ(bytes[at + 16], 1);   // an empty text: just its zero byte
    EXPECT_EQ(bytes[at + 17], 0);
    EXPECT_EQ(bytes[at + 32], 0);
    // From then on no question or refusal sounds.
    flow::Run quiet = in.run(std::string("{Dump}{Enter}{Dump}5{Dump}") + flow::kLeave);
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    ASSERT_EQ(quiet.screens.size(), 4u);
    EXPECT_EQ(quiet.screens[2].at(23, 17, 3), "[5]");
    // The sound setting saved by the first run silences every screen of this second run, the
    // refused "5" included.
    for (const auto& s : quiet.screens) EXPECT_EQ(s.bells, 0);
}

TEST(Settings, MarkerFileFollowsTheSetting) {
    Install in;
    // The test starts from the template's settings with only the marker setting changed, written
    // as the live file.
    tlv::MemStore m = settings_of(in, "TLVMEMOR.RES");
    m.set_text("MMEMSOLO1", "+");
    in.write("TLVMEMOR.MEM", tlv::mem_encode(m));
    flow::Run r = in.run(std::string("{Enter}33{Enter}-") + flow::kLeave);
    ASSERT_EQ(r.status, 0);
    ASSERT_TRUE(in.exists("TLVSOLO1.POS"));
    // With the setting "+", the marker file is created with exactly the contents of its .NEG
    // counterpart.
    EXPECT_EQ(in.read("TLVSOLO1.POS"), in.read("TLVSOLO1.NEG"));
    in.write("TLVSOLO1.POS", "kept");   // not copied again while it exists
    in.run(std::string("{Enter}33{Enter}-") + flow::kLeave);
    EXPECT_EQ(in.read("TLVSOLO1.POS"), "kept");
    m.set_text("MMEMSOLO1", "-");
    in.write("TLVMEMOR.MEM", tlv::mem_encode(m));
    in.run(std::string("{Enter}33{Enter}-") + flow::kLeave);
    // Turning the setting to "-" and saving removes the marker file.
    EXPECT_FALSE(in.exists("TLVSOLO1.POS"));
}

TEST(Startup, UnopenableTableEndsInOrderNamingTheFile) {
    Install in;
    // A table file with text instead of a table header makes the start-up end with status 1 and
    // name that file on its last screen.
    in.write("TLVEMPRE.DBF", "this is not a table");
    flow::Run r = in.run("{Enter}");
    EXPECT_EQ(r.status, 1) << r.err;
    ASSERT_FALSE(r.screens.empty());
    EXPECT_TRUE(r.last().contains("TLVEMPRE.DBF")) << r.last().row(23);
}

TEST(Startup, FilesThatCannotBeUsedEndInOrder) {
    struct Case {
        const char* what;
        std::function<void(const Install&)> spoil;
        const char* named;
    };
    const Case cases[] = {
        {"no template", [](const Install& in) { std::filesystem::remove(in.path("TLVCARAC.RES")); }, "TLVCARAC.DBF"},
        {"garbage table", [](const Install& in) { in.write("TLVDATOS.RES", std::string(40, 'x')); }, "TLVDATOS.DBF"},
        {"settings unreadable",
         [](const Install& in) {
             // With the template removed and a directory standing at the settings path, the
             // settings can neither be read nor rebuilt from the template.
             std::filesystem::remove(in.path("TLVMEMOR.RES"));
             std::filesystem::create_directory(in.path("TLVMEMOR.MEM"));
         },
         "TLVMEMOR.MEM"},
    };
    for (const auto& c : cases) {
        Install in;
        c.spoil(in);
        flow::Run r = in.run("{Enter}");
        EXPECT_EQ(r.status, 1) << c.what << r.err;
        ASSERT_FALSE(r.screens.empty()) << c.what;
        // The file name must appear on the message line, row 23, of the last screen.
        EXPECT_TRUE(r.last().row(23).find(c.named) != std::string::npos) << c.what << ": " << r.last().row(23);
    }
}

TEST(Startup, TableHeldExclusivelyByAnotherWorkstation) {
    Install in;
    // The first run makes the tables, so the child below has a real table file to open.
    ASSERT_EQ(in.run(std::string("{Enter}") + flow::kLeave).status, 0);   // tables in place
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    // The child opens the characteristics table exclusively, reports "y" or "n" through the pipe,
    // and then waits in pause until it is killed.
    if (holder == 0) {
        tlv::table::Workspace ws;
        ws.select(1);
        bool ok = ws.cur().use(in.path("TLVCARAC.DBF"), "CARAC", tlv::table::OpenMode::Exclusive);
        char c = ok ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        pause();
        _exit(0);
    }
    // The run starts only after the child has reported, so the exclusive open is already in place
    // when the program tries the table.
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    flow::Run r = in.run("{Enter}");
    // The holder is killed and reaped only after the run, so it keeps the table for the whole of
    // that run.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.last().row(23).find("TLVCARAC.DBF") != std::string::npos) << r.last().row(23);
    // Once the other workstation has gone, the program starts.
    EXPECT_EQ(in.run(std::string("{Enter}") + flow::kLeave).status, 0);
}

TEST(Settings, ConfigurationScreenStoresThePdfOutputAndItsViewer) {
    Install in;
    // Review, Enter through the first five fields, PDF "+", the viewer, the blank answer.
    flow::Run r = in.run(std::string("{Enter}33+{Enter}{Enter}{Enter}{Enter}{Enter}+evince{Enter}{Dump}{Enter}-") +
                         flow::kLeave);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.screens[0].at(16, 32, 1), "+");
    tlv::MemStore now = settings_of(in);
    EXPECT_EQ(now.text("MMEMPDF"), "+");
    // The viewer is a path of this system: stored as typed, not upper-cased.
    EXPECT_EQ(now.text("MMEMDIRPDF"), "evince" + std::string(33, ' '));
}
