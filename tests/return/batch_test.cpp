// The office's filing season: the readiness listing gives, for every finished declaration, the
// same refusal the generation dialog gives (or that its file can be written), and the run over a
// range writes the same files the dialog writes, marks them as the dialog's question does, skips a
// declarant another workstation holds (a real process) and, stopped in the middle, keeps what it
// did with every state consistent.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "../admin/holder.h"
#include "../entry/amounts_support.h"
#include "filing_support.h"
#include "tests/support/pdf_reader.h"
#include "return/batch.h"
#include "return/readiness.h"
#include "ui/dialogs.h"
#include "ui/range.h"

using namespace tlv;
using namespace filing_test;
using amounts_test::play;
using amounts_test::status_of;

namespace fs = std::filesystem;

namespace {

std::string file_of(const tlvtest::ProgramFixture& pf, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "/AEAT/200/20019%03d.TLV", n);
    return pf.root + name;
}

std::string empre_text(int n, const char* field) {
    table::Workspace& w = db();
    w.select("EMPRE");
    table::Area& a = w.cur();
    return a.seek(static_cast<double>(n)) ? a.text(field) : "missing";
}

// One declarant per reason the pre-filing check gives, and one whose file can be written.
struct Reason {
    int n;
    const char* what;
    std::function<void(int)> data;   // besides the company, a plain I3 row and the result
    double result;
    const char* reason;              // UTF-8; empty: the file can be written
};
const std::vector<Reason>& reasons() {
    static const std::vector<Reason> v = {
        {1, "ready", [](int) {}, 0.0, ""},
        {2, "a refund with no account", [](int) {}, -50.0, "FALTA LA CUENTA PARA LA DEVOLUCIÓN O LA RENUNCIA"},
        {3, "a payment with no account", [](int) {}, 10.0, "FALTA LA CUENTA DE CARGO O EL INGRESO EN EFECTIVO"},
        {4, "an account whose check digits fail",
         [](int n) { put_texts(n, "BA", {bank("9021000418450200051332")}); }, 10.0, "LA CUENTA IBAN ES INCORRECTA"},
        {5, "a complementary return without the earlier receipt",
         [](int n) { put_texts(n, "I3", {characteristics("0", {}, {{"FLAG8", "1"}})}); }, 0.0,
         "FALTA EL JUSTIFICANTE DE LA DECLARACIÓN ANTERIOR"},
        {6, "a negative amount in an unsigned box", [](int n) { put_amounts(n, "A1", {{3, -50.0}}); }, 0.0,
         "PÁG. 12 CASILLA 00355: NEGATIVO NO ADMITIDO"},
        {8, "a telephone longer than its field", [](int) {}, 0.0, "PÁG. 01 POS. 130: NÚMERO DEMASIADO GRANDE"},
        {9, "a payment by account", [](int n) { put_texts(n, "BA", {bank(kAccount)}); }, 25.0, ""},
    };
    return v;
}

void add_reasons(const std::string& estado = "- ") {
    for (const Reason& r : reasons()) {
        std::map<std::string, std::string> f = {{"ESTADO", estado}, {"NOMBRE", "EMPRESA " + std::to_string(r.n)}};
        if (r.n == 8) f["TELEFONO"] = "9876543210";
        add_company(r.n, f);
        put_texts(r.n, "I3", {characteristics("0")});
        put_amounts(r.n, "L5", {{tlv::model::L5_STATE_RESULT, r.result}});
        r.data(r.n);
    }
}

// The generation dialog on declarant n, as reached from its declaration menu; the message line
// after the question is returned, and a written file is marked with `mark`.
std::string dialog(tlvtest::ProgramFixture& pf, int n, const std::string& mark, int shown_chars) {
    table::Workspace& w = db();
    w.select("EMPRE");
    EXPECT_TRUE(w.cur().seek(static_cast<double>(n)));
    prog().MREGISLIS = w.cur().recno();
    load(n);
    std::string shown;
    play(pf, {{"{Enter}", [&] { shown = pf.at(23, 4, shown_chars); }}, {mark, {}}});
    INTDIREC("P ");
    return shown;
}

}  // namespace

