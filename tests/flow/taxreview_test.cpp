// The review cycle of the tax screens through tlvkeys: abandoning a screen of the adjustments or of
// the liquidation stops the sequence and keeps what was accepted before it; the special regimes'
// screens store what they hold only when the rule says so (revised, or marked), and option 4 goes
// on from the transparency data to the partners' list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow.h"
#include "tax_seed.h"

using flow::Install;
using namespace taxflow;

namespace {

constexpr int kN = 7;
const char* const kMenuTitle = "OTROS DATOS I.SOCIEDADES";

Install installed() {
    Install in;
    EXPECT_EQ(in.run(std::string(flow::kToMenu) + flow::kLeave).status, 0);   // the tables are made
    return in;
}

Declarant general(double year_result, const std::string& estado) {
    Declarant d;
    d.n = kN;
    d.year_result = year_result;
    d.estado = estado;
    return d;
}

struct Value {
    const char* type;
    int slot;
    double value;
};

// What a run left: records that must exist with the values given, records that must not exist.
void expect_left(const Install& in, const std::vector<Value>& values, const std::vector<const char*>& absent,
                 const std::string& what) {
    for (const Value& v : values) {
        bool found = false;
        const Slots s = record(in, kN, v.type, &found);
        EXPECT_TRUE(found) << what << ": " << v.type << " missing";
        EXPECT_NEAR(s[static_cast<std::size_t>(v.slot - 1)], v.value, 0.001) << what << ": " << v.type << " slot " << v.slot;
    }
    for (const char* type : absent) {
        bool found = true;
        record(in, kN, type, &found);
        EXPECT_FALSE(found) << what << ": " << type << " was written";
    }
}

}  // namespace

// Esc, or "-" at the question, on any screen of option 8 ends the sequence there: the screen is not
// saved (a record it had keeps its amounts), the screens accepted before it stay saved, no later
// screen runs, the menu comes back, and the declaration is not marked liquidated.
TEST(TaxFlow, AbandoningAScreenStopsTheSequence) {
    const std::string adjustments = repeat("{Enter}", 6);
    struct Case {
        const char* name;
        Declarant d;
        std::string keys;   // after option 8
        std::vector<Value> left;
        std::vector<const char*> absent;
        const char* estado;
    };
    Declarant a2_before = general(100000, "L ");
    a2_before.datos["A2"] = {slots({{2, 500}})};
    Declarant a6_before = general(100000, "L ");
    a6_before.datos["A6"] = {slots({{15, 1234}, {40, 7777}})};
    Declarant l4_before = general(100000, "L ");
    l4_before.datos["L4"] = {slots({{2, 66}})};
    Declarant l5_before = general(100000, "L ");
    l5_before.datos["L5"] = {slots({{19, 9999}})};
    Declarant transparent = general(100000, "L ");
    transparent.regime = '3';
    transparent.type = '3';
    Declarant cooperative = general(100000, "L ");
    cooperative.regime = '4';
    cooperative.coop_rate = 20;
    cooperative.type = '1';

    const std::vector<Case> cases = {
        // Nothing accepted: nothing written, the mark stays.
        {"- on the first screen", general(100000, "L "), "-", {}, {"A1", "A2", "A6", "L1"}, "L "},
        {"Esc at the question of the third screen", general(100000, "L "), "{Enter}{Enter}{Esc}",
         {{"A1", 40, 100000}, {"A2", 40, 100000}}, {"A3", "A4", "A5", "A6", "L1"}, "  "},
        // Saved, A2 would carry 101,500.00.
        {"an amount typed on the second screen, then -", a2_before, "{Enter}+1000{PgDn}-",
         {{"A1", 40, 100000}, {"A2", 2, 500}, {"A2", 40, 0}}, {"A3", "A6", "L1"}, "  "},
        {"Esc while typing on the sixth screen", a6_before, repeat("{Enter}", 5) + "+5000{Esc}",
         {{"A5", 40, 100000}, {"A6", 15, 1234}, {"A6", 40, 7777}}, {"L1"}, "  "},
        {"- at the question of step 1", general(100000, "L "), adjustments + "-", {{"A6", 40, 100000}}, {"L1", "L2"}, "  "},
        {"- at the question of step 2", general(100000, "L "), adjustments + "{Enter}-",
         {{"A6", 40, 100000}, {"L1", 8, 25000}, {"L1", 10, 25000}}, {"L2", "L4", "L7", "L5"}, "  "},
        // Saved, L4 would hold the 25,000.00 carried from step 2.
        {"Esc while typing on step 3", l4_before, adjustments + "{Enter}{Enter}+500{Esc}",
         {{"L2", 40, 25000}, {"L4", 1, 0}, {"L4", 2, 66}}, {"L7", "L5"}, "  "},
        // The result of an earlier liquidation stays; the declaration is not liquidated.
        {"- at the question of step 5", l5_before, adjustments + repeat("{Enter}", 4) + "-",
         {{"L4", 25, 25000}, {"L7", 22, 25000}, {"L5", 19, 9999}}, {}, "  "},
        {"the partners' list abandoned", transparent, adjustments + "{Esc}", {{"A6", 40, 100000}}, {"L1"}, "  "},
        {"the cooperative screen discarded", cooperative, adjustments + "-", {{"A6", 40, 50000}}, {"L1"}, "  "},
    };
    for (const Case& c : cases) {
        Install in = installed();
        seed(in, c.d);
        const flow::Run r = in.run(to_tax_menu(kN) + "8" + c.keys + "{Dump}" + leave_tax_menu());
        ASSERT_EQ(r.status, 0) << c.name << r.err;
        ASSERT_GE(r.screens.size(), 2u) << c.name;
        EXPECT_NE(r.screens[0].row(3).find(kMenuTitle), std::string::npos) << c.name << ": " << r.screens[0].row(3);
        expect_left(in, c.left, c.absent, c.name);
        EXPECT_EQ(estado(in, kN), c.estado) << c.name;
    }
}

