// The return view (declaration menu option 8) and the accounts view (option 9) of a finished
// declarant through the whole program: the page menus, a page on the screen with its pauses, the
// print file opened in the viewer, the printer's bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "flow.h"
#include "model/catalog.h"
#include "model/layouts.h"
#include "model/records.h"
#include "runtime/memfile/memfile.h"
#include "runtime/table/table.h"
#include "tests/support/pdf_reader.h"

using flow::Install;

namespace {

constexpr int kN = 7;

// A finished declarant: its balance sheet (an asset beyond the narrow picture), its profit and loss
// account, and two officers (an administrator and a representative); no management report and no
// certificate.
void add_finished_declarant(const Install& in) {
    tlv::table::Workspace ws;
    ASSERT_TRUE(in.open_table(ws, tlv::model::kEmpre));
    ASSERT_TRUE(in.open_table(ws, tlv::model::kCarac));
    ASSERT_TRUE(in.open_table(ws, tlv::model::kDatos));
    ws.select("EMPRE");
    ASSERT_TRUE(ws.ADDREC(0));
    ws.cur().put_num("NUMERO", kN);
    ws.cur().put_text("NOMBRE", "VISTAS DE PRUEBA SL");
    ws.cur().put_text("NIF", "B12345674");
    ws.cur().put_text("ESTADO", "- ");
    ws.cur().put_text("CUENTA", "- ");
    ws.cur().put_text("MEMORIA", "- ");
    EXPECT_TRUE(ws.cur().unlock());
    std::vector<double> assets(21, 0.0), liabilities(32, 0.0);
    assets[2] = 123456789.00;   // tangible fixed assets
    assets[20] = 1000.50;       // cash
    liabilities[0] = 123457789.50;
    ASSERT_TRUE(tlv::model::write_amounts<tlv::model::B>(ws, kN, {assets, liabilities, assets, liabilities}));
    std::vector<double> profit(63, 0.0);
    profit[0] = 50000.00;
    ASSERT_TRUE(tlv::model::write_amounts<tlv::model::PE>(ws, kN, {profit, profit}));
    auto officer = [](const char* name, const char* office) {
        tlv::model::TextRow r(tlv::model::carac::I4_OFFICER);
        r.set_text("NIF", "12345678Z");
        r.set_text("NAME", name);
        r.set_text("OFFICE", office);
        return r.str();
    };
    ASSERT_TRUE(tlv::model::write_texts<tlv::model::I4>(ws, kN,
                                        {officer("LOPEZ PEREZ, ANA", "1"), std::string(78, ' ') + "X",
                                         officer("RUIZ GIL, LUIS", "R"), std::string(78, ' ') + "X"}));
    EXPECT_TRUE(ws.close_all());
}

void set_settings(const Install& in, const std::vector<std::pair<const char*, const char*>>& values) {
    tlv::MemStore m;
    tlv::mem_decode(m, in.read("TLVMEMOR.MEM"));
    for (const auto& [name, value] : values) m.set_text(name, value);
    in.write("TLVMEMOR.MEM", tlv::mem_encode(m));
}

int count(const std::string& s, const std::string& what) {
    int n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + what.size())) ++n;
    return n;
}

const std::string kDeclarant = std::string(flow::kToMenu) + "17{Enter}";
const std::string kOut = std::string("---") + flow::kLeave;   // the view, the declaration menu, the number prompt

}  // namespace

