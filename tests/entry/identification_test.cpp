// The identification screens in process: the general data screen (discarding, storing, the period
// and tax-number checks, the mandatory fields of a new declarant), the characteristics screen (the
// flags, the regime dialogs, the cause lines) and the sequence's handling of deleted rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "declarants.h"
#include "ui/context.h"
#include "ui/tables.h"
#include "entry/identification.h"
#include "model/layouts.h"
#include "program.h"
#include "runtime/console/console.h"
#include "runtime/format/format.h"

using namespace tlv;

namespace {

constexpr int kDecl = 12;

std::string rtrim(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::string repeat(const std::string& k, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += k;
    return s;
}

// The characteristics screen reads 22 flags, 14 staff values, the date, flag 19 and two cause lines.
const std::string kFlagsThrough = repeat("{Enter}", 21);   // every flag after the regime code
const std::string kStaffThrough = repeat("{Enter}", 14);
const std::string kRestThrough = repeat("{Enter}", 4);      // date, flag 19, two cause lines

struct Rec {
    std::string text;
    bool deleted;
};

class Identification : public ::testing::Test {
protected:
    tlvtest::ProgramFixture fx;
    std::deque<std::string> stages_;
    std::vector<std::vector<std::string>> shots_;
    std::vector<long> shot_bells_;

    static table::Area& area(const char* alias) {
        db().select(alias);
        return db().cur();
    }

    // A declarant row with the given character fields; it becomes the current declarant.
    long add_declarant(int n, std::map<std::string, std::string> fields, bool deleted = false) {
        return tlvtest::add_declarant(db(), {.n = n,
                                             .texts = std::move(fields),
                                             .dates = {{"PERINI", Date::from_ymd(2019, 1, 1).jd},
                                                       {"PERFIN", Date::from_ymd(2019, 12, 31).jd}},
                                             .deleted = deleted});
    }

    void select_declarant(int n, long recno) {
        Program& p = prog();
        table::Area& e = area("EMPRE");
        EXPECT_TRUE(e.go_to(recno));
        p.MNUMERO = n;
        p.MREGISLIS = recno;
        p.MNOMBRE = e.text("NOMBRE");
        p.MPERINI = Date{e.date("PERINI")};
        p.MPERFIN = Date{e.date("PERFIN")};
    }

    void add_carac(int n, const std::string& type, const std::string& text, bool deleted = false) {
        table::Area& a = area("CARAC");
        ASSERT_TRUE(db().ADDREC(0));
        a.put_num(1, n);
        a.put_text(2, type);
        a.put_text(3, text);
        if (deleted) {
            EXPECT_TRUE(a.delete_row());
        }
        EXPECT_TRUE(a.unlock());
    }

    std::vector<Rec> records(const std::string& type, int n = kDecl) {
        table::Workspace& w = db();
        const bool hidden = w.deleted_hidden();
        w.set_deleted_hidden(false);
        table::Area& a = area("CARAC");
        const std::string key = model::key5(n, type);
        std::vector<Rec> out;
        a.seek(key);
        while (!a.eof() && a.key().compare(0, 5, key) == 0) {
            out.push_back({rtrim(a.text(3)), a.deleted()});
            a.skip(1);
        }
        w.set_deleted_hidden(hidden);
        return out;
    }

    std::string field(const char* name, int n = kDecl) {
        table::Area& e = area("EMPRE");
        e.seek(static_cast<double>(n));
        return e.text(name);
    }
    long date_field(const char* name) {
        table::Area& e = area("EMPRE");
        e.seek(static_cast<double>(kDecl));
        return e.date(name);
    }

    // Keys in stages: when a stage is used up and the program waits for another key, the screen
    // (and the bell count) is kept and the next stage is queued.
    void stage(std::vector<std::string> keys) {
        stages_.assign(keys.begin(), keys.end());
        shots_.clear();
        shot_bells_.clear();
        auto* backend = static_cast<MemoryBackend*>(&console().backend());
        backend->set_exhausted_handler([this, backend] {
            std::vector<std::string> rows;
            for (int r = 0; r < 25; ++r) rows.push_back(fx.row(r));
            shots_.push_back(rows);
            shot_bells_.push_back(fx.bells());
            if (stages_.empty()) {
                std::fprintf(stderr, "the screen waited for a key after the last stage:\n");
                for (const auto& r : rows) std::fprintf(stderr, "|%s|\n", r.c_str());
                std::abort();
            }
            fx.keys(stages_.front());
            stages_.pop_front();
            return backend->read_key(-1);
        });
        fx.keys(stages_.front());
        stages_.pop_front();
    }
    void all_keys_used() {
        EXPECT_EQ(fx.keys_left(), 0u) << "keys left over";
        EXPECT_TRUE(stages_.empty()) << "stages left over";
    }
    // n characters at (row, col) of the screen kept at the end of stage i.
    std::string shot(size_t i, int row, int col, int n) const {
        const std::string& s = shots_.at(i).at(row);
        auto step = [&s](size_t k) {
            const unsigned char c = static_cast<unsigned char>(s[k]);
            return c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        };
        size_t a = 0;
        for (int c = 0; c < col && a < s.size(); ++c) a += step(a);
        size_t b = a;
        for (int c = 0; c < n && b < s.size(); ++c) b += step(b);
        return s.substr(a, b - a);
    }

    // Runs the characteristics screen as the sequence does (text table on the block before it).
    bool run_characteristics(std::vector<std::string> keys) {
        set_deleted_hidden(false);
        F_TITULO("I ");
        F_TITULO("NO");
        stage(std::move(keys));
        const bool r = F_DATOS3();
        set_deleted_hidden(true);
        all_keys_used();
        return r;
    }
};

// The first characteristics row with characters at 1-based positions.
std::string i3(std::map<int, std::string> at) {
    std::string t(77, ' ');
    for (const auto& [pos, s] : at) t.replace(pos - 1, s.size(), s);
    return t;
}

}  // namespace

// ---- general data

TEST_F(Identification, DiscardingGivesBackTheStoredNameAndPeriod) {
    struct Case {
        const char* how;
        std::string keys;
    };
    // Revise, change both dates and the name, then leave without storing.
    const std::string edit = "+" + repeat("{Enter}", 3) + "010219" + "310120" + "2{Enter}" + "{Enter}" + "OTRO NOMBRE{Enter}";
    const Case cases[] = {
        {"Esc in a later group", edit + "{Enter}{Esc}"},
        {"- at the question", edit + repeat("{Enter}", 13) + "-"},
    };
    for (const Case& c : cases) {
        const long rec = add_declarant(kDecl, {{"NOMBRE", "ALFA SA"}, {"NIF", "B12345678"}, {"PERIODO", "1"}, {"ESTADO", "L "}});
        select_declarant(kDecl, rec);
        stage({c.keys});
        EXPECT_FALSE(F_DATOS1()) << c.how;
        all_keys_used();
        Program& p = prog();
        EXPECT_EQ(rtrim(p.MNOMBRE), "ALFA SA") << c.how;
        EXPECT_EQ(p.MPERINI, Date::from_ymd(2019, 1, 1)) << c.how;
        EXPECT_EQ(p.MPERFIN, Date::from_ymd(2019, 12, 31)) << c.how;
        EXPECT_EQ(rtrim(field("NOMBRE")), "ALFA SA") << c.how;
        EXPECT_EQ(field("ESTADO"), "L ") << c.how;
        // Delete it for the next case.
        table::Area& e = area("EMPRE");
        EXPECT_TRUE(e.go_to(rec));
        ASSERT_TRUE(e.lock_record());
        EXPECT_TRUE(e.delete_row());
        EXPECT_TRUE(e.unlock());
    }
}

TEST_F(Identification, AcceptedUnrevisedWritesNothing) {
    const long rec = add_declarant(kDecl, {{"NOMBRE", "ALFA SA"}, {"NIF", "B12345678"}, {"ESTADO", "L "}, {"CUENTA", "- "}});
    select_declarant(kDecl, rec);
    stage({"{Enter}"});
    EXPECT_TRUE(F_DATOS1());
    all_keys_used();
    EXPECT_EQ(field("ESTADO"), "L ");
    EXPECT_EQ(field("CUENTA"), "- ");
    // The stored values were shown.
    EXPECT_EQ(fx.at(12, 2, 10), "B12345678 ");
    EXPECT_EQ(fx.at(12, 13, 7), "ALFA SA");
    EXPECT_EQ(fx.at(6, 69, 8), "01-01-19");
}

TEST_F(Identification, RevisedDataAreStoredAndTheStatusReset) {
    const long rec = add_declarant(kDecl, {{"NOMBRE", "ALFA SA"}, {"NIF", "B12345678"}, {"PERIODO", "1"}, {"JURIDICA", "+"},
                                           {"ESTADO", "L "}, {"CUENTA", "- "}, {"MEMORIA", "+ "}, {"CARACTER", "R "}});
    select_declarant(kDecl, rec);
    // A field filled to its last position is left without Enter.
    stage({"+"                                       // revise
           "madrid{Enter}centro{Enter}28001"         // delegation, administration, code (upper case)
           "{Enter}{Enter}{Enter}6201"               // period as it was, activity code
           "{Ctrl-Y}1234567{Enter}",                 // a personal NIF without its letter: corrected, refused once
           "{Enter}{Ctrl-Y}beta sl{Enter}"           // second Enter accepts; the new name
           "CLMAYOR{Enter}1{Enter}{Enter}{Enter}{Enter}{Enter}"
           "MADRID{Enter}MADRID{Enter}28001"
           "100{Enter}20{Enter}M-1234{Enter}"
           "{Enter}"});                              // accept
    EXPECT_TRUE(F_DATOS1());
    all_keys_used();
    EXPECT_EQ(shot(0, 12, 2, 10), "  1234567L");   // the corrected NIF shown for a second Enter
    EXPECT_EQ(field("NIF"), "  1234567L");
    EXPECT_EQ(rtrim(field("NOMBRE")), "BETA SL");
    EXPECT_EQ(rtrim(field("DELEG")), "MADRID");
    EXPECT_EQ(rtrim(field("ADMIN")), "CENTRO");
    EXPECT_EQ(field("CODIGADM"), "28001");
    EXPECT_EQ(field("CNAE"), "6201");
    EXPECT_EQ(rtrim(field("NOMBRVIA")), "MAYOR");
    EXPECT_EQ(field("CODIGPOS"), "28001");
    EXPECT_EQ(rtrim(field("HOJA")), "M-1234");
    EXPECT_EQ(field("JURIDICA"), "+");   // written back unchanged
    EXPECT_EQ(field("ESTADO") + field("CUENTA") + field("MEMORIA"), "      ");
    EXPECT_EQ(field("CARACTER"), "R ");
    EXPECT_EQ(rtrim(prog().MNOMBRE), "BETA SL");
    EXPECT_EQ(fx.at(1, 21, 7), "BETA SL");   // the header line shows the stored name
}

TEST_F(Identification, PeriodChecks) {
    const long rec = add_declarant(kDecl, {{"NOMBRE", "ALFA SA"}, {"NIF", "B12345678"}, {"PERIODO", "1"}});
    select_declarant(kDecl, rec);
    // Each refused value keeps the cursor: the next keys go to the same field. A start in 2018 is
    // refused; an end 366 days after the start is refused, 365 days accepted; kind 4 is refused
    // with the warning sound.
    stage({"+{Enter}{Enter}{Enter}010118", "010219", "020220", "310120", "4", "2{Enter}" + repeat("{Enter}", 15) + "{Enter}"});
    EXPECT_TRUE(F_DATOS1());
    all_keys_used();
    EXPECT_EQ(date_field("PERINI"), Date::from_ymd(2019, 2, 1).jd);
    EXPECT_EQ(date_field("PERFIN"), Date::from_ymd(2020, 1, 31).jd);
    EXPECT_EQ(field("PERIODO"), "2");
    EXPECT_EQ(shot_bells_.at(4) - shot_bells_.at(3), 1);   // kind 4: the warning
    EXPECT_EQ(prog().MPERINI, Date::from_ymd(2019, 2, 1));
}

TEST_F(Identification, NewDeclarantNeedsTaxNumberAndName) {
    Program& p = prog();
    p.MNUMERO = 999;
    p.MNOMBRE = std::string(35, ' ');
    const Date before = Date::from_ymd(2019, 3, 1);
    p.MPERINI = p.MPERFIN = before;
    set_deleted_hidden(false);
    F_TITULO("I ");
    // PgDn cannot leave the names group while the NIF or the name is blank: it only sounds.
    stage({repeat("{Enter}", 7) + "{PgDn}",
           "B12345678{Enter}{PgDn}",
           "{Enter}",                  // a blank name is refused
           "GAMMA SL{Enter}{PgDn}{PgDn}{PgDn}{Enter}",   // the other groups, accept
           "-"});                      // give up at the number prompt
    const long bells = fx.bells();
    EXPECT_FALSE(F_DATOS1());
    set_deleted_hidden(true);
    all_keys_used();
    EXPECT_EQ(shot_bells_.at(0) - bells, 1);        // PgDn on the blank NIF
    EXPECT_EQ(shot_bells_.at(1) - shot_bells_.at(0), 1);   // PgDn on the blank name
    EXPECT_EQ(shot(0, 12, 2, 10), "          ");   // still in the NIF field, nothing typed
    EXPECT_EQ(shot(1, 12, 2, 9), "B12345678");
    EXPECT_EQ(shot(1, 12, 13, 5), "     ");        // the name was not passed over
    EXPECT_EQ(shot(3, 23, 4, 11), "Alta Número");
    EXPECT_EQ(shot(3, 12, 13, 8), "GAMMA SL");
    // Nothing was written, and the program-wide copies are back.
    EXPECT_EQ(area("EMPRE").reccount(), 0);
    EXPECT_EQ(p.MNOMBRE, std::string(35, ' '));
    EXPECT_EQ(p.MPERINI, before);
    EXPECT_EQ(p.MPERFIN, before);
}

// ---- characteristics

TEST_F(Identification, CooperativeDialogSetsTypeAndRate) {
    select_declarant(kDecl, add_declarant(kDecl, {{"ESTADO", "- "}}));
    const bool ok = run_characteristics({
        "",              // the stored values shown
        "+4",            // revise; regime 4 opens the cooperative dialog
        "1",             // type 1
        "28",            // a rate of 28 is refused
        "25",            // 25 is taken; ¿VALE?
        "{Enter}" + kFlagsThrough + kStaffThrough + kRestThrough + "{Enter}",
    });
    EXPECT_TRUE(ok);
    // Without stored data: regime 0 and the default signing date shown.
    EXPECT_EQ(shot(0, 6, 26, 15), "REGIMEN GENERAL");
    EXPECT_EQ(shot(0, 16, 70, 8), "30-03-20");
    EXPECT_EQ(shot(1, 15, 55, 22), "3 : RESTO COOPERATIVAS");   // the table of types
    EXPECT_EQ(shot(2, 9, 57, 14), "COOP.PROTEGIDA");
    EXPECT_EQ(shot(2, 13, 49, 17), "Rdos.Cooperativos");
    EXPECT_EQ(shot_bells_.at(3) - shot_bells_.at(2), 1);   // the refused rate sounds
    EXPECT_EQ(shot(4, 21, 50, 27), "¿VALE?  [ ] [+] Rev./[-] No");
    EXPECT_EQ(fx.at(6, 26, 20), "SOCIEDAD COOPERATIVA");
    // Each caption reads alone: the regime's, a dash, the type's.
    EXPECT_EQ(fx.at(6, 26, 38), "SOCIEDAD COOPERATIVA  - COOP.PROTEGIDA");
    const auto rows = records("I3");
    ASSERT_EQ(rows.size(), 2u);
    const std::string r1 = rows[0].text + std::string(80, ' ');
    EXPECT_EQ(r1.substr(0, 1), "4");
    EXPECT_EQ(r1.substr(38, 4), "8   ");   // sheets of a new record
    EXPECT_EQ(r1.substr(42, 2), "25");
    EXPECT_EQ(r1.substr(44, 1), "1");
    EXPECT_EQ(r1.substr(57, 12), "  0.00  0.00");
    EXPECT_EQ(r1.substr(69, 8), "30-03-20");
    Program& p = prog();
    EXPECT_EQ(p.M_REGTRIBU, "4");
    EXPECT_EQ(p.M_TIPOCOOP, 25);
    EXPECT_EQ(p.M_TIPOTRAN, "1");
    EXPECT_EQ(field("ESTADO"), "  ");
}

TEST_F(Identification, TransparencyDialog) {
    select_declarant(kDecl, add_declarant(kDecl, {}));
    add_carac(kDecl, "I3", i3({{1, "0"}, {45, " "}, {70, "15-06-20"}}));
    add_carac(kDecl, "I3", "");
    // Regime 3, type 2 refused, Esc cancels: the cursor stays on the regime code. Then regime 3
    // again: type 5, revise at ¿VALE? to type 6, accept.
    const bool ok = run_characteristics({
        "+3", "2", "{Esc}", "3", "5", "+", "6", "{Enter}" + kFlagsThrough + kStaffThrough + kRestThrough + "{Enter}",
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(shot(0, 7, 50, 27), " CARACTER DE TRANSPARENCIA ");
    EXPECT_EQ(shot(0, 6, 24, 1), "3");      // the field shows what it holds while the dialog is open
    EXPECT_EQ(shot(1, 9, 55, 1), "2");      // refused: still in the type field
    EXPECT_EQ(shot(2, 23, 4, 16), "Régimen s/ Tabla");
    // Cancelled: the field and its text go back to the regime held before.
    EXPECT_EQ(shot(2, 6, 24, 1), "0");
    EXPECT_EQ(shot(2, 6, 26, 15), "REGIMEN GENERAL");
    EXPECT_NE(shot(2, 7, 50, 27), " CARACTER DE TRANSPARENCIA ");   // the dialog is closed
    EXPECT_EQ(shot(4, 9, 57, 18), "ENTIDAD ZEC NO CON");
    EXPECT_EQ(shot(6, 9, 57, 18), "ENTIDAD ZEC CONSOL");
    EXPECT_EQ(fx.at(6, 26, 42), "AGRUP.I.E./UTE/TRANS. - ENTIDAD ZEC CONSOL");
    const auto rows = records("I3");
    ASSERT_EQ(rows.size(), 2u);
    const std::string r1 = rows[0].text + std::string(80, ' ');
    EXPECT_EQ(r1.substr(0, 1), "3");
    EXPECT_EQ(r1.substr(44, 1), "6");
    EXPECT_EQ(r1.substr(38, 4), "    ");       // sheets kept when the date is not the default
    EXPECT_EQ(r1.substr(69, 8), "15-06-20");
    EXPECT_EQ(prog().M_TIPOTRAN, "6");
    EXPECT_EQ(prog().M_REGTRIBU, "3");
}

TEST_F(Identification, RateClassDerivedWhenStored) {
    struct Case {
        const char* flags;   // flags 7, 16, 4 and 22 as typed (one key each)
        const char* redudime;
    };
    const Case cases[] = {
        {"+ +1", "0"}, {" + 2", "0"}, {"  +1", "4"}, {"  +2", "5"}, {"  + ", "1"}, {"    ", "0"},
    };
    int n = kDecl;
    for (const Case& c : cases) {
        ++n;
        select_declarant(n, add_declarant(n, {}));
        prog().M_REDUDIME = "?";
        const bool ok = run_characteristics({"+{Enter}" + std::string(c.flags) + repeat("{Enter}", 17) + kStaffThrough +
                                             kRestThrough + "{Enter}"});
        EXPECT_TRUE(ok) << c.flags;
        EXPECT_EQ(prog().M_REDUDIME, c.redudime) << c.flags;
        const std::string r1 = records("I3", n).at(0).text + std::string(80, ' ');
        EXPECT_EQ(r1.substr(6, 1) + r1.substr(46, 1) + r1.substr(3, 1) + r1.substr(52, 1), c.flags) << c.flags;
    }
}

TEST_F(Identification, FlagValuesOutsideTheirModeAreRefused) {
    select_declarant(kDecl, add_declarant(kDecl, {}));
    // Flag 7 takes blank or "+": "x" is refused with the warning. Flag 22 takes blank, 1 or 2:
    // "3" is refused without it. The regime code must be a digit.
    const bool ok = run_characteristics({"+A", "0x", "+{Enter}{Enter}3", "1" + repeat("{Enter}", 17) + kStaffThrough +
                                                                              kRestThrough + "{Enter}"});
    EXPECT_TRUE(ok);
    EXPECT_EQ(shot_bells_.at(1) - shot_bells_.at(0), 1);   // "x" in flag 7
    EXPECT_EQ(shot_bells_.at(2) - shot_bells_.at(1), 0);   // "3" in flag 22: silent
    const std::string r1 = records("I3").at(0).text + std::string(80, ' ');
    EXPECT_EQ(r1.substr(0, 1) + r1.substr(6, 1) + r1.substr(52, 1), "0+1");
}

TEST_F(Identification, CauseLinesArePackedAndRowsReused) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, bool>> stored;   // rows 3.. of I3, deleted or not
        std::string keys;                                   // for the two cause lines
        std::vector<std::pair<std::string, bool>> expected; // rows 3.. afterwards
    };
    const Case cases[] = {
        {"first line cleared, second kept",
         {{"CAUSA UNO", false}, {"CAUSA DOS", false}},
         "{Ctrl-Y}{Enter}{Enter}",
         {{"CAUSA DOS", false}, {"CAUSA DOS", true}}},
        {"a deleted row is reused",
         {{"VIEJA", true}},
         "NUEVA CAUSA{Enter}{Enter}",
         {{"NUEVA CAUSA", false}}},
        {"both lines on a declarant without cause rows",
         {},
         "PRIMERA{Enter}SEGUNDA{Enter}",
         {{"PRIMERA", false}, {"SEGUNDA", false}}},
    };
    int n = kDecl;
    for (const Case& c : cases) {
        ++n;
        select_declarant(n, add_declarant(n, {}));
        add_carac(n, "I3", i3({{1, "0"}}));
        add_carac(n, "I3", "     5");
        for (const auto& [text, deleted] : c.stored) add_carac(n, "I3", text, deleted);
        if (c.stored.size() == 1) add_carac(n + 100, "I3", "OTRO DECLARANTE");   // a row after the key
        const long before = area("CARAC").reccount();
        const bool ok = run_characteristics({"+" + repeat("{Enter}", 22) + kStaffThrough + "{Enter}{Enter}" + c.keys + "{Enter}"});
        EXPECT_TRUE(ok) << c.name;
        const auto rows = records("I3", n);
        ASSERT_EQ(rows.size(), 2 + c.expected.size()) << c.name;
        EXPECT_EQ(rows[1].text, "     5") << c.name;   // the staff row as it was
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(rows[2 + i].text, c.expected[i].first) << c.name << " row " << 3 + i;
            EXPECT_EQ(rows[2 + i].deleted, c.expected[i].second) << c.name << " row " << 3 + i;
        }
        const long grown = area("CARAC").reccount() - before;
        EXPECT_EQ(grown, c.stored.empty() ? 2 : 0) << c.name;   // rows are reused before new ones are added
        EXPECT_EQ(records("I3", n + 100).size(), c.stored.size() == 1 ? 1u : 0u) << c.name;
    }
}

