// The row-list engine in-process: lists run on a started program with their keys queued in
// stages; the screen is kept whenever a stage's keys are used up, and the records are read back
// from CARAC afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "ui/context.h"
#include "ui/tables.h"
#include "entry/rowlist.h"
#include "model/layouts.h"
#include "runtime/console/console.h"
#include "tests/support/program.h"

namespace {

using tlv::db;
using tlv::prog;

constexpr int kDecl = 7;

std::string pad(std::string s, size_t n) {
    s.resize(n, ' ');
    return s;
}

std::string rtrim(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// n characters of a UTF-8 screen row from character col.
std::string utf8_sub(const std::string& s, int col, int n) {
    auto step = [&s](size_t i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        return c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    };
    size_t a = 0;
    for (int c = 0; c < col && a < s.size(); ++c) a += step(a);
    size_t b = a;
    for (int c = 0; c < n && b < s.size(); ++c) b += step(b);
    return s.substr(a, b - a);
}

// An officer's first record: NIF, name, then person, office, signs the return, signs the
// certificate, role at the meeting, signs the accounts.
std::string officer(const std::string& nif, const std::string& name, const std::string& flags) {
    return pad(nif, 10) + pad(name, 35) + flags;
}

// Office data: date, term, notary, 11 kept characters, province, address, 25 kept characters.
std::string office(const std::string& date, const std::string& term, const std::string& notary, const std::string& kept1,
                   const std::string& prov, const std::string& address, const std::string& kept2) {
    return date + pad(term, 2) + pad(notary, 15) + pad(kept1, 11) + pad(prov, 2) + pad(address, 15) + pad(kept2, 25);
}

// A partner: NIF, name, province, share, percentage, person, resident, representative.
std::string partner(const std::string& nif, const std::string& name, const std::string& prov, const std::string& share,
                    const std::string& pct, const std::string& marks) {
    return pad(nif, 10) + pad(name, 29) + prov + pad(share, 10) + pct + marks;
}

// The characters of a UTF-8 text.
size_t utf8_len(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

struct Rec {
    std::string text;   // TEXTO without its trailing blanks
    bool deleted;
    long recno;
};

struct Shot {
    std::vector<std::string> rows;
    long bells;
};

class RowList : public ::testing::Test {
protected:
    tlvtest::ProgramFixture fx;
    std::deque<std::string> stages_;
    std::vector<Shot> shots_;

    void SetUp() override {
        prog().MNUMERO = kDecl;
        add_empre(kDecl);
        tlv::set_deleted_hidden(false);   // as the callers do around a list
    }
    void TearDown() override { tlv::set_deleted_hidden(true); }

    static tlv::table::Area& area(const char* alias) {
        db().select(alias);
        return db().cur();
    }

    void add_empre(int n) {
        tlv::table::Area& a = area("EMPRE");
        ASSERT_TRUE(db().ADDREC(0));
        a.put_num("NUMERO", n);
        a.put_text("ESTADO", "- ");
        a.put_text("CUENTA", "- ");
        a.put_text("MEMORIA", "+ ");
        EXPECT_TRUE(a.unlock());
    }

    void add_carac(int n, const std::string& type, const std::string& text, bool deleted = false) {
        tlv::table::Area& a = area("CARAC");
        ASSERT_TRUE(db().ADDREC(0));
        a.put_num(1, n);
        a.put_text(2, type);
        a.put_text(3, text);
        if (deleted) {
            EXPECT_TRUE(a.delete_row());
        }
        EXPECT_TRUE(a.unlock());
    }

    void rewrite(long recno, const std::string& text, bool deleted = false) {
        tlv::table::Area& a = area("CARAC");
        EXPECT_TRUE(a.go_to(recno));
        ASSERT_TRUE(a.lock_record());
        a.put_text(3, text);
        if (deleted) {
            EXPECT_TRUE(a.delete_row());
        }
        EXPECT_TRUE(a.unlock());
    }

    // Every record of the declarant's type in index order, deleted ones included.
    std::vector<Rec> records(const std::string& type, int n = kDecl) {
        tlv::table::Workspace& w = db();
        const bool hidden = w.deleted_hidden();
        w.set_deleted_hidden(false);
        tlv::table::Area& a = area("CARAC");
        const std::string key = tlv::model::key5(n, type);
        std::vector<Rec> out;
        a.seek(key);
        while (!a.eof() && a.key().compare(0, 5, key) == 0) {
            out.push_back({rtrim(a.text(3)), a.deleted(), a.recno()});
            a.skip(1);
        }
        w.set_deleted_hidden(hidden);
        return out;
    }

    std::string status() {
        tlv::table::Area& a = area("EMPRE");
        a.seek(static_cast<double>(kDecl));
        return a.text("ESTADO") + "|" + a.text("CUENTA") + "|" + a.text("MEMORIA");
    }

    // Queues the keys in stages: when a stage's keys are used up and the program waits for
    // another, the screen is kept and the next stage is queued.
    void stage(std::vector<std::string> keys) {
        stages_.assign(keys.begin(), keys.end());
        shots_.clear();
        auto* backend = static_cast<tlv::MemoryBackend*>(&tlv::console().backend());
        backend->set_exhausted_handler([this, backend] {
            Shot s;
            for (int r = 0; r < 25; ++r) s.rows.push_back(fx.row(r));
            s.bells = fx.bells();
            shots_.push_back(s);
            if (stages_.empty()) {
                std::fprintf(stderr, "the list waited for a key after the last stage:\n");
                for (const auto& r : s.rows) std::fprintf(stderr, "|%s|\n", r.c_str());
                std::abort();
            }
            fx.keys(stages_.front());
            stages_.pop_front();
            return backend->read_key(-1);
        });
        fx.keys(stages_.front());
        stages_.pop_front();
    }

    std::string shot(size_t i, int row, int col, int n) const { return utf8_sub(shots_.at(i).rows.at(row), col, n); }
    long bells(size_t i) const { return shots_.at(i).bells; }

    // Positions the screen-text table as the callers of each list do, then runs the list with
    // its keys; every key must be used.
    bool run(const std::string& type, std::vector<std::string> keys, bool store_always = false) {
        std::string key = "NO";
        if (type == "I2") {
            tlv::F_TITULO("I ");
        } else if (type == "I4") {
            tlv::F_TITULO("I ");
            tlv::F_TITULO("NO");
            tlv::F_TITULO("NO");
        } else if (type == "P1") {
            tlv::F_TITULO("PA");
        } else if (type == "T1") {
            tlv::F_TITULO("TF");
        } else {
            key = type == "P2" ? "PA" : type;
        }
        stage(std::move(keys));
        const bool r = tlv::F_ENTRA(type, key, store_always);
        EXPECT_EQ(fx.keys_left(), 0u) << "keys left over";
        EXPECT_TRUE(stages_.empty()) << "stages left over";
        return r;
    }
};

// ---------------------------------------------------------------- officers

// Three officers stored; the second is deleted by blanking its NIF: two officers (four records)
// are stored in order and the two records left over are marked deleted. A later officer reuses
// them.
TEST_F(RowList, OfficerDeletedLeavesPairsInOrderAndLeftoverRecordsDeleted) {
    const std::string o1 = officer("B11111111", "UNO", "J1++P+"),
                      d1 = office("01-02-19", "5", "NOTARIA UNO", "KEEP-A", "28", "CALLE UNO", "TAIL-A");
    const std::string o2 = officer("B22222222", "DOS", "J2 +S "), d2 = office("02-03-18", "4", "NOTARIA DOS", "", "08", "CALLE DOS", "");
    const std::string o3 = officer("  1234567L", "TRES", "F3+ S "), d3 = office("03-04-17", "6", "NOTARIA TRES", "", "46", "CALLE TRES", "");
    add_carac(kDecl, "I2", "OTHER TYPE");
    for (const auto& t : {o1, d1, o2, d2, o3, d3}) add_carac(kDecl, "I4", t);
    add_carac(kDecl + 1, "I4", officer("B99999999", "OTHER DECLARANT", "J1++P+"));

    // "+" revises from row 1: Down to row 2, its NIF blanked; "-" on row 3; accepted.
    ASSERT_TRUE(run("I4", {"+{Down}", "{Ctrl-Y}{Enter}", "-{Enter}"}));
    // While row 2 was edited: the three officers at screen rows 8-10 and the movement help.
    EXPECT_EQ(shot(0, 8, 2, 10), "B11111111 ");
    EXPECT_EQ(shot(0, 9, 2, 10), "B22222222 ");
    EXPECT_EQ(shot(0, 10, 2, 10), "  1234567L");
    EXPECT_EQ(shot(0, 10, 56, 1) + shot(0, 10, 60, 1) + shot(0, 10, 64, 1) + shot(0, 10, 72, 1), "F3+S");
    EXPECT_EQ(shot(0, 21, 4, 19), "Movimiento Pantalla");
    // Row 2 left blank: gone from the window.
    EXPECT_EQ(shot(1, 9, 2, 10), std::string(10, ' '));
    EXPECT_EQ(shot(1, 10, 2, 10), "  1234567L");

    std::vector<Rec> rs = records("I4");
    ASSERT_EQ(rs.size(), 6u);
    const std::string expected[] = {o1, d1, o3, d3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rs[i].text, rtrim(expected[i])) << i;
        EXPECT_FALSE(rs[i].deleted) << i;
    }
    EXPECT_TRUE(rs[4].deleted);
    EXPECT_TRUE(rs[5].deleted);
    // Other declarants and types are untouched; the declaration is unfinished again.
    ASSERT_EQ(records("I4", kDecl + 1).size(), 1u);
    EXPECT_FALSE(records("I4", kDecl + 1)[0].deleted);
    EXPECT_EQ(records("I2")[0].text, "OTHER TYPE");
    EXPECT_EQ(status(), "  |  |  ");

    // A third officer added later takes the deleted records again instead of new ones.
    const long count = area("CARAC").reccount();
    ASSERT_TRUE(run("I4", {"+{Down}{Down}", "B33333333{Enter}CUATRO{Enter}F8", "{Enter} +S ", "-{Enter}"}));
    rs = records("I4");
    EXPECT_EQ(area("CARAC").reccount(), count);
    ASSERT_EQ(rs.size(), 6u);
    for (const Rec& r : rs) EXPECT_FALSE(r.deleted);
    EXPECT_EQ(rs[2].text, rtrim(o3));
    EXPECT_EQ(rs[4].text, rtrim(officer("B33333333", "CUATRO", "F8 +S ")));
    EXPECT_EQ(rs[5].text, "");   // its office data, blank: the recalled record rewritten
}

// Officers typed into an empty list: the office table while the code is typed, the office-data
// window after it, two records per officer; a NIF with the wrong letter is corrected once.
TEST_F(RowList, OfficersAddedToAnEmptyList) {
    ASSERT_TRUE(run("I4", {"B12345678{Enter}ALFA SL{Enter}J", "1", "{Enter}+ P+", "23A{Enter}", "{Enter}PEREZ JUAN{Enter}FR",
                           "{Enter}  S ", "-", "{Enter}"}));
    // The office table.
    EXPECT_EQ(shot(0, 6, 63, 15), "TABLA DE CARGOS");
    EXPECT_EQ(shot(0, 8, 63, 16), "1 ADMIN.UNICO   ");
    EXPECT_EQ(shot(0, 10, 63, 16), "3 ADMIN.MANCOMU.");
    EXPECT_EQ(shot(0, 17, 63, 16), "0 AUDITOR       ");
    EXPECT_EQ(shot(0, 18, 63, 16), "  SOLO SOCIO    ");
    EXPECT_EQ(shot(0, 19, 63, 16), "R REPRESENTANTE ");
    EXPECT_EQ(shot(0, 23, 4, 14), "Cargo s/ Tabla");
    // The office-data window, shown without editing.
    EXPECT_EQ(shot(1, 8, 55, 17), " DATOS DEL CARGO ");
    EXPECT_EQ(shot(1, 11, 49, 24), "Cargo   : ADMIN.UNICO   ");
    EXPECT_EQ(shot(1, 12, 49, 18), "Fecha       -  -  ");
    EXPECT_EQ(shot(1, 21, 50, 27), "¿VALE?  [ ] [+] Rev./[-] No");
    EXPECT_EQ(shot(1, 23, 4, 14), "              ");   // the office code's help is gone
    // Closed again: the row shows its fields.
    EXPECT_EQ(shot(2, 8, 56, 1) + shot(2, 8, 60, 1) + shot(2, 8, 64, 1) + shot(2, 8, 68, 1) + shot(2, 8, 72, 1) + shot(2, 8, 76, 1), "J1+ P+");
    // "23A" is rewritten as 23 with its letter T and kept in the field for a second Enter.
    EXPECT_EQ(shot(3, 9, 2, 10), "       23T");
    std::vector<Rec> rs = records("I4");
    ASSERT_EQ(rs.size(), 4u);
    EXPECT_EQ(rs[0].text, officer("B12345678", "ALFA SL", "J1+ P+"));
    EXPECT_EQ(rs[1].text, "");
    EXPECT_EQ(rs[2].text, rtrim(officer("       23T", "PEREZ JUAN", "FR  S ")));
    EXPECT_EQ(rs[3].text, "");
    EXPECT_EQ(status(), "  |  |  ");
}

TEST_F(RowList, EmptyOfficerListFinishedAtOnceWritesNothingButResetsStatus) {
    ASSERT_TRUE(run("I4", {"-", "{Enter}"}));
    EXPECT_EQ(shot(0, 23, 4, 12), "¿ CORRECTO ?");
    EXPECT_TRUE(records("I4").empty());
    EXPECT_EQ(status(), "  |  |  ");
}

// Values outside a field's list are refused with the warning and keep the cursor, so the next
// key goes to the same field.
TEST_F(RowList, OfficerFieldsRefuseValuesOutsideTheirLists) {
    ASSERT_TRUE(run("I4", {"B12345678{Enter}ALFA{Enter}", "X", "J", "Z", "1", "{Enter}", "S", "++", "X", "P ", "-{Enter}"}));
    // Shots: 0 at the person, 1 after "X", 2 after "J", 3 after "Z", 4 at the office-data
    // question, 5 after its answer, 6 after "S", 7 after "++", 8 after "X", 9 on the next row.
    for (int i : {1, 3, 6, 8}) EXPECT_EQ(bells(i) - bells(i - 1), 1) << i;   // refused
    for (int i : {2, 5, 7, 9}) EXPECT_EQ(bells(i) - bells(i - 1), 0) << i;   // taken
    std::vector<Rec> rs = records("I4");
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_EQ(rs[0].text, officer("B12345678", "ALFA", "J1++P"));
}

// The office-data dialog: a blank answer without revising keeps the stored data; "+" revises and
// a blank answer rebuilds it, keeping the characters it does not edit; Esc or "-" keep it.
TEST_F(RowList, OfficeDataDialog) {
    const std::string stored = office("15-06-18", "5", "NOTARIA VIEJA", "KEPT-ELEVEN", "28", "CALLE VIEJA", "KEPT-TWENTY-FIVE-CHARS!!");
    add_carac(kDecl, "I4", officer("B11111111", "UNO", "J3+ P+"));
    add_carac(kDecl, "I4", stored);
    const std::string edits = "+010719" "7{Enter}{Ctrl-Y}NUEVA{Enter}{Ctrl-Y}AVDA NUEVA{Enter}41";
    struct Case {
        const char* name;
        std::vector<std::string> dialog;   // keys once the office-data question is first asked
        std::string expected;
    };
    const Case cases[] = {
        {"shown and accepted", {"{Enter}"}, stored},
        {"revised and accepted", {edits, "{Enter}"},
         office("01-07-19", "7", "NUEVA", "KEPT-ELEVEN", "41", "AVDA NUEVA", "KEPT-TWENTY-FIVE-CHARS!!")},
        {"revised, then Esc", {"+010719{Esc}"}, stored},
        {"revised and answered -", {edits, "-"}, stored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Revise the list, Enter through NIF, name and person, type office code 3; after the
        // dialog, Enter through the four signature fields and finish.
        std::vector<std::string> keys = {"+{Enter}{Enter}{Enter}3"};
        keys.insert(keys.end(), c.dialog.begin(), c.dialog.end());
        keys.push_back("{Enter}{Enter}{Enter}{Enter}");
        keys.push_back("-");
        keys.push_back("{Enter}");
        ASSERT_TRUE(run("I4", keys));
        EXPECT_EQ(shot(0, 11, 49, 24), "Cargo   : ADMIN.MANCOMU.");
        EXPECT_EQ(shot(0, 12, 59, 8), "15-06-18");
        EXPECT_EQ(shot(0, 14, 59, 15), "NOTARIA VIEJA  ");
        // The dialog closed, the officer's row goes on with its next field.
        EXPECT_EQ(shot(c.dialog.size(), 23, 4, 18), "Firma I.Sociedades");
        EXPECT_NE(shot(c.dialog.size(), 11, 49, 9), "Cargo   :");
        std::vector<Rec> rs = records("I4");
        ASSERT_EQ(rs.size(), 2u);
        EXPECT_EQ(rs[0].text, officer("B11111111", "UNO", "J3+ P+"));
        EXPECT_EQ(rs[1].text, rtrim(c.expected));
        rewrite(rs[1].recno, stored);
    }
}

// ---------------------------------------------------------------- moving in the list

TEST_F(RowList, PagingThroughTwentyFiveActivities) {
    char buf[64];
    for (int i = 1; i <= 25; ++i) {
        std::snprintf(buf, sizeof buf, "ACTIVIDAD %02d", i);
        add_carac(kDecl, "I2", pad(buf, 50) + "A" + std::to_string(1000 + i));
    }
    std::string ten_downs;
    for (int i = 0; i < 10; ++i) ten_downs += "{Down}";
    ASSERT_FALSE(run("I2", {"", "+{Up}{Down}{Down}", "{PgDn}", ten_downs, "{PgUp}", "{Up}", "{PgDn}{PgDn}{PgDn}", "-", "-"}));
    auto top = [this](size_t i) { return shot(i, 8, 2, 12); };
    auto bottom = [this](size_t i) { return shot(i, 17, 2, 12); };
    // Shown: rows 1-10 at screen rows 8-17, the activity code at column 68.
    EXPECT_EQ(top(0), "ACTIVIDAD 01");
    EXPECT_EQ(bottom(0), "ACTIVIDAD 10");
    EXPECT_EQ(shot(0, 8, 68, 6), "A1001 ");
    // Up on row 1 stays there; two Downs reach row 3.
    EXPECT_EQ(top(1), "ACTIVIDAD 01");
    // PgDn on row 3 moves to row 10, shown at the top of the window.
    EXPECT_EQ(top(2), "ACTIVIDAD 10");
    EXPECT_EQ(bottom(2), "ACTIVIDAD 19");
    // Ten Downs from row 10 at the top: row 20, the window scrolled to rows 11-20.
    EXPECT_EQ(top(3), "ACTIVIDAD 11");
    EXPECT_EQ(bottom(3), "ACTIVIDAD 20");
    // PgUp from row 20 at window position 10 goes back 18 rows, to row 2 at the top; Up from
    // there scrolls the window down to row 1.
    EXPECT_EQ(top(4), "ACTIVIDAD 02");
    EXPECT_EQ(bottom(4), "ACTIVIDAD 11");
    EXPECT_EQ(top(5), "ACTIVIDAD 01");
    EXPECT_EQ(bottom(5), "ACTIVIDAD 10");
    // PgDn stops at the last row; the window below it shows empty rows.
    EXPECT_EQ(top(6), "ACTIVIDAD 25");
    EXPECT_EQ(shot(6, 9, 2, 10), std::string(10, ' '));
    // Discarded: nothing changed.
    EXPECT_EQ(records("I2").size(), 25u);
    EXPECT_EQ(status(), "- |- |+ ");
}

TEST_F(RowList, EmptyRowsInTheMiddleAreNotStored) {
    add_carac(kDecl, "I2", pad("UNICA", 50) + "A0001");
    ASSERT_TRUE(run("I2", {"+{Down}{Down}", "NUEVA ACTIVIDAD{Enter}b0002{Enter}", "-", "{Enter}"}));
    std::vector<Rec> rs = records("I2");
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_EQ(rs[0].text, pad("UNICA", 50) + "A0001");
    EXPECT_EQ(rs[1].text, pad("NUEVA ACTIVIDAD", 50) + "B0002");
    EXPECT_EQ(status(), "  |  |  ");
}

TEST_F(RowList, DiscardingEscapingOrAcceptingUnrevisedWritesNothing) {
    add_carac(kDecl, "I2", pad("UNICA", 50) + "A0001");
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        bool result;
    };
    const Case cases[] = {
        {"Esc while editing", {"+{Ctrl-Y}OTRA{Enter}", "{Esc}"}, false},
        {"- at the question", {"+{Ctrl-Y}OTRA{Down}", "-", "-"}, false},
        {"accepted without revising", {"{Enter}"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run("I2", c.keys), c.result);
        std::vector<Rec> rs = records("I2");
        ASSERT_EQ(rs.size(), 1u);
        EXPECT_EQ(rs[0].text, pad("UNICA", 50) + "A0001");
        EXPECT_EQ(status(), "- |- |+ ");
    }
}

// ---------------------------------------------------------------- related-party operations

TEST_F(RowList, RelatedPartyOperationKindIsExactlyOneOfTheListedCodes) {
    struct Case {
        const char* typed;
        bool accepted;
    };
    const Case cases[] = {{"14", false}, {"21", false}, {"01", false}, {" 2", false}, {"  ", false}, {"0 ", false},
                          {"10", true},  {"1 ", true},  {"9 ", true},  {"13", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("kind \"") + c.typed + "\"");
        const long before = fx.bells();
        std::vector<std::string> keys = {"OPE1{Enter}FNOMBRE{Enter}A28" + std::string(c.typed)};
        if (!c.accepted) keys.push_back("5 ");
        keys.push_back("I1A500{Enter}-");
        keys.push_back("{Enter}");
        ASSERT_TRUE(run("VI", keys));
        // After the kind: the next field's help when it was taken; refused, the warning and
        // the kind's help still there.
        if (c.accepted) {
            EXPECT_EQ(shot(0, 23, 4, 21), "[I] Ingreso /[P] Pago");
        } else {
            EXPECT_EQ(shot(0, 23, 4, 15), "Tipo Operación ");
            EXPECT_EQ(bells(0) - before, 1);
            EXPECT_EQ(bells(1) - bells(0), 0);
        }
        std::vector<Rec> rs = records("VI");
        ASSERT_EQ(rs.size(), 1u);
        const std::string t = pad(rs[0].text, 60);
        EXPECT_EQ(t.substr(0, 15), pad("OPE1", 15));
        EXPECT_EQ(t.substr(15, 26), pad("NOMBRE", 26));
        EXPECT_EQ(t.substr(41, 2), "28");
        EXPECT_EQ(t.substr(43, 10), "    500.00");
        EXPECT_EQ(t.substr(53, 2), "FA");
        EXPECT_EQ(t.substr(55, 2), c.accepted ? std::string(c.typed) : "5 ");
        EXPECT_EQ(t.substr(57, 3), "I1A");
        // The next case starts from an empty list again (and reuses this record).
        rewrite(rs[0].recno, "", true);
    }
}

// ---------------------------------------------------------------- amounts in their slots

// List amounts are stored in 10 characters with 2 decimals: a value that does not fit is refused
// on the field with a message naming the range, never stored cut or starred.
TEST_F(RowList, AmountThatDoesNotFitItsSlotIsRefused) {
    struct Case {
        const char* typed;
        const char* stored;   // nullptr: refused
    };
    const Case cases[] = {
        {"10000000{Enter}", nullptr}, {"99999999.99", nullptr}, {"-1000000{Enter}", nullptr},
        {"9999999.99", "9999999.99"}, {"-999999.99", "-999999.99"}, {"0{Enter}", "          "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const long before = fx.bells();
        std::vector<std::string> keys = {std::string("B1{Enter}ENTIDAD{Enter}28") + c.typed};
        if (!c.stored) keys.push_back("1234.5{Enter}");
        keys.push_back("12.5{Enter}-");
        keys.push_back("{Enter}");
        ASSERT_TRUE(run("P1", keys));
        if (!c.stored) {
            EXPECT_EQ(bells(0) - before, 1);
            EXPECT_EQ(shot(0, 23, 4, 63), "¡ CIFRA FUERA DE LÍMITES ! Admite de -999,999.99 a 9,999,999.99");
        }
        std::vector<Rec> rs = records("P1");
        ASSERT_EQ(rs.size(), 1u);
        const std::string t = pad(rs[0].text, 63);
        EXPECT_EQ(t.substr(0, 10), pad("B1", 10));
        EXPECT_EQ(t.substr(10, 35), pad("ENTIDAD", 35));
        EXPECT_EQ(t.substr(45, 2), "28");
        EXPECT_EQ(t.substr(47, 10), c.stored ? c.stored : "   1234.50");
        EXPECT_EQ(t.substr(57, 6), " 12.50");
        rewrite(rs[0].recno, "", true);
    }
}

// The holders' list: amounts and percentages in their slots, the two percentages of the whole
// list in the first stored row, kept there when the first row is deleted.
TEST_F(RowList, HoldersWithTheListPercentages) {
    ASSERT_TRUE(run("P2", {"B11111111{Enter}XJSOCIO UNO{Enter}281500.5{Enter}25{Enter}", "B22222222{Enter} FSOCIA DOS{Enter}0875{Enter}{Enter}",
                           "-", "12.5{Enter}3{Enter}", "{Enter}"}));
    EXPECT_EQ(shot(0, 8, 2, 10), "B11111111 ");
    EXPECT_EQ(shot(0, 8, 14, 1) + shot(0, 8, 18, 1), "XJ");
    EXPECT_EQ(shot(0, 8, 21, 29), pad("SOCIO UNO", 29));
    EXPECT_EQ(shot(0, 8, 55, 2), "28");
    EXPECT_EQ(shot(0, 8, 59, 12), "    1,500.50");
    EXPECT_EQ(shot(0, 8, 72, 6), " 25.00");
    EXPECT_EQ(shot(2, 23, 4, 16), "[+] Calculadora ");
    const std::string first = "B11111111 " + pad("SOCIO UNO", 29) + "28" + "   1500.50" + " 25.00" + "JX" + " 12.50" + "  3.00";
    const std::string second = "B22222222 " + pad("SOCIA DOS", 29) + "08" + "     75.00" + "      " + "F";
    std::vector<Rec> rs = records("P2");
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_EQ(rs[0].text, first);
    EXPECT_EQ(rs[1].text, second);
    // ESTADO only: the holders do not touch the accounts' status.
    EXPECT_EQ(status(), "  |- |+ ");

    // The first holder deleted: the list percentages move to the row stored first.
    ASSERT_TRUE(run("P2", {"", "+{Ctrl-Y}{Enter}-", "{Enter}{Enter}", "{Enter}"}));
    EXPECT_EQ(shot(0, 19, 72, 6), " 12.50");
    EXPECT_EQ(shot(0, 20, 72, 6), "  3.00");
    rs = records("P2");
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_EQ(rs[0].text, pad(second, 59) + " 12.50" + "  3.00");
    EXPECT_TRUE(rs[1].deleted);
}

// A holding's percentage lies between 0 and 100: a larger one is refused on the field with a
// message, and the holdings (each of another entity's capital) are not summed.
TEST_F(RowList, HoldingPercentageAbove100IsRefused) {
    struct Case {
        const char* typed;
        const char* stored;   // nullptr: refused, then 25 is typed
    };
    const Case cases[] = {{"100{Enter}", "100.00"}, {"99.99{Enter}", " 99.99"}, {"150{Enter}", nullptr}, {"100.5{Enter}", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const long before = fx.bells();
        std::vector<std::string> keys = {std::string("B1{Enter}ENTIDAD{Enter}281000{Enter}") + c.typed};
        if (!c.stored) keys.push_back("25{Enter}");
        keys.push_back("-");
        keys.push_back("{Enter}");
        ASSERT_TRUE(run("P1", keys));
        EXPECT_EQ(bells(0) - before, c.stored ? 0 : 1);
        if (!c.stored) EXPECT_EQ(shot(0, 23, 4, 49), "¡ PORCENTAJE FUERA DE LÍMITES ! Admite de 0 a 100");
        std::vector<Rec> rs = records("P1");
        ASSERT_EQ(rs.size(), 1u);
        EXPECT_EQ(pad(rs[0].text, 63).substr(57, 6), c.stored ? c.stored : " 25.00");
        rewrite(rs[0].recno, "", true);
    }
    // Two holdings of 60 % each, in two entities: both taken.
    const long before = fx.bells();
    ASSERT_TRUE(run("P1", {"B1{Enter}UNA{Enter}281000{Enter}60{Enter}B2{Enter}OTRA{Enter}281000{Enter}60{Enter}", "-", "{Enter}"}));
    EXPECT_EQ(bells(0), before);
    std::vector<Rec> rs;
    for (const Rec& r : records("P1"))
        if (!r.deleted) rs.push_back(r);
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_EQ(pad(rs[1].text, 63).substr(57, 6), " 60.00");
}

// The holders of the capital: a percentage above 100, or one that takes the holders' percentages
// with the two of the rest of the partners above 100, is refused with a message.
TEST_F(RowList, HoldersPercentagesAbove100AreRefused) {
    ASSERT_TRUE(run("P2", {"B11111111{Enter}XJSOCIO UNO{Enter}281500.5{Enter}60{Enter}",
                           "B22222222{Enter} FSOCIA DOS{Enter}0875{Enter}150{Enter}", "50{Enter}", "30{Enter}", "-",
                           "20{Enter}", "10{Enter}", "0{Enter}", "{Enter}"}));
    struct Step {
        size_t shot;
        long bells;
        const char* said;   // the message line, nullptr: not looked at
    };
    const Step steps[] = {
        {1, 1, "¡ PORCENTAJE FUERA DE LÍMITES ! Admite de 0 a 100"},   // 150 alone
        {2, 1, "¡ LOS PORCENTAJES SUMAN MÁS DEL 100 % !"},             // 60 + 50
        {3, 0, nullptr},                                               // 60 + 30
        {5, 1, "¡ LOS PORCENTAJES SUMAN MÁS DEL 100 % !"},             // 90 + 20 of the rest
        {6, 0, nullptr},                                               // 90 + 10
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.shot);
        EXPECT_EQ(bells(st.shot) - bells(st.shot - 1), st.bells);
        if (st.said) EXPECT_EQ(shot(st.shot, 23, 4, static_cast<int>(utf8_len(st.said))), st.said);
    }
    std::vector<Rec> rs = records("P2");
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_EQ(pad(rs[0].text, 71).substr(51, 6), " 60.00");
    EXPECT_EQ(pad(rs[0].text, 71).substr(59, 6), " 10.00");
    EXPECT_EQ(pad(rs[1].text, 71).substr(51, 6), " 30.00");
}

// ---------------------------------------------------------------- partners of a transparent entity

TEST_F(RowList, PartnersSharesTotalsAndPercentagesStored) {
    prog().M_BASETRAN = 10000;
    ASSERT_TRUE(run("T1", {"B11111111{Enter} JRUNO{Enter}2860{Enter}", "B22222222{Enter}XJXDOS{Enter}0830{Enter}",
                           "B33333333{Enter} FRTRES{Enter}2820{Enter}", "150{Enter}", "10{Enter}", "-", "{Enter}"}));
    // Opening an empty list: the unidentified line with the whole base.
    EXPECT_EQ(shot(0, 19, 24, 23), "SOCIOS NO IDENTIFICADOS");
    // 60 and 30 percent: shares 6,000.00 and 3,000.00, unidentified 1,000.00 and 10.0000.
    EXPECT_EQ(shot(1, 8, 57, 12) + shot(1, 8, 70, 8), "    6,000.00 60.0000");
    EXPECT_EQ(shot(1, 9, 57, 12) + shot(1, 9, 70, 8), "    3,000.00 30.0000");
    EXPECT_EQ(shot(1, 19, 57, 21), "    1,000.00  10.0000");
    // 20 more percent makes the total 110: refused; 150 alone: refused; 10 taken.
    EXPECT_EQ(bells(2) - bells(1), 1);
    EXPECT_EQ(bells(3) - bells(2), 1);
    EXPECT_EQ(bells(4) - bells(3), 0);
    EXPECT_EQ(shot(4, 10, 57, 12) + shot(4, 10, 70, 8), "    1,000.00 10.0000");
    EXPECT_EQ(shot(4, 19, 57, 21), "        0.00   0.0000");

    std::vector<Rec> rs = records("T1");
    ASSERT_EQ(rs.size(), 3u);
    EXPECT_EQ(rs[0].text, partner("B11111111", "UNO", "28", "   6000.00", " 60.0000", "JR"));
    EXPECT_EQ(rs[1].text, partner("B22222222", "DOS", "08", "   3000.00", " 30.0000", "JXX"));
    EXPECT_EQ(rs[2].text, partner("B33333333", "TRES", "28", "   1000.00", " 10.0000", "FR"));
    EXPECT_EQ(prog().M_RESITRAN, 70);
    EXPECT_EQ(prog().M_NORETRAN, 30);
    EXPECT_EQ(prog().M_NOIDTRAN, 0);
}

// The liquidation stores the partners even when they are accepted without revising: the shares
// follow the current base and the resident / non-resident / unidentified percentages are set.
TEST_F(RowList, PartnersStoredAlwaysSetTheResidencePercentages) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> rows;   // percentage text, resident mark
        double resident, non_resident, unidentified;
    };
    const Case cases[] = {
        {{{" 60.0000", "R"}, {" 30.0000", "X"}}, 60, 30, 10},
        {{{" 80.0000", "R"}, {" 50.0000", "X"}}, 80, 20, 0},      // stored above 100: limited
        {{{"150.0000", "R"}}, 100, 0, 0},
        {{{" 20.0000", "X"}, {" 30.0000", " "}}, 0, 20, 80},
        {{{" 33.3333", "R"}, {" 33.3333", "R"}, {" 33.3334", "X"}}, 66.6666, 33.3334, 0},
    };
    prog().M_BASETRAN = 20000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.front().first);
        std::vector<long> recnos;
        for (const auto& [pct, mark] : c.rows) add_carac(kDecl, "T1", partner("B1", "SOCIO", "28", "", pct, "J" + mark));
        prog().M_RESITRAN = prog().M_NORETRAN = prog().M_NOIDTRAN = -1;
        ASSERT_TRUE(run("T1", {"{Enter}"}, /*store_always=*/true));
        EXPECT_DOUBLE_EQ(prog().M_RESITRAN, c.resident);
        EXPECT_DOUBLE_EQ(prog().M_NORETRAN, c.non_resident);
        EXPECT_DOUBLE_EQ(prog().M_NOIDTRAN, c.unidentified);
        std::vector<Rec> rs;
        for (const Rec& r : records("T1"))
            if (!r.deleted) rs.push_back(r);
        ASSERT_EQ(rs.size(), c.rows.size());
        // The share of the first partner from the current base.
        const double share = 20000 * std::stod(c.rows[0].first) / 100;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%10.2f", share);
        EXPECT_EQ(pad(rs[0].text, 60).substr(41, 10), std::string(buf));
        for (const Rec& r : rs) rewrite(r.recno, "", true);
    }
    // Not asked to store: accepted without revising writes nothing.
    add_carac(kDecl, "T1", partner("B1", "SOCIO", "28", "", " 60.0000", "JR"));
    prog().M_RESITRAN = -1;
    ASSERT_TRUE(run("T1", {"{Enter}"}));
    EXPECT_EQ(prog().M_RESITRAN, -1);
    EXPECT_EQ(pad(records("T1").back().text, 60).substr(41, 10), std::string(10, ' '));
}

