// Choosing and loading a declarant, in process: the rules that turn CARAC and DATOS rows into the
// working arrays and regime flags, and the allocation of a new declarant's number.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "declarants.h"
#include "ui/context.h"
#include "ui/tables.h"
#include "ui/declarant.h"
#include "model/layouts.h"
#include "model/records.h"
#include "program.h"
#include "ui/dialogs.h"
#include "runtime/console/console.h"
#include "runtime/console/cp850.h"

using namespace tlv;
using tlvtest::ProgramFixture;

namespace {

// A text row with characters placed at 1-based positions.
std::string text_row(std::map<int, std::string> at) {
    std::string t(model::kCaracTextWidth, ' ');
    for (const auto& [pos, s] : at) t.replace(pos - 1, s.size(), s);
    return t;
}

// One DATOS row with values at 1-based slots.
model::Slots slots(std::map<int, double> at) {
    model::Slots s(model::kAmountSlots, 0.0);
    for (const auto& [k, v] : at) s[k - 1] = v;
    return s;
}

struct Rows {
    std::map<std::string, std::vector<model::Slots>> datos;
    std::map<std::string, std::vector<std::string>> carac;
};

void write_rows(int n, const Rows& r) {
    for (const auto& [type, rows] : r.datos) ASSERT_TRUE(model::write_amounts(db(), n, type, rows)) << type;
    for (const auto& [type, rows] : r.carac) ASSERT_TRUE(model::write_texts(db(), n, type, rows)) << type;
}

std::string dedu_flags() {
    std::string s;
    for (const auto& d : prog().M_REGDEDU) s += d;
    return s;
}

// The percentage of a partner row: characters 52-59 the percentage, 61 the residence mark.
std::string partner(const char* pct, const char* mark) { return text_row({{1, "B12345678"}, {52, pct}, {61, mark}}); }

}  // namespace