TEST_F(Identification, AcceptedCharacteristicsUnrevisedWriteNothing) {
    select_declarant(kDecl, add_declarant(kDecl, {{"ESTADO", "- "}}));
    EXPECT_TRUE(run_characteristics({"{Enter}"}));
    EXPECT_TRUE(records("I3").empty());
    EXPECT_EQ(field("ESTADO"), "- ");
}

TEST_F(Identification, SequenceHidesDeletedRowsOnEveryWayOut) {
    struct Case {
        const char* how;
        bool is_new;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"Esc on the general data", false, {"+{Esc}"}},
        {"new declarant given up at the number prompt", true,
         {repeat("{Enter}", 7) + "B12345678{Enter}DELTA{Enter}" + repeat("{Enter}", 13) + "{Enter}-"}},
        {"Esc on the characteristics", false, {"{Enter}", "-{Enter}", "+{Esc}"}},
    };
    int n = kDecl;
    for (const Case& c : cases) {
        ++n;
        const long rec = add_declarant(n, {{"NOMBRE", "ALFA SA"}, {"NIF", "B12345678"}});
        select_declarant(n, rec);
        if (c.is_new) prog().MNUMERO = 999;
        stage(c.keys);
        ENTRACAR();
        all_keys_used();
        EXPECT_TRUE(db().deleted_hidden()) << c.how;
        if (c.is_new) {
            EXPECT_EQ(prog().MNUMERO, 0) << c.how;
        }
    }
}

