// The layouts of the four tables, as the empty templates are made from them, checked against the
// field lists the tables must have and read back by an independent DBF reader.
#include "fixture.h"

#include <map>
#include <sstream>

namespace tlv::model::testing {
namespace {

// One field as dbfread reports it: its name, type letter, length and decimal count.
struct FieldSeen {
    std::string name;
    char type;
    int length, decimals;
};

// What dbfread makes of a table: its fields, and for each live row its values as text (strings as
// hex of their UTF-8 bytes decoded from code page 850, numbers as Python's repr, dates ISO).
struct Read {
    std::vector<FieldSeen> fields;
    // One map per live row, from field name to the text the script printed for it.
    std::vector<std::map<std::string, std::string>> rows;
};

// Two lowercase hex digits per byte, high nibble first, matching Python's bytes.hex(); for
// example, "EC" gives "4543".
std::string hex(const std::string& s) {
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

// Prints tagged lines: F for each field, R to start a row, and V for each value. Strings carry an
// 'S' prefix so they never clash with None or a number. PATH is defined by dbfread() in front of
// the script.
const char* kReader = R"(
import sys
from dbfread import DBF
t = DBF(sys.argv[1] if len(sys.argv) > 1 else PATH, encoding='cp850', char_decode_errors='strict')
for f in t.fields:
    print('F', f.name, f.type, f.length, f.decimal_count)
for r in t:
    print('R')
    for k, v in r.items():
        if isinstance(v, str):
            print('V', k, 'S' + v.encode('utf-8').hex())
        elif v is None:
            print('V', k, 'None')
        elif hasattr(v, 'isoformat'):
            print('V', k, v.isoformat())
        else:
            print('V', k, repr(v))
)";

Read dbfread(const std::string& path, bool& ok) {
    Read out;
    std::string text = run_python("PATH = '" + path + "'\n" + kReader, ok);
    EXPECT_TRUE(ok) << text;
    std::istringstream in(text);
    std::string line;
    // No printed value contains spaces (hex, repr, ISO dates), so reading with >> splits each line
    // correctly.
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string tag;
        l >> tag;
        if (tag == "F") {
            FieldSeen f;
            std::string type;
            l >> f.name >> type >> f.length >> f.decimals;
            f.type = type[0];
            out.fields.push_back(f);
        } else if (tag == "R") {
            out.rows.emplace_back();
        } else if (tag == "V" && !out.rows.empty()) {
            std::string k, v;
            l >> k >> v;
            out.rows.back()[k] = v;
        }
    }
    return out;
}

class Templates : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override {
        // The whole fixture is skipped before any table is made when the reader is unavailable.
        if (!have_dbfread()) GTEST_SKIP() << "/usr/bin/python3 with dbfread is not installed";
        create_tables(dir.dir());
    }
};