TEST(DatosIni, FlagsAndTotalsFromTheRows) {
    struct Case {
        const char* name;
        Rows rows;
        std::string regtribu, redudime, dedu, resercan;
        std::map<int, double> deduc = {};   // expected A_DEDUC elements (1-based); all others 0
        double resitran = 0, noretran = 0, noidtran = 100;
    };
    const std::string blank7(7, ' ');
    const std::vector<Case> cases = {
        {"no rows at all", {}, "0", "0", blank7, " "},
        {"I3 char 7 wins over 53", {{}, {{"I3", {text_row({{1, "2"}, {7, "+"}, {53, "2"}})}}}}, "2", "0", blank7, " "},
        {"I3 char 47 wins over 53", {{}, {{"I3", {text_row({{47, "+"}, {53, "1"}})}}}}, "0", "0", blank7, " "},
        {"new entity, transitional rate", {{}, {{"I3", {text_row({{4, "+"}, {53, "2"}})}}}}, "0", "5", blank7, " "},
        {"new entity, article 29.1", {{}, {{"I3", {text_row({{4, "+"}, {53, "1"}})}}}}, "0", "4", blank7, " "},
        {"reduced size", {{}, {{"I3", {text_row({{4, "+"}})}}}}, "0", "1", blank7, " "},
        {"a regime that is not a digit reads as 0", {{}, {{"I3", {text_row({{1, "X"}, {4, "X"}})}}}}, "0", "0", blank7, " "},
        {"D1 values 2-8 and 9-34",
         {{{"D1", {slots({{1, 4}, {2, 1.5}, {8, 2.5}, {9, 10}, {34, 0.01}})}}}, {}},
         "0", "0", "  +++  ", " ", {{1, 4}, {2, 4}, {3, 10.01}}},
        {"D2 values 1-51, 53, 63-70",
         {{{"D2", {slots({{1, 3}, {51, 4}, {53, 9}, {63, 1}, {70, 2}})}}}, {}},
         "0", "0", "   ++  ", " ", {{5, 3}, {6, 7}, {7, 9}}},
        // The totals come from the rows whatever flags they raise.
        {"D3 values 1-13 alone set flag 6, and their totals",
         {{{"D3", {slots({{1, 7}, {13, 1}})}}}, {}}, "0", "0", "     + ", " ", {{8, 7}}},
        {"D3 values 14-27 set flag 2 and the totals",
         {{{"D3", {slots({{1, 7}, {12, 1}, {14, 2}, {27, 3}})}}}, {}},
         "0", "0", " +   + ", " ", {{8, 8}, {24, 5}}},
        {"D4",
         {{{"D4", {slots({{1, 1}, {7, 7}, {8, 2}, {22, 3}, {24, 9}})}}}, {}},
         "0", "0", "  +    ", " ", {{10, 9}, {11, 1}, {17, 7}, {18, 5}}},
        {"D5 outside cooperatives", {{{"D5", {slots({})}}}, {}}, "0", "0", "+      ", " "},
        {"D5 of a cooperative", {{{"D5", {slots({})}}}, {{"I3", {text_row({{1, "4"}})}}}}, "4", "0", blank7, " "},
        {"A6 value 40 negative", {{{"A6", {slots({{40, -1}})}}}, {}}, "0", "0", "+      ", " "},
        {"A6 sums that cancel out set nothing",
         {{{"A6", {slots({{7, 5}, {31, -5}, {8, 2}, {48, -2}, {3, 1}, {41, -1}})}}}, {}}, "0", "0", blank7, " "},
        {"A6 sum of 3, 29, 41", {{{"A6", {slots({{29, 0.01}})}}}, {}}, "0", "0", "      +", " "},
        {"D6 values 15-31: Canary reserve", {{{"D6", {slots({{31, 1}})}}}, {}}, "0", "0", blank7, "+"},
        {"D6 values outside 15-31", {{{"D6", {slots({{14, 1}, {32, 1}})}}}, {}}, "0", "0", blank7, " "},
        {"D7 present with zeros",
         {{{"D7", {slots({{12, 1}, {18, 2}, {44, 3}, {45, 1}, {48, 1}})}}}, {}},
         "0", "0", "+      ", " ", {{28, 3}, {32, 2}, {33, 3}}},
        {"D8 pairs that cancel out set no flag, the pending amount still counts",
         {{{"D8", {slots({{1, 5}, {15, -5}})}}}, {}}, "0", "0", blank7, " ", {{29, -5}}},
        {"D8 value 13",
         {{{"D8", {slots({{13, 1}, {14, 2}, {15, 4}, {22, 1}, {23, 6}})}}}, {}},
         "0", "0", " +     ", " ", {{29, 5}, {30, 6}, {31, 3}}},
        {"partners of a transparent entity",
         {{}, {{"I3", {text_row({{1, "3"}, {45, "1"}})}}, {"T1", {partner(" 30.0000", "R"), partner(" 20.0000", "X")}}}},
         "3", "0", blank7, " ", {}, 30, 20, 50},
        {"partners outside regime 3 are not counted",
         {{}, {{"I3", {text_row({{1, "0"}})}}, {"T1", {partner(" 30.0000", "R")}}}}, "0", "0", blank7, " "},
        {"partner percentages with four decimals",
         {{}, {{"I3", {text_row({{1, "3"}})}}, {"T1", {partner(" 33.3333", "R"), partner(" 33.3333", "R"), partner(" 10.1234", "X")}}}},
         "3", "0", blank7, " ", {}, 66.6666, 10.1234, 23.21},
    };
    ProgramFixture pf;
    Program& p = prog();
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const int n = static_cast<int>(i) + 1;
        write_rows(n, c.rows);
        p.M_TIPOTRAN = "9";   // left over from another declarant
        ASSERT_TRUE(F_DATOSINI(n));
        EXPECT_EQ(p.M_REGTRIBU, c.regtribu) << c.name;
        EXPECT_EQ(p.M_REDUDIME, c.redudime) << c.name;
        EXPECT_EQ(dedu_flags(), c.dedu) << c.name;
        EXPECT_EQ(p.M_RESERCAN, c.resercan) << c.name;
        EXPECT_DOUBLE_EQ(p.M_RESITRAN, c.resitran) << c.name;
        EXPECT_DOUBLE_EQ(p.M_NORETRAN, c.noretran) << c.name;
        EXPECT_NEAR(p.M_NOIDTRAN, c.noidtran, 1e-9) << c.name;
        ASSERT_EQ(p.A_DEDUC.size(), 33u);
        for (int k = 1; k <= 33; ++k) {
            auto it = c.deduc.find(k);
            EXPECT_NEAR(p.A_DEDUC[k - 1], it == c.deduc.end() ? 0.0 : it->second, 1e-9) << c.name << " A_DEDUC " << k;
        }
        EXPECT_EQ(db().cur().alias(), "EMPRE") << c.name;
    }
    // Without an I3 row the transparency kind is blank, not the start-up "1".
    ASSERT_TRUE(F_DATOSINI(1));
    EXPECT_EQ(p.M_TIPOTRAN, " ");
    EXPECT_EQ(p.M_TIPOCOOP, 0);
}

