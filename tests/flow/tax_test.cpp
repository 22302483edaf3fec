// The other tax data through tlvkeys: the menu and the keys it accepts per regime, the deduction
// screens, the adjustments and the five liquidation steps end to end, the special regimes'
// screens inside the liquidation, and what each leaves in the tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow.h"
#include "tax_seed.h"

using flow::Install;
using namespace taxflow;

namespace {

constexpr int kN = 7;

// Accepting every screen of option 8 as shown: six adjustment screens and five steps.
const std::string kAcceptAdjustments = repeat("{Enter}", 6);
const std::string kAcceptSteps = repeat("{Enter}", 5);

Install installed() {
    Install in;
    EXPECT_EQ(in.run(std::string(flow::kToMenu) + flow::kLeave).status, 0);   // the tables are made
    return in;
}

struct Expected {
    const char* type;
    int slot;
    double value;
};

void expect(const Install& in, const std::vector<Expected>& values, const std::string& what) {
    for (const Expected& e : values) {
        const Slots s = record(in, kN, e.type);
        EXPECT_NEAR(s[static_cast<std::size_t>(e.slot - 1)], e.value, 0.001) << what << ": " << e.type << " slot " << e.slot;
    }
}

Declarant general(double year_result) {
    Declarant d;
    d.n = kN;
    d.year_result = year_result;
    return d;
}

}  // namespace

// Declarations whose data are all stored before the program runs, taken through option 8 with
// every screen accepted as shown: the adjustments recompute what they apply, the liquidation takes
// the deduction totals loaded with the declarant, and the fifth step marks the declaration.
TEST(TaxFlow, WorkedCasesAcceptedAsShown) {
    struct Case {
        const char* name;
        Declarant d;
        std::vector<Expected> expected;
    };
    auto with = [](Declarant d, const std::string& type, Slots s) {
        d.datos[type] = {s};
        return d;
    };
    auto rate_class = [](Declarant d, char c) {
        d.rate_class = c;
        return d;
    };
    Declarant half_year = general(400000);
    half_year.perfin = tlv::Date::from_ymd(2019, 6, 30);
    half_year.rate_class = '2';
    Declarant short_offset = with(general(600000), "D5", slots({{1, 1000000}, {29, 1000000}}));
    short_offset.perfin = tlv::Date::from_ymd(2019, 6, 30);
    short_offset.datos["A6"] = {slots({{6, 70}})};

    const std::vector<Case> cases = {
        {"general regime at 25 %", general(100000), {{"A6", 40, 100000}, {"L1", 7, 25}, {"L1", 8, 25000}, {"L5", 19, 25000}}},
        {"new entity at 15 %", rate_class(general(100000), '1'), {{"L1", 7, 15}, {"L1", 8, 15000}}},
        {"two brackets, a whole year", rate_class(general(400000), '2'), {{"L1", 8, 65000}}},
        // The 300,000 bracket prorated by 181 days: 148,767.12 at 15 %, the rest at 20 %.
        {"two brackets, 181 days", half_year, {{"L1", 8, 72561.65}}},
        {"research above 10 % of the adjusted gross tax: 50 %", with(general(100000), "D2", slots({{1, 20000}, {53, 3000}})),
         {{"L4", 7, 20000}, {"L4", 17, 12500}, {"L4", 25, 12500}, {"D2", 52, 12500}}},
        {"research at 10 % or less: 25 %", with(general(100000), "D2", slots({{1, 20000}, {53, 2500}})),
         {{"L4", 17, 6250}, {"L4", 25, 18750}, {"D2", 52, 6250}}},
        // The research group over D1 and D2: the first line takes all of its 5,000, the second what
        // is left of the 6,250 limit.
        {"distribution over two lines", with(with(general(100000), "D1", slots({{9, 5000}})), "D2", slots({{1, 5000}})),
         {{"L4", 17, 6250}, {"D1", 37, 5000}, {"D2", 52, 6250}}},
        // D4 lines 1-7 each at most 50 % and together 60 % of 25,000; lines 8-22 at most 60 %.
        {"the D4 groups", with(general(100000), "D4", slots({{1, 20000}, {2, 5000}, {8, 10000}})),
         {{"L4", 8, 35000}, {"L4", 18, 25000}, {"L4", 25, 0}, {"D4", 25, 12500}, {"D4", 26, 2500}, {"D4", 32, 10000}}},
        {"a refund", with(general(100000), "L7", slots({{3, 30000}})),
         {{"L7", 21, 30000}, {"L7", 22, -5000}, {"L5", 3, -5000}, {"L5", 19, -5000}}},
        {"a negative base", general(-50000), {{"A6", 40, -50000}, {"L1", 7, 0}, {"L1", 8, 0}, {"L5", 19, 0}}},
        // A stored levelling reduction is applied again, up to 10 % of the new base.
        {"levelling limited by the base", with(general(200000), "A6", slots({{8, 30000}, {10, 30000}, {40, 170000}})),
         {{"A6", 10, 20000}, {"A6", 40, 180000}}},
        {"a base below the threshold offsets everything", with(general(800000), "D5", slots({{1, 1000000}, {29, 1000000}})),
         {{"A6", 21, 1000000}, {"A6", 17, 800000}, {"A6", 25, 800000}, {"A6", 40, 0}, {"L1", 8, 0}}},
        // A 181-day period: the threshold is 495,890.41, above 70 % of the base.
        {"a period shorter than a year", short_offset,
         {{"A6", 25, 495890.41}, {"A6", 40, 104109.59}, {"L1", 8, 26027.40}}},
    };
    for (const Case& c : cases) {
        Install in = installed();
        seed(in, c.d);
        const flow::Run r = in.run(to_tax_menu(kN) + "8" + kAcceptAdjustments + kAcceptSteps + leave_tax_menu());
        ASSERT_EQ(r.status, 0) << c.name << r.err;
        expect(in, c.expected, c.name);
        EXPECT_EQ(estado(in, kN), "L ") << c.name;
    }
}

