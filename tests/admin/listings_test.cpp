// The listings of the main menu's option 2: the four listings over declarants in every status, in
// the print file (exact text) and on the printer (page breaks, a header on every page), the range
// dialog, an empty selection, a printer that is not ready and a print file that cannot be made.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "admin/listings.h"
#include "admin_support.h"
#include "failing_file.h"
#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/tables.h"
#include "entry/options.h"
#include "flow.h"
#include "program.h"
#include "tests/entry/amounts_support.h"
#include "runtime/console/console.h"
#include "runtime/console/headless.h"
#include "runtime/device/device.h"
#include "runtime/format/format.h"
#include "tests/support/pdf_reader.h"

namespace {

using amounts_test::play;
using tlvtest::ProgramFixture;

// One declarant as the tests store it. The expectations below read each of the three status fields
// this way: two blanks is INACABADA, "- " is PTE.IMPR. and "+ " is IMPRESA. BETA SL's "L " is also
// listed as INACABADA.
struct Row {
    int n;
    const char* name;   // UTF-8
    const char *estado, *cuenta, *memoria;
};

// Declarants in every status of the three documents; no declarant 6.
const Row kRows[] = {
    {1, "ALFA SA", "  ", "  ", "  "},   {2, "BETA SL", "L ", "- ", "+ "},   {3, "GAMMA SA", "- ", "- ", "  "},
    {4, "DELTA SL", "+ ", "+ ", "+ "},  {5, "EPSILON SA", "+ ", "- ", "- "}, {7, "IÑIGO E HIJOS SL", "- ", "+ ", "  "},
};

void add(int n, const std::string& name, const std::string& estado, const std::string& cuenta,
         const std::string& memoria) {
    // Writes through the program's own workspace, the one the listing reads from, so records added
    // here are what ENTRALIS sees.
    tlv::table::Workspace& w = tlv::db();
    w.select("EMPRE");
    // ASSERT_TRUE in a void helper only returns from add. The calling test carries on and fails on
    // its own expectations.
    ASSERT_TRUE(w.ADDREC(0));
    tlv::table::Area& a = w.cur();
    a.put_num("NUMERO", n);
    // The name goes through tlv::cp here and in line(), so the stored name and the expected text
    // are converted the same way.
    a.put_text("NOMBRE", tlv::cp(name));
    a.put_text("ESTADO", estado);
    a.put_text("CUENTA", cuenta);
    a.put_text("MEMORIA", memoria);
    EXPECT_TRUE(a.unlock());
}

// The indices 3, 0, 5, 1, 4, 2 append declarants 4, 1, 7, 2, 5, 3 in that order.
void add_fixture() {
    // Appended out of number order: the listing follows the numbers.
    for (int i : {3, 0, 5, 1, 4, 2}) add(kRows[i].n, kRows[i].name, kRows[i].estado, kRows[i].cuenta, kRows[i].memoria);
}

// A printed row: texts placed at their columns, blanks between them.
std::string placed(std::vector<std::pair<int, std::string>> texts) {
    // Each text starts at its zero-based column, and resize pads with blanks up to it. So
    // placed({{5, "A"}, {8, "B"}}) gives five blanks, "A", two blanks and "B". Columns must rise,
    // since a smaller one would cut the earlier text.
    std::string line;
    for (auto& [col, text] : texts) {
        line.resize(static_cast<size_t>(col), ' ');
        line += text;
    }
    return line;
}

std::string joined(const std::vector<std::string>& rows) {
    std::string s;
    // CR LF goes only between rows, so a joined listing has no line break after its last row,
    // which is how the print file is expected to end.
    for (size_t i = 0; i < rows.size(); ++i) s += (i ? "\r\n" : "") + rows[i];
    return s;
}

// The program date the tests set, so every header shows "Fecha : 15-06-20".
const tlv::Date kToday = tlv::Date::from_ymd(2020, 6, 15);

// The header rows of a listing: rows 0 to 6.
std::vector<std::string> header(const std::string& title) {
    // Seven rows: blank, date at column 5, blank, title at 13, blank, column headings with the
    // document headings from 50, and 74 dashes.
    return {"",
            placed({{5, "Fecha : 15-06-20"}}),
            "",
            placed({{13, title}}),
            "",
            placed({{5, "NUMERO  NOMBRE "}, {50, "I.SOCIED. BAL./PER. MEM./I.G."}}),
            placed({{5, std::string(74, '-')}})};
}

// Each status word fills nine characters, and _ stands for a document not in the listing's status.
// So the three status columns of a row start at 50, 60 and 70.
const std::string I = "INACABADA", P = "PTE.IMPR.", R = "IMPRESA  ", _ = "         ";

std::string line(int n, const std::string& name, const std::string& a, const std::string& b, const std::string& c) {
    // tlv::STR(n, 3) puts the number in the three characters from column 8, and listed_numbers
    // reads it back from there.
    return placed({{8, tlv::STR(n, 3)}, {13, tlv::cp(name)}, {50, a + " " + b + " " + c}});
}

std::string totals(int listed, int a, int b, int c) {
    // Each count's three characters end where its nine-character status column ends, at 58, 68 and
    // 78. In listing 2.1, totals(4, 2, 1, 3) counts four declarants listed, then the INACABADA
    // entries per column: estado of 1 and 2, cuenta of 1, memoria of 1, 3 and 7.
    return placed({{8, tlv::STR(listed, 3)}, {13, "DECLARACIONES LISTADAS"}, {56, tlv::STR(a, 3)},
                   {66, tlv::STR(b, 3)}, {76, tlv::STR(c, 3)}});
}

// The keys of a run: the range as typed ("" keeps the default), the blank answer.
std::string range_keys(const std::string& from = "", const std::string& to = "") {
    // Every run answers the dialog with exactly three Enters, which is why the tests check that no
    // keys are left.
    return from + "{Enter}" + to + "{Enter}{Enter}";
}

std::vector<std::string> split(const std::string& text, const std::string& sep) {
    std::vector<std::string> parts;
    size_t at = 0;
    // An empty text gives one empty part. A text ending in the separator gives a last empty part,
    // which the printer test relies on.
    for (size_t next; (next = text.find(sep, at)) != std::string::npos; at = next + sep.size())
        parts.push_back(text.substr(at, next - at));
    parts.push_back(text.substr(at));
    return parts;
}

// The numbers of the declarants listed on a page (the rows after the seven header rows, the
// totals row left out).
std::vector<int> listed_numbers(const std::string& page) {
    std::vector<int> numbers;
    const std::vector<std::string> rows = split(page, "\r\n");
    // Rows 0 to 6 are the header. Every other row's number is read from columns 8 to 10, where
    // line() and totals() put it, and std::stoi throws if a row there holds no number.
    for (size_t i = 7; i < rows.size(); ++i)
        if (rows[i].find("DECLARACIONES LISTADAS") == std::string::npos) numbers.push_back(std::stoi(rows[i].substr(8, 3)));
    return numbers;
}

void start(ProgramFixture& pf, const std::string& keys) {
    // The date is set before the keys are queued, so the header's date is fixed before ENTRALIS
    // runs.
    tlv::prog().MFECHA = kToday;
    pf.keys(keys);
}

}  // namespace

