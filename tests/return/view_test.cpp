// The return view's output and pages: the output primitive on each target, the screenful pauses,
// the text filter of the print file, and every page held against its captions (with all data and
// with none, on the screen, in the print file and on the printer) and against the values stored.
#include <gtest/gtest.h>

#include "pages_support.h"
#include "return/offsets.h"
#include "return/view.h"

using namespace tlv;
using namespace pages_test;
using tlvtest::ProgramFixture;

namespace {

std::string utf8(const std::string& cp850) { return cp850_to_utf8(cp850); }

}  // namespace

// ---------------------------------------------------------------- the text filter

TEST(PrintFileText, KeepsTheSpanishLettersAndBlanksWhatAViewerCannotShow) {
    struct Case {
        const char* what;
        std::string in, out;
    };
    const Case cases[] = {
        {"trailing blanks go", "ABC   ", "ABC"},
        {"blanks the filter makes at the end stay", "ABC  {", "ABC   "},
        {"leading blanks stay", "  ABC", "  ABC"},
        {"ñ and Ñ stay in code page 850", cp("AÑO año"), cp("AÑO año")},
        {"accented vowels, ç, º, ¿ and ¡ stay", cp("áéíóú ÁÉÍÓÚ üÜ çÇ Nº 1ª ¿? ¡!"), cp("áéíóú ÁÉÍÓÚ üÜ çÇ Nº 1ª ¿? ¡!")},
        {"braces, tilde, bar, caret, backquote become blanks", "{a}|~^`b", " a     b"},
        {"the underscore and brackets stay", "[_]", "[_]"},
        {"control bytes and box drawing become blanks", std::string("A\x07") + "\x1b" + cp("╔═") + "B", "A    B"},
        {"an all-blank text is empty", "    ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8(F_ALFAMIN(c.in)), utf8(c.out)) << c.what;
}

// ---------------------------------------------------------------- the output primitive

TEST(OutputPrimitive, OnTheScreenTheWholeCaptionThenTheFigureOverIt) {
    ProgramFixture pf;
    screen_hooks();
    make_declarant(Data::None);
    ASSERT_TRUE(view_begin(ViewTarget::Screen, ""));
    page_key("b ");
    F_VISSO(4, 1, 52, 1234.5);   // the fourth caption of "b ", one row down from row 2
    EXPECT_EQ(pf.at(3, 1, 24), "A) ACTIVO NO CORRIENTE .");
    EXPECT_EQ(pf.at(3, 52, 13), "     1,234.50");
    F_VISSO(0, 1, 10, std::string("SIN CAPTION"));   // a row without caption starts blank
    EXPECT_EQ(pf.at(4, 1, 78), std::string(9, ' ') + "SIN CAPTION" + std::string(58, ' '));
    F_VISSO(1, 1, 52, 0.0);   // a zero figure writes nothing
    EXPECT_EQ(pf.at(5, 52, 13), std::string(13, ' '));
    EXPECT_EQ(view_output().MLIN, 5);
}

TEST(OutputPrimitive, ThePrinterOverprintsAFigureLyingOnItsCaptionAndSendsThePageLength) {
    ProgramFixture pf;
    make_declarant(Data::None);
    prog().MLONG = 72;
    ASSERT_TRUE(view_begin(ViewTarget::Printer, ""));
    page_key("b ");
    F_VISSO(1, 1, 10, std::string("X"));   // "BALANCE DE ..." reaches beyond column 10
    view_end("");
    const std::string bytes = read_bytes(platform::headless_printer_file());
    const std::string caption = "BALANCE DE SITUACI" + cp("Ó") + "N ABREVIADO" + std::string(29, ' ') + "P" + cp("á") + "g. 3 a 6";
    EXPECT_EQ(bytes, std::string("\x1b" "C") + static_cast<char>(72) + "\r\n " + caption + "\r" + std::string(10, ' ') + "X" +
                         "\x0c\r");
}

TEST(OutputPrimitive, ThePrintFileWritesCaptionPartsCapsAmountColumnsAndFiltersTexts) {
    ProgramFixture pf;
    make_declarant(Data::None);
    ASSERT_TRUE(view_begin(ViewTarget::File, "OUT.TXT"));
    page_key("b ");
    F_VISSO(4, 0, 70, 100000000.0, 1, 10);     // part of the caption; an amount beyond 66 at 66
    F_VISSO(0, 1, 5, std::string("{A}"));       // a text through the filter
    F_VISSO(0, 1, 40, -10000000.0);             // the wider picture both ways
    F_VISSO(0, 1, 40, 99999999.99);
    SET_PRINTER_TO("");
    SET_DEVICE(OutDevice::Screen);
    const std::vector<std::string> rows = split_rows(read_bytes(pf.path("OUT.TXT")));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], " A) ACTIVO" + std::string(56, ' ') + "100000,000.00");
    EXPECT_EQ(rows[1], "      A ");
    EXPECT_EQ(rows[2], std::string(40, ' ') + "-10000,000.00");
    EXPECT_EQ(rows[3], std::string(40, ' ') + "99,999,999.99");
}