// A general-regime company typed through the screens: the negative bases pending and a research
// deduction on the deduction screens; a capitalization reserve and the 70 % offsetting limit on the
// sixth adjustment screen; payments on account above the tax: a refund.
TEST(TaxFlow, GeneralRegimeTypedThroughTheScreens) {
    Install in = installed();
    seed(in, general(2000000));
    const std::string deductions = "3+3000000{PgDn}{Enter}" + repeat("{Enter}", 2) +   // D5, D1 ×2
                                   "+60000{Enter}80000{PgDn}{PgDn}{Dump}{Enter}" +        // D2, first screen
                                   repeat("{Enter}", 7);
    const std::string adjustments = repeat("{Enter}", 5) +
                                    "+{Enter}{Enter}{Enter}{Enter}300000{Enter}{Enter}{Enter}{Enter}70{PgDn}{Dump}{Enter}";
    const std::string steps = "{Enter}{Enter}{Dump}{Enter}+70000{PgDn}{Enter}{Dump}{Enter}";
    const flow::Run r = in.run(to_tax_menu(kN) + deductions + "8" + adjustments + steps + leave_tax_menu());
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 5u);

    const auto& d2 = r.screens[0];
    EXPECT_NE(d2.row(3).find("(4/11)"), std::string::npos) << d2.row(3);
    EXPECT_EQ(d2.at(6, 26, 12), "   60,000.00");
    EXPECT_EQ(d2.at(8, 40, 12), "   80,000.00");
    EXPECT_EQ(d2.at(20, 66, 12), "   80,000.00");   // the group's sum

    const auto& a6 = r.screens[1];
    EXPECT_EQ(a6.at(10, 66, 12), " 2000,000.00") << "the base before the reserves";
    EXPECT_EQ(a6.at(11, 66, 12), "  200,000.00");   // 10 % of the base
    EXPECT_EQ(a6.at(15, 44, 3), " 70");
    EXPECT_EQ(a6.at(16, 49, 12), " 2000,000.00");   // the request: everything pending, up to the base
    EXPECT_EQ(a6.at(15, 66, 12), " 1400,000.00");   // 70 % of the base
    EXPECT_EQ(a6.at(21, 66, 12), "  400,000.00");

    const auto& l4 = r.screens[2];
    EXPECT_EQ(l4.at(5, 63, 12), "  100,000.00");
    EXPECT_EQ(l4.at(9, 48, 12), "   80,000.00");
    EXPECT_EQ(l4.at(9, 66, 12), "   50,000.00");   // the decider is above 10 %: 50 % of the tax
    EXPECT_EQ(l4.at(14, 63, 12), "   50,000.00");

    const auto& l5 = r.screens[3];
    EXPECT_EQ(l5.at(16, 48, 12), "  -20,000.00");

    expect(in, {{"D5", 1, 3000000}, {"D5", 29, 3000000}, {"D2", 53, 60000}, {"A6", 4, 200000}, {"A6", 17, 2000000},
                {"A6", 25, 1400000}, {"A6", 40, 400000}, {"L1", 8, 100000}, {"L4", 17, 50000}, {"D2", 52, 50000},
                {"L7", 3, 70000}, {"L7", 22, -20000}, {"L5", 19, -20000}},
           "typed");
    EXPECT_EQ(estado(in, kN), "L ");
}