TEST(DatosIni, CharacteristicsFlagsOfTheFirstRow) {
    ProgramFixture pf;
    Program& p = prog();
    write_rows(7, {{}, {{"I3", {text_row({{1, "4"}, {2, "+"}, {3, "+"}, {43, "25"}, {45, "2"}, {46, "+"}}),
                                text_row({{1, "4"}})}}}});
    ASSERT_TRUE(F_DATOSINI(7));
    EXPECT_EQ(p.M_REGTRIBU, "4");
    EXPECT_EQ(p.M_REGGRUPO, "+");
    EXPECT_EQ(p.M_REGCONJU, "+");
    EXPECT_EQ(p.M_TIPOCOOP, 25);
    EXPECT_EQ(p.M_TIPOTRAN, "2");
    EXPECT_EQ(p.M_REGFUSIO, "+");
}

TEST(DatosIni, WorkingArraysFromTheBalanceAndProfitRows) {
    ProgramFixture pf;
    Program& p = prog();
    // Declarant 5 has only two balance rows; declarant 6, next in key order, has four: its rows must
    // not be taken as the previous year of declarant 5.
    write_rows(5, {{{"B ", {slots({{1, 1.005}, {21, 21}}), slots({{1, -2}, {32, 32}})}},
                    {"PE", {slots({{1, 100}, {50, 50}, {51, 1}, {63, 13}}), slots({{2, 200}, {52, 2}})}},
                    {"A6", {slots({{40, 1234.5}})}}},
                   {}});
    write_rows(6, {{{"B ", {slots({{1, 9}}), slots({{1, 9}}), slots({{1, 9}}), slots({{1, 9}})}}}, {}});
    ASSERT_TRUE(F_DATOSINI(5));
    ASSERT_EQ(p.A_ACTI1.size(), 21u);
    ASSERT_EQ(p.A_PASI1.size(), 32u);
    EXPECT_DOUBLE_EQ(p.A_ACTI1[0], 1.01);   // rounded, halves away from zero
    EXPECT_DOUBLE_EQ(p.A_ACTI1[20], 21);
    EXPECT_DOUBLE_EQ(p.A_PASI1[0], -2);
    EXPECT_DOUBLE_EQ(p.A_PASI1[31], 32);
    EXPECT_DOUBLE_EQ(p.A_ACTI2[0], 0);
    EXPECT_DOUBLE_EQ(p.A_PASI2[0], 0);
    EXPECT_DOUBLE_EQ(p.A_RESU1[0], 100);
    EXPECT_DOUBLE_EQ(p.A_RESU1[49], 50);
    EXPECT_DOUBLE_EQ(p.A_DIST1[0], 1);
    EXPECT_DOUBLE_EQ(p.A_DIST1[12], 13);
    EXPECT_DOUBLE_EQ(p.A_RESU2[1], 200);
    EXPECT_DOUBLE_EQ(p.A_DIST2[1], 2);
    EXPECT_DOUBLE_EQ(p.M_BASETRAN, 1234.5);
    // The next declarant replaces everything.
    ASSERT_TRUE(F_DATOSINI(6));
    EXPECT_DOUBLE_EQ(p.A_ACTI2[0], 9);
    EXPECT_DOUBLE_EQ(p.A_RESU1[0], 0);
    EXPECT_DOUBLE_EQ(p.M_BASETRAN, 0);
}