TEST_F(Identification, RegimeMarksTakenWhenStored) {
    select_declarant(kDecl, add_declarant(kDecl, {}));
    Program& p = prog();
    p.M_REGCONJU = p.M_REGGRUPO = p.M_REGFUSIO = "?";
    // Flags in reading order: regime, 7, 16, 4, 22, 6, 3 ("+"), 8, 9-14, 15 ("+"), 2 ("+"), 5, 17,
    // 18, 20, 21, 23.
    const std::string flags = "{Enter}" + repeat("{Enter}", 5) + "+" + "{Enter}" + repeat("{Enter}", 6) + "++" +
                              repeat("{Enter}", 6);
    EXPECT_TRUE(run_characteristics({"+" + flags + kStaffThrough + kRestThrough + "{Enter}"}));
    const std::string r1 = records("I3").at(0).text + std::string(80, ' ');
    EXPECT_EQ(r1.substr(1, 1) + r1.substr(2, 1) + r1.substr(45, 1), "+++");   // flags 2, 3 and 15
    EXPECT_EQ(p.M_REGGRUPO, "+");
    EXPECT_EQ(p.M_REGCONJU, "+");
    EXPECT_EQ(p.M_REGFUSIO, "+");
    EXPECT_EQ(p.M_REGTRIBU, "0");
}