TEST(Readiness, TheReasonsAreTheDialogsRefusals) {
    tlvtest::ProgramFixture pf;
    add_reasons();
    const std::vector<readiness::Line> lines = readiness::collect(0, 999);
    ASSERT_EQ(lines.size(), reasons().size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const Reason& r = reasons()[i];
        SCOPED_TRACE(r.what);
        const readiness::Line& l = lines[i];
        EXPECT_EQ(l.numero, r.n);
        EXPECT_EQ(l.state, readiness::State::Finished);
        EXPECT_EQ(l.result, r.result);
        EXPECT_EQ(l.ready, *r.reason == 0);
        EXPECT_EQ(l.reason, cp(r.reason));
        // The dialog on the same declarant: the same reason, or a file written.
        const std::string want = *r.reason ? std::string("¡ ") + r.reason + " ! FICHERO NO GENERADO" : "";
        const std::string shown = dialog(pf, r.n, *r.reason ? "{Enter}" : "-", characters(want));
        if (*r.reason) {
            EXPECT_EQ(shown, want);
            EXPECT_FALSE(fs::exists(file_of(pf, r.n)));
        } else {
            EXPECT_TRUE(fs::is_regular_file(file_of(pf, r.n)));
        }
    }
    // Once written, a ready declaration's file is there: its state says so.
    const std::vector<readiness::Line> after = readiness::collect(1, 1);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].state, readiness::State::FileWritten);
}

TEST(Readiness, StatesFollowEstadoAndTheFile) {
    struct Case {
        const char* estado;
        bool file;
        readiness::State want;
    };
    using S = readiness::State;
    const Case cases[] = {
        {"  ", false, S::NotStarted}, {"L ", false, S::Liquidated}, {"- ", false, S::Finished},
        {"- ", true, S::FileWritten}, {"+ ", false, S::Filed},      {"+ ", true, S::Filed},
        {"1 ", false, S::Stored},     {"  ", true, S::NotStarted},
    };
    for (const Case& c : cases) EXPECT_EQ(readiness::state_of(c.estado, c.file), c.want) << c.estado << c.file;
}

TEST(Readiness, TheListingHasALinePerDeclarantAndTotalsPerStateAndReason) {
    tlvtest::ProgramFixture pf;
    add_reasons();
    add_company(10, {{"ESTADO", "L "}, {"NOMBRE", "LIQUIDADA SL"}});
    add_company(11, {{"ESTADO", "  "}, {"NOMBRE", "SIN EMPEZAR SL"}});
    put_amounts(10, "L5", {{tlv::model::L5_STATE_RESULT, -12.5}});
    prog().MFECHA = Date::from_ymd(2020, 7, 15);
    ASSERT_TRUE(readiness::print(readiness::collect(0, 999), true));
    const std::string text = read(pf.path(kListingFile));
    std::vector<std::string> rows;
    std::istringstream in(text);
    for (std::string r; std::getline(in, r);) {
        while (!r.empty() && (r.back() == '\r' || r.back() == ' ')) r.pop_back();
        rows.push_back(r);
    }
    auto has = [&rows](const std::string& want) {
        for (const std::string& r : rows)
            if (r == want) return true;
        return false;
    };
    // A row: texts at their columns.
    auto placed = [](std::initializer_list<std::pair<size_t, std::string>> parts) {
        std::string r;
        for (const auto& [col, text] : parts) {
            r.resize(col, ' ');
            r += text;
        }
        return r;
    };
    auto total = [&placed](int k, const std::string& what) { return placed({{8, STR(k, 3)}, {13, what}}); };
    // A declarant: number, NIF, name, state, result; its readiness below.
    EXPECT_TRUE(has(placed({{5, "  3"}, {9, "B12345674"}, {19, "EMPRESA 3"}, {48, "ACABADA"}, {60, "        10.00"}, {74, "ING"}})))
        << text;
    EXPECT_TRUE(has(placed({{13, "-> FALTA LA CUENTA DE CARGO O EL INGRESO EN EFECTIVO"}}))) << text;
    EXPECT_TRUE(has(placed({{13, "-> SE PUEDE GENERAR EL FICHERO"}}))) << text;
    EXPECT_TRUE(has(placed({{5, " 10"}, {9, "B12345674"}, {19, "LIQUIDADA SL"}, {48, "LIQUIDADA"}, {60, "        12.50"}, {74, "DEV"}})))
        << text;
    EXPECT_TRUE(has(placed({{5, " 11"}, {9, "B12345674"}, {19, "SIN EMPEZAR SL"}, {48, "NO INICIADA"}, {60, "         0.00"}})))
        << text;
    // Totals.
    EXPECT_TRUE(has(total(10, "DECLARACIONES LISTADAS"))) << text;
    EXPECT_TRUE(has(total(8, "ACABADA"))) << text;
    EXPECT_TRUE(has(total(1, "LIQUIDADA"))) << text;
    EXPECT_TRUE(has(total(1, "NO INICIADA"))) << text;
    EXPECT_TRUE(has(total(2, "SE PUEDE GENERAR EL FICHERO"))) << text;
    EXPECT_TRUE(has(total(1, cp("PÁG. 12 CASILLA 00355: NEGATIVO NO ADMITIDO")))) << text;
    EXPECT_TRUE(has(total(1, cp("FALTA LA CUENTA DE CARGO O EL INGRESO EN EFECTIVO")))) << text;
}