// The partners' base is the tax base (A6 slot 40), the same value the transparency screens and the
// liquidation take: a negative base shares out nothing, except for the types whose partners take
// losses too ("3" and "4").
TEST(DatosIni, PartnersBaseIsTheTaxBase) {
    struct Case {
        const char* type;
        double base, partners_base;
    };
    const Case cases[] = {{"1", 5000, 5000}, {"1", -5000, 0}, {"3", -5000, -5000}, {"4", -5000, -5000}, {"5", -0.01, 0}};
    ProgramFixture pf;
    Program& p = prog();
    int n = 20;
    for (const Case& c : cases) {
        write_rows(++n, {{{"A2", {slots({{29, 777}})}}, {"A6", {slots({{40, c.base}})}}},
                         {{"I3", {text_row({{1, "3"}, {45, c.type}})}}}});
        ASSERT_TRUE(F_DATOSINI(n));
        EXPECT_DOUBLE_EQ(p.M_BASETRAN, c.partners_base) << c.type << " " << c.base;
    }
}

TEST(DatosIni, DeletedRowsAreNotLoaded) {
    ProgramFixture pf;
    write_rows(8, {{{"D7", {slots({{12, 5}})}}}, {{"I3", {text_row({{1, "3"}})}}}});
    table::Workspace& w = db();
    for (const char* alias : {"DATOS", "CARAC"}) {
        w.select(alias);
        ASSERT_TRUE(w.cur().seek(model::key5(8, alias[0] == 'D' ? "D7" : "I3")));
        ASSERT_TRUE(w.cur().lock_record());
        ASSERT_TRUE(w.cur().delete_row());
        EXPECT_TRUE(w.cur().unlock());
    }
    ASSERT_TRUE(F_DATOSINI(8));
    EXPECT_EQ(prog().M_REGTRIBU, "0");
    EXPECT_EQ(prog().M_REGDEDU[0], " ");
}

// ---- allocation of a new declarant's number

namespace {

void add_declarant(int number, bool deleted = false) {
    tlvtest::add_declarant(db(), {.n = number, .texts = {{"NOMBRE", "EMPRESA " + std::to_string(number)}}, .deleted = deleted});
}

const int kErrorCol = 4 + 44;   // after "Alta Número      (-) Salir / (+) Correlativo"

}  // namespace

TEST(Allocation, NextNumberCountsDeletedDeclarants) {
    ProgramFixture pf;
    Program& p = prog();
    for (int n : {1, 2, 3}) add_declarant(n);
    add_declarant(4, true);
    set_deleted_hidden(false);   // as during the identification screen
    pf.keys("4{Enter}+");
    ASSERT_TRUE(allocate_declarant_number());
    set_deleted_hidden(true);
    EXPECT_EQ(pf.keys_left(), 0u);
    EXPECT_EQ(p.MNUMERO, 5);
    table::Area& e = db().cur();
    ASSERT_TRUE(e.go_to(p.MREGISLIS));
    EXPECT_EQ(e.num("NUMERO"), 5);
    EXPECT_EQ(e.text("CARACTER"), "R ");
    EXPECT_TRUE(e.claimed(5));   // the new declarant's reservation is held like any other
    EXPECT_FALSE(e.row_locked(p.MREGISLIS));
    db().select("TEXTO");
    EXPECT_FALSE(db().cur().row_locked(1));   // the allocation lock is given back
}

TEST(Allocation, RefusalsAndGivingUp) {
    struct Case {
        std::vector<int> existing;
        const char* keys;
        const char* error;   // shown after the prompt when the user gives up
    };
    const Case cases[] = {
        {{1, 998}, "+-", "  ¡ NUMERO DEMASIADO ALTO !"},
        {{1, 7}, "7{Enter}-", "  ¡ YA EXISTE ESTE NUMERO !"},
        {{}, "0{Enter}999{Enter}-", ""},   // refused by the field: 1 to 998 only
    };
    for (const Case& c : cases) {
        ProgramFixture pf;
        for (int n : c.existing) add_declarant(n);
        const long rows = db().find("EMPRE")->reccount();
        prog().MNUMERO = 999;
        pf.keys(c.keys);
        EXPECT_FALSE(allocate_declarant_number()) << c.keys;
        EXPECT_EQ(pf.keys_left(), 0u) << c.keys;
        EXPECT_EQ(db().find("EMPRE")->reccount(), rows) << c.keys;   // nothing written
        const std::string err = c.error;
        if (!err.empty()) EXPECT_EQ(pf.at(23, kErrorCol, 27), err) << c.keys;
        else EXPECT_EQ(pf.at(23, kErrorCol, 5), "     ") << c.keys;
    }
}