TEST(ReturnViewFlow, ThePageMenuAPageOnTheScreenAndThePrintFileInTheViewer) {
    Install in;
    ASSERT_EQ(in.run(std::string(flow::kToMenu) + flow::kLeave).status, 0);
    add_finished_declarant(in);
    const std::string keys = kDeclarant + "8{Dump}" +
                             "01{Dump}" +              // not a key of the menu: "01" lies across "10" and "12"
                             "{Home}3 {Dump}" +        // the balance sheet, first screenful
                             "{Enter}{Dump}{End}" +    // the second screenful; End ends the page
                             "+{Dump}3 " +             // printer mode, to the print file
                             "00{Dump}" + kOut;        // every page
    const flow::Run r = in.run(keys);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 7u);

    const flow::ScreenDump& menu = r.screens[0];
    EXPECT_NE(menu.row(3).find(" 1.8.- I.SOCIEDADES VISUALIZAR POR PANTALLA "), std::string::npos) << menu.row(3);
    EXPECT_EQ(menu.at(5, 16, 26), "»[1 ] Carátula Declaración");
    EXPECT_EQ(menu.at(10, 16, 5), "»[12]");
    EXPECT_EQ(menu.at(11, 16, 5), " [15]");   // an optional page without its data: no mark
    EXPECT_EQ(menu.at(20, 17, 33), "[P ] Preparación Fichero Internet");
    EXPECT_EQ(menu.at(21, 45, 1), "\"");
    EXPECT_EQ(menu.at(23, 4, 50), "¿ PAGINA ?   [  ]  [- ] Salir / [+ ] Por Impresora");

    const flow::ScreenDump& refused = r.screens[1];
    EXPECT_GE(refused.bells, 1);
    EXPECT_EQ(refused.at(23, 4, 10), "¿ PAGINA ?");

    const flow::ScreenDump& page = r.screens[2];
    EXPECT_EQ(page.at(23, 4, 40), "VISUALIZANDO PAGINA 3   / [Fin] FINALIZA");
    EXPECT_EQ(page.at(3, 1, 30), "BALANCE DE SITUACIÓN ABREVIADO");
    EXPECT_EQ(page.at(10, 1, 27), "  II. Inmovilizado material");
    EXPECT_EQ(page.at(10, 52, 13), "123456,789.00");   // beyond 99,999,999.99: the wider picture
    EXPECT_EQ(page.at(6, 52, 13), "123456,789.00");    // the non-current assets

    const flow::ScreenDump& second = r.screens[3];
    EXPECT_EQ(second.at(3, 1, 19), "B) ACTIVO CORRIENTE");
    EXPECT_EQ(second.at(19, 51, 13), "123457,789.50");   // the assets' total at 51

    const flow::ScreenDump& printer = r.screens[4];
    EXPECT_NE(printer.row(3).find("VISUALIZAR POR IMPRESORA"), std::string::npos);
    EXPECT_EQ(printer.at(23, 34, 40), "/ [+ ] Por Pantalla / [00] Todas con \"»\"");

    // Each print run ends in the viewer.
    int viewers = 0;
    for (const std::string& l : r.lines)
        if (l == "VIEWER " + in.path("VISTLVIE.TXT")) ++viewers;
    EXPECT_EQ(viewers, 2);
    // The file of the last run: the six pages always offered, each headed with the run's label
    // (not its own number) and closed by a line of 79 dashes.
    const std::string file = in.read("VISTLVIE.TXT");
    EXPECT_EQ(file.rfind("Empresa :   7 VISTAS DE PRUEBA SL", 0), 0u);
    EXPECT_EQ(count(file, std::string(79, '-')), 6);
    EXPECT_EQ(count(file, "  TODAS LAS PAGINAS\r"), 6);
    EXPECT_EQ(count(file, "  PAGINA "), 0);
    EXPECT_EQ(count(file, "\x0c"), 0);   // no page ejects in a file
    EXPECT_NE(file.find("123456,789.00"), std::string::npos);
    EXPECT_NE(file.find("BALANCE DE SITUACI\xe0N"), std::string::npos);   // code page 850
}

TEST(ReturnViewFlow, OnThePrinterThePageLengthCommandThenEverySheetEjected) {
    Install in;
    ASSERT_EQ(in.run(std::string(flow::kToMenu) + flow::kLeave).status, 0);
    add_finished_declarant(in);
    set_settings(in, {{"MMEMIMPWIN", "-"}, {"MMEMIMPRE", "-"}});
    const flow::Run r = in.run(kDeclarant + "8+00" + kOut);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(in.exists("VISTLVIE.TXT"));
    const std::string out = in.read("LPT1.OUT");
    ASSERT_GT(out.size(), 3u);
    EXPECT_EQ(out.substr(0, 3), std::string("\x1b" "C") + static_cast<char>(66));
    EXPECT_EQ(count(out, "\x0c\r"), 6);   // one sheet per page
    EXPECT_EQ(out.substr(out.size() - 2), "\x0c\r");
    // Every caption line of the balance sheet reached the paper: 80 rows after its header.
    // Every page is headed with the run's label: the balance sheet's is the third header.
    size_t at = 0;
    for (int page = 1; page <= 3; ++page) {
        at = out.find("TODAS LAS PAGINAS", page == 1 ? 0 : at + 1);
        ASSERT_NE(at, std::string::npos) << page;
    }
    const size_t end = out.find("\x0c", at);
    EXPECT_EQ(count(out.substr(at, end - at), "\r\n"), 80);
}