TEST(Listings, EachListingInThePrintFileExactly) {
    struct Case {
        const char* option;
        const char* title;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"1", " 2.1.- LISTADO DE DECLARACIONES INACABADAS ",
         {line(1, "ALFA SA", I, I, I), line(2, "BETA SL", I, _, _), line(3, "GAMMA SA", _, _, I),
          line(7, "IÑIGO E HIJOS SL", _, _, I), totals(4, 2, 1, 3)}},
        {"2", " 2.2.- LISTADO DE DECLARACIONES PENDIENTES DE IMPRIMIR ",
         {line(2, "BETA SL", _, P, _), line(3, "GAMMA SA", P, P, _), line(5, "EPSILON SA", _, P, P),
          line(7, "IÑIGO E HIJOS SL", P, _, _), totals(4, 2, 3, 1)}},
        {"3", " 2.3.- LISTADO DE DECLARACIONES IMPRESAS ",
         {line(2, "BETA SL", _, _, R), line(4, "DELTA SL", R, R, R), line(5, "EPSILON SA", R, _, _),
          line(7, "IÑIGO E HIJOS SL", _, R, _), totals(4, 2, 2, 2)}},
        {"4", " 2.4.- LISTADO TOTAL DE DECLARANTES ",
         {line(1, "ALFA SA", I, I, I), line(2, "BETA SL", I, P, R), line(3, "GAMMA SA", P, P, I),
          line(4, "DELTA SL", R, R, R), line(5, "EPSILON SA", R, P, P), line(7, "IÑIGO E HIJOS SL", P, R, I),
          totals(6, 0, 0, 0)}},
    };
    // Each case gets a fresh fixture and table, so one listing's print file is never read by the
    // next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        ProgramFixture pf;
        add_fixture();
        start(pf, range_keys());
        tlv::ENTRALIS(c.option);
        // No keys left means the dialog asked for exactly the two limits and the one answer.
        EXPECT_EQ(pf.keys_left(), 0u);
        EXPECT_EQ(pf.at(3, 1, 78).find(c.title) != std::string::npos, true) << pf.at(3, 1, 78);
        std::vector<std::string> rows = header(c.title);
        rows.insert(rows.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(tlvtest::file_bytes(pf.path("LISTLVIE.TXT")), joined(rows));
        // With the fixture's printer settings the listing goes only to the print file.
        EXPECT_FALSE(std::filesystem::exists(pf.path("LPT1.OUT")));
    }
}