// A partner's share is computed from the base: one too wide for its 10-character slot is stored
// blank (the pages compute it again from the base), never cut or starred.
TEST_F(RowList, PartnerShareTooWideForItsSlotIsStoredBlank) {
    prog().M_BASETRAN = 50000000;
    add_carac(kDecl, "T1", partner("B1", "SOCIO", "28", "", " 30.0000", "JR"));
    add_carac(kDecl, "T1", partner("B2", "SOCIA", "08", "", "  1.0000", "JX"));
    ASSERT_TRUE(run("T1", {"", "{Enter}"}, /*store_always=*/true));
    EXPECT_EQ(shot(0, 8, 57, 12), "15000,000.00");   // shown in full on the screen
    std::vector<Rec> rs = records("T1");
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_EQ(rs[0].text, partner("B1", "SOCIO", "28", "", " 30.0000", "JR"));
    EXPECT_EQ(rs[1].text, partner("B2", "SOCIA", "08", " 500000.00", "  1.0000", "JX"));
}

// A percentage whose share of the base would not fit the share's place in the record is refused
// on the field with the limits the place holds; a smaller one is taken.
TEST_F(RowList, PartnerShareTooWideIsRefusedOnThePercentage) {
    prog().M_BASETRAN = 50000000;
    ASSERT_TRUE(run("T1", {"B11111111{Enter} JRUNO{Enter}2860{Enter}", "10{Enter}", "-", "{Enter}"}));
    // 60 % of 50,000,000 is 30,000,000.00: more than the ten characters of the share hold.
    EXPECT_EQ(bells(1) - bells(0), 0);   // 10 % is taken without a warning
    EXPECT_NE(shot(0, 23, 0, 80).find("¡ CIFRA FUERA DE LÍMITES ! Admite de -999,999.99 a 9,999,999.99"), std::string::npos)
        << shot(0, 23, 0, 80);
    std::vector<Rec> rs = records("T1");
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(rs[0].text, partner("B11111111", "UNO", "28", "5000000.00", " 10.0000", "JR"));
}

}  // namespace