TEST(Readiness, AsAPdfWithTheLinesOfThePrintFile) {
    tlvtest::ProgramFixture pf;
    add_reasons();
    ASSERT_TRUE(readiness::print(readiness::collect(0, 999), true));
    const std::string file = read(pf.path(kListingFile));
    prog().MMEM.set_text("MMEMPDF", "+");
    std::string told;
    play(pf, {{"{Enter}{Enter}{Enter}", [&] { told = pf.at(23, 4, 15); }}, {"{Enter}", {}}});
    readiness::LISTAPRE();
    EXPECT_EQ(pf.keys_left(), 0u);
    EXPECT_EQ(told, "PDF GRABADO EN ");
    EXPECT_FALSE(fs::exists(pf.path("LISTLVIE.PRN")));
    // The print file holds the header once; the printer's sheets, and so the PDF's pages, too.
    EXPECT_TRUE(tlvtest::pdf_holds_sheets(pf.path("LISTLVIE.PDF"), tlvtest::print_file_sheets(file, 66, false)));
}

TEST(Batch, TheFilesAreTheDialogsByteForByteAndMarkedAsItMarks) {
    for (const char* mark : {"+", "-"}) {
        SCOPED_TRACE(mark);
        std::map<int, std::string> batch_files;
        std::map<int, std::string> batch_states;
        {
            tlvtest::ProgramFixture pf;
            add_reasons(std::string(mark) == "+" ? "- " : "+ ");
            std::vector<batch::Step> steps;
            const batch::Totals t = batch::run(0, 999, "P", mark, [&](int, int, const batch::Step& s) { steps.push_back(s); },
                                               [] { return false; });
            EXPECT_EQ(t.count, 8);
            EXPECT_EQ(t.written, 2);
            EXPECT_EQ(t.refused, 6);
            EXPECT_EQ(t.in_use + t.failed, 0);
            for (const Reason& r : reasons()) {
                batch_files[r.n] = fs::exists(file_of(pf, r.n)) ? read(file_of(pf, r.n)) : "none";
                batch_states[r.n] = empre_text(r.n, "ESTADO");
                EXPECT_EQ(empre_text(r.n, "CARACTER"), "  ") << r.n;
            }
            ASSERT_EQ(steps.size(), reasons().size());
            for (size_t i = 0; i < steps.size(); ++i) {
                const Reason& r = reasons()[i];
                EXPECT_EQ(steps[i].outcome, *r.reason ? batch::Outcome::Refused : batch::Outcome::Written) << r.what;
                if (*r.reason) {
                    EXPECT_EQ(readiness::reason_of(steps[i].message), cp(r.reason));
                }
            }
        }
        // The dialog, declarant by declarant, on the same data.
        tlvtest::ProgramFixture pf;
        add_reasons(std::string(mark) == "+" ? "- " : "+ ");
        for (const Reason& r : reasons()) {
            SCOPED_TRACE(r.what);
            dialog(pf, r.n, *r.reason ? "{Enter}" : mark, 1);
            const std::string file = fs::exists(file_of(pf, r.n)) ? read(file_of(pf, r.n)) : "none";
            EXPECT_EQ(batch_files[r.n], file);
            EXPECT_EQ(batch_states[r.n], empre_text(r.n, "ESTADO"));
        }
    }
}

