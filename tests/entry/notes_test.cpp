// The notes tables of the annual accounts: how a table opens (editable without rows, read-only with
// them), the computed rows while typing, the slots the screens derive and store, what is stored
// after an abandoned screen, and the caption blocks the screens (and the accounts pages) read.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "amounts_support.h"
#include "ui/context.h"
#include "ui/tables.h"
#include "entry/notes.h"
#include "model/layouts.h"
#include "model/records.h"
#include "program.h"
#include "runtime/console/cp850.h"
#include "runtime/format/format.h"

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

namespace {

// Every slot of both rows set apart from the others: slot k holds 10·k in the current year and
// 1000·k in the previous one, so that a sum over the wrong range, the wrong year or a derived
// slot left as stored all show.
struct Pattern {
    std::vector<double> cur = std::vector<double>(41, 0.0), prev = std::vector<double>(41, 0.0);
    Pattern() {
        for (int k = 1; k <= 40; ++k) cur[k] = 10.0 * k, prev[k] = 1000.0 * k;
    }
    static double sum(const std::vector<double>& v, int first, int last) {
        double s = 0;
        for (int k = first; k <= last; ++k) s += v[k];
        return s;
    }
};

std::string amount(double v) { return TRANSFORM(v, "99,999,999.99"); }

}  // namespace

// The computations of every kind of notes screen, one case a screen: the sums shown (not stored),
// the slots the screen derives and stores, on the first display (from the stored rows) and after a
// field is confirmed in an editable pass; then what the table holds once the screen is accepted
// (the screens before it accepted as shown, the ones after it discarded).
TEST(NotesTables, ComputedRowsAndDerivedSlotsScreenByScreen) {
    struct Sum {
        int row, first, last;   // a row shown as the sum of slots first..last, never stored
    };
    struct Derived {
        int slot, row, first, last;
        bool own_only;   // recomputed only when one of first..last is confirmed (else always)
    };
    struct Case {
        const char* type;
        int screen;
        bool current_only;   // the screen has no previous-year column
        std::vector<Sum> sums;
        std::vector<Derived> derived;
        int edit_slot;            // the slot typed (current year) in the editable pass
        std::vector<int> passed;  // the slots whose fields are confirmed with Enter before it
    };
    const Case cases[] = {
        {"M1", 2, false, {{10, 12, 14}, {15, 15, 18}, {20, 19, 22}}, {}, 16, {12, 13, 14, 15}},
        {"M1", 4, true, {}, {{35, 8, 36, 37, false}}, 37, {34, 36}},
        {"M2", 2, false, {{11, 7, 9}, {18, 10, 12}}, {}, 11, {7, 8, 9, 10}},
        // Slot 24 follows its five slots once they are confirmed (passed with Enter), and never
        // the slot typed after them.
        {"M2", 4, false, {}, {{24, 13, 19, 23, true}, {29, 18, 24, 28, false}}, 25, {19, 20, 21, 22, 23}},
        {"M2", 4, false, {}, {{24, 13, 19, 23, true}, {29, 18, 24, 28, false}}, 21, {19, 20}},
        {"M2", 5, false, {}, {{35, 13, 30, 34, true}, {40, 18, 35, 39, false}}, 32, {30, 31}},
        {"M2", 5, false, {}, {{35, 13, 30, 34, true}, {40, 18, 35, 39, false}}, 30, {}},
        {"M3", 1, false, {{10, 1, 2}, {16, 3, 4}}, {}, 3, {1, 2}},
        {"M3", 3, false, {{10, 9, 10}, {16, 11, 12}}, {}, 9, {}},
        {"M3", 4, false, {{12, 18, 19}, {16, 13, 20}}, {}, 18, {13, 14, 15, 16, 17}},
        {"M3", 5, false, {{12, 26, 27}, {16, 21, 28}}, {}, 27, {21, 22, 23, 24, 25, 26}},
        {"M3", 6, false, {{12, 34, 35}, {16, 29, 36}}, {}, 29, {}},
        {"M4", 1, false, {{6, 1, 4}, {7, 1, 3}, {12, 5, 8}, {13, 5, 7}, {18, 9, 10}}, {}, 2, {1}},
        {"M4", 2, false, {{14, 15, 17}}, {}, 16, {13, 14, 15}},
        {"M5", 1, false, {{8, 2, 3}, {12, 5, 6}}, {}, 3, {1, 2}},
        {"M5", 2, false, {{8, 8, 9}, {12, 11, 12}}, {}, 11, {7, 8, 9, 10}},
        {"M5", 3, false, {{14, 13, 19}}, {}, 19, {13, 14, 15, 16, 17, 18}},
        {"M6", 1, false, {}, {}, 1, {}},
    };
    const std::map<std::string, int> screens = {{"M1", 4}, {"M2", 5}, {"M3", 6}, {"M4", 2}, {"M5", 3}, {"M6", 1}};
    constexpr double kTyped = 7777;

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " screen " + std::to_string(c.screen));
        ProgramFixture pf;
        add_declarant(kN);
        Pattern want;
        {
            std::map<int, double> cur, prev;
            for (int k = 1; k <= 40; ++k) cur[k] = want.cur[k], prev[k] = want.prev[k];
            store_notes(c.type, cur, prev);
        }
        // What the screen shows and stores: the derived slots follow their rule in each year shown.
        auto derive = [&](int year_of_confirmation, int confirmed) {
            for (int year = 0; year < 2; ++year) {
                if (c.current_only && year == 1) continue;
                if (year_of_confirmation >= 0 && year != year_of_confirmation) continue;
                std::vector<double>& v = year == 0 ? want.cur : want.prev;
                for (const Derived& d : c.derived)
                    if (!d.own_only || (confirmed >= d.first && confirmed <= d.last))
                        v[d.slot] = Pattern::sum(v, d.first, d.last);
            }
        };
        auto look = [&](const char* when) {
            SCOPED_TRACE(when);
            for (const Sum& s : c.sums) {
                EXPECT_EQ(pf.at(s.row, 49, 13), amount(Pattern::sum(want.cur, s.first, s.last))) << "row " << s.row;
                EXPECT_EQ(pf.at(s.row, 65, 13), amount(Pattern::sum(want.prev, s.first, s.last))) << "row " << s.row;
            }
            for (const Derived& d : c.derived) {
                EXPECT_EQ(pf.at(d.row, 49, 13), amount(want.cur[d.slot])) << "slot " << d.slot;
                EXPECT_EQ(pf.at(d.row, 65, 13), c.current_only ? std::string(13, ' ') : amount(want.prev[d.slot]))
                    << "slot " << d.slot;
            }
        };

        const bool last = c.screen == screens.at(c.type);
        play(pf, {{repeat("{Enter}", c.screen - 1),
                   [&] {
                       EXPECT_NE(pf.row(3).find("(Pantalla " + std::to_string(c.screen) + "/"), std::string::npos)
                           << pf.row(3);
                       EXPECT_EQ(pf.at(23, 4, 12), "¿ CORRECTO ?");
                       derive(-1, 0);
                       look("first display");
                   }},
                  {"+" + repeat("{Enter}", static_cast<int>(c.passed.size()) * (c.current_only ? 1 : 2)) +
                       "7777{Enter}",
                   [&] {
                       for (int k : c.passed)
                           for (int year = 0; year < (c.current_only ? 1 : 2); ++year) derive(year, k);
                       want.cur[c.edit_slot] = kTyped;
                       derive(0, c.edit_slot);
                       look("after the confirmation");
                   }},
                  {std::string("{PgDn}{Enter}") + (last ? "" : "-"), {}}});
        EXPECT_TRUE(F_CUEMEMOR(c.type));
        // PgDn confirms the field it leaves: the previous year of the slot typed.
        if (!c.current_only) derive(1, c.edit_slot);
        const auto rows = notes(c.type);
        for (int k = 1; k <= 40; ++k) {
            EXPECT_DOUBLE_EQ(rows[0][k - 1], want.cur[k]) << "current year, slot " << k;
            EXPECT_DOUBLE_EQ(rows[1][k - 1], want.prev[k]) << "previous year, slot " << k;
        }
        EXPECT_EQ(rows_of("DATOS", kN, c.type), 2);
    }
}

