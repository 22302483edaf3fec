// The notes tables of the annual accounts: how a table opens (editable without rows, read-only with
// them), the computed rows while typing, the slots the screens derive and store, what is stored
// after an abandoned screen, and the caption blocks the screens (and the accounts pages) read.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "amounts_support.h"
#include "app/context.h"
#include "app/tables.h"
#include "entry/notes.h"
#include "model/layouts.h"
#include "model/records.h"
#include "program.h"

using namespace tlv;
using namespace amounts_test;
using tlvtest::ProgramFixture;

namespace {

constexpr int kN = 41;

std::vector<model::Slots> notes(const std::string& type) { return model::read_amounts(db(), kN, type, 2); }

// Rows of a table with the given slots (1-based) set in the current (first) and previous year.
void store_notes(const std::string& type, std::map<int, double> current, std::map<int, double> previous = {}) {
    std::vector<model::Slots> rows(2, model::Slots(40, 0.0));
    for (auto [k, v] : current) rows[0][k - 1] = v;
    for (auto [k, v] : previous) rows[1][k - 1] = v;
    ASSERT_TRUE(model::write_amounts(db(), kN, type, rows));
}

std::string repeat(const std::string& k, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += k;
    return s;
}

}  // namespace

TEST(NotesTables, TableOneWithoutRowsOpensEditableSumsWhileTypingAndStoresBothRows) {
    ProgramFixture pf;
    add_declarant(kN);   // status "L - + "
    play(pf, {
                 {"",
                  [&] {   // screen 1 opens with the cursor in its first field: no question yet
                      EXPECT_EQ(pf.row(3).find(" 1.6.1.- MEMORIA ANUAL MP5 (Pantalla 1/4) ") != std::string::npos, true)
                          << pf.row(3);
                      EXPECT_EQ(pf.at(5, 1, 28), "MOVIMIENTOS DEL INMOVILIZADO");
                      EXPECT_EQ(pf.at(5, 48, 14), "Ejercicio 2019");
                      EXPECT_EQ(pf.at(7, 1, 21), "  Saldo inicial bruto");
                      EXPECT_EQ(pf.at(23, 4, 12), std::string(12, ' '));
                  }},
                 {"100{Enter}{Enter}200{Enter}{Enter}300{Enter}",
                  [&] {
                      EXPECT_EQ(pf.at(10, 49, 13), "       600.00");
                      EXPECT_EQ(pf.at(10, 65, 13), "         0.00");
                  }},
                 {"7{Enter}",   // slot 3 of the previous year
                  [&] { EXPECT_EQ(pf.at(10, 65, 13), "         7.00"); }},
                 {"{PgDn}", [&] { EXPECT_EQ(pf.at(23, 4, 12), "¿ CORRECTO ?"); }},
                 // Accepted; screens 2 to 4 open read-only and are accepted as they are.
                 {"{Enter}",
                  [&] {
                      EXPECT_NE(pf.row(3).find("(Pantalla 2/4)"), std::string::npos);
                      EXPECT_EQ(pf.at(6, 1, 21), "INMOVILIZADO MATERIAL");
                      EXPECT_EQ(pf.at(5, 1, 28), "MOVIMIENTOS DEL INMOVILIZADO");   // row 5 stays
                  }},
                 {"{Enter}{Enter}",
                  [&] {   // screen 4: the current year only
                      EXPECT_NE(pf.row(3).find("(Pantalla 4/4)"), std::string::npos);
                      EXPECT_EQ(pf.at(7, 49, 13), "         0.00");
                      EXPECT_EQ(pf.at(7, 65, 13), std::string(13, ' '));
                      EXPECT_EQ(pf.at(13, 1, 20), std::string(20, ' '));   // rows below the captions cleared
                  }},
                 {"{Enter}", {}},
             });
    EXPECT_TRUE(F_CUEMEMOR("M1"));
    const auto rows = notes("M1");
    EXPECT_DOUBLE_EQ(rows[0][0], 100);
    EXPECT_DOUBLE_EQ(rows[0][1], 200);
    EXPECT_DOUBLE_EQ(rows[0][2], 300);
    EXPECT_DOUBLE_EQ(rows[1][2], 7);
    EXPECT_EQ(rows_of("DATOS", kN, "M1"), 2);
    EXPECT_EQ(status_of(kN), "L -   ");   // only the texts of the accounts are unfinished again

    // With rows the first screen opens read-only.
    play(pf, {{"", [&] {
                   EXPECT_EQ(pf.at(23, 4, 12), "¿ CORRECTO ?");
                   EXPECT_EQ(pf.at(10, 49, 13), "       600.00");
               }},
              {repeat("{Enter}", 4), {}}});
    EXPECT_FALSE(F_CUEMEMOR("M1"));   // nothing changed: nothing stored
}

TEST(NotesTables, LeaseScreenDerivesAndStoresSlot35ForTheCurrentYear) {
    ProgramFixture pf;
    add_declarant(kN);
    store_notes("M1", {{1, 1}, {35, 99}}, {{35, 44}});
    play(pf, {{repeat("{Enter}", 3) + "+{Enter}10{Enter}5{Enter}",
               [&] {
                   EXPECT_EQ(pf.at(8, 49, 13), "        15.00");
                   EXPECT_EQ(pf.at(8, 65, 13), std::string(13, ' '));
               }},
              {"{PgDn}{Enter}", {}}});
    EXPECT_TRUE(F_CUEMEMOR("M1"));
    const auto rows = notes("M1");
    EXPECT_DOUBLE_EQ(rows[0][35], 10);
    EXPECT_DOUBLE_EQ(rows[0][36], 5);
    EXPECT_DOUBLE_EQ(rows[0][34], 15);
    EXPECT_DOUBLE_EQ(rows[1][34], 44);   // the previous year is not derived
    EXPECT_DOUBLE_EQ(rows[0][0], 1);
}