TEST(AccountsViewFlow, TheMenuOffersWhatExistsPrintsEveryPageButTheDepositAndLeadsToTheDeposit) {
    Install in;
    ASSERT_EQ(in.run(std::string(flow::kToMenu) + flow::kLeave).status, 0);
    add_finished_declarant(in);
    const std::string keys = kDeclarant + "9{Dump}" +
                             "I{Dump}" +          // no management report: refused
                             "{Home}R{Dump}{Enter}" +   // the officers
                             "+0{Dump}1" +        // all pages, asked for the presentation first
                             "-" + "9S{Dump}" +   // the deposit on a storage medium
                             "--" +               // not continued, not marked
                             "--" + flow::kLeave;
    const flow::Run r = in.run(keys);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 6u);

    const flow::ScreenDump& menu = r.screens[0];
    EXPECT_NE(menu.row(3).find(" 1.9.- CUENTAS VISUALIZAR POR PANTALLA "), std::string::npos);
    EXPECT_EQ(menu.at(9, 16, 32), "»[M] Páginas de la Memoria Anual");
    EXPECT_EQ(menu.at(10, 16, 23), " [I] Informe de Gestión");
    EXPECT_EQ(menu.at(11, 16, 27), " [C] Certificación de Junta");
    EXPECT_EQ(menu.at(16, 17, 29), "[S] Depósito Digital: Soporte");
    EXPECT_EQ(menu.at(23, 4, 48), "¿ PAGINA ?    [ ]  [-] Salir / [+] Por Impresora");
    EXPECT_GE(r.screens[1].bells, 1);

    const flow::ScreenDump& officers = r.screens[2];
    EXPECT_EQ(officers.at(23, 4, 40), "VISUALIZANDO RELACION DE ADMINISTRADORES");
    EXPECT_EQ(officers.at(10, 1, 16), "LOPEZ PEREZ, ANA");
    EXPECT_EQ(officers.at(10, 37, 14), "ADMIN.UNICO   ");
    EXPECT_EQ(officers.at(11, 37, 14), "REPRESENTANTE ");

    EXPECT_EQ(r.screens[3].at(23, 4, 55), "PRESENTACION  [ ]  [1] Soporte Digital / [2] Telemática");
    const std::string file = in.read("VISTLVIE.TXT");
    size_t last = 0;
    for (const char* p : {"PAGINA 1", "PAGINA 2", "PAGINA 3", "PAGINA M", "PAGINA R"}) {
        const size_t at = file.find(p);
        ASSERT_NE(at, std::string::npos) << p;
        EXPECT_GT(at, last) << p;
        last = at;
    }
    EXPECT_EQ(file.find("PAGINA I"), std::string::npos);
    EXPECT_EQ(file.find("PAGINA S"), std::string::npos);
    EXPECT_NE(r.screens[4].row(3).find(" 1.9.S.- DEPOSITO DIGITAL: SOPORTE "), std::string::npos) << r.screens[4].row(3);
    EXPECT_EQ(r.screens[4].at(23, 4, 13), "¿ CONTINUAR ?");
}

// ---- the views as PDFs (MMEMPDF "+"): one PDF page per printer sheet, every line of the print
// file of the same pages on it, the PDF beside the print file with the declarant's number.

namespace {

// Runs the view's keys once to the print file and once to the PDF; the print file's text.
std::string print_file_then_pdf(const Install& in, const std::string& keys, const std::string& pdf_keys, flow::Run& pdf_run) {
    const flow::Run txt = in.run(keys);
    EXPECT_EQ(txt.status, 0) << txt.err;
    const std::string file = in.read("VISTLVIE.TXT");
    set_settings(in, {{"MMEMPDF", "+"}});
    pdf_run = in.run(pdf_keys);
    EXPECT_EQ(pdf_run.status, 0) << pdf_run.err;
    return file;
}

std::vector<std::string> files_beginning(const Install& in, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(in.dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0) names.push_back(e.path().filename().string());
    return names;
}

}  // namespace

