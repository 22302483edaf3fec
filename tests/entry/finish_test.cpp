// Finishing a declaration: the status check, the two summaries, the status transitions (each
// committed when asked, under the row lock held across the questions) and the final data of the
// return with its bank-account check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "amounts_support.h"
#include "ui/context.h"
#include "ui/tables.h"
#include "entry/finish.h"
#include "entry/options.h"
#include "model/catalog.h"
#include "model/records.h"
#include "program.h"
#include "runtime/table/os.h"
#include "failing_disk.h"

using namespace tlv;
using failing_disk::Seam;
using namespace amounts_test;
using tlvtest::ProgramFixture;

namespace {

// Every row these tests store or read belongs to declarant 63.
constexpr int kN = 63;

// Slot numbers start at 1, so store_row("L1", {{1, 9000}, {7, 25}}) puts 9000 in row[0] and 25 in
// row[6] of a 70-slot row. The whole vector is written as a single row of the given type; slots
// left unnamed stay 0.
void store_row(const std::string& type, std::vector<std::pair<int, double>> slots) {
    model::Slots row(70, 0.0);
    for (auto [k, v] : slots) row[k - 1] = v;
    ASSERT_TRUE(model::write_amounts(db(), kN, type, {row}));
}

// The result of the return: L5 slots 19 (State) and 20 (regional administrations).
void store_result(double state, double regional) { store_row("L5", {{19, state}, {20, regional}}); }

// Characteristics flag 8: "1" complementary return, "2" new return.
void store_return_kind(const std::string& kind) {
    // The characteristics row starts from its I3_FIRST layout and only flag 8 is set. The cases
    // pass " " for a return that is neither complementary nor new.
    model::TextRow r(model::carac::I3_FIRST);
    r.set_text(model::carac::i3_flag(8), kind);
    ASSERT_TRUE(model::write_texts<tlv::model::I3>(db(), kN, {r.str()}));
}

// An empty vector is how the tests see that no bank record exists.
std::vector<std::string> bank_rows() { return model::read_texts<tlv::model::BA>(db(), kN); }

// When the string is all spaces, find_last_not_of gives npos and npos + 1 wraps to 0, so the whole
// string is erased. For example, "12  " becomes "12".
std::string rtrim(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Counts the table store's flushes to disk.
class CountingOps : public table::os::Ops {
public:
    // Each flush is counted and then handed on to the base Ops, so data still reaches disk while
    // the tests watch the count.
    int fsync(int fd) override {
        ++fsyncs;
        return table::os::Ops::fsync(fd);
    }
    int fsyncs = 0;
};

}  // namespace

// The blank first status field means the liquidation is not confirmed. The message is shown, Enter
// dismisses it, and the status row is left exactly as stored.
TEST(Finish, WithoutAConfirmedLiquidationNothingChanges) {
    ProgramFixture pf;
    add_declarant(kN, "  ");
    play(pf, {{"",
               [&] {
                   EXPECT_EQ(pf.at(23, 4, 59), "¡ CONFIRME LA LIQUIDACION DEL IMPUESTO DE SOCIEDADES ! ... ");
               }},
              {"{Enter}", {}}});
    EXPECT_FALSE(ACABAR());
    EXPECT_EQ(status_of(kN), "  - + ");
}

TEST(Finish, LiquidationSummaryShowsTheStoredStepsAndMinusDropsTheReturnToUnfinished) {
    ProgramFixture pf;
    add_declarant(kN);   // "L - + "
    store_row("A1", {{1, 10000}});
    store_row("L1", {{1, 9000}, {7, 25}, {20, 2250}});
    store_row("L4", {{1, 2250}, {25, 2000}});
    // Slots 11 and 21 hold 999 on purpose. Row 14 must show 175 = 100 + 20 + 50 + 5, the sum of
    // slots 3, 10, 13 and 20 only.
    store_row("L7", {{3, 100}, {10, 20}, {11, 999}, {13, 50}, {20, 5}, {21, 999}});
    store_row("L5", {{3, 1500}, {4, 350}, {5, 100}, {6, 200}, {7, 300}, {8, 10}, {9, 20}, {10, 30}, {19, 1200}, {20, -500}});
    play(pf, {{"",
               [&] {
                   EXPECT_EQ(pf.at(6, 26, 15), "REGIMEN GENERAL");
                   const struct {
                       int row, col;
                       const char* text;
                   } shown[] = {
                       {8, 48, "   10,000.00"}, {9, 48, "    9,000.00"}, {10, 58, "25"},          {11, 48, "    2,250.00"},
                       {12, 48, "    2,250.00"}, {13, 48, "    2,000.00"}, {14, 48, "      175.00"}, {16, 48, "    1,500.00"},
                       {16, 63, "      350.00"}, {17, 48, "      100.00"}, {18, 48, "      200.00"}, {19, 48, "      300.00"},
                       {17, 63, "       10.00"}, {18, 63, "       20.00"}, {19, 63, "       30.00"}, {20, 48, "    1,200.00"},
                       {20, 63, "     -500.00"},
                   };
                   // Only the text's own width is compared, so trailing characters in the
                   // 12-column cell are ignored.
                   for (const auto& s : shown) EXPECT_EQ(pf.at(s.row, s.col, 12).substr(0, std::string(s.text).size()), s.text) << s.row << "," << s.col;
                   EXPECT_EQ(pf.at(23, 4, 34), "¿ ACABAR ?    [ ]  [+] Si / [-] No");
               }},
              {"x",
               [&] {   // only "+" and "-" answer
                   // After "x" the question is still on the line, unanswered.
                   EXPECT_EQ(pf.at(23, 4, 10), "¿ ACABAR ?");
               }},
              {"-", {}}});
    EXPECT_FALSE(ACABAR());
    // Starting from "L - + ", only the first status field is cleared.
    EXPECT_EQ(status_of(kN), "  - + ");   // the confirmed liquidation is given up; the accounts keep theirs
}

TEST(Finish, WithoutLiquidationRecordsTheSummaryShowsZeros) {
    ProgramFixture pf;
    add_declarant(kN);
    play(pf, {{"",
               [&] {
                   for (int row : {8, 9, 11, 12, 13, 14, 16, 17, 18, 19, 20}) EXPECT_EQ(pf.at(row, 48, 12), "        0.00") << row;
                   EXPECT_EQ(pf.at(10, 58, 2), " 0");
               }},
              {"-", {}}});
    EXPECT_FALSE(ACABAR());
}

TEST(Finish, FinishedToPendingWithABankAccountAndTheAccountsMarked) {
    ProgramFixture pf;
    add_declarant(kN);
    store_result(1200, 0);
    // "+" finishes the return and "-" refuses the next question. The status already reads "- - + "
    // while the final data screen is up, so that transition is stored before any final data are
    // entered.
    play(pf, {{"+-",
               [&] {   // the final data: a result to pay offers the cash payment only
                   EXPECT_NE(pf.row(3).find(" 1.6.- ACABAR I.SOCIEDADES : DATOS FINALES "), std::string::npos);
                   EXPECT_EQ(pf.at(11, 10, 26), "Código bancario IBAN  : ES");
                   EXPECT_EQ(pf.at(13, 10, 23), "Ingreso en Efectivo   :");
                   EXPECT_EQ(pf.at(13, 36, 24), "En Internet pago con NRC");
                   EXPECT_EQ(pf.at(15, 10, 23), std::string(23, ' '));
                   EXPECT_EQ(status_of(kN), "- - + ");
               }},
              {"+9121000418450200051332",
               [&] {   // the account was accepted: the cursor is on the cash flag with its help
                   // The help line belongs to the cash flag, which proves the account passed its
                   // check.
                   EXPECT_EQ(pf.at(23, 4, 38), "[+] Obligatorio si Cta.Banco en blanco");
               }},
              {"{Enter}{Enter}",
               [&] {   // the accounts summary
                   // No M3 record is stored, so the notes line reads NO.
                   EXPECT_EQ(pf.at(12, 48, 2), "NO");
                   EXPECT_EQ(pf.at(23, 4, 10), "¿ ACABAR ?");
               }},
              {"++-", {}}});
    EXPECT_TRUE(ACABAR());
    EXPECT_EQ(status_of(kN), "- + - ");
    const auto ba = bank_rows();
    ASSERT_EQ(ba.size(), 1u);
    // The stored text is space-padded, hence the rtrim before comparing.
    EXPECT_EQ(rtrim(ba[0]), "9121000418450200051332");
}

TEST(Finish, AccountsSummaryShowsTotalsAndWhatIsPresentAndMinusLeavesThemUnfinished) {
    ProgramFixture pf;
    // The three "+ " arguments set the status fields that let the accounts summary appear.
    add_declarant(kN, "+ ", "+ ", "+ ");
    Program& p = prog();
    p.A_ACTI1[0] = 1000, p.A_ACTI1[20] = 500.004, p.A_ACTI2[3] = 70;
    p.A_PASI1[9] = 250, p.A_PASI2[9] = -30;
    // A stored M3 row of 40 slots at 1.0 is what turns the notes line to SI. The other three lines
    // stay NO.
    ASSERT_TRUE(model::write_amounts<tlv::model::M3>(db(), kN, {model::Slots(40, 1.0)}));
    play(pf, {{"++{Enter}",
               [&] {
                   EXPECT_EQ(pf.at(6, 48, 12), "    1,500.00");
                   EXPECT_EQ(pf.at(7, 48, 12), "       70.00");
                   EXPECT_EQ(pf.at(9, 48, 12), "      250.00");
                   EXPECT_EQ(pf.at(10, 48, 12), "      -30.00");
                   EXPECT_EQ(pf.at(12, 48, 2), "SI");   // notes
                   EXPECT_EQ(pf.at(13, 48, 2), "NO");   // management report
                   EXPECT_EQ(pf.at(14, 48, 2), "NO");   // certificate
                   EXPECT_EQ(pf.at(15, 48, 2), "NO");   // officers
               }},
              {"-", {}}});
    EXPECT_FALSE(ACABAR());
    // Answering "-" to the accounts question blanks the two accounts fields and keeps the first.
    EXPECT_EQ(status_of(kN), "+     ");
}

TEST(Finish, EveryStatusWriteIsCommittedAndTheRowStaysLockedAcrossThePrintQuestion) {
    for (const char* accounts : {"-", "+++"}) {
        SCOPED_TRACE(accounts);
        ProgramFixture pf;
        add_declarant(kN);
        prog().MMEM.set_text("MMEMDOS", "-");
        CountingOps ops;
        Seam seam(&ops);
        table::Area* empre = db().find("EMPRE");
        int before = 0;
        // The empty first step only records the flush count at the first question, so later steps
        // can compare against it.
        play(pf, {{"", [&] { before = ops.fsyncs; }},
                  {"+",
                   [&] {   // the print question: the row is held, nothing written yet
                       EXPECT_TRUE(empre->row_locked(1));
                       EXPECT_EQ(ops.fsyncs, before);
                   }},
                  {"+",
                   [&] {   // "+ " written and committed; the final data screen
                       EXPECT_FALSE(empre->row_locked(1));
                       EXPECT_GT(ops.fsyncs, before);
                       EXPECT_EQ(status_of(kN), "+ - + ");
                       before = ops.fsyncs;
                   }},
                  {"-", [&] { EXPECT_EQ(ops.fsyncs, before); }},   // final data discarded
                  {accounts, {}}});
        // The result of ACABAR is not checked here. What counts is that answering the accounts
        // question flushes again and sets the status it names.
        ACABAR();
        EXPECT_GT(ops.fsyncs, before);
        // "-" leaves the accounts unfinished ("+     "). "+++" marks them ("+ + + ").
        EXPECT_EQ(status_of(kN), std::string(accounts) == "-" ? "+     " : "+ + + ");
    }
    // The first question answered "-".
    ProgramFixture pf;
    add_declarant(kN);
    prog().MMEM.set_text("MMEMDOS", "-");
    CountingOps ops;
    Seam seam(&ops);
    play(pf, {{"-", {}}});
    EXPECT_FALSE(ACABAR());
    EXPECT_GT(ops.fsyncs, 0);
    EXPECT_EQ(status_of(kN), "  - + ");
}

TEST(FinalData, LinesOfferedByTheResultAndTheKindOfReturn) {
    struct Case {
        double state, regional;
        const char* kind;
        // The cash, waiver and kind lines are given as screen rows; 0 means the line is absent.
        int cash_row, waiver_row, kind_row;   // 0: not shown
    };
    // Offered lines pack downward from row 13. Traces: {1200, -500, "1"} gives cash at 13 for the
    // amount to pay, waiver at 15 for the refund, and the complementary line at 17. {0, 40, "1"}
    // gives cash at 13 for the regional amount and the kind line at 15.
    const Case cases[] = {
        {1200, 0, " ", 13, 0, 0}, {-500, 0, " ", 0, 13, 0},  {0, 0, " ", 0, 0, 0},
        {0, 40, "1", 13, 0, 15},  {1200, -500, "1", 13, 15, 17}, {0, 0, "2", 0, 0, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.regional) + " " + c.kind);
        ProgramFixture pf;
        add_declarant(kN);
        store_result(c.state, c.regional);
        store_return_kind(c.kind);
        play(pf, {{"",
                   [&] {
                       // Only rows 13, 15 and 17 are checked; every one not expected must be
                       // blank.
                       for (int row = 13; row <= 17; row += 2) {
                           const std::string label = pf.at(row, 10, 23);
                           if (row == c.cash_row)
                               EXPECT_EQ(label, "Ingreso en Efectivo   :");
                           else if (row == c.waiver_row)
                               EXPECT_EQ(label, "Renuncia a Devolución :");
                           else if (row == c.kind_row)
                               EXPECT_EQ(label, std::string(c.kind) == "1" ? "Decla. Complementaria :" : "Nueva Decla.RDL 19/2020");
                           else
                               EXPECT_EQ(label, std::string(23, ' ')) << row;
                       }
                   }},
                  {"{Enter}", {}}});
        // Accepting with Enter and no edit still returns true, and writes no bank record.
        EXPECT_TRUE(F_PREPABAN());
        EXPECT_TRUE(bank_rows().empty());
    }
}