TEST(NotesTables, ImpairmentScreenDerivesSlot24OnlyFromItsFiveSlotsAndNeverEntersIt) {
    ProgramFixture pf;
    add_declarant(kN);
    // Slot 24 stored apart from its five slots: it follows them once one of them is confirmed.
    store_notes("M2", {{19, 1}, {20, 2}, {21, 3}, {22, 4}, {23, 5}, {24, 99}, {25, 10}, {26, 20}, {27, 30}, {28, 40}},
                {{24, 8}});
    play(pf, {{repeat("{Enter}", 3),
               [&] {   // screen 4, read-only; slot 29 is derived on display, slot 24 is not
                   EXPECT_NE(pf.row(3).find("MP6 (Pantalla 4/5)"), std::string::npos);
                   EXPECT_EQ(pf.at(13, 49, 13), "        99.00");
                   EXPECT_EQ(pf.at(13, 65, 13), "         8.00");
                   EXPECT_EQ(pf.at(18, 49, 13), "       199.00");
                   EXPECT_EQ(pf.at(18, 65, 13), "         8.00");
               }},
              {"+{Enter}",
               [&] {   // slot 19 of the current year confirmed
                   EXPECT_EQ(pf.at(13, 49, 13), "        15.00");
                   EXPECT_EQ(pf.at(18, 49, 13), "       115.00");
                   EXPECT_EQ(pf.at(13, 65, 13), "         8.00");
               }},
              {"{Enter}50{Enter}",
               [&] {   // slot 19 of the previous year, then slot 20 of the current year
                   EXPECT_EQ(pf.at(13, 49, 13), "        63.00");
                   EXPECT_EQ(pf.at(18, 49, 13), "       163.00");
                   EXPECT_EQ(pf.at(13, 65, 13), "         0.00");
               }},
              // Slots 20 (previous year) to 23: then the next field is slot 25, not slot 24.
              {repeat("{Enter}", 7) + "7{Enter}",
               [&] {
                   EXPECT_EQ(pf.at(14, 49, 13), "         7.00");
                   EXPECT_EQ(pf.at(13, 49, 13), "        63.00");
                   EXPECT_EQ(pf.at(18, 49, 13), "       160.00");
               }},
              {"{PgDn}{Enter}-", {}}});   // accepted; screen 5 discarded
    EXPECT_TRUE(F_CUEMEMOR("M2"));
    const auto rows = notes("M2");
    EXPECT_DOUBLE_EQ(rows[0][19], 50);
    EXPECT_DOUBLE_EQ(rows[0][23], 63);
    EXPECT_DOUBLE_EQ(rows[0][24], 7);
    EXPECT_DOUBLE_EQ(rows[0][28], 160);
    EXPECT_DOUBLE_EQ(rows[1][23], 0);
    EXPECT_DOUBLE_EQ(rows[1][28], 0);
}

TEST(NotesTables, AbandonedScreenEndsTheTableAndKeepsWhatWasAccepted) {
    ProgramFixture pf;
    add_declarant(kN);
    // Screen 1 edited and accepted, screen 2 edited and left with Esc: screen 1's values are stored.
    play(pf, {{"5{PgDn}{Enter}+9{Esc}", {}}});
    EXPECT_TRUE(F_CUEMEMOR("M1"));
    auto rows = notes("M1");
    EXPECT_DOUBLE_EQ(rows[0][0], 5);
    EXPECT_DOUBLE_EQ(rows[0][11], 0);

    // Nothing edited, or every edit discarded: nothing stored, the status untouched.
    for (const char* keys : {"{Esc}", "5{PgDn}-"}) {
        ProgramFixture again;
        add_declarant(kN);
        play(again, {{keys, {}}});
        EXPECT_FALSE(F_CUEMEMOR("M3")) << keys;
        EXPECT_EQ(rows_of("DATOS", kN, "M3"), 0) << keys;
        EXPECT_EQ(status_of(kN), "L - + ") << keys;
    }
}

TEST(NotesTables, EveryTableHasItsCaptionRowsAndNoCaptionReachesTheAmounts) {
    ProgramFixture pf;
    table::Workspace& w = db();
    w.select("TEXTO");
    table::Area& t = w.cur();
    auto block = [&t](const std::string& key) {
        std::vector<std::string> rows;
        for (bool ok = t.seek(key); ok && !t.eof() && t.text("CLAVE").compare(0, key.size(), key) == 0; ok = t.skip(1))
            rows.push_back(t.text("TEXTO"));
        return rows;
    };
    const std::map<std::string, int> expected = {{"M1", 53}, {"M2", 67}, {"M3", 70}, {"M4", 27}, {"M5", 29}, {"M6", 8}};
    for (const auto& [type, count] : expected) {
        SCOPED_TRACE(type);
        EXPECT_EQ(notes_block_rows(type), count);
        const auto rows = block(type);
        ASSERT_EQ(static_cast<int>(rows.size()), count);
        // A caption row ends before column 48 (amounts stand at 49 and 65), except the year header.
        for (const std::string& r : rows) {
            const std::string tail = r.substr(47);
            if (tail.find_first_not_of(' ') == std::string::npos) continue;
            EXPECT_EQ(tail.substr(0, 30), "Ejercicio 2019  Ejercicio 2018") << r;
        }
    }
    // The management report (7 rows of the accounts page, 7 of the screen) and the two summaries.
    EXPECT_EQ(block("IG").size(), 14u);
    EXPECT_EQ(block("AC").size(), 38u);
}