// Every screen of every table draws its caption rows in the order of the table's block, from its
// first row, and leaves the rows below them blank; the sixth table passes over the block's second
// row (kept for the accounts page).
TEST(NotesTables, EveryScreenDrawsItsCaptionRowsInBlockOrder) {
    struct Screen {
        int first_row, rows;
    };
    const std::map<std::string, std::vector<Screen>> tables = {
        {"M1", {{5, 16}, {6, 15}, {6, 15}, {6, 7}}},
        {"M2", {{5, 14}, {6, 13}, {6, 13}, {5, 14}, {6, 13}}},
        {"M3", {{5, 12}, {6, 11}, {6, 11}, {5, 12}, {5, 12}, {5, 12}}},
        {"M4", {{5, 17}, {5, 10}}},
        {"M5", {{5, 10}, {6, 9}, {5, 10}}},
        {"M6", {{5, 7}}},
    };
    for (const auto& [type, screens] : tables) {
        SCOPED_TRACE(type);
        ProgramFixture pf;
        add_declarant(kN);
        store_notes(type, {{1, 1}});   // rows stored: every screen opens read-only
        std::vector<std::string> block;
        {
            table::Workspace& w = db();
            w.select("TEXTO");
            table::Area& t = w.cur();
            for (bool ok = t.seek(type); ok && !t.eof() && t.text("CLAVE").compare(0, 2, type) == 0; ok = t.skip(1))
                block.push_back(t.text("TEXTO"));
        }
        if (type == "M6") {
            ASSERT_EQ(block.size(), 8u);
            block.erase(block.begin() + 1);   // the row passed over
        }
        std::vector<Step> steps;
        size_t next = 0;
        for (size_t i = 0; i < screens.size(); ++i) {
            const Screen s = screens[i];
            const size_t from = next;
            next += s.rows;
            steps.push_back({i == 0 ? "" : "{Enter}", [&pf, &block, s, from, i] {
                                 SCOPED_TRACE("screen " + std::to_string(i + 1));
                                 for (int r = 0; r < s.rows; ++r) {
                                     ASSERT_LT(from + r, block.size());
                                     const std::string want = cp850_to_utf8(block[from + r].substr(0, 47));
                                     EXPECT_EQ(pf.at(s.first_row + r, 1, 47), want)
                                         << "row " << s.first_row + r;
                                 }
                                 for (int r = s.first_row + s.rows; r <= 21; ++r)
                                     EXPECT_EQ(pf.at(r, 1, 78), std::string(78, ' ')) << "row " << r;
                             }});
        }
        steps.push_back({"{Enter}", {}});
        play(pf, steps);
        EXPECT_FALSE(F_CUEMEMOR(type));   // accepted as shown: nothing stored
        EXPECT_EQ(next, block.size());    // the screens use up the block
    }
}
