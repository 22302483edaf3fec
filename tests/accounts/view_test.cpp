// The accounts view's pages: each held against its captions (with all data and with none, on every
// target), the two years side by side, the notes with the company's figures and their tables, the
// officers with the right office names, and the certificate's wording chosen by model and result.
#include <gtest/gtest.h>

#include <set>

#include "../return/pages_support.h"
#include "accounts/view.h"

using namespace tlv;
using namespace pages_test;
using tlvtest::ProgramFixture;

namespace {

std::string line_at(const PageRun& r, const std::string& key, int line, int col, int n) {
    auto it = r.row_of.find({key, line});
    if (it == r.row_of.end()) return "<line " + std::to_string(line) + " not written>";
    return at(r, it->second, col, n);
}

std::set<int> lines_written(const PageRun& r, const std::string& key) {
    std::set<int> s;
    for (const auto& [k, row] : r.row_of)
        if (k.first == key) s.insert(k.second);
    return s;
}

const char* target_name(ViewTarget t) { return t == ViewTarget::Screen ? "screen" : t == ViewTarget::File ? "file" : "printer"; }

struct AccountsPage {
    const char* name;
    std::function<bool()> routine;
    CaptionBlocks blocks;
    bool others_optional = false;                       // blocks written by the texts of the accounts entry
};

}  // namespace

TEST(AccountsPages, EveryPageConsumesItsCaptionsExactlyWhateverTheDataAndTheTarget) {
    const std::vector<AccountsPage> pages = {
        {"VISCU1", VISCU1, {{"b ", 0}}},
        {"VISCU2", VISCU2, {{"pe", kProfitCaptions}}},
        {"VISSO10 in the accounts", [] {
             view_output().page = "3";
             return VISSO10();
         },
         {{"ec", 0}}},
        {"F_VISCUM1", F_VISCUM1, {{"ME", 0}, {"pe", 0}}},
        {"VISCUC", [] {
             VISCUC();
             return true;
         },
         {{"CJ", 0}}},
        {"VISCUR", VISCUR, {}},
        {"VISCUI", VISCUI, {{"IG", 14}}},
    };
    for (Data data : {Data::None, Data::Cooperative}) {
        ProgramFixture pf;
        screen_hooks();
        make_declarant(data);
        for (const AccountsPage& page : pages) {
            for (ViewTarget target : {ViewTarget::Screen, ViewTarget::File, ViewTarget::Printer}) {
                const std::string what = std::string(page.name) + " on the " + target_name(target) +
                                         (data == Data::None ? " with no data" : " with all data");
                const PageRun run = run_page(pf, target, page.routine);
                EXPECT_TRUE(run.ok) << what;
                expect_blocks_reached(what, page.blocks);
                for (const std::string& p : run.problems) ADD_FAILURE() << what << ": a figure on the caption at " << p;
                if (std::string(page.name) != "VISCUC" && std::string(page.name) != "VISCUR") {
                    EXPECT_EQ(run.forced, 0) << what << ": a screenful longer than the screen";
                }
                if (target != ViewTarget::File) continue;
                for (size_t i = 0; i < run.bytes.size(); ++i)
                    if (run.bytes[i] == '\r' && (i + 1 == run.bytes.size() || run.bytes[i + 1] != '\n')) {
                        ADD_FAILURE() << what << ": the head went back over a row at byte " << i;
                        break;
                    }
            }
        }
    }
}

// The tables of the notes read the captions of the notes entry screens ("M1"-"M6"): each ends at
// its line of those blocks, whose rows are laid out by the entry screens.
TEST(AccountsPages, TheNotesTablesEndWhereTheirEntryScreensEnd) {
    ProgramFixture pf;
    make_declarant(Data::Cooperative);
    const struct {
        const char* key;
        bool (*table)();
        int end;
    } tables[] = {
        {"M1", F_V_MP5, 53}, {"M2", F_V_MP6, 67}, {"M3", F_V_MP7, 70}, {"M4", F_V_MP10, 17},
        {"M4", F_V_MP11, 27}, {"M5", F_V_MP12, 19}, {"M5", F_V_MP13, 29}, {"M6", F_V_MP15, 4},
    };
    for (const auto& t : tables) {
        run_page(pf, ViewTarget::File, t.table);
        Captions& c = view_output().captions;
        EXPECT_EQ(c.reached(t.key), t.end) << t.key;
        if (c.size_of(t.key) > 0) {
            EXPECT_GE(c.size_of(t.key), t.end) << t.key << ": its block is shorter";
        }
    }
}