// Option 4 of a transparent entity: the transparency data in three field groups read one after
// another, stored only when revised (the declaration then no longer liquidated), and then the
// partners' list sharing out the tax base; discarded, the list does not follow.
TEST(TaxFlow, TransparencyDataSavedOnlyWhenRevisedThenThePartners) {
    const std::string first_group = "1000{Enter}10{Enter}2000{Enter}20{Enter}3000{Enter}30{Enter}4000{Enter}40{Enter}";
    struct Case {
        const char* name;
        std::string keys;                  // after option 4; a dump follows each screen
        std::vector<const char*> titles;   // row 3 of each dump
        std::vector<Value> left;
        bool stored;
        const char* estado;
    };
    const std::vector<Case> cases = {
        // The first group typed to its end, the second left after its first amount, the third whole.
        {"revised", "+" + first_group + "5000{PgDn}9000{Enter}9500{Enter}{Dump}{Enter}{Dump}{Enter}",
         {"TRANSPARENCIA FISCAL", "SOCIOS DE LA ENTIDAD", kMenuTitle},
         {{"T2", 9, 1000}, {"T2", 1, 10}, {"T2", 10, 2000}, {"T2", 2, 20}, {"T2", 11, 3000}, {"T2", 3, 30},
          {"T2", 12, 4000}, {"T2", 4, 40}, {"T2", 13, 5000}, {"T2", 14, 0}, {"T2", 5, 0}, {"T2", 17, 9000},
          {"T2", 18, 9500}},
         true, "  "},
        {"accepted as shown", "{Dump}{Enter}{Dump}{Esc}", {"TRANSPARENCIA FISCAL", "SOCIOS DE LA ENTIDAD", kMenuTitle},
         {}, false, "L "},
        {"typed, then discarded", "+1000{PgDn}{PgDn}{PgDn}{Dump}-", {"TRANSPARENCIA FISCAL", kMenuTitle}, {}, false, "L "},
    };
    for (const Case& c : cases) {
        Install in = installed();
        Declarant d = general(100000, "L ");
        d.regime = '3';
        d.type = '3';
        d.partners = {partner("B11111111", "SOCIO RESIDENTE SA", 30, "R"), partner("X2222222Z", "SOCIO EXTRANJERO", 20, "X")};
        d.datos["A6"] = {slots({{40, 100000}})};
        seed(in, d);
        const flow::Run r = in.run(to_tax_menu(kN) + "4" + c.keys + "{Dump}" + leave_tax_menu());
        ASSERT_EQ(r.status, 0) << c.name << r.err;
        ASSERT_GE(r.screens.size(), c.titles.size()) << c.name;
        for (std::size_t i = 0; i < c.titles.size(); ++i)
            EXPECT_NE(r.screens[i].row(3).find(c.titles[i]), std::string::npos) << c.name << " " << i << ": " << r.screens[i].row(3);
        if (c.stored) {
            const auto& t2 = r.screens[0];
            EXPECT_EQ(t2.at(7, 26, 12), "    1,000.00");
            EXPECT_EQ(t2.at(7, 56, 6), " 10.00");
            EXPECT_EQ(t2.at(10, 26, 12), "    4,000.00");
            EXPECT_EQ(t2.at(10, 56, 6), " 40.00");
            EXPECT_EQ(t2.at(13, 26, 12), "    5,000.00");
            EXPECT_EQ(t2.at(20, 66, 12), "    9,000.00");
            EXPECT_EQ(t2.at(21, 66, 12), "    9,500.00");
        }
        if (c.titles.size() > 2) {
            // The tax base shared out: resident 30 %, non-resident 20 %, the rest unidentified.
            const auto& partners = r.screens[1];
            EXPECT_EQ(partners.at(8, 57, 12), "   30,000.00") << c.name;
            EXPECT_EQ(partners.at(9, 57, 12), "   20,000.00") << c.name;
            EXPECT_EQ(partners.at(19, 57, 12), "   50,000.00") << c.name;
        }
        expect_left(in, c.left, c.stored ? std::vector<const char*>{} : std::vector<const char*>{"T2"}, c.name);
        EXPECT_EQ(estado(in, kN), c.estado) << c.name;
    }
}