TEST(Batch, ADeclarantAnotherWorkstationHoldsIsSkippedNeverWaitedFor) {
    // A row lock held by another process, and a reservation whose workstation is alive (its mark
    // and its claim held through another open of EMPRE): both skipped as in use.
    for (const char* how : {"row lock", "reservation"}) {
        SCOPED_TRACE(how);
        tlvtest::ProgramFixture pf;
        add_reasons();
        table::Workspace& w = db();
        w.select(model::kEmpre.alias);
        ASSERT_TRUE(w.cur().seek(9.0));
        const long recno = w.cur().recno();
        std::unique_ptr<tlvtest::Holder> other;
        table::Workspace live;
        if (std::string(how) == "row lock") {
            other = std::make_unique<tlvtest::Holder>(pf.path("TLVEMPRE.DBF"), tlvtest::Holder::Hold::Row, recno);
            ASSERT_TRUE(other->holding());
        } else {
            ASSERT_TRUE(live.cur().use(pf.path("TLVEMPRE.DBF"), "LIVE"));
            ASSERT_TRUE(live.cur().claim(9));
            ASSERT_TRUE(w.cur().lock_record());
            ASSERT_TRUE(w.cur().put_text(model::empre::CARACTER.name, "R "));
            ASSERT_TRUE(w.cur().unlock());
        }
        std::vector<std::string> lines;
        const batch::Totals t = batch::run(0, 999, "P", "+",
                                           [&](int i, int n, const batch::Step& s) { lines.push_back(batch::progress_line(i, n, s)); },
                                           [] { return false; });
        EXPECT_EQ(t.in_use, 1);
        EXPECT_EQ(t.written, 1);
        ASSERT_EQ(lines.size(), 8u);
        EXPECT_EQ(lines[7], "  8 de   8    9 EMPRESA 9            EN USO");
        EXPECT_EQ(lines[0].substr(0, 40), "  1 de   8    1 EMPRESA 1            GEN");
        EXPECT_FALSE(fs::exists(file_of(pf, 9)));
        other.reset();
        EXPECT_EQ(empre_text(9, "ESTADO"), "- ");
        EXPECT_EQ(empre_text(9, "CARACTER"), std::string(how) == "row lock" ? "  " : "R ");
    }
}

TEST(Batch, AReservationLeftByAStoppedWorkstationIsTakenOverAndFiled) {
    // The mark alone, with nobody holding its claim: the workstation that set it stopped, so the
    // run takes the declarant over like the declarant chooser does, files it and frees it.
    tlvtest::ProgramFixture pf;
    add_reasons();
    table::Workspace& w = db();
    w.select(model::kEmpre.alias);
    ASSERT_TRUE(w.cur().seek(9.0));
    ASSERT_TRUE(w.cur().lock_record());
    ASSERT_TRUE(w.cur().put_text(model::empre::CARACTER.name, "R "));
    ASSERT_TRUE(w.cur().unlock());
    const batch::Totals t = batch::run(0, 999, "P", "+", [](int, int, const batch::Step&) {}, [] { return false; });
    EXPECT_EQ(t.in_use, 0);
    EXPECT_EQ(t.written, 2);
    EXPECT_TRUE(fs::exists(file_of(pf, 9)));
    EXPECT_EQ(empre_text(9, "ESTADO"), "+ ");
    EXPECT_EQ(empre_text(9, "CARACTER"), "  ");
}

TEST(Batch, StoppedInTheMiddleWhatWasDoneStaysDoneAndStatesAreConsistent) {
    tlvtest::ProgramFixture pf;
    add_reasons();
    // An earlier file of a declaration that is now refused, beyond where the run stops: it stays.
    fs::create_directories(pf.root + "/AEAT/200");
    std::ofstream(file_of(pf, 6)) << "earlier";
    int asked = 0;
    const batch::Totals t = batch::run(0, 999, "P", "+", {}, [&asked] { return ++asked == 2; });
    EXPECT_TRUE(t.stopped);
    EXPECT_EQ(t.done, 2);
    EXPECT_EQ(t.written, 1);
    EXPECT_EQ(t.refused, 1);
    EXPECT_TRUE(fs::is_regular_file(file_of(pf, 1)));
    EXPECT_EQ(empre_text(1, "ESTADO"), "+ ");
    for (const Reason& r : reasons()) {
        EXPECT_EQ(empre_text(r.n, "CARACTER"), "  ") << r.n;
        if (r.n > 1) {
            EXPECT_EQ(empre_text(r.n, "ESTADO"), "- ") << r.n;
        }
        if (r.n > 2 && r.n != 6) {
            EXPECT_FALSE(fs::exists(file_of(pf, r.n))) << r.n;
        }
    }
    EXPECT_EQ(read(file_of(pf, 6)), "earlier");
    // Run again to the end: the rest is done, and the refused declarant's earlier file is removed.
    const batch::Totals rest = batch::run(3, 999, "P", "+", {}, [] { return false; });
    EXPECT_EQ(rest.done, 6);
    EXPECT_FALSE(fs::exists(file_of(pf, 6)));
    EXPECT_EQ(empre_text(9, "ESTADO"), "+ ");
}