TEST(AccountsPages, BothYearsSideBySideWithTheLinesTheAbbreviatedAccountsDoNotDetailLeftOut) {
    ProgramFixture pf;
    make_declarant(Data::Cooperative);
    const PageRun b = run_page(pf, ViewTarget::File, VISCU1);
    EXPECT_EQ(line_at(b, "b ", 3, 67, 11), "EJERCI.2018");
    // The fixture's slot k of row r holds 1000k + 100r + 0.25: in "B " the assets of the current
    // year are row 0, its liabilities row 1, the previous year's assets row 2; in "PE" the
    // current year is row 0 and the previous year row 1 (the distribution from slot 51).
    EXPECT_EQ(line_at(b, "b ", 4, 52, 13), "    55,002.50");   // 1000 x 55 + 10 x 0.25
    EXPECT_EQ(line_at(b, "b ", 4, 65, 13), "    57,002.50");   // 1000 x 55 + 10 x 200.25
    EXPECT_EQ(line_at(b, "b ", 6, 49, 13), "<line 6 not written>");   // intangible assets' details
    EXPECT_EQ(line_at(b, "b ", 22, 62, 13), "    25,400.50");   // a detail at 62: 12,200.25 + 13,200.25
    EXPECT_EQ(line_at(b, "b ", 80, 52, 13), "   531,208.00");   // 1000 x 528 + 32 x 100.25
    // Liabilities (row 1, the previous year row 3): the details of 1+2 at 49/62, but the three
    // reserves' details of 4+5+6 at the totals' columns 52/65.
    const struct {
        int line, col;
        const char* text;
    } liabilities[] = {
        {41, 49, "     1,100.25"}, {41, 62, "     1,300.25"}, {44, 52, "    15,300.75"}, {45, 52, "     4,100.25"},
        {45, 65, "     4,300.25"}, {46, 52, "     5,100.25"}, {47, 52, "     6,100.25"}, {47, 65, "     6,300.25"},
    };
    for (const auto& l : liabilities) EXPECT_EQ(line_at(b, "b ", l.line, l.col, 13), l.text) << "line " << l.line << " at " << l.col;

    const PageRun pe = run_page(pf, ViewTarget::File, VISCU2);
    EXPECT_EQ(line_at(pe, "pe", 9, 49, 13), "<line 9 not written>");
    EXPECT_EQ(line_at(pe, "pe", 52, 62, 13), "   122,401.00");   // slots 29-32: 1000 x 122 + 4 x 100.25
    EXPECT_EQ(line_at(pe, "pe", 77, 65, 13), " 1,280,012.50");   // slots 1-50: 1000 x 1275 + 50 x 100.25

    // The statement of changes in equity in the accounts: the year before, then the current year.
    view_output().page = "3";
    const PageRun ec = run_page(pf, ViewTarget::File, [] {
        view_output().page = "3";
        return VISSO10();
    });
    // "EC" holds table 1 in rows 0 and 1, table 2 in rows 2 and 3; the first column of the first
    // group is slots 1-10 of its first row.
    EXPECT_EQ(line_at(ec, "ec", 5, 36, 13), "     1,000.25");    // table 1, line 1: row 0 slot 1
    EXPECT_EQ(line_at(ec, "ec", 18, 36, 13), "     1,200.25");   // table 2, line 1: row 2 slot 1
    EXPECT_EQ(line_at(ec, "ec", 31, 36, 13), "    57,002.50");   // table 2, lines 1-10: 1000 x 55 + 10 x 200.25
}

TEST(AccountsPages, TheNotesCarryTheCompanysFiguresAndTheDistributionOfTheResult) {
    ProgramFixture pf;
    make_declarant(Data::Cooperative);
    const PageRun r = run_page(pf, ViewTarget::File, F_VISCUM1);
    EXPECT_EQ(line_at(r, "ME", 2, 49, 8), "31-12-19");
    EXPECT_EQ(line_at(r, "ME", 6, 13, 35), utf8_to_cp850("ÑANDÚ Y CÍA ÑANDÚ Y CÍA ÑANDÚ Y CÍA"));
    EXPECT_EQ(line_at(r, "ME", 7, 8, 10), "B12345674 ");
    EXPECT_EQ(line_at(r, "ME", 11, 3, 10), "ABCDEFGHIJ");   // the main activity
    // The distribution: "PE" slots 51-63 of row 0 (this year) and row 1 (the year before).
    EXPECT_EQ(line_at(r, "pe", 79, 49, 13), "    51,000.25");
    EXPECT_EQ(line_at(r, "pe", 79, 65, 13), "    51,100.25");
    EXPECT_EQ(line_at(r, "pe", 85, 46, 13), "    54,000.25");
    EXPECT_TRUE(r.row_of.count({"ME", kNotesCaptions}));   // the last caption of the notes is written
}

