// The group and merger forms: what they show, what they refuse and the two text rows each stores.
#include <gtest/gtest.h>

#include "amounts_support.h"
#include "ui/context.h"
#include "ui/tables.h"
#include "entry/group.h"
#include "model/records.h"
#include "program.h"
#include "runtime/console/console.h"

using namespace tlv;
using namespace amounts_test;
using tlvtest::ProgramFixture;

namespace {

// Declarant number used for every row in this file; carac reads back the text rows stored under it
// for a given two-letter type.
constexpr int kN = 31;

std::vector<std::string> carac(const std::string& type) { return model::read_texts(db(), kN, type); }
// Cuts or fills with blanks to n characters, so an expected row built from its fields can be
// compared whole against a stored row of whatever width the table gives it.
std::string pad(std::string s, size_t n) {
    s.resize(n, ' ');
    return s;
}

}  // namespace

TEST(GroupData, NewDeclarantOpensEmptyAndStoresTheAmountRightAligned) {
    ProgramFixture pf;
    add_declarant(kN);
    play(pf, {
                 {"",
                  [&] {   // read-only pass on a declarant without group data
                      // A declarant without group data shows a zero amount right-aligned in the
                      // 14-column field, a blank identifier and a zero number.
                      EXPECT_EQ(pf.at(6, 64, 14), "          0.00");
                      EXPECT_EQ(pf.at(8, 47, 9), "         ");
                      EXPECT_EQ(pf.at(16, 60, 3), "  0");
                      EXPECT_NE(pf.row(3).find("GRUPOS"), std::string::npos);
                  }},
                 {"+", [&] { EXPECT_EQ(pf.at(23, 4, 36), "[+] Calculadora; [/] Conversor Euros"); }},
                 // The first amount, through the calculator: 1,234,567.89 = 1,000,000 + 234,567.89.
                 {"+1000000+234567.89{Enter}{PgDn}",
                  [&] {   // identifiers 1-5: the hint is gone, "+" and "/" are plain characters again
                      // Once PgDn leaves the first amount, the calculator hint is cleared and "+"
                      // and "/" stop being hot keys, so an identifier can contain them.
                      EXPECT_EQ(pf.at(23, 4, 36), std::string(36, ' '));
                      EXPECT_FALSE(console().hot_key('+'));
                      EXPECT_FALSE(console().hot_key('/'));
                      // The calculator sums 1,000,000 and 234,567.89, and the form shows the total
                      // with thousands separators.
                      EXPECT_EQ(pf.at(6, 64, 14), "  1,234,567.89");
                  }},
                 {"A1234567B{PgDn}{PgDn}",
                  [&] {   // second amount and number: the hint and the keys again
                      EXPECT_EQ(pf.at(23, 4, 36), "[+] Calculadora; [/] Conversor Euros");
                      EXPECT_TRUE(console().hot_key('+'));
                  }},
                 {"500{Enter}3{Enter}{PgDn}{Enter}", {}},
             });
    EXPECT_TRUE(F_TLVGRUPO());
    auto rows = carac("GR");
    ASSERT_EQ(rows.size(), 2u);
    // Row 0 holds identifiers 1-7 at nine characters each (7 × 9 = 63 columns), then three blanks,
    // then the first amount in 12 columns with two decimals and no separators.
    EXPECT_EQ(rows[0].substr(0, 9), "A1234567B");
    EXPECT_EQ(rows[0].substr(9, 54), std::string(54, ' '));
    EXPECT_EQ(rows[0].substr(63, 3), "   ");
    EXPECT_EQ(rows[0].substr(66, 12), "  1234567.89");
    // Row 1 holds identifiers 8-14 in columns 0-62, the number right-aligned in columns 63-65, and
    // the second amount in columns 66-77.
    EXPECT_EQ(rows[1].substr(0, 63), std::string(63, ' '));
    EXPECT_EQ(rows[1].substr(63, 3), "  3");
    EXPECT_EQ(rows[1].substr(66, 12), "      500.00");
    // Only the tax-return status is reset.
    EXPECT_EQ(status_of(kN), "  - + ");

    // Read back: the form shows what was stored.
    play(pf, {{"", [&] {
                   EXPECT_EQ(pf.at(6, 64, 14), "  1,234,567.89");
                   EXPECT_EQ(pf.at(8, 47, 9), "A1234567B");
                   EXPECT_EQ(pf.at(15, 64, 14), "        500.00");
               }},
              {"{Enter}", {}}});
    // Accepting the read-back form unchanged still reports success.
    EXPECT_TRUE(F_TLVGRUPO());
}

