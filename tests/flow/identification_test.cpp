// The identification sequence through tlvkeys: the general data of an existing declarant
// discarded and stored, and the characteristics of a cooperative as stored in its I3 row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow.h"
#include "model/layouts.h"
#include "runtime/format/format.h"
#include "runtime/table/table.h"

using flow::Install;

namespace {

std::string repeat(const std::string& k, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += k;
    return s;
}

// A first run creates the tables; declarant 3 is added with the table store.
void prepare(const Install& in) {
    flow::Run first = in.run(std::string(flow::kToMenu) + flow::kLeave);
    ASSERT_EQ(first.status, 0) << first.err;
    tlv::table::Workspace w;
    w.select(2);
    ASSERT_TRUE(w.cur().use(in.path("TLVEMPRE.DBF"), "EMPRE"));
    ASSERT_TRUE(w.cur().index_add(in.path("TLVEMPRE.NDX"), "NUMERO"));
    tlv::table::Area& e = w.cur();
    ASSERT_TRUE(e.append_blank());
    e.put_num("NUMERO", 3);
    e.put_text("NOMBRE", "ALFA SA");
    e.put_text("NIF", "B12345678");
    e.put_date("PERINI", tlv::Date::from_ymd(2019, 1, 1).jd);
    e.put_date("PERFIN", tlv::Date::from_ymd(2019, 12, 31).jd);
    e.put_text("PERIODO", "1");
    e.put_text("ESTADO", "- ");
    e.put_text("CUENTA", "- ");
    e.put_text("MEMORIA", "- ");
    EXPECT_TRUE(e.unlock());
    EXPECT_TRUE(w.close_all());
}

std::string empre_text(const Install& in, const char* field) {
    tlv::table::Workspace w;
    w.select(2);
    if (!w.cur().use(in.path("TLVEMPRE.DBF"), "EMPRE") || !w.cur().index_add(in.path("TLVEMPRE.NDX"), "NUMERO")) return "?";
    return w.cur().seek(3.0) ? w.cur().text(field) : "?";
}

std::vector<std::string> carac_rows(const Install& in, const std::string& type) {
    std::vector<std::string> out;
    tlv::table::Workspace w;
    w.select(3);
    if (!w.cur().use(in.path("TLVCARAC.DBF"), "CARAC") ||
        !w.cur().index_add(in.path("TLVCARAC.NDX"), "str(EMPRESA)+APARTADO"))
        return out;
    const std::string key = tlv::model::key5(3, type);
    tlv::table::Area& a = w.cur();
    for (a.seek(key); !a.eof() && a.key().compare(0, 5, key) == 0; a.skip(1)) out.push_back(a.text("TEXTO"));
    return out;
}

// Declarant 3 chosen from the main menu, then option 1 of its menu.
const std::string kIdentification = std::string(flow::kToMenu) + "13{Enter}1";
// Screen 1 revised up to the name (groups 1 and 2 as they are, the NIF as it is).
const std::string kToName = "+" + repeat("{Enter}", 3) + repeat("{Enter}", 4) + "{Enter}";

}  // namespace

TEST(Identification, DiscardedNameIsNotShownInTheMenu) {
    Install in;
    prepare(in);
    // The name is changed, then the screen is left with Esc in the next group.
    flow::Run r = in.run(kIdentification + kToName + "{Ctrl-Y}OTRO NOMBRE{Enter}{Dump}{Esc}{Dump}");
    ASSERT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.screens[0].at(12, 13, 11), "OTRO NOMBRE");
    EXPECT_EQ(r.screens[1].at(5, 17, 27), "[1] Datos de Identificación");
    EXPECT_EQ(r.screens[1].at(1, 4, 16), "Empresa    :   3");
    EXPECT_EQ(r.screens[1].at(1, 21, 35), "ALFA SA" + std::string(28, ' '));
    EXPECT_EQ(empre_text(in, "NOMBRE"), "ALFA SA" + std::string(28, ' '));
    EXPECT_EQ(empre_text(in, "ESTADO"), "- ");
}