// A protected cooperative (cooperative results at 20 %, other results at 25 %): its negative tax
// amounts on the cooperative variant of the first deduction screen; the adjustments halve its base
// and hand their shares to the cooperative record; the liquidation runs the cooperative screen,
// where the user shares the result and the half-base reduction between the columns, before its
// first step.
TEST(TaxFlow, CooperativeLiquidatedEndToEnd) {
    Install in = installed();
    Declarant d = general(100000);
    d.regime = '4';
    d.coop_rate = 20;
    d.type = '1';
    seed(in, d);
    const std::string deductions = "3{Dump}+1000{PgDn}{Enter}" + repeat("{Enter}", 10);
    const std::string cooperative = "+60000{Enter}40000{PgDn}{Enter}{Enter}30000{PgDn}{Dump}{Enter}";
    const flow::Run r = in.run(to_tax_menu(kN) + deductions + "8" + repeat("{Enter}", 5) + "{Dump}{Enter}" + cooperative +
                               "{Dump}" + kAcceptSteps + leave_tax_menu());
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 5u);

    const auto& d5 = r.screens[0];
    EXPECT_NE(d5.row(3).find("(1/11)"), std::string::npos);
    EXPECT_EQ(d5.at(5, 1, 56), "Cuotas negativas de cooperativas pendientes de compensar");
    const auto& a6 = r.screens[1];
    EXPECT_EQ(a6.at(8, 49, 12), "   50,000.00");   // the half of the base, requested and applied
    EXPECT_EQ(a6.at(8, 66, 12), "   50,000.00");
    EXPECT_EQ(a6.at(21, 66, 12), "   50,000.00");
    const auto& co = r.screens[2];
    EXPECT_NE(co.row(3).find("COOPERATIVAS"), std::string::npos);
    EXPECT_EQ(co.at(14, 66, 12), "   20,000.00");   // the other results' share of the reduction
    EXPECT_EQ(co.at(17, 53, 12), "   30,000.00");
    EXPECT_EQ(co.at(17, 66, 12), "   20,000.00");
    const auto& l1 = r.screens[3];
    EXPECT_EQ(l1.at(6, 48, 12), "   30,000.00");
    EXPECT_EQ(l1.at(7, 48, 12), "   20,000.00");
    EXPECT_EQ(l1.at(12, 59, 4), "20.0");
    EXPECT_EQ(l1.at(13, 63, 12), "   11,000.00");   // 30,000 at 20 % and 20,000 at 25 %
    EXPECT_EQ(l1.at(16, 49, 12), "    1,000.00");   // the negative amounts pending, offset in full
    EXPECT_EQ(l1.at(20, 63, 12), "   10,000.00");

    expect(in, {{"D5", 1, 1000}, {"D5", 30, 1000}, {"D5", 29, 0}, {"A6", 19, 50000}, {"A6", 27, 50000},
                {"CO", 25, 50000}, {"CO", 9, 60000}, {"CO", 15, 40000}, {"CO", 18, 20000}, {"CO", 21, 30000},
                {"CO", 22, 20000}, {"L1", 8, 11000}, {"L1", 12, 1000}, {"L1", 10, 10000}, {"L5", 19, 10000}},
           "cooperative");
    EXPECT_EQ(estado(in, kN), "L ");
}