TEST(GroupData, ChangingOneIdentifierRewritesBothRowsKeepingTheRest) {
    ProgramFixture pf;
    add_declarant(kN);
    std::string r1, r2;
    // Identifiers are nine characters each: "B0000000" plus one digit for 1-9 and "B000000" plus
    // two digits for 10-14.
    for (int i = 1; i <= 7; ++i) r1 += "B0000000" + std::to_string(i);
    for (int i = 8; i <= 9; ++i) r2 += "B0000000" + std::to_string(i);
    for (int i = 10; i <= 14; ++i) r2 += "B000000" + std::to_string(i);
    r1 += std::string("   ") + "     1000.00";   // three blanks, the first amount
    r2 += std::string(" 12") + "        2.50";   // the number, the second amount
    ASSERT_TRUE(model::write_texts<tlv::model::GR>(db(), kN, {r1, r2}));
    // Groups: first amount, identifiers 1-5, 6-9, second amount and number, identifiers 10-14:
    // identifier 12 is the third field of the last group.
    play(pf, {{"+{PgDn}{PgDn}{PgDn}{PgDn}{Enter}{Enter}X99999999{PgDn}",
               [&] {
                   EXPECT_EQ(pf.at(16, 60, 3), " 12");
                   EXPECT_EQ(pf.at(11, 64, 9), "B00000009");   // identifier 9
                   EXPECT_EQ(pf.at(19, 47, 9), "X99999999");   // identifier 12
               }},
              {"{Enter}", {}}});
    EXPECT_TRUE(F_TLVGRUPO());
    auto rows = carac("GR");
    ASSERT_EQ(rows.size(), 2u);
    std::string want2 = r2;
    // Identifier 12 follows identifiers 8-11 in row 1, so it starts at column 4 × 9 = 36.
    want2.replace(36, 9, "X99999999");
    // Every other identifier, both amounts and the number come back unchanged.
    EXPECT_EQ(rows[0], pad(r1, rows[0].size()));
    EXPECT_EQ(rows[1], pad(want2, rows[1].size()));
}

TEST(GroupData, EscapeOrDiscardWritesNothing) {
    // Three ways out: Esc in the first group, Esc after typing an amount, and "-" at the closing
    // question after passing all five groups.
    for (const char* keys : {"+{Esc}", "+1000{PgDn}{Esc}", "+1000{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}-"}) {
        ProgramFixture pf;
        add_declarant(kN);
        play(pf, {{keys, {}}});
        EXPECT_FALSE(F_TLVGRUPO()) << keys;
        EXPECT_EQ(row_count("CARAC"), 0) << keys;
        // The status keeps its leading "L", whereas a stored form resets it to a blank.
        EXPECT_EQ(status_of(kN), "L - + ") << keys;
    }
}

TEST(MergerData, KindShownByNameRefusedKindBeepsAndBothRowsStored) {
    ProgramFixture pf;
    add_declarant(kN);
    long bells = 0;
    play(pf, {
                 {"+",
                  [&] {
                      EXPECT_EQ(pf.at(23, 4, 46), "[A] Fusión /[B] Escesión /[C] Canje de valores");
                      // The bell count is kept so the refused kind can be measured as exactly one
                      // more warning.
                      bells = pf.bells();
                  }},
                 {"X",
                  [&] {   // refused: the warning sound, nothing named
                      EXPECT_EQ(pf.bells(), bells + 1);
                      EXPECT_EQ(pf.at(6, 50, 20), std::string(20, ' '));
                  }},
                 {"B",
                  [&] {
                      EXPECT_EQ(pf.at(6, 48, 1), "B");
                      EXPECT_EQ(pf.at(6, 50, 9), "Escisión ");
                      EXPECT_EQ(pf.at(23, 4, 20), std::string(20, ' '));
                  }},
                 {"A12345678empresa uno{PgDn}B87654321Empresa dos{PgDn}150619"
                  "1000{Enter}/166386{Enter}{Enter}-3000.5{Enter}",
                  [&] {
                      EXPECT_EQ(pf.at(9, 26, 11), "EMPRESA UNO");
                      EXPECT_EQ(pf.at(14, 48, 8), "15-06-19");
                      EXPECT_EQ(pf.at(17, 63, 14), "      1,000.00");
                  }},
                 {"{Enter}", {}},
             });
    EXPECT_TRUE(F_TLVFUSIO());
    auto rows = carac("FU");
    ASSERT_EQ(rows.size(), 2u);
    // Row 0 stores the kind, then the first identifier, its name padded to 45 columns, the date,
    // the first amount and four blanks, 79 columns in all.
    EXPECT_EQ(rows[0].substr(0, 79), "BA12345678" + pad("EMPRESA UNO", 45) + "15-06-19" + "     1000.00" + "    ");
    // Row 1 has no date: the kind, the second identifier and its name, followed by two 12-column
    // amounts.
    EXPECT_EQ(rows[1].substr(0, 79), "BB87654321" + pad("EMPRESA DOS", 45) + "     1000.00" + "    -3000.50");
    EXPECT_EQ(status_of(kN), "  - + ");

    // Another kind replaces the name shown; the stored values come back.
    play(pf, {{"", [&] {
                   EXPECT_EQ(pf.at(6, 50, 9), "Escisión ");
                   EXPECT_EQ(pf.at(12, 8, 9), "B87654321");
                   EXPECT_EQ(pf.at(14, 48, 8), "15-06-19");
                   EXPECT_EQ(pf.at(18, 63, 14), "     -3,000.50");
               }},
              {"+C", [&] { EXPECT_EQ(pf.at(6, 50, 20), "Canje de valores    "); }},
              {"{PgDn}{PgDn}{PgDn}{PgDn}{Enter}", {}}});
    EXPECT_TRUE(F_TLVFUSIO());
    rows = carac("FU");
    // Both rows are rewritten, so each carries the new kind in its first column.
    EXPECT_EQ(rows[0].substr(0, 1), "C");
    EXPECT_EQ(rows[1].substr(0, 1), "C");
}