TEST(ScreenPauses, EndEndsThePageAndAnyOtherKeyStartsTheNextScreenfulAtRowTwo) {
    ProgramFixture pf;
    screen_hooks();
    make_declarant(Data::None);
    ASSERT_TRUE(view_begin(ViewTarget::Screen, ""));
    page_key("b ");
    for (int i = 0; i < 10; ++i) F_VISSO(1, 1, 0, {});
    console().write_at(15, 1, "STALE");
    pf.keys("{Enter}{End}");
    EXPECT_EQ(F_CORTAR(), "NO");
    EXPECT_EQ(view_output().MLIN, kScreenStartRow);
    EXPECT_EQ(pf.at(15, 1, 5), "     ");   // the rows after the last line written were cleared
    EXPECT_EQ(F_CORTAR(), "SI");
    EXPECT_TRUE(view_output().ended);

    prog().MOPCION = "3";
    ASSERT_TRUE(view_begin(ViewTarget::File, "X.TXT"));
    EXPECT_EQ(F_CORTAR(), "NO");   // on paper: no pause, no key
    EXPECT_EQ(pf.keys_left(), 0u);
    SET_PRINTER_TO("");
    SET_DEVICE(OutDevice::Screen);
}

// ---------------------------------------------------------------- every page against its captions

namespace {

struct PageCase {
    const char* name;
    bool (*routine)();
    CaptionBlocks blocks;
};

const std::vector<PageCase>& return_pages() {
    static const std::vector<PageCase> pages = {
        {"VISSO1", VISSO1, {{" 1", 0}}},   {"VISSO2", VISSO2, {{" 2", 0}}},   {"VISSO3", VISSO3, {{"b ", 0}}},
        {"VISSO7", VISSO7, {{"pe", 0}}},   {"VISSO10", VISSO10, {{"ec", 0}}}, {"VISSO12", VISSO12, {{"12", 0}, {"14", 0}}},
        {"VISSO15", VISSO15, {{"15", 0}}}, {"VISSO16", VISSO16, {{"16", 0}}}, {"VISSO17", VISSO17, {{"17", 0}}},
        {"VISSO21", VISSO21, {{"21", 0}}}, {"VISSO22", VISSO22, {{"22", 0}}}, {"VISSO23", VISSO23, {{"23", 0}}},
        {"VISSO24", VISSO24, {{"24", 0}}}, {"VISSO26", VISSO26, {{"26", 0}}},
    };
    return pages;
}

const char* target_name(ViewTarget t) { return t == ViewTarget::Screen ? "screen" : t == ViewTarget::File ? "file" : "printer"; }

}  // namespace

// The number of caption lines of each block is a contract with its page: with all data present and
// with all data missing, on every target, each page consumes its block to the end and no further;
// no screenful outgrows the screen; no figure lies on the text of its caption; a print file never
// goes back over a row.
TEST(ReturnPages, EveryPageConsumesItsCaptionsExactlyWhateverTheDataAndTheTarget) {
    for (Data data : {Data::None, Data::Cooperative, Data::Transparent}) {
        ProgramFixture pf;
        screen_hooks();
        make_declarant(data);
        for (const PageCase& page : return_pages()) {
            for (ViewTarget target : {ViewTarget::Screen, ViewTarget::File, ViewTarget::Printer}) {
                const std::string what = std::string(page.name) + " on the " + target_name(target) + " with " +
                                         (data == Data::None ? "no data" : data == Data::Cooperative ? "a cooperative" : "a transparent entity");
                const PageRun run = run_page(pf, target, page.routine);
                EXPECT_TRUE(run.ok) << what;
                expect_blocks_reached(what, page.blocks);
                EXPECT_EQ(run.forced, 0) << what << ": a screenful longer than the screen";
                for (const std::string& p : run.problems) ADD_FAILURE() << what << ": a figure on the caption at " << p;
                if (target != ViewTarget::Screen) {
                    for (size_t i = 0; i < run.bytes.size(); ++i)
                        if (run.bytes[i] == '\r' && (i + 1 == run.bytes.size() || run.bytes[i + 1] != '\n') &&
                            target == ViewTarget::File) {
                            ADD_FAILURE() << what << ": the head went back over a row at byte " << i;
                            break;
                        }
                    if (target == ViewTarget::File) {
                        for (const std::string& row : run.rows) EXPECT_LE(row.size(), 80u) << what;
                    }
                }
            }
        }
    }
}

