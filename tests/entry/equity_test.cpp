// The statement of changes in equity: the eight screens over the four "EC" rows, the subtotals and
// the fourth group's line totals while typing, table 2's line 1 following table 1, what is stored
// and when, and abandoning one screen.
#include <gtest/gtest.h>

#include <cerrno>
#include <tuple>

#include "amounts_support.h"
#include "ui/context.h"
#include "ui/tables.h"
#include "entry/options.h"
#include "model/records.h"
#include "program.h"
#include "runtime/table/os.h"
#include "tax/equity.h"
#include "failing_disk.h"

using namespace tlv;
using failing_disk::DiskGoneBad;
using failing_disk::Seam;
using namespace amounts_test;
using tax::ec_element;
using tlvtest::ProgramFixture;

namespace {

constexpr int kN = 21;

std::string repeat(const std::string& keys, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += keys;
    return s;
}

// The 220 elements as stored.
model::Slots stored(int n = kN) { return tax::ec_join(model::read_amounts<tlv::model::EC>(db(), n)); }

// Stores the elements as the four rows, before the entry runs.
void store(const model::Slots& acambi, int n = kN) {
    ASSERT_TRUE(model::write_amounts<tlv::model::EC>(db(), n, tax::ec_split(acambi)));
}

double& el(model::Slots& a, int line, int column, int group, int table) {
    return model::at(a, ec_element(line, column, group, table));
}

}  // namespace

TEST(Equity, TableTwoLineOneFollowsTableOneAndTheFourRowsAreStored) {
    ProgramFixture pf;
    add_declarant(kN);
    play(pf, {
                 // Group 1, table 1: line 1 column 1 and line 2 column 1 (fields run along a line).
                 {"+1000{Enter}{Enter}{Enter}250{PgDn}",
                  [&] {
                      EXPECT_NE(pf.row(3).find("ESTADO DE CAMBIOS EN EL PATRIMONIO NETO   (1/8)"), std::string::npos)
                          << pf.row(3);
                      EXPECT_EQ(pf.at(7, 36, 13), "     1,000.00");
                      EXPECT_EQ(pf.at(8, 36, 13), "       250.00");
                      EXPECT_EQ(pf.at(10, 36, 13), "     1,250.00");   // lines 1-3
                      EXPECT_EQ(pf.at(12, 36, 13), "         0.00");   // lines 5-6
                      EXPECT_EQ(pf.at(20, 36, 13), "     1,250.00");   // lines 1-10
                      EXPECT_EQ(pf.at(20, 51, 13), "         0.00");
                      for (auto [row, col, text] : {std::tuple{7, 1, "A"}, {7, 30, "2017"}, {10, 1, "B"},
                                                    {10, 30, "2018"}, {20, 1, "C"}, {20, 30, "2018"}})
                          EXPECT_EQ(pf.at(row, col, 4).substr(0, std::string(text).size()), text) << row << "," << col;
                  }},
                 // Accepted: the table-2 screen of group 1 keeps the background, numbers itself 2/8
                 // and shows table 1's closing total as its first line.
                 {"{Enter}",
                  [&] {
                      EXPECT_NE(pf.row(3).find("(2/8)"), std::string::npos) << pf.row(3);
                      EXPECT_EQ(pf.at(7, 36, 13), "     1,250.00");
                      EXPECT_EQ(pf.at(8, 36, 13), "         0.00");
                      EXPECT_EQ(pf.at(20, 36, 13), "     1,250.00");
                      EXPECT_EQ(pf.at(7, 3, 20), "SALDO, FINAL DEL AÑO");
                      for (auto [row, col, text] : {std::tuple{7, 1, "C"}, {7, 30, "2018"}, {10, 1, "D"},
                                                    {10, 30, "2019"}, {20, 1, "E"}, {20, 30, "2019"}})
                          EXPECT_EQ(pf.at(row, col, 4).substr(0, std::string(text).size()), text) << row << "," << col;
                  }},
                 // Line 1 is not a field: the first field of the editable pass is line 2.
                 {"+30{PgDn}",
                  [&] {
                      EXPECT_EQ(pf.at(7, 36, 13), "     1,250.00");
                      EXPECT_EQ(pf.at(8, 36, 13), "        30.00");
                      EXPECT_EQ(pf.at(20, 36, 13), "     1,280.00");
                  }},
                 // Group 2's table-1 screen draws the next background.
                 {"{Enter}",
                  [&] {
                      EXPECT_NE(pf.row(3).find("(3/8)"), std::string::npos) << pf.row(3);
                      EXPECT_EQ(pf.at(7, 1, 1), "A");
                  }},
                 {repeat("{Enter}", 6), {}},
             });
    EXPECT_TRUE(ENTRACAM());
    EXPECT_EQ(pf.keys_left(), 0u);

    EXPECT_EQ(rows_of("DATOS", kN, "EC"), 4);
    EXPECT_EQ(row_count("DATOS"), 4);
    model::Slots a = stored();
    model::Slots expected(model::EC_SIZE, 0.0);
    el(expected, 1, 1, 1, 1) = 1000;
    el(expected, 2, 1, 1, 1) = 250;
    el(expected, 1, 1, 1, 2) = 1250;
    el(expected, 2, 1, 1, 2) = 30;
    EXPECT_EQ(a, expected);
    // Where the elements lie in the rows: 1-60, 61-110, 111-170, 171-220.
    auto rows = model::read_amounts<tlv::model::EC>(db(), kN);
    EXPECT_DOUBLE_EQ(rows[0][1], 250);
    EXPECT_DOUBLE_EQ(rows[2][0], 1250);
    EXPECT_DOUBLE_EQ(rows[2][1], 30);
    EXPECT_EQ(status_of(kN), "      ");
}