// Option 5 of a cooperative: the screen accepted as shown is stored only when its two results no
// longer add up to the result of the year or the declaration is unfinished; revised it is always
// stored; discarded never.
TEST(TaxFlow, CooperativeScreenFromTheMenuSavesWhenMarked) {
    // Cooperative results 60,000, other results 40,000: the year's 100,000 whole. The adjustments
    // left 5,000 of net increases on row 6 (slot 26), which loading puts into the cooperative
    // column's share (slot 13): its base becomes 65,000 once stored.
    const Slots consistent = slots({{1, 60000}, {5, 40000}, {9, 60000}, {15, 40000}, {21, 60000}, {22, 40000}, {26, 5000}});
    Slots stale = consistent;
    stale[9 - 1] = 50000;
    const std::vector<Value> not_stored = {{"CO", 9, 60000}, {"CO", 13, 0}, {"CO", 21, 60000}};
    const std::vector<Value> stored = {{"CO", 8, 0}, {"CO", 9, 60000}, {"CO", 15, 40000}, {"CO", 13, 5000},
                                       {"CO", 21, 65000}, {"CO", 22, 40000}};
    struct Case {
        const char* name;
        const char* estado_before;
        Slots co;
        std::string keys;   // after option 5
        std::vector<Value> left;
        const char* estado;
    };
    const std::vector<Case> cases = {
        {"as shown, adding up, liquidated", "L ", consistent, "{Enter}", not_stored, "L "},
        {"as shown, no longer adding up", "L ", stale, "{Enter}", stored, "  "},
        {"as shown, unfinished", "  ", consistent, "{Enter}", stored, "  "},
        {"revised without a change", "L ", consistent, "+{PgDn}{PgDn}{Enter}", stored, "  "},
        {"typed, then discarded", "  ", consistent, "+70000{PgDn}{PgDn}-",
         {{"CO", 1, 60000}, {"CO", 13, 0}, {"CO", 21, 60000}}, "  "},
    };
    for (const Case& c : cases) {
        Install in = installed();
        Declarant d = general(100000, c.estado_before);
        d.regime = '4';
        d.coop_rate = 20;
        d.type = '1';
        d.datos["CO"] = {c.co};
        seed(in, d);
        const flow::Run r = in.run(to_tax_menu(kN) + "5" + c.keys + "{Dump}" + leave_tax_menu());
        ASSERT_EQ(r.status, 0) << c.name << r.err;
        EXPECT_NE(r.screens[0].row(3).find(kMenuTitle), std::string::npos) << c.name;
        expect_left(in, c.left, {}, c.name);
        EXPECT_EQ(estado(in, kN), c.estado) << c.name;
    }
}