TEST(FinalData, WrongAccountIsRefusedOnTheFieldAndNothingIsWritten) {
    ProgramFixture pf;
    add_declarant(kN);
    long bells = 0;
    play(pf, {{"+", [&] { bells = pf.bells(); }},
              {"9221000418450200051332",
               [&] {
                   // A wrong check digit rings exactly one bell and shows the IBAN error, while
                   // the field stays open.
                   EXPECT_EQ(pf.bells(), bells + 1);
                   EXPECT_NE(pf.row(23).find("¡ IBAN ERRONEO"), std::string::npos) << pf.row(23);
               }},
              {"9999",
               [&] {   // the cursor stayed in the last group
                   EXPECT_EQ(pf.at(11, 59, 4), "9999");
                   EXPECT_NE(pf.row(23).find("CONTROL DEL NUMERO DE CUENTA"), std::string::npos) << pf.row(23);
               }},
              {"{Esc}", {}}});
    // Leaving with Esc after the refused account returns true and writes nothing.
    EXPECT_TRUE(F_PREPABAN());
    EXPECT_TRUE(bank_rows().empty());

    // A pass ended before the last group (PgDn) is checked when accepted: told, then edited again.
    play(pf, {{"+21{PgDn}{Enter}",
               [&] { EXPECT_NE(pf.row(23).find("¡ CUENTA INCOMPLETA"), std::string::npos) << pf.row(23); }},
              {"{Enter}", [&] { EXPECT_EQ(pf.at(23, 4, 4), "IBAN"); }},   // editable at once
              {"{Esc}", {}}});
    // The incomplete account is refused and Esc leaves, so there is still no record.
    EXPECT_TRUE(F_PREPABAN());
    EXPECT_TRUE(bank_rows().empty());
}