TEST(Equity, GroupFourHasTwoFieldsAndShowsEachLineTotalOverTheTable) {
    ProgramFixture pf;
    add_declarant(kN);
    model::Slots a(model::EC_SIZE, 0.0);
    el(a, 3, 1, 1, 1) = 10;
    el(a, 3, 2, 2, 1) = 20;
    el(a, 3, 3, 3, 1) = 30;
    el(a, 3, 1, 4, 1) = 40;
    el(a, 3, 1, 4, 2) = 1000;   // table 2 stays apart from table 1's line totals
    store(a);
    play(pf, {
                 {repeat("{Enter}", 6),
                  [&] {   // group 4, table 1, as stored
                      EXPECT_NE(pf.row(3).find("(7/8)"), std::string::npos) << pf.row(3);
                      EXPECT_EQ(pf.at(9, 36, 13), "        40.00");
                      EXPECT_EQ(pf.at(9, 66, 13), "       100.00");   // line 3 over the four groups
                      EXPECT_EQ(pf.at(10, 66, 13), "       100.00");
                      EXPECT_EQ(pf.at(20, 66, 13), "       100.00");
                      EXPECT_EQ(pf.at(7, 66, 13), "         0.00");
                  }},
                 // Line 1: 5.00 in column 1, nothing in column 2; the next field is line 2, column 1.
                 {"+5{Enter}{Enter}7{PgDn}",
                  [&] {
                      EXPECT_EQ(pf.at(7, 36, 13), "         5.00");
                      EXPECT_EQ(pf.at(8, 36, 13), "         7.00");
                      EXPECT_EQ(pf.at(8, 51, 13), "         0.00");
                      EXPECT_EQ(pf.at(7, 66, 13), "         5.00");
                      EXPECT_EQ(pf.at(8, 66, 13), "         7.00");
                      EXPECT_EQ(pf.at(10, 66, 13), "       112.00");
                      EXPECT_EQ(pf.at(20, 66, 13), "       112.00");
                      EXPECT_EQ(pf.at(20, 36, 13), "        52.00");
                  }},
                 {"{Enter}",
                  [&] {   // group 4, table 2: line 1 of every group is table 1's column total
                      EXPECT_NE(pf.row(3).find("(8/8)"), std::string::npos) << pf.row(3);
                      EXPECT_EQ(pf.at(7, 36, 13), "        52.00");
                      EXPECT_EQ(pf.at(7, 66, 13), "       112.00");   // 10 + 20 + 30 + 52
                      EXPECT_EQ(pf.at(9, 66, 13), "     1,000.00");
                      EXPECT_EQ(pf.at(20, 66, 13), "     1,112.00");
                  }},
                 {"{Enter}", {}},
             });
    EXPECT_TRUE(ENTRACAM());
    model::Slots s = stored();
    EXPECT_DOUBLE_EQ(el(s, 1, 1, 4, 1), 5);
    EXPECT_DOUBLE_EQ(el(s, 2, 1, 4, 1), 7);
    EXPECT_DOUBLE_EQ(el(s, 1, 1, 4, 2), 52);
    EXPECT_DOUBLE_EQ(el(s, 1, 2, 2, 2), 20);
    EXPECT_DOUBLE_EQ(el(s, 1, 3, 3, 2), 30);
}