TEST(Listings, TheRangeDialogNamesItsLimitsAndListsOnlyTheRange) {
    struct Case {
        std::string from, to;
        const char *from_text, *to_text;
        std::vector<int> listed;
    };
    const Case cases[] = {
        {"", "", "DESDE LA EMPRESA INICIAL", "HASTA LA EMPRESA FINAL", {1, 2, 3, 4, 5, 7}},
        {"6", "", "LIMITE INFERIOR", "HASTA LA EMPRESA FINAL", {7}},
        {"3", "5", "GAMMA SA", "EPSILON SA", {3, 4, 5}},
        {"2", "6", "BETA SL", "LIMITE SUPERIOR", {2, 3, 4, 5}},
        {"7", "7", "IÑIGO E HIJOS SL", "IÑIGO E HIJOS SL", {7}},
    };
    // A limit that matches no declarant is named LIMITE INFERIOR or LIMITE SUPERIOR, yet it still
    // bounds the numbers. From 6 lists only 7, and 2 to 6 lists 2 to 5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + "-" + c.to);
        ProgramFixture pf;
        add_fixture();
        tlv::prog().MFECHA = kToday;
        std::string from_shown, to_shown;
        // Each step's check runs once that step's keys are used, here while the confirmation
        // question waits for the last Enter.
        play(pf, {{c.from + "{Enter}" + c.to + "{Enter}",
                   [&] {   // at the question
                       from_shown = pf.at(8, 35, 24);
                       to_shown = pf.at(9, 35, 24);
                   }},
                  {"{Enter}", {}}});
        tlv::ENTRALIS("4");
        // Only the start of each 24-character field is compared, since a name is followed by
        // blanks.
        EXPECT_EQ(from_shown.substr(0, std::string(c.from_text).size()), c.from_text);
        EXPECT_EQ(to_shown.substr(0, std::string(c.to_text).size()), c.to_text);
        EXPECT_EQ(listed_numbers(tlvtest::file_bytes(pf.path("LISTLVIE.TXT"))), c.listed);
    }
}