// A transparent entity (an economic interest grouping) with a resident, a non-resident and
// unidentified partners: the liquidation shares the tax base out in the partners' list, stores it
// even when accepted as shown, taxes the non-resident part, and counts the deductions in the same
// proportion.
TEST(TaxFlow, TransparentEntityWithPartners) {
    Install in = installed();
    Declarant d = general(100000);
    d.regime = '3';
    d.type = '3';
    d.partners = {partner("B11111111", "SOCIO RESIDENTE SA", 30, "R"), partner("X2222222Z", "SOCIO EXTRANJERO", 20, "X")};
    d.datos["D2"] = {slots({{1, 4000}, {53, 5000}})};
    seed(in, d);
    const flow::Run r = in.run(to_tax_menu(kN) + "8" + kAcceptAdjustments + "{Dump}{Enter}{Dump}" + kAcceptSteps +
                               leave_tax_menu());
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 3u);

    const auto& partners = r.screens[0];
    EXPECT_NE(partners.row(3).find("SOCIOS DE LA ENTIDAD"), std::string::npos) << partners.row(3);
    EXPECT_EQ(partners.at(8, 57, 12), "   30,000.00");
    EXPECT_EQ(partners.at(9, 57, 12), "   20,000.00");
    EXPECT_EQ(partners.at(19, 57, 12), "   50,000.00");   // the unidentified partners
    const auto& l1 = r.screens[1];
    EXPECT_EQ(l1.at(8, 48, 12), "   30,000.00");
    EXPECT_EQ(l1.at(9, 48, 12), "   20,000.00");
    EXPECT_EQ(l1.at(10, 48, 12), "   50,000.00");
    EXPECT_EQ(l1.at(13, 63, 12), "    5,000.00");   // 20,000 at 25 %

    // The research deduction in the non-resident proportion: 4,000 × 20 % = 800, under the 50 %
    // limit (the decider 5,000 × 20 % = 1,000 is above 10 % of 5,000).
    expect(in, {{"L1", 4, 30000}, {"L1", 5, 20000}, {"L1", 6, 50000}, {"L1", 8, 5000}, {"L4", 17, 800}, {"L4", 25, 4200}},
           "transparency");
    EXPECT_EQ(estado(in, kN), "L ");
}

// Joint taxation: the volumes of two territories on the joint-taxation screen (the first and the
// fourth) give their percentages; the liquidation shares the tax between the State and the
// regional administrations, and the regional distribution gives the first territory its share by
// percentage and the fourth what the others leave, line by line.
TEST(TaxFlow, JointTaxationTwoRegionsTheFourthTakesTheRest) {
    Install in = installed();
    Declarant d = general(100000);
    d.joint = true;
    seed(in, d);
    const std::string joint = "6+1000000{PgDn}250000{Enter}{Enter}{Enter}150000{PgDn}{Dump}{Enter}";
    const std::string steps = repeat("{Enter}", 3) + "{Dump}{Enter}{Enter}";
    const std::string distribution = "{Dump}+100{PgDn}{PgDn}{Dump}{Enter}";
    const flow::Run r = in.run(to_tax_menu(kN) + joint + "8" + kAcceptAdjustments + steps + distribution + leave_tax_menu());
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 5u);

    const auto& tr = r.screens[0];
    EXPECT_EQ(tr.at(10, 63, 6), " 25.00");
    EXPECT_EQ(tr.at(13, 63, 6), " 15.00");
    EXPECT_EQ(tr.at(14, 49, 12), "  600,000.00");
    EXPECT_EQ(tr.at(14, 63, 6), " 60.00");
    const auto& l7 = r.screens[1];
    EXPECT_EQ(l7.at(18, 48, 12), "   15,000.00");   // the State's 60 %
    EXPECT_EQ(l7.at(18, 66, 12), "   10,000.00");
    EXPECT_EQ(l7.at(21, 32, 6), " 60.00");
    EXPECT_EQ(l7.at(21, 42, 6), " 25.00");
    EXPECT_EQ(l7.at(21, 72, 6), " 15.00");
    const auto& shown = r.screens[2];
    EXPECT_NE(shown.row(3).find("DISTRIBUCIÓN"), std::string::npos);
    EXPECT_EQ(shown.at(9, 14, 12), "    6,250.00");   // 10,000 × 25 / 40
    EXPECT_EQ(shown.at(9, 53, 12), "    3,750.00");
    EXPECT_EQ(shown.at(9, 66, 12), "   10,000.00");
    const auto& typed = r.screens[3];
    EXPECT_EQ(typed.at(10, 53, 12), "     -100.00");   // what the first territory took of line 2
    EXPECT_EQ(typed.at(18, 14, 12), "    6,150.00");
    EXPECT_EQ(typed.at(18, 53, 12), "    3,850.00");

    expect(in, {{"TR", 3, 1000000}, {"TR", 9, 2500}, {"TR", 12, 1500}, {"TR", 13, 6000}, {"L7", 23, 15000},
                {"L7", 24, 10000}, {"L5", 3, 15000}, {"L5", 4, 10000}, {"L5", 19, 15000}, {"L5", 20, 10000},
                {"L6", 1, 6250}, {"L6", 2, 100}, {"L6", 10, 6150}, {"L6", 11, 0}, {"L6", 21, 0}, {"L6", 31, 3750},
                {"L6", 32, -100}, {"L6", 40, 3850}},
           "joint");
    // The distribution is saved without changing the liquidated mark.
    EXPECT_EQ(estado(in, kN), "L ");
}