TEST_F(Identification, HelpLinesOfTheCharacteristics) {
    select_declarant(kDecl, add_declarant(kDecl, {}));
    struct Step {
        std::string keys;   // from the previous field
        const char* help;   // on the message line in the field reached
    };
    const std::vector<Step> steps = {
        {"+", "Régimen s/ Tabla"},
        {"{Enter}", "[+] Sí"},                                              // flag 7
        {"{Enter}{Enter}", "[+]  Sí."},                                     // flag 4
        {"{Enter}", "[1] art.29.1 LIS /[2] Disp.Trans. 22 LIS"},            // flag 22
        {"{Enter}{Enter}", "[+] Sí. Obligatorio para entrar datos"},        // flag 3
        {"{Enter}", "[1] Complementaria /[2] Nueva decla. art. 12.2 RDLey 19/2020"},   // flag 8
        {repeat("{Enter}", 8), "[+] Sí. Obligatorio para entrar datos"},   // flag 2
        {repeat("{Enter}", 7), "2018: Plantilla media personal FIJO"},
        {repeat("{Enter}", 7), "2019: Plantilla media personal FIJO"},
        {repeat("{Enter}", 6), "2019: Plantilla MUJERES final ejercicio NO FIJO"},
        {"{Enter}", "Fecha de formulación en antefirma"},
        {"{Enter}", "[+] Sí se acompaña Informe Medioambiental"},
        {"{Enter}", "Texto de la causa"},
    };
    std::vector<std::string> keys;
    for (const Step& s : steps) keys.push_back(s.keys);
    keys.push_back("{Enter}{Enter}{Enter}");   // both cause lines and ¿CORRECTO?
    EXPECT_TRUE(run_characteristics(keys));
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string help = steps[i].help;
        size_t chars = 0;
        for (unsigned char ch : help) chars += (ch & 0xC0) != 0x80;
        EXPECT_EQ(shot(i, 23, 4, static_cast<int>(chars)), help) << i;
    }
}