TEST(Listings, AnInvertedRangeIsRefusedAndAskedAgain) {
    ProgramFixture pf;
    add_fixture();
    tlv::prog().MFECHA = kToday;
    // With 5 as the lower limit and 3 as the upper, the limits are refused, the warning shows on
    // row 10 and both limits are asked again.
    play(pf, {{"5{Enter}3{Enter}",
               [&] {   // back at the first limit
                   EXPECT_EQ(pf.at(10, 10, 22), "¡ LIMITES NO VALIDOS !");
                   EXPECT_EQ(pf.at(8, 10, 19), "Desde la Empresa : ");
                   EXPECT_EQ(pf.at(9, 10, 19), "Hasta \"     \"    : ");
               }},
              {"1{Enter}2{Enter}",
               [&] {
                   // The warning is blanked once a valid range, 1 to 2, is given.
                   EXPECT_EQ(pf.at(10, 10, 22), std::string(22, ' '));
                   EXPECT_EQ(pf.at(23, 4, 68), "¿ CORRECTO ?  [ ]  [+] Revisar / [-] Salir  ¡ PREPARE LA IMPRESORA !");
               }},
              {"{Enter}", {}}});
    tlv::ENTRALIS("1");
    EXPECT_EQ(listed_numbers(tlvtest::file_bytes(pf.path("LISTLVIE.TXT"))), (std::vector<int>{1, 2}));
}

TEST(Listings, RevisingTheRangeAsksAgainAndLeavingPrintsNothing) {
    {
        ProgramFixture pf;
        add_fixture();
        tlv::prog().MFECHA = kToday;
        // "+" at the question: the range again, from 3 this time, the upper limit kept.
        play(pf, {{"4{Enter}5{Enter}+3{Enter}{Enter}{Enter}", {}}});
        tlv::ENTRALIS("4");
        EXPECT_EQ(pf.keys_left(), 0u);
        EXPECT_EQ(listed_numbers(tlvtest::file_bytes(pf.path("LISTLVIE.TXT"))), (std::vector<int>{3, 4, 5}));
    }
    {
        ProgramFixture pf;
        add_fixture();
        // No date is needed here: "-" leaves at the question and nothing is listed.
        play(pf, {{"{Enter}{Enter}-", {}}});
        tlv::ENTRALIS("4");
        EXPECT_EQ(pf.keys_left(), 0u);
        // Leaving with "-" creates no print file at all.
        EXPECT_FALSE(std::filesystem::exists(pf.path("LISTLVIE.TXT")));
    }
}