// The menu accepts the keys of the options offered to the declarant's regime (marked "»") and
// refuses the others with the warning sound, staying on the menu.
TEST(TaxFlow, TheMenuRefusesKeysNotOfferedForTheRegime) {
    struct Opened {
        char key;
        const char* title;   // what the screen's title holds
        const char* leave;   // the keys that go back to the menu
    };
    struct Case {
        const char* name;
        char regime;
        bool joint;
        std::string refused;   // keys refused, each tried in turn
        std::vector<Opened> opened;
        int mark_row;          // the special regime's row marked "»" (0: none)
    };
    const Case cases[] = {
        {"general regime", '0', false, "2456",
         {{'1', "RELACIÓN DE SOCIOS", "{Esc}"}, {'7', "VINCULADAS", "{Esc}"}}, 0},
        {"transparency", '3', false, "256", {{'4', "TRANSPARENCIA FISCAL", "-"}}, 12},
        {"cooperative", '4', false, "246", {{'5', "COOPERATIVAS", "-"}}, 14},
        {"joint taxation", '0', true, "245", {{'6', "TRIBUTACIÓN CONJUNTA", "-"}}, 16},
    };
    for (const Case& c : cases) {
        Install in = installed();
        Declarant d = general(0);
        d.regime = c.regime;
        d.joint = c.joint;
        seed(in, d);
        std::string keys = to_tax_menu(kN) + "{Dump}";
        for (char k : c.refused) keys += std::string(1, k) + "{Dump}";
        for (const Opened& o : c.opened) keys += std::string(1, o.key) + "{Dump}" + o.leave;
        const flow::Run r = in.run(keys + leave_tax_menu());
        ASSERT_EQ(r.status, 0) << c.name << r.err;
        ASSERT_EQ(r.screens.size(), 2 + c.refused.size() + c.opened.size()) << c.name;
        for (int row : {12, 14, 16})
            EXPECT_EQ(r.screens[0].at(row, 16, 1), row == c.mark_row ? "»" : " ") << c.name << " row " << row;
        for (std::size_t i = 0; i < c.refused.size(); ++i) {
            const auto& s = r.screens[1 + i];
            EXPECT_NE(s.row(3).find("OTROS DATOS I.SOCIEDADES"), std::string::npos) << c.name << " " << c.refused[i];
            EXPECT_EQ(s.at(23, 4, 10), "¿ OPCION ?") << c.name << " " << c.refused[i];
            EXPECT_GE(s.bells, 1) << c.name << " " << c.refused[i];
        }
        for (std::size_t i = 0; i < c.opened.size(); ++i) {
            const auto& s = r.screens[1 + c.refused.size() + i];
            EXPECT_NE(s.row(3).find(c.opened[i].title), std::string::npos) << c.name << ": " << s.row(3);
        }
    }
}