TEST(Identification, StoredNameShownInTheMenuAndStatusReset) {
    Install in;
    prepare(in);
    flow::Run r = in.run(kIdentification + kToName + "{Ctrl-Y}OTRO NOMBRE{Enter}" + repeat("{Enter}", 13) + "{Enter}" +
                         "{Esc}{Dump}");   // stored; Esc on the activities ends the sequence
    ASSERT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.screens[0].at(1, 21, 12), "OTRO NOMBRE ");
    EXPECT_EQ(empre_text(in, "NOMBRE"), "OTRO NOMBRE" + std::string(24, ' '));
    EXPECT_EQ(empre_text(in, "ESTADO") + empre_text(in, "CUENTA") + empre_text(in, "MEMORIA"), "      ");
    EXPECT_EQ(empre_text(in, "CARACTER"), "R ");
}

TEST(Identification, CooperativeCharacteristicsStored) {
    Install in;
    prepare(in);
    // Screen 1 as shown, the activities left empty, then the characteristics: regime 4, type 3,
    // rate 28 refused and 25 taken, accepted; flag 4 "+", flag 22 "1"; a cause line.
    const std::string characteristics = "+4" "3" "28" "25" "{Enter}" "{Enter}{Enter}+1" + repeat("{Enter}", 17) +
                                        "7{Enter}" + repeat("{Enter}", 13) + "{Enter}{Enter}" + "no firma el vocal{Enter}{Enter}" +
                                        "{Dump}{Enter}";
    flow::Run r = in.run(kIdentification + "{Enter}" + "-{Enter}" + characteristics + "-{Enter}{Dump}");
    ASSERT_EQ(r.status, 3) << r.err;
    ASSERT_EQ(r.screens.size(), 3u);
    EXPECT_EQ(r.screens[0].at(6, 24, 1), "4");
    EXPECT_EQ(r.screens[0].at(6, 26, 20), "SOCIEDAD COOPERATIVA");
    EXPECT_EQ(r.screens[0].at(6, 47, 21), " - RESTO COOPERATIVAS");
    EXPECT_EQ(r.screens[0].at(23, 4, 12), "¿ CORRECTO ?");
    EXPECT_EQ(r.screens[1].at(5, 17, 27), "[1] Datos de Identificación");   // back in the menu
    const auto rows = carac_rows(in, "I3");
    ASSERT_EQ(rows.size(), 3u);
    const std::string& r1 = rows[0];
    EXPECT_EQ(r1.substr(0, 1), "4");          // regime
    EXPECT_EQ(r1.substr(3, 1), "+");          // flag 4
    EXPECT_EQ(r1.substr(52, 1), "1");         // flag 22
    EXPECT_EQ(r1.substr(14, 6), "      ");    // current-year average permanent staff (not typed)
    EXPECT_EQ(r1.substr(20, 6), "7     ");    // previous-year average permanent staff
    EXPECT_EQ(r1.substr(38, 4), "8   ");      // registry sheets of a new record
    EXPECT_EQ(r1.substr(42, 2), "25");        // cooperative rate
    EXPECT_EQ(r1.substr(44, 1), "3");         // cooperative type
    EXPECT_EQ(r1.substr(54, 3), "   ");
    EXPECT_EQ(r1.substr(57, 12), "  0.00  0.00");
    EXPECT_EQ(r1.substr(69, 8), "30-03-20");  // signing date
    EXPECT_EQ(rows[1].substr(0, 60), std::string(60, ' '));
    EXPECT_EQ(rows[2].substr(0, 17), "NO FIRMA EL VOCAL");
    EXPECT_EQ(empre_text(in, "ESTADO") + empre_text(in, "CUENTA") + empre_text(in, "MEMORIA"), "      ");
}