TEST(Equity, AbandoningAScreenRestoresThatScreenOnlyAndKeepsTheAcceptedOnes) {
    // Esc in the next field, Esc two fields on, "-" at the question.
    for (const char* abandon : {"+999{Enter}{Esc}", "+{Enter}999{Enter}{Enter}{Esc}", "+999{PgDn}-"}) {
        SCOPED_TRACE(abandon);
        ProgramFixture pf;
        add_declarant(kN);
        model::Slots a(model::EC_SIZE, 0.0);
        el(a, 1, 1, 2, 1) = 11;   // group 2, table 1
        el(a, 4, 2, 2, 1) = 22;
        store(a);
        play(pf, {
                     {"+500{PgDn}{Enter}{Enter}" + std::string(abandon),   // group 1 accepted; group 2 abandoned
                      {}},
                 });
        EXPECT_FALSE(ENTRACAM());
        model::Slots s = stored();
        EXPECT_DOUBLE_EQ(el(s, 1, 1, 1, 1), 500);
        EXPECT_DOUBLE_EQ(el(s, 1, 1, 1, 2), 500);
        EXPECT_DOUBLE_EQ(el(s, 1, 1, 2, 1), 11);
        EXPECT_DOUBLE_EQ(el(s, 2, 1, 2, 1), 0);
        EXPECT_DOUBLE_EQ(el(s, 4, 2, 2, 1), 22);
        EXPECT_EQ(rows_of("DATOS", kN, "EC"), 4);
        EXPECT_EQ(status_of(kN), "      ");
    }
}

TEST(Equity, NothingIsStoredUnlessAScreenWasAcceptedAfterEditing) {
    struct Case {
        const char* keys;
        bool result;
    };
    const Case cases[] = {
        {"{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}", true},   // every screen as shown
        {"+1000{PgDn}-", false},                                          // the first screen discarded
        {"+1000{Esc}", false},
        {"{Enter}{Enter}+7{Esc}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ProgramFixture pf;
        add_declarant(kN);
        play(pf, {{c.keys, {}}});
        EXPECT_EQ(ENTRACAM(), c.result);
        EXPECT_EQ(row_count("DATOS"), 0);
        EXPECT_EQ(status_of(kN), "L - + ");
    }
}

TEST(Equity, RevisingOnlyATableTwoScreenStoresTableOnesTotalsAsItsFirstLine) {
    ProgramFixture pf;
    add_declarant(kN);
    model::Slots a(model::EC_SIZE, 0.0);
    for (int line = 1; line <= tax::EC_LINES; ++line) el(a, line, 2, 3, 1) = 10;   // group 3, column 2: 100
    el(a, 1, 2, 3, 2) = 7;   // a stale first line in table 2
    store(a);
    play(pf, {
                 {repeat("{Enter}", 5),
                  [&] {   // group 3, table 2, shown with the carried total
                      EXPECT_NE(pf.row(3).find("(6/8)"), std::string::npos) << pf.row(3);
                      EXPECT_EQ(pf.at(7, 51, 13), "       100.00");
                  }},
                 {"+{Enter}{Enter}{Enter}3{PgDn}{Enter}{Enter}{Enter}", {}},   // line 3 column 1 := 3
             });
    EXPECT_TRUE(ENTRACAM());
    model::Slots s = stored();
    EXPECT_DOUBLE_EQ(el(s, 1, 2, 3, 2), 100);
    EXPECT_DOUBLE_EQ(el(s, 3, 1, 3, 2), 3);
    EXPECT_DOUBLE_EQ(el(s, 5, 2, 3, 1), 10);
    EXPECT_EQ(status_of(kN), "      ");
}

TEST(Equity, AFailedWriteIsReportedAndNeverLeavesAFinishedStatus) {
    // The save puts the status row back first, then writes the four rows: each write failing in
    // turn.
    int unfinished = 0;
    for (int from : {1, 2, 3, 4, 5, 6, 8, 10}) {
        SCOPED_TRACE(from);
        ProgramFixture pf;
        add_declarant(kN);
        DiskGoneBad disk(from);
        std::string shown;
        {
            Seam seam(&disk);
            play(pf, {{"+1000{PgDn}" + repeat("{Enter}", 8), [&] { shown = pf.row(23); }}, {"{Enter}", {}}});
            EXPECT_FALSE(ENTRACAM());
        }
        EXPECT_NE(shown.find("¡ ERROR AL GRABAR TLV"), std::string::npos) << shown;
        // Either nothing changed or the declaration is no longer finished.
        if (status_of(kN) != "L - + ") {
            EXPECT_EQ(status_of(kN), "      ");
            ++unfinished;
        }
    }
    EXPECT_GE(unfinished, 1) << "a failure after the status was put back";
}