// The liquidation does not start while a balance sheet does not square: its message, no step.
TEST(TaxFlow, TheLiquidationRefusesAnUnbalancedBalanceSheet) {
    struct Case {
        const char* name;
        int row;   // the balance row given an asset that nothing balances (1 current, 3 previous year)
        const char* message;
    };
    const Case cases[] = {{"current year", 1, "¡ BALANCE EJERCICIO ACTUAL CON DESCUADRE ! ... "},
                          {"previous year", 3, "¡ BALANCE EJERCICIO ANTERIOR CON DESCUADRE ! ... "}};
    for (const Case& c : cases) {
        Install in = installed();
        Declarant d = general(100000);
        d.estado = "L ";
        seed(in, d);
        {
            tlv::table::Workspace ws;
            ASSERT_TRUE(in.open_table(ws, tlv::model::kDatos));
            std::vector<Slots> b(4, slots({}));
            b[0] = slots({{1, 100000}});
            b[1] = slots({{tlv::model::B_LIAB_RESULT, 100000}});
            b[static_cast<std::size_t>(c.row - 1)][1] += 1000;
            ASSERT_TRUE(tlv::model::write_amounts<tlv::model::B>(ws, kN, b));
        }
        const flow::Run r = in.run(to_tax_menu(kN) + "8" + kAcceptAdjustments + "{Dump}{Enter}{Dump}" + leave_tax_menu());
        ASSERT_EQ(r.status, 0) << c.name << r.err;
        ASSERT_EQ(r.screens.size(), 3u) << c.name;
        EXPECT_EQ(r.screens[0].at(23, 4, std::string(c.message).size() - 1), c.message) << c.name;   // "¡" is two bytes
        EXPECT_GE(r.screens[0].bells, 1);
        EXPECT_NE(r.screens[1].row(3).find("OTROS DATOS I.SOCIEDADES"), std::string::npos) << c.name;
        bool found = true;
        record(in, kN, "L1", &found);
        EXPECT_FALSE(found) << c.name << ": no step ran";
        expect(in, {{"A6", 40, 100000}}, c.name);   // the adjustments were saved
    }
}

// A second run after the data changed: the amounts the computation applied follow the new data
// (the capitalization reserve is 10 % of the new base), while the partial offset the user typed in
// the first run is kept, even though the second run accepts the screen as shown.
TEST(TaxFlow, ASecondRunAfterADataChangeKeepsThePartialOffset) {
    Install in = installed();
    Declarant d = general(1000000);
    d.datos["D5"] = {slots({{1, 500000}, {29, 500000}})};
    seed(in, d);
    const std::string a6 = "+{Enter}{Enter}{Enter}{Enter}50000{Enter}{Enter}{Enter}{Enter}{Enter}100000{PgDn}{Enter}";
    flow::Run r = in.run(to_tax_menu(kN) + "8" + repeat("{Enter}", 5) + a6 + kAcceptSteps + leave_tax_menu());
    ASSERT_EQ(r.status, 0) << r.err;
    expect(in, {{"A6", 3, 50000}, {"A6", 4, 50000}, {"A6", 17, 100000}, {"A6", 25, 100000}, {"A6", 40, 850000}}, "first run");

    d.year_result = 300000;
    d.datos.clear();
    seed(in, d);
    r = in.run(to_tax_menu(kN) + "8" + kAcceptAdjustments + kAcceptSteps + leave_tax_menu());
    ASSERT_EQ(r.status, 0) << r.err;
    expect(in, {{"A6", 1, 300000}, {"A6", 4, 30000}, {"A6", 17, 100000}, {"A6", 25, 100000}, {"A6", 40, 170000},
                {"L1", 8, 42500}},
           "second run");
}

// A first run with a loss stores a rate of 0; the next run, with a profit, taxes it at 25 %. The
// deduction lines that raise none of the first four flags (D3 lines 1-12) are loaded with the
// declarant in a later run of the program, limit the tax, and get their applied amounts.
TEST(TaxFlow, TheZeroRateCaseRunTwiceAndTheTotalsOfALaterRun) {
    Install in = installed();
    Declarant d = general(-10000);
    d.datos["D3"] = {slots({{1, 1000}})};
    seed(in, d);
    flow::Run r = in.run(to_tax_menu(kN) + "8" + kAcceptAdjustments + kAcceptSteps + leave_tax_menu());
    ASSERT_EQ(r.status, 0) << r.err;
    expect(in, {{"A6", 40, -10000}, {"L1", 7, 0}, {"L1", 8, 0}}, "a loss");
    bool found = false;
    record(in, kN, "L1", &found);
    EXPECT_TRUE(found);

    d.year_result = 100000;
    d.datos.clear();
    seed(in, d);
    r = in.run(to_tax_menu(kN) + "8" + kAcceptAdjustments + kAcceptSteps + leave_tax_menu());
    ASSERT_EQ(r.status, 0) << r.err;
    expect(in, {{"L1", 7, 25}, {"L1", 8, 25000}, {"L4", 4, 1000}, {"L4", 14, 1000}, {"L4", 25, 24000}, {"D3", 31, 1000}},
           "a profit");
    EXPECT_EQ(estado(in, kN), "L ");
}
