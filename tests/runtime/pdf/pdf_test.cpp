// The PDF output: printer bytes into sheets (a table of cases), and sheets into PDF pages read back
// with poppler's tools (pdftotext, pdfinfo) as an independent reader.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/console/cp850.h"
#include "runtime/pdf/pdf.h"
#include "runtime/platform/platform.h"

namespace fs = std::filesystem;
using tlv::pdf::Sheet;

namespace {

using Lines = std::vector<std::string>;

struct Case {
    const char* what;
    std::string bytes;
    std::vector<Lines> sheets;
};

TEST(Sheets, AsALinePrinterFeedsThem) {
    const std::string esc_c3 = std::string("\x1b" "C") + '\x03';
    const std::vector<Case> cases = {
        {"one line", "AB\r\n", {{"AB"}}},
        {"CR LF pairs move down; blank lines inside a sheet are kept", "A\r\n\r\n  B", {{"A", "", "  B"}}},
        {"a figure written over the blanks of a caption", "TOTAL ACTIVO\r" + std::string(20, ' ') + "1,234.50",
         {{"TOTAL ACTIVO        1,234.50"}}},
        {"blanks sent to reach a column erase nothing", "ABCDEF\r   X", {{"ABCXEF"}}},
        {"a form feed ejects; the eject after the last page feeds no paper", "P1\x0c\rP2\x0c\r", {{"P1"}, {"P2"}}},
        {"an eject at the top of a fresh sheet feeds no paper", "\x0c\r\x0c\rP\x0c\r", {{"P"}}},
        {"past the form length the next sheet begins", esc_c3 + "1\r\n2\r\n3\r\n4\r\n5", {{"1", "2", "3"}, {"4", "5"}}},
        {"a sheet of blanks only is not a page", "    \r\n   \x0c\r", {}},
        {"other control bytes are not printed", "A\x07\x08" "B\x1b" "EC", {{"ABC"}}},
        {"code page 850 bytes kept", "\xa5" "O\xc4\xb3", {{"\xa5" "O\xc4\xb3"}}},
    };
    for (const Case& c : cases) {
        const std::vector<Sheet> got = tlv::pdf::sheets_of(c.bytes, 66);
        ASSERT_EQ(got.size(), c.sheets.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].lines, c.sheets[i]) << c.what << ", sheet " << i;
    }
}

TEST(Sheets, KeepTheirFormLengthAndWidth) {
    const std::vector<Sheet> s = tlv::pdf::sheets_of(std::string("\x1b" "C") + '\x14' + "A\r\n" + std::string(132, 'W'), 66);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].form_length, 20);
    EXPECT_EQ(s[0].width(), 132);
}

// ---- PDFs read back

// A program directory of its own: the program writes only inside the drive root.
class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/tlv_pdf_XXXXXX";
        path = ::mkdtemp(tmpl);
        tlv::platform::set_program_dir(path);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string path;
};

// Standard output of a command (run by the shell with its arguments quoted by the caller).
std::string run(const std::string& cmd) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
}

Lines lines_of(const std::string& text) {
    Lines l;
    std::istringstream in(text);
    for (std::string s; std::getline(in, s);) l.push_back(s);
    return l;
}

// The text of page n of a PDF in pdftotext's fixed-pitch layout: one character every 6 points
// (the pitch of a portrait sheet of 66 lines), the 1.27 cm margin (6 characters) taken off.
Lines page_text(const std::string& pdf, int n) {
    Lines l = lines_of(run("pdftotext -fixed 6 -f " + std::to_string(n) + " -l " + std::to_string(n) + " '" + pdf + "' -"));
    for (std::string& s : l) s.erase(0, std::min(s.find_first_not_of(' '), std::min<size_t>(6, s.size())));
    if (!l.empty() && l.back() == "\f") l.pop_back();
    return l;
}