TEST(Listings, AnEmptySelectionIsToldAndNothingIsPrinted) {
    struct Case {
        const char* option;
        std::string keys;
        const char* shown;
    };
    // Each case empties its selection in a different way. The range 1 to 1 holds only ALFA SA,
    // with nothing printed. The range 4 to 6 holds DELTA SL and EPSILON SA, with nothing
    // unfinished. From 8, and from 8 to 20, hold no declarant.
    const Case cases[] = {
        {"3", range_keys("1", "1"), "¡ NO HAY DECLARACIONES IMPRESAS ! "},
        {"1", range_keys("4", "6"), "¡ NO HAY DECLARACIONES INACABADAS ! "},
        {"2", range_keys("8", ""), "¡ NO HAY DECLARACIONES PENDIENTES DE IMPRIMIR ! "},
        {"4", range_keys("8", "20"), "¡ NO HAY DECLARACIONES  ! "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        ProgramFixture pf;
        add_fixture();
        std::string shown;
        // The message is read while the key "x" that dismisses it is still waiting.
        play(pf, {{c.keys, [&] { shown = pf.at(23, 4, 60); }}, {"x", {}}});
        tlv::ENTRALIS(c.option);
        // One character beyond the message is compared, so the text must be followed by a blank.
        EXPECT_EQ(shown.substr(0, std::string(c.shown).size() + 1), std::string(c.shown) + " ");
        EXPECT_FALSE(std::filesystem::exists(pf.path("LISTLVIE.TXT")));
    }
}

TEST(Listings, OnThePrinterEveryPageHasItsHeaderAndPageLengthLessEighteenLines) {
    struct Case {
        int page_length;
        int declarants;
        std::vector<int> lines_per_page;
    };
    // Each page holds the page length less 18 declarant rows. A length of 66 gives 48, so 100
    // declarants take 48, 48 and 4. A length of 22 gives 4, so six take 4 and 2. A length of 24
    // gives 6 on one page, and 130 gives 112.
    const Case cases[] = {
        {66, 100, {48, 48, 4}},
        {22, 6, {4, 2}},
        {24, 6, {6}},
        // Beyond 112 lines a page: the first page still starts with its header.
        {130, 150, {112, 38}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page_length);
        ProgramFixture pf;
        for (int n = 1; n <= c.declarants; ++n) add(n, "SOCIEDAD " + std::to_string(n), "+ ", "- ", "  ");
        tlv::Program& p = tlv::prog();
        p.MFECHA = kToday;
        p.MLONG = c.page_length;
        // With these two settings the listing goes to LPT1.OUT and no print file is made, as the
        // next lines check.
        p.MMEM.set_text("MMEMIMPWIN", "-");
        p.MMEM.set_text("MMEMIMPRE", "+");
        play(pf, {{range_keys(), {}}});
        tlv::ENTRALIS("4");
        EXPECT_FALSE(std::filesystem::exists(pf.path("LISTLVIE.TXT")));
        std::string out = tlvtest::file_bytes(pf.path("LPT1.OUT"));
        // The page length command first.
        const std::string command = std::string("\x1b" "C") + static_cast<char>(c.page_length) + "\r";
        ASSERT_EQ(out.substr(0, command.size()), command);
        out.erase(0, command.size());
        // Pages end with form feed and carriage return, the last one too.
        std::vector<std::string> pages = split(out, "\f\r");
        // The last page also ends with the separator, so split gives one more part than there are
        // pages, and that part is empty.
        ASSERT_EQ(pages.size(), c.lines_per_page.size() + 1);
        EXPECT_EQ(pages.back(), "");
        int next = 1;
        for (size_t i = 0; i < c.lines_per_page.size(); ++i) {
            SCOPED_TRACE(i);
            const std::vector<std::string> rows = split(pages[i], "\r\n");
            const std::vector<std::string> head = header(" 2.4.- LISTADO TOTAL DE DECLARANTES ");
            ASSERT_GE(rows.size(), head.size());
            EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 7), head);
            const std::vector<int> numbers = listed_numbers(pages[i]);
            ASSERT_EQ(static_cast<int>(numbers.size()), c.lines_per_page[i]);
            // Numbers run on across pages from 1, so no declarant is lost or repeated at a page
            // break.
            for (int n : numbers) EXPECT_EQ(n, next++);
            const bool last = i + 1 == c.lines_per_page.size();
            // The totals row is only on the last page and is not counted among its declarant rows.
            // With page length 22, the second page has 7 header rows, 2 declarants and the totals.
            EXPECT_EQ(rows.size(), 7 + numbers.size() + (last ? 1 : 0));
            if (last) {
                EXPECT_EQ(rows.back(), totals(c.declarants, 0, 0, 0));
            }
        }
    }
}

TEST(Listings, ThePrintFileHasOneHeaderAndNoPageBreaksWhateverThePageLength) {
    ProgramFixture pf;
    // Every estado is blank, so all 30 appear in listing 2.1 with counts 30, 0, 0. A cuenta of "-
    // " and a memoria of "+ " are not INACABADA.
    for (int n = 1; n <= 30; ++n) add(n, "SOCIEDAD " + std::to_string(n), "  ", "- ", "+ ");
    tlv::Program& p = tlv::prog();
    p.MFECHA = kToday;
    p.MLONG = 22;   // four lines a page on the printer
    play(pf, {{range_keys(), {}}});
    tlv::ENTRALIS("1");
    const std::string text = tlvtest::file_bytes(pf.path("LISTLVIE.TXT"));
    // Neither a form feed nor the escape byte that opens the page length command may reach the
    // file.
    EXPECT_EQ(text.find('\f'), std::string::npos);
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    const std::vector<std::string> rows = split(text, "\r\n");
    // Seven header rows, 30 declarants and the totals, with no header repeated, though on the
    // printer a page would break after every four declarants.
    ASSERT_EQ(rows.size(), 7u + 30u + 1u);
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 7), header(" 2.1.- LISTADO DE DECLARACIONES INACABADAS "));
    EXPECT_EQ(rows[7], line(1, "SOCIEDAD 1", I, _, _));
    EXPECT_EQ(rows.back(), totals(30, 30, 0, 0));
    EXPECT_FALSE(std::filesystem::exists(pf.path("LPT1.OUT")));
}