TEST(AccountsPages, TheOfficersListNamesEachOfficeAndTheRepresentativeIsNoAuditor) {
    ProgramFixture pf;
    screen_hooks();
    make_declarant(Data::Cooperative);
    const PageRun r = run_page(pf, ViewTarget::File, VISCUR);
    // Rows: the header line, then seven lines of headings; the officers from row 8.
    EXPECT_EQ(at(r, 8, 37, 14), "ADMIN.UNICO   ");
    EXPECT_EQ(at(r, 9, 37, 14), "REPRESENTANTE ");   // office "R"
    EXPECT_EQ(at(r, 10, 37, 14), "AUDITOR       ");  // office "0"
    EXPECT_EQ(at(r, 11, 37, 14), "ADMIN.SOLIDAR.");  // the partner without office is not listed
    EXPECT_EQ(at(r, 8, 51, 8), "31-12-19");
    EXPECT_EQ(at(r, 17, 10, 22), "Firma del certificante");

    // Twelve officers on the screen: a pause after the tenth.
    std::vector<std::string> rows;
    for (int i = 0; i < 12; ++i) {
        model::TextRow who(model::carac::I4_OFFICER);
        who.set_text("NIF", "X" + std::to_string(i));
        who.set_text("NAME", "OFFICER " + std::to_string(i));
        who.set_text("OFFICE", "8");
        rows.push_back(who.str());
        rows.push_back(model::TextRow(model::carac::I4_OFFICE).str());
    }
    ASSERT_TRUE(model::replace_texts<tlv::model::I4>(db(), kN, rows));
    const PageRun s = run_page(pf, ViewTarget::Screen, VISCUR);
    EXPECT_EQ(s.pauses, 2);   // after ten officers, and at the end
    EXPECT_EQ(s.forced, 0);
}

TEST(AccountsPages, TheCertificateChoosesItsWordingByModelMeetingResultAndDeposit) {
    struct Case {
        char model;
        const char* call;
        double adopted;
        const char* kind;
        bool report;
        std::set<int> present, absent;
    };
    const Case cases[] = {
        {'1', "1", 100, "1", false, {8, 21, 22, 25, 29, 36}, {9, 10, 12, 14, 16, 17, 18, 19, 24, 26, 27, 33, 37}},
        {'4', "2", 60, "2", true, {9, 12, 13, 17, 19, 20, 24, 26, 27, 28, 33, 34, 35, 37}, {8, 10, 14, 16, 18, 21, 25, 29, 36}},
        {'3', "1", 100, "1", true, {9, 12, 16, 25, 29, 33}, {17, 18, 27}},
        {'5', "1", 100, "1", false, {9, 14, 15, 18, 19, 25, 29}, {12, 16, 17, 27, 33}},
        {'6', "2", 75, "1", false, {14, 18, 26, 27, 28}, {16, 17, 29}},
        {'8', "1", 100, "2", false, {10, 27, 28, 37}, {8, 9, 19, 21, 33}},
    };
    for (const Case& c : cases) {
        ProgramFixture pf;
        make_declarant(Data::Cooperative);
        model::TextRow head(model::carac::CJ_HEADER);
        head.set_text("MODEL", std::string(1, c.model));
        head.set_text("CONVOCATION", c.call);
        EXPECT_TRUE(head.set_num("ADOPTEDPCT", c.adopted));
        head.set_text("PLACE", "MADRID");
        std::vector<std::string> cj = model::read_texts<tlv::model::CJ>(db(), kN);
        cj[0] = head.str();
        ASSERT_TRUE(model::replace_texts<tlv::model::CJ>(db(), kN, cj));
        if (!c.report) {
            EXPECT_TRUE(model::delete_texts<tlv::model::IG>(db(), kN));
        }
        prog().MDEPODIGI = c.kind;
        const PageRun r = run_page(pf, ViewTarget::File, [] {
            VISCUC();
            return true;
        });
        const std::set<int> written = lines_written(r, "CJ");
        for (int l : c.present) EXPECT_TRUE(written.count(l)) << "model " << c.model << ": line " << l << " missing";
        for (int l : c.absent) EXPECT_FALSE(written.count(l)) << "model " << c.model << ": line " << l << " written";
        EXPECT_EQ(line_at(r, "CJ", 1, 58, 11), std::string("MODELO (C") + c.model + ")");
        EXPECT_EQ(line_at(r, "CJ", 11, 36, 6), "MADRID");
        if (c.adopted != 100) {
            EXPECT_EQ(line_at(r, "CJ", 26, 22, 3), STR(c.adopted, 3));
        }
        // The officers who sign it follow the second line, the first with "D.", the others "y don".
        EXPECT_EQ(at(r, r.row_of.at({"CJ", 2}) + 1, 3, 3), "D. ");
        EXPECT_EQ(at(r, r.row_of.at({"CJ", 2}) + 2, 3, 6), "y don ");
        EXPECT_EQ(at(r, r.row_of.at({"CJ", 2}) + 2, 50, 14), "REPRESENTANTE ");
    }
}