// A field of pdfinfo's report ("Pages", "Title").
std::string info(const std::string& pdf, const std::string& field) {
    for (const std::string& l : lines_of(run("pdfinfo '" + pdf + "'"))) {
        const size_t colon = l.find(':');
        if (colon == std::string::npos || l.substr(0, colon) != field) continue;
        const size_t v = l.find_first_not_of(' ', colon + 1);
        return v == std::string::npos ? std::string() : l.substr(v);
    }
    return {};
}

bool has_tools() { return !run("command -v pdftotext pdfinfo").empty(); }

TEST(Pdf, OnePagePerSheetWithEveryLineInItsPlace) {
    ASSERT_TRUE(has_tools()) << "poppler-utils (scripts/setup.sh)";
    ASSERT_TRUE(tlv::pdf::available());
    TempDir dir;
    // Spanish letters and box drawing of code page 850, figures at fixed columns.
    const std::string caption = tlv::utf8_to_cp850("Año: ÑANDÚ, cigüeña ¿qué? ¡sí! º ª Ç");
    const std::string boxed = tlv::utf8_to_cp850("┌────┐ │ ░ █ ─┼─ └────┘");
    std::string bytes = std::string("\x1b" "C") + '\x42' + "Empresa :   7 PRUEBAS SL  PAGINA 1\r\n\r\n" + caption + "\r\n" + boxed +
                        "\r\n  TOTAL ACTIVO\r" + std::string(50, ' ') + "123456,789.00\x0c\r" +
                        "Empresa :   7 PRUEBAS SL  PAGINA 2\r\n" + std::string(100, '=') + "\r\nFIN\x0c\r";
    const std::vector<Sheet> sheets = tlv::pdf::sheets_of(bytes, 66);
    ASSERT_EQ(sheets.size(), 2u);
    const std::string pdf = dir.path + "/T.PDF";
    std::string why;
    ASSERT_TRUE(tlv::pdf::write_file(pdf, sheets, "PRUEBA", &why)) << why;

    EXPECT_EQ(info(pdf, "Pages"), "2");
    EXPECT_EQ(info(pdf, "Title"), "PRUEBA");
    const std::string sizes = run("pdfinfo -f 1 -l 2 '" + pdf + "'");
    EXPECT_NE(sizes.find("Page    1 size:  595.276 x 841.89"), std::string::npos) << sizes;   // A4 portrait
    EXPECT_NE(sizes.find("Page    2 size:  841.89 x 595.276"), std::string::npos) << sizes;   // wider than 80: landscape

    // Every line at its row and every character at its column, as on paper.
    EXPECT_EQ(page_text(pdf, 1), (Lines{"Empresa :   7 PRUEBAS SL  PAGINA 1", "", "Año: ÑANDÚ, cigüeña ¿qué? ¡sí! º ª Ç",
                                        "┌────┐ │ ░ █ ─┼─ └────┘", "  TOTAL ACTIVO" + std::string(36, ' ') + "123456,789.00"}));
    // The landscape sheet's text is smaller: its words, in their lines.
    const Lines second = lines_of(run("pdftotext -layout -f 2 -l 2 '" + pdf + "' -"));
    ASSERT_GE(second.size(), 3u);
    EXPECT_EQ(second[1], std::string(100, '='));
    EXPECT_EQ(second[2], "FIN");
}

TEST(Pdf, AFileThatCannotBeWrittenLeavesNoPartialPdf) {
    ASSERT_TRUE(tlv::pdf::available());
    TempDir dir;
    const std::vector<Sheet> sheets = tlv::pdf::sheets_of("PAGINA\x0c", 66);
    // The name is taken by a folder: the rename over it fails.
    const std::string taken = dir.path + "/TAKEN.PDF";
    fs::create_directory(taken);
    std::string why;
    EXPECT_FALSE(tlv::pdf::write_file(taken, sheets, "", &why));
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(fs::is_directory(taken));
    // A folder that does not exist.
    EXPECT_FALSE(tlv::pdf::write_file(dir.path + "/NOFOLDER/X.PDF", sheets, ""));
    // No temporary file is left behind.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"TAKEN.PDF"});
}

}  // namespace