TEST(Listings, APrinterThatIsNotReadyIsReportedUntilTheUserGivesUp) {
    ProgramFixture pf;
    add_fixture();
    tlv::Program& p = tlv::prog();
    p.MMEM.set_text("MMEMIMPWIN", "-");
    p.MMEM.set_text("MMEMIMPRE", "+");
    // A directory under the port's name makes opening it fail.
    std::filesystem::create_directory(pf.path("LPT1.OUT"));   // the port cannot be opened
    const char* text = "¡ IMPRESORA NO PREPARADA !  [-] Salir / Otra tecla continua";
    // The bell count is taken at the first warning, so the second step can show that the retry
    // rang again.
    long bells = 0;
    play(pf, {{range_keys(),
               [&] {
                   EXPECT_EQ(pf.at(23, 4, 59), text);
                   bells = pf.bells();
               }},
              {"x",
               [&] {   // asked again, with the warning
                   EXPECT_EQ(pf.at(23, 4, 59), text);
                   // Any key but "-" retries, fails again and rings once more.
                   EXPECT_GT(pf.bells(), bells);
               }},
              {"-", {}}});
    tlv::ENTRALIS("4");
    EXPECT_EQ(pf.keys_left(), 0u);
    // The directory is still empty, so nothing was written to the port.
    EXPECT_TRUE(std::filesystem::is_empty(pf.path("LPT1.OUT")));
}

TEST(Listings, APrintFileThatCannotBeMadeIsToldAndNothingGoesToThePrinter) {
    ProgramFixture pf;
    add_fixture();
    // A directory under the file's name stops the print file from being made.
    std::filesystem::create_directory(pf.path("LISTLVIE.TXT"));
    std::string shown;
    play(pf, {{range_keys(), [&] { shown = pf.at(23, 4, 40); }}, {"x", {}}});
    tlv::ENTRALIS("4");
    EXPECT_EQ(shown.substr(0, 36), "¡ NO SE PUEDE CREAR LISTLVIE.TXT ! ");
    EXPECT_FALSE(std::filesystem::exists(pf.path("LPT1.OUT")));
    // After the failure, the output device is back on the screen.
    EXPECT_EQ(tlv::output().device(), tlv::OutDevice::Screen);
}

// The listing file's write failing on the disk (through the failure seam): the user is told, the
// earlier listing stays whole and nothing is shown in the viewer.
TEST(Listings, AFailingWriteOfThePrintFileIsToldAndLeavesTheEarlierFileWhole) {
    ProgramFixture pf;
    add_fixture();
    tlv::prog().MMEM.set_text("MMEMIMPWIN", "+");
    { std::ofstream(pf.path("LISTLVIE.TXT")) << "an earlier listing"; }
    // Writes to LISTLVIE.TXT fail only while the Seam below is in scope, and that scope holds the
    // whole run of ENTRALIS.
    failing_file::FileGoneBad disk("LISTLVIE.TXT");
    std::string shown;
    // Standard output is captured so the test can check that no VIEWER line was written.
    testing::internal::CaptureStdout();
    {
        failing_file::Seam seam(&disk);
        play(pf, {{range_keys(), [&] { shown = pf.row(23); }}, {"x", {}}});
        tlv::ENTRALIS("4");
    }
    const std::string out = testing::internal::GetCapturedStdout();
    // At least one failure shows the listing did try to write through the seam.
    EXPECT_GT(disk.failures(), 0);
    EXPECT_NE(shown.find("¡ ERROR AL GRABAR LISTLVIE.TXT ! "), std::string::npos) << shown;
    // The earlier contents survive, so the failed listing never replaced the file.
    EXPECT_EQ(tlvtest::file_bytes(pf.path("LISTLVIE.TXT")), "an earlier listing");
    EXPECT_EQ(out.find("VIEWER"), std::string::npos) << out;
}

