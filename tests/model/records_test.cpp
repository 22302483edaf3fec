// Keys and record types of a declarant in CARAC and DATOS, read and written through the store.
#include "fixture.h"

#include <gtest/gtest-spi.h>

#include <cmath>

#include "declarants.h"

namespace tlv::model::testing {
namespace {

Slots slots_of(std::initializer_list<double> v) { return Slots(v); }
Slots filled(double base) {
    Slots s(kAmountSlots);
    for (int k = 0; k < kAmountSlots; ++k) s[k] = base + k;
    return s;
}

TEST(Key5, NumberRightAlignedInThreeThenTheTwoCharacterType) {
    struct Case {
        int empresa;
        const char* type;
        const char* key;
    } cases[] = {
        {7, "B ", "  7B "}, {5, "PE", "  5PE"}, {50, "PE", " 50PE"}, {998, "I3", "998I3"}, {7, "B", "  7B "},
    };
    for (const Case& c : cases) EXPECT_EQ(key5(c.empresa, c.type), c.key) << c.empresa << " " << c.type;
}

// ---- seeks never cross declarants ----

class Keys : public ModelTables, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(Keys, ASeekForOneDeclarantNeverFindsTheOther) {
    auto [a, b] = GetParam();
    // The longer number's rows first in the file, so record order cannot hide a wrong seek.
    add_datos(b, "B ", slots_of({static_cast<double>(b)}));
    add_datos(b, "PE", slots_of({static_cast<double>(b) + 0.5}));
    add_datos(a, "B ", slots_of({static_cast<double>(a)}));
    add_carac(b, "I3", "rows of " + std::to_string(b));
    add_datos(a, "D1", slots_of({1}));