// The joint-taxation screen and the regional distribution accepted as shown store nothing: no
// record is created, a stored one keeps its amounts (the percentages stay stored × 100), and the
// declaration keeps its status.
TEST(TaxFlow, JointTaxationAndDistributionAcceptedAsShownStoreNothing) {
    // Volumes 1,000,000: 250,000 in the first territory, 150,000 in the fourth; the State 60 %.
    const Slots tr = slots({{1, 1000000}, {3, 1000000}, {4, 250000}, {7, 150000}, {8, 600000}, {9, 2500}, {12, 1500}, {13, 6000}});
    struct Case {
        const char* name;
        bool with_tr;
        std::vector<std::pair<std::string, Slots>> before;
        std::string keys;   // from the menu
        std::vector<Value> left;
        std::vector<const char*> absent;
    };
    const std::vector<Case> cases = {
        {"joint taxation, no record", false, {}, "6{Enter}", {}, {"TR"}},
        {"joint taxation, a record", true, {}, "6{Dump}{Enter}", {{"TR", 1, 1000000}, {"TR", 9, 2500}, {"TR", 12, 1500}, {"TR", 13, 6000}}, {}},
        {"joint taxation typed, then discarded", true, {}, "6+2000000{PgDn}{PgDn}-", {{"TR", 1, 1000000}, {"TR", 9, 2500}}, {}},
        // The liquidation ends on the distribution: 10,000 regional, 6,250 to the first territory.
        {"distribution, no record", true, {}, "8" + repeat("{Enter}", 11) + "{Dump}{Enter}", {{"L5", 4, 10000}}, {"L6"}},
        {"distribution, a record", true, {{"L6", slots({{1, 1234}, {2, 100}})}}, "8" + repeat("{Enter}", 11) + "{Dump}{Enter}",
         {{"L6", 1, 1234}, {"L6", 2, 100}, {"L6", 31, 0}}, {}},
    };
    for (const Case& c : cases) {
        Install in = installed();
        Declarant d = general(100000, "L ");
        d.joint = true;
        if (c.with_tr) d.datos["TR"] = {tr};
        for (const auto& [type, s] : c.before) d.datos[type] = {s};
        seed(in, d);
        const flow::Run r = in.run(to_tax_menu(kN) + c.keys + "{Dump}" + leave_tax_menu());
        ASSERT_EQ(r.status, 0) << c.name << r.err;
        ASSERT_GE(r.screens.size(), 2u) << c.name;
        const std::size_t menu = r.screens[0].row(3).find(kMenuTitle) == std::string::npos ? 1 : 0;
        EXPECT_NE(r.screens[menu].row(3).find(kMenuTitle), std::string::npos) << c.name;
        if (menu == 1 && c.keys[0] == '6') {
            EXPECT_EQ(r.screens[0].at(10, 63, 6), " 25.00") << c.name;
            EXPECT_EQ(r.screens[0].at(14, 63, 6), " 60.00") << c.name;
        }
        if (menu == 1 && c.keys[0] == '8') {
            EXPECT_EQ(r.screens[0].at(9, 14, 12), "    6,250.00") << c.name;
            EXPECT_EQ(r.screens[0].at(9, 53, 12), "    3,750.00") << c.name;
        }
        expect_left(in, c.left, c.absent, c.name);
        EXPECT_EQ(estado(in, kN), "L ") << c.name;
    }
}