TEST(ListingsFlow, MainMenuOptionTwoListsIntoTheFileAndStartsTheViewer) {
    flow::Install in;
    // A first run to the menu and out makes the tables that the rows below go into.
    ASSERT_EQ(in.run(std::string(flow::kToMenu) + flow::kLeave).status, 0);   // the tables are made
    {
        // A workspace of the test's own, closed with close_all before the next run so the program
        // finds the rows.
        tlv::table::Workspace ws;
        ASSERT_TRUE(in.open_table(ws, tlv::model::kEmpre));
        for (const Row& r : kRows) {
            ASSERT_TRUE(ws.ADDREC(0));
            ws.cur().put_num("NUMERO", r.n);
            ws.cur().put_text("NOMBRE", tlv::cp(r.name));
            ws.cur().put_text("ESTADO", r.estado);
            ws.cur().put_text("CUENTA", r.cuenta);
            ws.cur().put_text("MEMORIA", r.memoria);
        }
        EXPECT_TRUE(ws.close_all());
    }
    // "22" picks main menu option 2 and then listing 2.2. A screen is dumped at the range dialog
    // and again after the listing.
    flow::Run r = in.run(std::string(flow::kToMenu) + "22{Dump}" + range_keys() + "{Dump}-" + flow::kLeave);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 3u);
    EXPECT_NE(r.screens[0].row(3).find(" 2.2.- LISTADO DE DECLARACIONES PENDIENTES DE IMPRIMIR "), std::string::npos)
        << r.screens[0].row(3);
    // The lower limit shows 0 before anything is typed.
    EXPECT_EQ(r.screens[0].at(8, 10, 23), "Desde la Empresa :    0");
    EXPECT_NE(r.screens[1].row(3).find("LISTADOS INFORMATIVOS"), std::string::npos) << r.screens[1].row(3);
    ASSERT_EQ(r.lines.size(), 1u);
    // The single output line shows the viewer started on the print file.
    EXPECT_EQ(r.lines[0], "VIEWER " + in.path("LISTLVIE.TXT"));
    const std::string text = in.read("LISTLVIE.TXT");
    // These are the same selection and totals as listing 2.2 in the first test.
    EXPECT_EQ(listed_numbers(text), (std::vector<int>{2, 3, 5, 7}));
    EXPECT_EQ(split(text, "\r\n").back(), totals(4, 2, 3, 1));
    // No program date is set here, so the header carries today's date as DTOC formats it.
    EXPECT_EQ(split(text, "\r\n")[1], placed({{5, "Fecha : " + tlv::DTOC(tlv::DATE_TODAY())}}));
}

TEST(Listings, AsAPdfWithTheLinesOfThePrintFile) {
    ProgramFixture pf;
    add_fixture();
    start(pf, range_keys());
    // This first run, made before MMEMPDF is set, produces the print file that the PDF is compared
    // with.
    tlv::ENTRALIS("4");
    const std::string file = tlvtest::file_bytes(pf.path("LISTLVIE.TXT"));
    tlv::prog().MMEM.set_text("MMEMPDF", "+");
    std::string told;
    // The message is read while Enter waits to dismiss it.
    play(pf, {{range_keys(), [&] { told = pf.at(23, 4, 15); }}, {"{Enter}", {}}});
    tlv::ENTRALIS("4");
    EXPECT_EQ(pf.keys_left(), 0u);
    EXPECT_EQ(told, "PDF GRABADO EN ");
    // On the PDF route, neither a PRN file nor printer output is made.
    EXPECT_FALSE(std::filesystem::exists(pf.path("LISTLVIE.PRN")));
    EXPECT_FALSE(std::filesystem::exists(pf.path("LPT1.OUT")));
    // The print file holds the header once; one printer sheet holds it all.
    EXPECT_TRUE(tlvtest::pdf_holds_sheets(pf.path("LISTLVIE.PDF"), tlvtest::print_file_sheets(file, 66, false)));
    const tlvtest::PageLines page = tlvtest::pdf_page_lines(pf.path("LISTLVIE.PDF"), 1);
    bool name = false;
    // Number 7 is right-aligned in columns 8 to 10 and the name starts at 13. So the line holds
    // two blanks, 7, two blanks and the name.
    for (const std::string& l : page) name = name || l.find("  7  IÑIGO E HIJOS SL") != std::string::npos;
    EXPECT_TRUE(name);
}