TEST(PdfOutput, TheReturnPagesOnePdfPagePerSheetWithTheLinesOfThePrintFile) {
    Install in;
    ASSERT_EQ(in.run(std::string(flow::kToMenu) + flow::kLeave).status, 0);
    add_finished_declarant(in);
    flow::Run r;
    const std::string file = print_file_then_pdf(in, kDeclarant + "8+00" + kOut, kDeclarant + "8+00{Dump}{Enter}" + kOut, r);
    ASSERT_EQ(r.screens.size(), 2u);
    // No viewer for PDFs set: the message line says where the file is.
    EXPECT_EQ(r.screens[0].at(23, 4, 15), "PDF GRABADO EN ");
    EXPECT_NE(r.screens[0].row(23).find("RENTA007.PDF ..."), std::string::npos) << r.screens[0].row(23);
    for (const std::string& l : r.lines) EXPECT_EQ(l.rfind("VIEWER", 0), std::string::npos) << l;
    EXPECT_EQ(files_beginning(in, "RENTA"), std::vector<std::string>{"RENTA007.PDF"});   // the sheets file removed

    const std::string pdf = in.path("RENTA007.PDF");
    // Six pages; the longer ones (the balance sheet has 81 lines) run over sheets of 66 lines.
    const std::vector<tlvtest::PageLines> sheets = tlvtest::print_file_sheets(file, 66, true);
    EXPECT_GT(sheets.size(), 6u);
    EXPECT_TRUE(tlvtest::pdf_holds_sheets(pdf, sheets));
    const tlvtest::PageLines first = tlvtest::pdf_page_lines(pdf, 1);
    ASSERT_FALSE(first.empty());
    // The header as the printer has it: MNOMBREVIS (the name in its full width), the page label.
    EXPECT_EQ(first[0], "Empresa :   7 " + std::string("VISTAS DE PRUEBA SL").append(16, ' ') + "  TODAS LAS PAGINAS");
    const tlvtest::PageLines balance = tlvtest::pdf_page_lines(pdf, 3);
    ASSERT_FALSE(balance.empty());
    EXPECT_EQ(balance[0], "Empresa :   7 " + std::string("VISTAS DE PRUEBA SL").append(16, ' ') + "  TODAS LAS PAGINAS");
    bool figure = false;
    for (const std::string& l : balance) figure = figure || l.find("123456,789.00") != std::string::npos;
    EXPECT_TRUE(figure);
    // The picture of the first page, for a reviewer.
    std::filesystem::create_directories(TLV_TEST_OUTPUT);
    const std::string png = std::string(TLV_TEST_OUTPUT) + "/return_page1";
    tlvtest::command_output("pdftoppm -png -r 100 -f 1 -l 1 -singlefile '" + pdf + "' '" + png + "'");
    EXPECT_TRUE(std::filesystem::exists(png + ".png"));
}

TEST(PdfOutput, TheAccountsPagesAsAPdfAndOpenedInThePdfViewer) {
    Install in;
    ASSERT_EQ(in.run(std::string(flow::kToMenu) + flow::kLeave).status, 0);
    add_finished_declarant(in);
    set_settings(in, {{"MMEMDIRPDF", "EVINCE"}});
    flow::Run r;
    const std::string file = print_file_then_pdf(in, kDeclarant + "9+01" + kOut, kDeclarant + "9+01" + kOut, r);
    const std::string pdf = in.path("CUENT007.PDF");
    int viewers = 0;
    for (const std::string& l : r.lines) viewers += l == "VIEWER " + pdf;
    EXPECT_EQ(viewers, 1);
    EXPECT_EQ(files_beginning(in, "CUENT"), std::vector<std::string>{"CUENT007.PDF"});
    const std::vector<tlvtest::PageLines> sheets = tlvtest::print_file_sheets(file, 66, true);
    EXPECT_GT(sheets.size(), 5u);   // the notes take several sheets
    EXPECT_TRUE(tlvtest::pdf_holds_sheets(pdf, sheets));
}

TEST(PdfOutput, APdfThatCannotBeWrittenIsToldAndLeavesNoPartialFile) {
    Install in;
    ASSERT_EQ(in.run(std::string(flow::kToMenu) + flow::kLeave).status, 0);
    add_finished_declarant(in);
    set_settings(in, {{"MMEMPDF", "+"}});
    std::filesystem::create_directory(in.path("RENTA007.PDF"));   // the name is taken by a folder
    const flow::Run r = in.run(kDeclarant + "8+1 {Dump}{Enter}" + kOut);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 2u);
    EXPECT_EQ(r.screens[0].at(23, 4, 36), "¡ ERROR AL GRABAR RENTA007.PDF ! ...");
    EXPECT_GE(r.screens[0].bells, 1);
    EXPECT_TRUE(std::filesystem::is_directory(in.path("RENTA007.PDF")));
    EXPECT_TRUE(std::filesystem::is_empty(in.path("RENTA007.PDF")));
    EXPECT_EQ(files_beginning(in, "RENTA"), std::vector<std::string>{"RENTA007.PDF"});
}