    w.select(kDatos.alias);
    Area& d = w.cur();
    ASSERT_TRUE(d.seek(key5(a, "B ")));
    EXPECT_EQ(d.num(1), a);
    ASSERT_TRUE(d.skip(1));
    EXPECT_TRUE(d.eof() || d.num(1) != a || d.text(2) != "B ") << "a second B row for " << a;
    // The declarant's number alone finds its first row, whatever the type.
    char num3[8];
    std::snprintf(num3, sizeof num3, "%3d", a);
    ASSERT_TRUE(d.seek(std::string(num3)));
    EXPECT_EQ(d.num(1), a);
    // Record types the shorter number does not have: not found, end of table, fields blank.
    EXPECT_FALSE(d.seek(key5(a, "PE")));
    EXPECT_TRUE(d.eof());
    EXPECT_EQ(d.num(1), 0);
    EXPECT_EQ(d.num(3), 0);
    EXPECT_EQ(read_amounts(w, a, "PE", 2), std::vector<Slots>(2, Slots(kAmountSlots, 0.0)));
    EXPECT_TRUE(read_texts(w, a, "I3").empty());
    // And the other way round.
    EXPECT_FALSE(d.seek(key5(b, "D1")));
    EXPECT_EQ(read_amounts(w, b, "D1", 1)[0][0], 0);
    EXPECT_EQ(read_amounts(w, b, "B ", 1)[0][0], b);
    EXPECT_EQ(read_amounts(w, a, "B ", 1)[0][0], a);
}

INSTANTIATE_TEST_SUITE_P(Pairs, Keys,
                         ::testing::Values(std::pair{5, 50}, std::pair{5, 500}, std::pair{50, 500}, std::pair{7, 70},
                                           std::pair{1, 10}, std::pair{99, 990}, std::pair{9, 998}));

// ---- where appended rows land ----

struct Neighbour {
    const char* name;
    int empresa;       // the declarant whose rows follow the first "B " row in key order
    const char* type;
};

void PrintTo(const Neighbour& n, std::ostream* os) { *os << n.name; }

class AppendPlacement : public ModelTables, public ::testing::WithParamInterface<Neighbour> {};

TEST_P(AppendPlacement, MissingRowsLandAfterTheirGroupAndBeforeTheNextKey) {
    const Neighbour& n = GetParam();
    // The neighbour's rows come first in the file, then declarant 7's single "B " row.
    add_datos(n.empresa, n.type, slots_of({-1}));
    add_datos(n.empresa, n.type, slots_of({-2}));
    add_datos(7, "B ", slots_of({1}));
    add_datos(70, "B ", slots_of({-70}));
    const std::vector<std::string> before = raw_rows(path(kDatos));

    std::vector<Slots> rows = {filled(100), filled(200), filled(300), filled(400)};
    ASSERT_TRUE(write_amounts(w, 7, "B ", rows)) << w.message();

    w.select(kDatos.alias);
    auto order = walk(w.cur());
    // Key order: declarant 7's four "B " rows, in the order written, then the neighbour's rows.
    std::vector<std::string> keys;
    for (auto& [k, r] : order) keys.push_back(k);
    auto first = std::find(keys.begin(), keys.end(), key5(7, "B "));
    ASSERT_NE(first, keys.end());
    size_t at = static_cast<size_t>(first - keys.begin());
    ASSERT_LE(at + 6, keys.size());
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(keys[at + i], key5(7, "B ")) << i;
    EXPECT_EQ(keys[at + 4], key5(n.empresa, n.type));
    EXPECT_EQ(keys[at + 5], key5(n.empresa, n.type));
    // The first row is rewritten in place; the others are appended, in ascending record order.
    EXPECT_EQ(order[at].second, 3);
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(order[at + i].second, static_cast<long>(before.size()) + static_cast<long>(i));
    auto back = read_amounts(w, 7, "B ", 5);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(back[i], rows[i]) << "row " << i;
    EXPECT_EQ(back[4], Slots(kAmountSlots, 0.0)) << "a fifth row read from another key";
    // Nobody else's row changed.
    const std::vector<std::string> after = raw_rows(path(kDatos));
    for (size_t r = 0; r < before.size(); ++r)
        if (r != 2) {
            EXPECT_EQ(after[r], before[r]) << "row " << r + 1;
        }
}

INSTANTIATE_TEST_SUITE_P(Neighbours, AppendPlacement,
                         ::testing::Values(Neighbour{"next_declarant", 8, "B "}, Neighbour{"next_declarant_other_type", 8, "A1"},
                                           Neighbour{"same_declarant_next_type", 7, "PE"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ModelTables, RowsOfOneKeyKeepTheirAppendOrderAcrossInterleavedAppendsAndARebuild) {
    // Declarant 7's "B " group grows in three saves, with other declarants' rows appended between
    // them (one of them by a second instance).
    ASSERT_TRUE(write_amounts(w, 7, "B ", {filled(1)}));
    ASSERT_TRUE(write_amounts(w, 8, "B ", {filled(-1), filled(-2)}));
    ASSERT_TRUE(write_amounts(w, 7, "B ", {filled(1), filled(2)}));
    {
        Workspace other;
        open_tables(other, dir.dir());
        ASSERT_TRUE(write_amounts(other, 6, "B ", {filled(-3)}));
        ASSERT_TRUE(write_amounts(other, 7, "B ", {filled(1), filled(2), filled(3)}));
    }
    ASSERT_TRUE(write_amounts(w, 9, "PE", {filled(-4)}));
    ASSERT_TRUE(write_amounts(w, 7, "B ", {filled(1), filled(2), filled(3), filled(4)}));

    auto group = [&] {
        std::vector<long> recnos;
        w.select(kDatos.alias);
        Area& a = w.cur();
        EXPECT_TRUE(a.seek(key5(7, "B ")));
        while (!a.eof() && a.key() == key5(7, "B ")) {
            recnos.push_back(a.recno());
            a.skip(1);
        }
        return recnos;
    };
    std::vector<long> recnos = group();
    ASSERT_EQ(recnos.size(), 4u);
    EXPECT_TRUE(std::is_sorted(recnos.begin(), recnos.end()));
    auto back = read_amounts(w, 7, "B ", 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(back[i][0], 1 + i) << "row " << i;

    // The index rebuilt from the table gives the same order.
    w.select(kDatos.alias);
    ASSERT_TRUE(w.cur().index_create(dir.path(kDatos.index), kDatos.key));
    EXPECT_EQ(group(), recnos);
    auto again = read_amounts(w, 7, "B ", 4);
    EXPECT_EQ(again, back);
}

// ---- a record type that is not there ----

struct Stored {
    int empresa;
    const char* type;
    bool deleted;
};
struct Absent {
    const char* name;
    std::vector<Stored> rows;
};

void PrintTo(const Absent& a, std::ostream* os) { *os << a.name; }

class MissingRecord : public ModelTables, public ::testing::WithParamInterface<Absent> {};

TEST_P(MissingRecord, ADeclarantWithoutProfitAndLossRowsReadsZeros) {
    for (const Stored& s : GetParam().rows) add_datos(s.empresa, s.type, slots_of({9, 9}), s.deleted);
    EXPECT_EQ(read_amounts(w, 5, "PE", 2), std::vector<Slots>(2, Slots(kAmountSlots, 0.0)));
    // The failed seek leaves DATOS current at end-of-table, where fields read blank.
    EXPECT_EQ(w.cur().alias(), "DATOS");
    EXPECT_TRUE(w.cur().eof());
    EXPECT_EQ(w.cur().num(3), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingRecord,
    ::testing::Values(Absent{"no_rows_at_all", {}},
                      Absent{"other_types_only", {{5, "B ", false}, {5, "A1", false}, {5, "PF", false}}},
                      Absent{"neighbours_have_them", {{4, "PE", false}, {6, "PE", false}, {50, "PE", false}, {500, "PE", false}}},
                      Absent{"only_deleted_rows", {{5, "PE", true}, {5, "PE", true}, {6, "PE", false}}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(ModelTables, AShortGroupReadsZerosForItsMissingRowsNotTheNextKeysRows) {
    add_datos(5, "PE", slots_of({1}));
    add_datos(5, "PF", slots_of({2}));
    add_datos(6, "B ", slots_of({3}));
    auto back = read_amounts(w, 5, "PE", 2);
    EXPECT_EQ(back[0][0], 1);
    EXPECT_EQ(back[1], Slots(kAmountSlots, 0.0));
    add_carac(5, "I3", "only one");
    add_carac(5, "I4", "officer");
    EXPECT_EQ(read_texts(w, 5, "I3").size(), 1u);
}

// ---- write and read back ----

TEST_F(ModelTables, AmountsRoundTripToTwoDecimalsAtTheWidthsThePagesNeed) {
    struct Case {
        double written, read;
    } cases[] = {
        {0, 0},
        {0.01, 0.01},
        {-0.01, -0.01},
        {999999999.99, 999999999.99},
        {-999999999.99, -999999999.99},
        {12345.678, 12345.68},
        {0.125, 0.13},      // halves away from zero
        {-0.125, -0.13},
        {1234567.891, 1234567.89},
    };
    Slots row(kAmountSlots, 0.0), expect(kAmountSlots, 0.0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        row[i * 7] = cases[i].written;        // spread over the row, last slots included
        expect[i * 7] = cases[i].read;
    }
    row[kAmountSlots - 1] = -42.5;
    expect[kAmountSlots - 1] = -42.5;
    ASSERT_TRUE(write_amounts(w, 12, "A1", {row}));
    auto back = read_amounts(w, 12, "A1", 1);
    for (int k = 0; k < kAmountSlots; ++k) EXPECT_EQ(back[0][k], expect[k]) << "slot " << k + 1;
    // Another instance reads the same.
    Workspace other;
    open_tables(other, dir.dir());
    EXPECT_EQ(read_amounts(other, 12, "A1", 1), back);
}

TEST_F(ModelTables, AShortRowZerosTheRemainingSlotsAndRowsBeyondThoseWrittenStayAsTheyWere) {
    ASSERT_TRUE(write_amounts(w, 3, "EC", {filled(10), filled(20), filled(30), filled(40)}));
    ASSERT_TRUE(write_amounts(w, 3, "EC", {slots_of({1.5, 2.5}), slots_of({7})}));
    auto back = read_amounts(w, 3, "EC", 4);
    Slots first(kAmountSlots, 0.0), second(kAmountSlots, 0.0);
    first[0] = 1.5;
    first[1] = 2.5;
    second[0] = 7;
    EXPECT_EQ(back[0], first);
    EXPECT_EQ(back[1], second);
    EXPECT_EQ(back[2], filled(30));
    EXPECT_EQ(back[3], filled(40));
}

TEST_F(ModelTables, TextsRoundTripAsStoredBytesCutAtTheFieldWidth) {
    const std::string spanish = "CONSTRUCCIONES ESPA\xA5" "A S.L. - CAMI\xE0N, \xA6 \xA7";
    const std::string full(kCaracTextWidth, 'X');
    const std::string longer = std::string(kCaracTextWidth, 'Y') + "TAIL";
    ASSERT_TRUE(write_texts(w, 21, "I4", {spanish, "", full, longer}));
    auto back = read_texts(w, 21, "I4");
    ASSERT_EQ(back.size(), 4u);
    auto pad = [](std::string s) {
        s.resize(kCaracTextWidth, ' ');
        return s;
    };
    EXPECT_EQ(back[0], pad(spanish));
    EXPECT_EQ(back[1], pad(""));
    EXPECT_EQ(back[2], full);
    EXPECT_EQ(back[3], std::string(kCaracTextWidth, 'Y'));
    EXPECT_EQ(read_texts(w, 21, "I4", 2).size(), 2u);
    // Fewer rows written: the rest keep their text.
    ASSERT_TRUE(write_texts(w, 21, "I4", {"NEW"}));
    back = read_texts(w, 21, "I4");
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back[0], pad("NEW"));
    EXPECT_EQ(back[2], full);
}

// Writes leave every other declarant's row as it was and release every lock they took: a second
// instance can lock each row of the group at once.
struct WriteCase {
    const char* name;
    bool amounts;
    int existing;   // rows of the group before the write
    int written;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class WriteEffects : public ModelTables, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteEffects, OnlyTheGroupChangesAndNoLockStaysHeld) {
    const WriteCase& c = GetParam();
    const TableDef& t = c.amounts ? kDatos : kCarac;
    const char* type = c.amounts ? "M1" : "CJ";
    // Neighbours in key order on both sides, including the declarant's own rows of another type.
    for (int n : {4, 40, 400, 41, 42, 5}) {
        for (int i = 0; i < 3; ++i) {
            if (c.amounts) add_datos(n, type, slots_of({static_cast<double>(n), static_cast<double>(i)}));
            else add_carac(n, type, std::to_string(n) + " line " + std::to_string(i));
        }
    }
    for (int i = 0; i < c.existing; ++i) {
        if (c.amounts) add_datos(41, "M2", slots_of({-1}));
        else add_carac(41, "CK", "old");
    }
    const std::vector<std::string> before = raw_rows(path(t));

    bool ok;
    if (c.amounts) {
        std::vector<Slots> rows;
        for (int i = 0; i < c.written; ++i) rows.push_back(filled(i * 1000));
        ok = write_amounts(w, 41, "M2", rows);
    } else {
        std::vector<std::string> rows;
        for (int i = 0; i < c.written; ++i) rows.push_back("new " + std::to_string(i));
        ok = write_texts(w, 41, "CK", rows);
    }
    ASSERT_TRUE(ok) << w.message();

    const std::vector<std::string> after = raw_rows(path(t));
    ASSERT_EQ(after.size(), before.size() + static_cast<size_t>(std::max(0, c.written - c.existing)));
    const std::string mine = key5(41, c.amounts ? "M2" : "CK");
    std::vector<long> group;
    for (size_t r = 0; r < after.size(); ++r) {
        bool in_group = after[r].compare(1, 5, mine) == 0;
        if (in_group) group.push_back(static_cast<long>(r) + 1);
        else EXPECT_EQ(after[r], before[r]) << "row " << r + 1 << " of another key changed";
    }
    ASSERT_EQ(group.size(), static_cast<size_t>(std::max(c.existing, c.written)));

    // This instance holds nothing ...
    Area& mine_area = *w.find(t.alias);
    for (long r : group) EXPECT_FALSE(mine_area.row_locked(r)) << "row " << r;
    EXPECT_FALSE(mine_area.file_locked());
    // ... and another instance gets every row of the group, and the file, at once.
    Workspace other;
    open_tables(other, dir.dir());
    ASSERT_TRUE(other.select(t.alias));
    for (long r : group) {
        ASSERT_TRUE(other.cur().go_to(r));
        EXPECT_TRUE(other.cur().lock_record()) << "row " << r << " still locked: " << other.message();
    }
    EXPECT_TRUE(other.cur().unlock());
    EXPECT_TRUE(other.cur().lock_file()) << other.message();
    EXPECT_TRUE(other.cur().unlock());
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteEffects,
                         ::testing::Values(WriteCase{"amounts_new_group", true, 0, 2}, WriteCase{"amounts_grow", true, 1, 4},
                                           WriteCase{"amounts_rewrite", true, 2, 2}, WriteCase{"amounts_fewer", true, 3, 1},
                                           WriteCase{"texts_new_group", false, 0, 5}, WriteCase{"texts_grow", false, 2, 5},
                                           WriteCase{"texts_fewer", false, 4, 2}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ModelTables, AWriteWaitsForARowAnotherInstanceHoldsAndThenCompletes) {
    ASSERT_TRUE(write_texts(w, 30, "IG", {"one", "two", "three"}));
    Workspace other;
    open_tables(other, dir.dir());
    other.select(kCarac.alias);
    ASSERT_TRUE(other.cur().seek(key5(30, "IG")));
    ASSERT_TRUE(other.cur().skip(1));
    ASSERT_TRUE(other.cur().lock_record());   // the second line, held by the other instance
    int pauses = 0;
    w.set_key_wait([&](double s) {
        EXPECT_EQ(s, 0.5);
        if (++pauses == 3) {
            EXPECT_TRUE(other.cur().unlock());
        }
        return 0;
    });
    ASSERT_TRUE(write_texts(w, 30, "IG", {"uno", "dos", "tres"}));
    EXPECT_EQ(pauses, 3);
    auto back = read_texts(w, 30, "IG");
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1].substr(0, 3), "dos");
}

TEST_F(ModelTables, AnAmountThatDoesNotFitChangesNothingAndLeavesNoLock) {
    ASSERT_TRUE(write_amounts(w, 2, "L1", {filled(1)}));
    const Slots before = read_amounts(w, 2, "L1", 1)[0];
    Slots big = filled(1);
    big[0] = 12345;   // would be written before the slot that does not fit
    big[5] = 1e15;
    EXPECT_FALSE(write_amounts(w, 2, "L1", {big}));
    EXPECT_EQ(read_amounts(w, 2, "L1", 1)[0], before);   // all or nothing
    Workspace other;
    open_tables(other, dir.dir());
    other.select(kDatos.alias);
    ASSERT_TRUE(other.cur().seek(key5(2, "L1")));
    EXPECT_TRUE(other.cur().lock_record()) << other.message();
    // The slot that did not fit is unchanged.
    EXPECT_EQ(read_amounts(other, 2, "L1", 1)[0][5], 6);
}

// While deleted rows are visible (the identification and list screens switch them on to reuse
// them), a reused deleted row is recalled: the data written into it must not stay invisible.
TEST_F(ModelTables, ReusingADeletedRowOfTheGroupRecallsIt) {
    add_carac(15, "I3", "characteristics");
    add_carac(15, "I3", "staff");
    add_carac(15, "I3", "old cause", true);
    add_datos(15, "D1", slots_of({1}), true);
    w.set_deleted_hidden(false);
    ASSERT_TRUE(write_texts(w, 15, "I3", {"characteristics", "staff", "new cause"}));
    ASSERT_TRUE(write_amounts(w, 15, "D1", {slots_of({2})}));
    w.set_deleted_hidden(true);
    auto texts = read_texts(w, 15, "I3");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2].substr(0, 9), "new cause");
    EXPECT_EQ(read_amounts(w, 15, "D1", 1)[0][0], 2);
    // No row was added: the deleted ones were reused.
    EXPECT_EQ(raw_rows(path(kCarac)).size(), 3u);
    EXPECT_EQ(raw_rows(path(kDatos)).size(), 1u);
}

// With deleted rows hidden, a deleted row inside a group is passed over and not reused.
TEST_F(ModelTables, WithDeletedRowsHiddenAGroupSkipsThemAndAppends) {
    add_carac(16, "I2", "first");
    add_carac(16, "I2", "gone", true);
    ASSERT_TRUE(write_texts(w, 16, "I2", {"first", "second"}));
    auto rows = raw_rows(path(kCarac));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][0], '*');
    EXPECT_EQ(rows[2].substr(6, 6), "second");
}

// The declarant rows the tests write: every field reaches the table, and a write that fails (a
// field EMPRE does not have) fails the test instead of leaving a row that looks complete.
TEST_F(ModelTables, TheTestsDeclarantRowReachesTheTableAndAFailedWriteFailsTheTest) {
    const long rec = tlvtest::add_declarant(w, {.n = 12, .texts = {{"NOMBRE", "FILA DE PRUEBA SL"}, {"ESTADO", "L "}},
                                                .dates = {{"PERINI", 2458485}}, .deleted = true});
    Area& e = w.cur();
    ASSERT_TRUE(e.go_to(rec));
    EXPECT_EQ(e.num("NUMERO"), 12);
    EXPECT_EQ(e.text("NOMBRE").substr(0, 17), "FILA DE PRUEBA SL");
    EXPECT_EQ(e.text("ESTADO"), "L ");
    EXPECT_EQ(e.date("PERINI"), 2458485);
    EXPECT_TRUE(e.deleted());
    EXPECT_FALSE(e.row_locked(rec));
    EXPECT_NONFATAL_FAILURE(tlvtest::add_declarant(w, {.n = 13, .texts = {{"NO_SUCH_FIELD", "X"}}}), "a write failed");
}

}  // namespace
}  // namespace tlv::model::testing