// ---------------------------------------------------------------- the figures against the values stored

namespace {

const model::AmountRow& record(const std::string& type) {
    static std::map<std::string, model::AmountRow> rows;
    rows[type] = model::read_amount_row(db(), kN, type);
    return rows[type];
}

// The text at the caption line of a key in a print-file run, at a column.
std::string line_at(const PageRun& r, const std::string& key, int line, int col, int n) {
    auto it = r.row_of.find({key, line});
    if (it == r.row_of.end()) return "<line " + std::to_string(line) + " not written>";
    return at(r, it->second, col, n);
}

}  // namespace

TEST(ReturnPages, TheStatementsShowTheWorkingArraysAndTheirSums) {
    ProgramFixture pf;
    make_declarant(Data::Transparent);
    model::Declarant& d = prog().D;
    // The fixture's slot k of row r holds 1000k + 100r + 0.25: the assets are row 0 of "B ", the
    // liabilities row 1, the profit and loss account slots 1-50 of row 0 of "PE", its distribution
    // slots 51-63.
    model::at(d.A_ACTI1, 3) = 123456789.00;   // beyond the narrow picture
    const PageRun b = run_page(pf, ViewTarget::File, VISSO3);
    // Assets 1-10: 1000 x 55 + 10 x 0.25, less slot 3 (3,000.25), plus 123,456,789.00.
    EXPECT_EQ(line_at(b, "b ", 4, 52, 13), "123508,791.25");
    EXPECT_EQ(line_at(b, "b ", 6, 49, 13), "     1,000.25");   // a detail at 49
    EXPECT_EQ(line_at(b, "b ", 8, 52, 13), "123456,789.00");
    // Assets 1-21: 1000 x 231 + 21 x 0.25, with slot 3 as above: the grand total at 51.
    EXPECT_EQ(line_at(b, "b ", 35, 51, 13), "123684,794.00");
    EXPECT_EQ(line_at(b, "b ", 80, 51, 13), "   531,208.00");   // liabilities 1-32: 1000 x 528 + 32 x 100.25

    const PageRun pe = run_page(pf, ViewTarget::File, VISSO7);
    EXPECT_EQ(line_at(pe, "pe", 77, 52, 13), " 1,275,012.50");   // slots 1-50: 1000 x 1275 + 50 x 0.25
    EXPECT_EQ(line_at(pe, "pe", 51, 49, 13), "<line 51 not written>");   // the accounts' own line
    EXPECT_EQ(line_at(pe, "pe", 85, 46, 13), "    54,000.25");   // distribution element 4: slot 54
    model::at(d.A_DIST1, 7) = -5.0;   // the return shows a negative distribution element as zero
    const PageRun neg = run_page(pf, ViewTarget::File, VISSO7);
    EXPECT_EQ(line_at(neg, "pe", 88, 52, 13), std::string(13, ' '));
}

TEST(ReturnPages, TheLiquidationShowsTheEnteredSidesOnlyAndTotalsThatShowZero) {
    ProgramFixture pf;
    make_declarant(Data::Transparent);
    const PageRun r = run_page(pf, ViewTarget::File, VISSO12);
    // The fixture's slot k of a record's first row holds 1000k + 0.25.
    EXPECT_EQ(line_at(r, "12", 3, 66, 13), "    51,000.25");   // the result: distribution element 1
    EXPECT_EQ(line_at(r, "12", 4, 53, 13), "     2,000.25");   // A1 slot 2
    EXPECT_EQ(line_at(r, "12", 4, 66, 13), "    22,000.25");   // A1 slot 22
    // A2 line 8 has no increase on its screen; A2 line 9 no decrease.
    EXPECT_EQ(line_at(r, "12", 24, 53, 13), std::string(13, ' '));
    EXPECT_EQ(line_at(r, "12", 24, 66, 13), "    28,000.25");   // A2 slot 28
    EXPECT_EQ(line_at(r, "12", 25, 53, 13), "     9,000.25");   // A2 slot 9
    EXPECT_EQ(line_at(r, "12", 25, 66, 13), std::string(13, ' '));
    EXPECT_EQ(line_at(r, "12", 82, 66, 13), "    40,000.25");   // the tax base, A6 slot 40
    EXPECT_EQ(line_at(r, "12", 88, 63, 2), STR(record("L1").value(model::L1_RATE), 2));
    EXPECT_EQ(line_at(r, "14", 2, 66, 13), "    20,000.25");   // L1 slot 20

    ProgramFixture empty;
    make_declarant(Data::None);
    const PageRun z = run_page(empty, ViewTarget::File, VISSO12);
    EXPECT_EQ(line_at(z, "12", 82, 66, 13), "            0");   // the tax base
    EXPECT_EQ(line_at(z, "12", 89, 66, 13), "            0");   // the gross tax
    EXPECT_EQ(line_at(z, "12", 94, 66, 13), "            0");
    EXPECT_EQ(line_at(z, "14", 2, 66, 13), "            0");
    EXPECT_EQ(line_at(z, "14", 27, 66, 13), "            0");   // the net tax
    EXPECT_EQ(line_at(z, "12", 4, 53, 13), std::string(13, ' '));   // other zeros leave their place blank
}