TEST(FinalData, ReceiptNotOfferedKeepsItsStoredValueAndABlankRecordIsDeleted) {
    ProgramFixture pf;
    add_declarant(kN);
    store_result(1200, 0);
    model::TextRow ba(model::carac::BA);
    ba.set_text("ACCOUNT", "9121000418450200051332");
    ba.set_text("RECEIPT", "2000000123456");
    ba.set_text("CASH", "+");
    ASSERT_TRUE(model::write_texts<tlv::model::BA>(db(), kN, {ba.str()}));
    // Another account; the receipt is not offered (no earlier return) and stays.
    play(pf, {{"+7620770024003102575766{Enter}{Enter}", {}}});
    EXPECT_TRUE(F_PREPABAN());
    auto rows = bank_rows();
    ASSERT_EQ(rows.size(), 1u);
    // 37 characters cover the 22-character account, the 13-character receipt kept from before, and
    // the cash flag "+ ".
    EXPECT_EQ(rows[0].substr(0, 37), "7620770024003102575766" "2000000123456" "+ ");

    // Every field cleared (the receipt is offered now) and accepted: the record is deleted.
    store_return_kind("1");
    std::string clear;
    // Each Ctrl-Y clears a field and Enter moves on. The final Enter accepts a screen with nothing
    // in it, which deletes the BA record rather than storing a blank one.
    for (int i = 0; i < 8; ++i) clear += "{Ctrl-Y}{Enter}";
    play(pf, {{"+" + clear + "{Enter}", {}}});
    EXPECT_TRUE(F_PREPABAN());
    EXPECT_TRUE(bank_rows().empty());
}