TEST_F(Templates, DeclarantTableHasTheFieldsAndWidthsOfTheIdentificationData) {
    // The EMPRE fields in their stored order, with the lengths each must have.
    const FieldSeen expected[] = {
        {"NUMERO", 'N', 3, 0},   {"NOMBRE", 'C', 35, 0},  {"NIF", 'C', 10, 0},      {"DELEG", 'C', 20, 0},
        {"ADMIN", 'C', 20, 0},   {"CODIGADM", 'C', 5, 0}, {"PERINI", 'D', 8, 0},    {"PERFIN", 'D', 8, 0},
        {"PERIODO", 'C', 1, 0},  {"CNAE", 'C', 4, 0},     {"CODIGVIA", 'C', 2, 0},  {"NOMBRVIA", 'C', 30, 0},
        {"NUMERVIA", 'C', 3, 0}, {"ESCALVIA", 'C', 2, 0}, {"PISOVIA", 'C', 2, 0},   {"PUERTVIA", 'C', 2, 0},
        {"TELEFONO", 'C', 10, 0}, {"CODIGPOS", 'C', 5, 0}, {"MUNIC", 'C', 25, 0},   {"PROVI", 'C', 20, 0},
        {"TOMO", 'C', 6, 0},     {"FOLIO", 'C', 6, 0},    {"HOJA", 'C', 8, 0},      {"JURIDICA", 'C', 1, 0},
        {"ESTADO", 'C', 2, 0},   {"CUENTA", 'C', 2, 0},   {"MEMORIA", 'C', 2, 0},   {"CARACTER", 'C', 2, 0},
    };
    // A row with every field at its full width, written through the store.
    Workspace w;
    open_tables(w, dir.dir());
    w.select(kEmpre.alias);
    Area& a = w.cur();
    ASSERT_TRUE(w.ADDREC(0));
    std::map<std::string, std::string> want;
    for (const FieldSeen& f : expected) {
        if (f.type == 'N') {
            // 998 fills the three-digit numeric field.
            ASSERT_TRUE(a.put_num(f.name, 998));
            want[f.name] = "998";
        } else if (f.type == 'D') {
            ASSERT_TRUE(a.put_date(f.name, table::jd_from_ymd(2019, 12, 31)));
            want[f.name] = "2019-12-31";
        } else {
            // Every field full; the name holds Spanish letters (35 bytes of code page 850).
            std::string v, u;
            if (f.name == "NOMBRE") {
                // v holds the 35 code page 850 bytes the store writes, and u the UTF-8 bytes the
                // reader must decode from them.
                v = "PANADER\xD6" "A ESPA\xA5" "OLA DEL NORTE S.L.XY";
                u = "PANADER\xC3\x8D" "A ESPA\xC3\x91" "OLA DEL NORTE S.L.XY";
            } else {
                // Cycling through A-Z makes a truncated or shifted field show up as a different
                // value.
                for (int i = 0; i < f.length; ++i) v += static_cast<char>('A' + i % 26);
                u = v;
            }
            // Each value must fill its field exactly, so the round trip tests the full width.
            ASSERT_EQ(static_cast<int>(v.size()), f.length) << f.name;
            ASSERT_TRUE(a.put_text(f.name, v));
            want[f.name] = "S" + hex(u);
        }
    }
    EXPECT_TRUE(a.unlock());
    EXPECT_TRUE(w.close_all());

    bool ok;
    Read r = dbfread(dir.path(kEmpre.file), ok);
    ASSERT_TRUE(ok);
    // Decimals are not compared here because every expected field has zero decimals.
    ASSERT_EQ(r.fields.size(), std::size(expected));
    for (size_t i = 0; i < r.fields.size(); ++i) {
        EXPECT_EQ(r.fields[i].name, expected[i].name) << i;
        EXPECT_EQ(r.fields[i].type, expected[i].type) << expected[i].name;
        EXPECT_EQ(r.fields[i].length, expected[i].length) << expected[i].name;
    }
    ASSERT_EQ(r.rows.size(), 1u);
    for (const FieldSeen& f : expected) EXPECT_EQ(r.rows[0][f.name], want[f.name]) << f.name;
}