TEST(ReturnPages, PendingAmountsAreSplitAgainstTheTotalApplied) {
    ProgramFixture pf;
    make_declarant(Data::Transparent);
    const model::AmountRow& d5 = record("D5");
    const model::AmountRow& a6 = record("A6");
    std::vector<double> pending;
    for (int k = 1; k <= model::D5_LAST_BASE; ++k) pending.push_back(d5.value(k));
    const offsets::Run run = offsets::run_a(pending, a6.value(model::A6_OFFSET));
    const PageRun r = run_page(pf, ViewTarget::File, VISSO15);
    for (int line = 1; line <= model::D5_LAST_BASE; ++line) {
        const offsets::Split& s = run.rows[static_cast<size_t>(line - 1)];
        EXPECT_EQ(line_at(r, "15", 2 + line, 40, 13), pages::page_amount(s.amount)) << line;
        EXPECT_EQ(line_at(r, "15", 2 + line, 53, 13), s.applied ? pages::page_amount(s.applied) : std::string(13, ' ')) << line;
    }
    EXPECT_EQ(line_at(r, "15", 26, 53, 13), pages::page_amount(a6.value(model::A6_OFFSET)));   // all of it applied
    EXPECT_EQ(line_at(r, "15", 27, 40, 13), "            0");   // no negative base this year
}

TEST(ReturnPages, TheCoverShowsTheDeclarantTheMarksAndTheOfficers) {
    ProgramFixture pf;
    make_declarant(Data::Cooperative);
    const PageRun r = run_page(pf, ViewTarget::File, VISSO1);
    EXPECT_EQ(line_at(r, " 1", 5, 2, 10), "B12345674 ");
    EXPECT_EQ(line_at(r, " 1", 1, 69, 8), "01-01-19");
    EXPECT_EQ(line_at(r, " 1", 8, 38, 1), "1");    // a complementary return shows its digit
    EXPECT_EQ(line_at(r, " 1", 9, 74, 1), "X");
    EXPECT_EQ(line_at(r, " 1", 22, 38, 1), "X");   // a protected cooperative (regime 4, type 1)
    EXPECT_EQ(line_at(r, " 1", 25, 74, 1), "X");   // flag 22 is "2"
    EXPECT_EQ(line_at(r, " 1", 26, 74, 1), " ");
    EXPECT_EQ(line_at(r, " 1", 35, 13, 5), "ABCDE");   // the first of three officers who sign
    EXPECT_EQ(line_at(r, " 1", 37, 13, 5), "ABCDE");

    const PageRun p2 = run_page(pf, ViewTarget::File, VISSO2);
    EXPECT_EQ(line_at(p2, " 2", 3, 17, 1), " ");   // office 1
    EXPECT_EQ(line_at(p2, " 2", 4, 17, 1), "X");   // the representative ("R")
    // Officers with office 0 (auditor) or blank (partner only) are not administrators.
    EXPECT_EQ(line_at(p2, " 2", 8, 2, 10), "ABCDEFGHIJ");
}

TEST(ReturnPages, PartnersBeyondTwelveAreLeftOutAndTheUnidentifiedShareFillsARow) {
    ProgramFixture pf;
    make_declarant(Data::Transparent);
    const PageRun full_list = run_page(pf, ViewTarget::File, VISSO24);
    EXPECT_EQ(line_at(full_list, "24", 32, 2, 10), "ABCDEFGHIJ");   // the twelfth partner, no room for the rest
    ASSERT_TRUE(model::replace_texts<tlv::model::T1>(db(), kN, {model::read_texts<tlv::model::T1>(db(), kN)[0]}));
    const PageRun one = run_page(pf, ViewTarget::File, VISSO24);
    EXPECT_EQ(line_at(one, "24", 21, 71, 8), "  5.1234");
    EXPECT_EQ(line_at(one, "24", 22, 19, 23), "SOCIOS NO IDENTIFICADOS");
    EXPECT_EQ(line_at(one, "24", 22, 71, 8), " 94.8766");
    // The base (A6 slot 40, 40,000.25) less the identified partner's 5.1234 % (2,049.37).
    EXPECT_EQ(line_at(one, "24", 22, 57, 13), "    37,950.88");
}