// ---- the number prompt

TEST(NumberPrompt, AnswersAndRefusalTextsOfEachCaller) {
    struct Case {
        const char* message;   // MMENSAJE on entry: the main menu's "(+) Alta " or another caller's text
        const char* keys;      // then "-" leaves, unless the declarant was taken
        std::string result;
        double numero;
        const char* shown;     // the text after the prompt before "-"
    };
    const Case cases[] = {
        {"(+) Alta ", "+", "+", 999, nullptr},
        {"(+) Alta ", "9{Enter}", "-", 0, "(+) Alta  ¡ NO EXISTE !"},
        {" ELIJA LA EMPRESA DE TRABAJO", "9{Enter}", "-", 0, " ¡ NO EXISTE !"},
        {" ELIJA LA EMPRESA DE TRABAJO", "4{Enter}", "-", 0, " ¡ DECLARACION GUARDADA !"},
        {" ELIJA LA EMPRESA DE TRABAJO", "3{Enter}", "-", 0, " ¡ EMPRESA RESERVADA !"},
        {" ELIJA LA EMPRESA DE TRABAJO", ".{Esc}", "-", 0, "ELIJA DECLARACION"},
        {"(+) Alta ", ".{Esc}", "-", 0, "(+) Alta "},
        {"(+) Alta ", "0{Enter}999{Enter}", "-", 0, "(+) Alta "},   // refused by the field: 1 to 998
        {" ELIJA LA EMPRESA DE TRABAJO", "2{Enter}", "X", 2, nullptr},   // taken: the answer on entry comes back
    };
    for (const Case& c : cases) {
        ProgramFixture pf;
        add_declarant(2);
        add_declarant(3);
        add_declarant(4);
        table::Area& e = db().cur();
        for (int n : {3, 4}) {
            ASSERT_TRUE(e.seek(static_cast<double>(n)));
            ASSERT_TRUE(e.lock_record());
            e.put_text(n == 3 ? "CARACTER" : "ESTADO", n == 3 ? "R " : " 1");
            EXPECT_TRUE(e.unlock());
        }
        // Declarant 3's workstation is alive: another open of EMPRE holds its reservation claim.
        table::Workspace other;
        ASSERT_TRUE(other.cur().use(e.file()->path(), "EMPRE"));
        ASSERT_TRUE(other.cur().claim(3));
        Program& p = prog();
        p.MMENSAJE = c.message;
        p.MOPCION = "X";
        p.MNUMERO = 0;
        // When the keys run out at the prompt, the text after it is kept and "-" is typed.
        std::string shown;
        bool asked_again = false;
        auto* backend = static_cast<MemoryBackend*>(&console().backend());
        backend->set_exhausted_handler([&] {
            if (asked_again) std::abort();
            asked_again = true;
            shown = pf.at(23, 47, static_cast<int>(std::string(c.shown ? c.shown : "").size()));
            return static_cast<int>('-');
        });
        pf.keys(c.keys);
        const std::string result = F_RENTA();
        EXPECT_EQ(result, c.result) << c.keys << " / " << c.message;
        EXPECT_EQ(p.MNUMERO, c.numero) << c.keys;
        EXPECT_EQ(pf.keys_left(), 0u) << c.keys;
        if (c.shown) {
            EXPECT_EQ(shown.substr(0, std::string(c.shown).size()), tlv::cp850_to_utf8(cp(c.shown))) << c.keys;
            EXPECT_EQ(p.MMENSAJE, "") << c.keys;   // leaving clears it
        }
        if (c.result == "X") {
            EXPECT_EQ(pf.at(1, 4, 16), "Empresa    :   2");
            EXPECT_EQ(p.MREGISLIS, 1);
            EXPECT_EQ(p.MNOMBRE.substr(0, 9), "EMPRESA 2");
            EXPECT_EQ(p.MPERINI, Date{});
            ASSERT_TRUE(e.go_to(1));
            EXPECT_EQ(e.text("CARACTER"), "R ");
            EXPECT_FALSE(e.row_locked(1));
            EXPECT_EQ(e.alias(), "EMPRE");
        }
    }
}