TEST_F(Templates, AmountRowsHoldSeventySignedAmountsOfNineIntegerDigits) {
    Workspace w;
    open_tables(w, dir.dir());
    Slots row(kAmountSlots);
    // Slots alternate between the largest positive and negative values; slots 2 and 3 are set just
    // below to the smallest magnitudes, ±0.01.
    for (int k = 0; k < kAmountSlots; ++k) row[k] = k % 2 ? -999999999.99 : 999999999.99;
    row[1] = 0.01;
    row[2] = -0.01;
    ASSERT_TRUE(write_amounts(w, 998, "EC", {row}));
    EXPECT_TRUE(w.close_all());

    bool ok;
    Read r = dbfread(dir.path(kDatos.file), ok);
    ASSERT_TRUE(ok);
    // The two key fields plus at least seventy amounts.
    ASSERT_GE(r.fields.size(), 72u);
    EXPECT_EQ(r.fields[0].name, "EMPRESA");
    EXPECT_EQ(r.fields[0].type, 'N');
    EXPECT_EQ(r.fields[0].length, 3);
    EXPECT_EQ(r.fields[1].name, "APARTADO");
    EXPECT_EQ(r.fields[1].type, 'C');
    EXPECT_EQ(r.fields[1].length, 2);
    for (size_t i = 2; i < r.fields.size(); ++i) {
        EXPECT_EQ(r.fields[i].type, 'N') << r.fields[i].name;
        EXPECT_EQ(r.fields[i].decimals, 2) << r.fields[i].name;
        EXPECT_GE(r.fields[i].length, 13) << r.fields[i].name;   // "-999999999.99"
    }
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0]["EMPRESA"], "998");
    EXPECT_EQ(r.rows[0]["APARTADO"], "S" + hex("EC"));
    for (int k = 0; k < kAmountSlots; ++k) {
        const std::string& name = r.fields[static_cast<size_t>(k) + 2].name;
        // Python's repr round-trips a double, so exact equality proves the stored text decodes to
        // the written value.
        EXPECT_EQ(std::strtod(r.rows[0][name].c_str(), nullptr), row[k]) << "slot " << k + 1 << " read as " << r.rows[0][name];
    }
}

TEST_F(Templates, TextRowsHoldAtLeastSeventyNineCharactersOfCodePage850) {
    Workspace w;
    open_tables(w, dir.dir());
    // 79 characters: the longest fixed-position layout reaches position 79.
    std::string cp850 = "FUSI\xE0N CAMI\xE0N ESPA\xA5" "A \xB5\x90\xD6\xE0\xE9\x9A\xA6\xA7";
    std::string utf8 = "FUSI\xC3\x93N CAMI\xC3\x93N ESPA\xC3\x91" "A \xC3\x81\xC3\x89\xC3\x8D\xC3\x93\xC3\x9A\xC3\x9C\xC2\xAA\xC2\xBA";
    while (cp850.size() < 78) {
        cp850 += '.';
        utf8 += '.';
    }
    // A non-blank last character survives dbfread's trailing-blank removal, so a field shorter
    // than 79 would lose it.
    cp850 += 'Z';
    utf8 += 'Z';
    ASSERT_TRUE(write_texts(w, 7, "FU", {cp850}));
    EXPECT_TRUE(w.close_all());

    bool ok;
    Read r = dbfread(dir.path(kCarac.file), ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(r.fields.size(), 3u);
    EXPECT_EQ(r.fields[0].name, "EMPRESA");
    EXPECT_EQ(r.fields[0].length, 3);
    EXPECT_EQ(r.fields[1].name, "APARTADO");
    EXPECT_EQ(r.fields[1].length, 2);
    EXPECT_EQ(r.fields[2].name, "TEXTO");
    EXPECT_EQ(r.fields[2].type, 'C');
    EXPECT_GE(r.fields[2].length, 79);
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0]["TEXTO"], "S" + hex(utf8));   // dbfread drops the trailing blanks
    // A numeric value prints as Python's repr of the number, so 7 reads back as "7".
    EXPECT_EQ(r.rows[0]["EMPRESA"], "7");
}

// Only the layout of the empty template is read; no rows are written.
TEST_F(Templates, ScreenTextTableHasAKeyAndALineOfSeventyEightCharacters) {
    bool ok;
    Read r = dbfread(dir.path(kTexto.file), ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(r.fields.size(), 2u);
    EXPECT_EQ(r.fields[0].name, "CLAVE");
    EXPECT_EQ(r.fields[0].type, 'C');
    EXPECT_GE(r.fields[0].length, 2);
    EXPECT_EQ(r.fields[1].name, "TEXTO");
    EXPECT_EQ(r.fields[1].type, 'C');
    EXPECT_GE(r.fields[1].length, 78);
}

}  // namespace
}  // namespace tlv::model::testing
