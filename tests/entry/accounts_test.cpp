// The management report (eight lines stored as typed, blank ones included) and the presenter data
// (saved to the settings file at once, each setting at its own width, the other settings as they
// were; a file that cannot be written is told and changes nothing).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "amounts_support.h"
#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/settings.h"
#include "ui/tables.h"
#include "entry/accounts.h"
#include "model/records.h"
#include "program.h"
#include "runtime/memfile/memfile.h"

using namespace tlv;
using namespace amounts_test;
using tlvtest::ProgramFixture;

namespace {

constexpr int kN = 74;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string pad(std::string s, size_t n) {
    s.resize(n, ' ');
    return s;
}

}  // namespace

TEST(ManagementReport, EightLinesStoredAsTypedWithTheYearsFigures) {
    ProgramFixture pf;
    add_declarant(kN);
    Program& p = prog();
    p.A_RESU1[0] = 1000, p.A_RESU1[1] = 234.5, p.A_RESU1[4] = 99;
    play(pf, {{"",
               [&] {   // read-only; the turnover (lines 1 and 2) shown, the result of zero omitted
                   EXPECT_NE(pf.row(3).find(" 1.6.2.- INFORME DE GESTION "), std::string::npos);
                   EXPECT_EQ(pf.at(7, 55, 13), "     1,234.50");
                   EXPECT_EQ(pf.at(8, 55, 13), std::string(13, ' '));
                   EXPECT_EQ(pf.at(9, 1, 10), "1. Evoluci");
                   EXPECT_EQ(pf.at(23, 4, 12), "¿ CORRECTO ?");
               }},
              {"+Ventas en aumento; márgenes estables.{Enter}{Enter}Sin hechos posteriores.{PgDn}{Enter}", {}}});
    EXPECT_TRUE(F_CUEINFOR());
    const auto rows = model::read_texts<tlv::model::IG>(db(), kN);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0].substr(0, 60), pad(cp("Ventas en aumento; márgenes estables."), 60));
    EXPECT_EQ(rows[2].substr(0, 60), pad("Sin hechos posteriores.", 60));
    for (int i : {1, 3, 4, 5, 6, 7}) EXPECT_EQ(rows[i].substr(0, 60), std::string(60, ' ')) << i;
    EXPECT_EQ(status_of(kN), "L -   ");

    // Accepted as shown: nothing stored, false.
    play(pf, {{"", [&] { EXPECT_EQ(pf.at(10, 5, 18), "Ventas en aumento;"); }}, {"{Enter}", {}}});
    EXPECT_FALSE(F_CUEINFOR());
}

TEST(Presenter, SavedToTheSettingsFileAtOnceEachAtItsWidth) {
    ProgramFixture pf;
    const std::string file = pf.path(kSettingsFile);
    MemStore before;
    ASSERT_GT(mem_decode(before, slurp(file)), 0);
    play(pf, {{"",
               [&] {   // no presenter yet: editable at once
                   EXPECT_EQ(pf.at(5, 10, 23), "DATOS DEL PRESENTADOR :");
                   EXPECT_EQ(pf.at(13, 54, 10), "Teléfono :");
                   EXPECT_EQ(pf.at(23, 4, 12), std::string(12, ' '));
               }},
              {"gestoria uno sl{Enter}b12345678calle mayor{Enter}12{Enter}madrid{Enter}28001madrid{Enter}"
               "912345678gestoria@correo.es{Enter}",
               [&] { EXPECT_EQ(pf.at(23, 4, 12), "¿ CORRECTO ?"); }},
              {"{Enter}", {}}});
    F_CUEPRESE();

    MemStore after;
    const std::string bytes = slurp(file);
    ASSERT_GT(mem_decode(after, bytes), 0);
    const std::map<std::string, std::string> typed = {
        {"MMEMPRENOM", pad("GESTORIA UNO SL", 40)}, {"MMEMPRENIF", "B12345678"},
        {"MMEMPREDIR", pad("CALLE MAYOR", 30)},     {"MMEMPRENUM", "12  "},
        {"MMEMPREMUN", pad("MADRID", 30)},          {"MMEMPRECOD", "28001"},
        {"MMEMPREPRO", pad("MADRID", 20)},          {"MMEMPRETEL", "912345678"},
        {"MMEMPRECOR", pad("gestoria@correo.es", 50)},
    };
    for (const auto& [name, value] : typed) {
        SCOPED_TRACE(name);
        const MemValue* v = after.find(name);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->type, MemValue::Type::Character);
        EXPECT_EQ(v->text, value);
        EXPECT_EQ(prog().mem(name.c_str()), value);
        // The record in the file: the data length is the width and the closing zero byte.
        const size_t at = bytes.find(name);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(static_cast<unsigned char>(bytes[at + 16]), value.size() + 1);
        EXPECT_EQ(bytes[at + 17], 0);
        EXPECT_EQ(bytes.substr(at + 32, value.size() + 1), value + std::string(1, '\0'));
    }
    // Every other setting of the file is still there, as the program holds it.
    for (const auto& [key, value] : before.all()) {
        if (typed.count(key)) continue;
        ASSERT_NE(after.find(key), nullptr) << key;
        EXPECT_EQ(*after.find(key), *prog().MMEM.find(key)) << key;
    }
}

TEST(Presenter, DiscardedOrUnwritableFileLeavesTheSettingsAsTheyWere) {
    ProgramFixture pf;
    const std::string file = pf.path(kSettingsFile);
    const std::string original = slurp(file);
    play(pf, {{"nueva gestoria{PgDn}-", {}}});
    F_CUEPRESE();
    EXPECT_EQ(slurp(file), original);
    EXPECT_EQ(prog().mem("MMEMPRENOM"), std::string(40, ' '));

    // The settings file cannot be written (a directory stands in its place).
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    std::string shown;
    play(pf, {{"nueva gestoria{PgDn}{Enter}", [&] { shown = pf.row(23); }}, {"{Enter}", {}}});
    F_CUEPRESE();
    EXPECT_NE(shown.find("¡ ERROR AL GRABAR TLVMEMOR.MEM ! LOS DATOS NO SE HAN GUARDADO"), std::string::npos) << shown;
    EXPECT_EQ(prog().mem("MMEMPRENOM"), std::string(40, ' '));
}
