// The import of the previous year's data, run through tlvkeys on previous-year installations
// written by the fixture builder: what the tables hold afterwards, and the refusals that change
// nothing.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "admin/import.h"
#include "admin_support.h"
#include "holder.h"
#include "model/records.h"
#include "runtime/memfile/memfile.h"
#include "runtime/platform/platform.h"
#include "runtime/table/os.h"
#include "tools/prevyear/prevyear.h"

namespace {

namespace fs = std::filesystem;
namespace py = tlv::prevyear;
namespace tbl = tlv::table;
using tlvtest::Tables;

const char* kImport = "{Enter}34{Enter}+";   // maintenance, option 4, the offered TLVI18, "+"

// The screen text at (row, col) as long as `expected` (counted in characters).
std::string text_at(const flow::ScreenDump& s, int row, int col, const std::string& expected) {
    int n = 0;
    for (unsigned char c : expected) n += (c & 0xC0) != 0x80;
    return s.at(row, col, n);
}
#define EXPECT_AT(screen, row, col, text) EXPECT_EQ(text_at(screen, row, col, text), text)

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string dmy(long jd) {
    int y, m, d;
    tbl::ymd_from_jd(jd, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d, m, y);
    return buf;
}

// The sample installation of six declarants, with what a year of work leaves behind: rows deleted
// (an EMPRE row, the first "I3" row of declarant 2, a "B " row of declarant 1 ahead of the live
// ones), declarant 4 without its previous-year balance rows and without its second "M1" row,
// declarants with two and four characteristics rows, and a settings file that start-up would
// correct.
py::Installation previous_year() {
    py::Installation inst = py::sample(6);
    py::EmpreRow gone;
    gone.numero = 9;
    gone.perini = py::day(2018, 1, 1), gone.perfin = py::day(2018, 12, 31);
    gone.texts["NOMBRE"] = "BORRADA";
    gone.deleted = true;
    inst.empre.push_back(gone);
    inst.carac.insert(inst.carac.begin(), {2, "I3", "1 1 DELETED", true});
    inst.datos.insert(inst.datos.begin(), {1, "B ", std::vector<double>(py::kAmountFields, 999), true});
    std::map<std::pair<int, std::string>, int> seen;
    std::vector<py::DatosRow> kept;
    for (const auto& d : inst.datos) {
        int r = d.deleted ? -1 : seen[{d.empresa, d.apartado}]++;
        if (d.empresa == 4 && ((d.apartado == "B " && r >= 2) || (d.apartado == "M1" && r == 1))) continue;
        kept.push_back(d);
    }
    inst.datos = kept;
    // Declarant 5 with two characteristics rows, declarant 6 with four.
    std::vector<py::CaracRow> texts;
    for (const auto& c : inst.carac)
        if (!(c.empresa == 5 && c.apartado == "I3" && c.texto == py::sample_text(5, "I3", 2))) texts.push_back(c);
    texts.push_back({6, "I3", "FOURTH ROW", false});
    inst.carac = texts;
    tlv::MemStore m;
    m.set_text("MMEMLIMI2", "-");
    m.set_text("MMEMDIRANT", "TLVI15  ");
    m.set_number("MMEMPAGINA", 72);
    m.set_text("MMEMPRENOM", "ASESORIA DEL EJERCICIO ANTERIOR");
    m.set_text("MMEMZZZ", "guardar");
    m.set_text("MMEMCONFIR", "-");
    inst.settings = m;
    return inst;
}

class Import : public ::testing::Test {
protected:
    void SetUp() override {
        tlvtest::write_current_year(in, 50);
        std::string why;
        ASSERT_TRUE(py::write(in.root + "/TLVI18", previous_year(), why)) << why;
    }
    // The bytes of every file an import replaces.
    std::map<std::string, std::string> replaced_files() const {
        std::map<std::string, std::string> bytes;
        for (const char* f : {"TLVEMPRE.DBF", "TLVCARAC.DBF", "TLVDATOS.DBF", "TLVEMPRE.NDX", "TLVCARAC.NDX",
                              "TLVDATOS.NDX", "TLVMEMOR.MEM"})
            bytes[f] = tlvtest::file_bytes(in.path(f));
        return bytes;
    }
    // A refused import changed nothing: the files as they were, no LIBROS.DBF, this year's declarant.
    void expect_unchanged(const std::map<std::string, std::string>& before) const {
        for (const auto& [f, bytes] : before) EXPECT_EQ(tlvtest::file_bytes(in.path(f)), bytes) << f;
        EXPECT_FALSE(in.exists("LIBROS.DBF"));
        EXPECT_FALSE(in.exists("TLVIMPOR.TMP"));
        Tables t(in.dir);
        ASSERT_TRUE(t.ok) << t.why;
        EXPECT_TRUE(t.empre().seek(50.0));
    }
    // The previous year's declarants in place of this year's.
    void expect_imported() const {
        Tables t(in.dir);
        EXPECT_FALSE(t.empre().seek(50.0));
        EXPECT_TRUE(t.empre().seek(6.0));
    }
    flow::Install in;
};

// Where a value of the new year comes from: value `value` of row `row` of the type is value
// `src_value` of the old row `src_row`, or 0 when src_row is -1.
struct Spot {
    const char* type;
    int row, value, src_row, src_value;
};
const Spot kSpots[] = {
    {"B ", 0, 1, -1, 0},  {"B ", 0, 21, -1, 0},  {"B ", 1, 32, -1, 0},  {"B ", 2, 1, 0, 1},    {"B ", 2, 21, 0, 21},
    {"B ", 3, 1, 1, 1},   {"B ", 3, 32, 1, 32},  {"EC", 0, 1, 2, 1},    {"EC", 0, 60, 2, 60},  {"EC", 1, 1, 3, 1},
    {"EC", 1, 60, 3, 60}, {"EC", 2, 60, -1, 0},  {"EC", 3, 50, -1, 0},  {"M1", 1, 1, 0, 1},    {"M1", 1, 33, 0, 33},
    {"M1", 1, 34, -1, 0}, {"M1", 0, 60, -1, 0},  {"M2", 0, 18, -1, 0},  {"M2", 0, 19, 0, 24},  {"M2", 0, 24, 0, 29},
    {"M2", 0, 25, -1, 0}, {"M2", 0, 30, 0, 35},  {"M2", 0, 35, 0, 40},  {"M2", 0, 36, -1, 0},  {"M2", 0, 61, -1, 0},
    {"M2", 1, 1, 0, 1},   {"M2", 1, 18, 0, 18},  {"M2", 1, 19, 1, 24},  {"M2", 1, 29, -1, 0},  {"M2", 1, 30, 1, 35},
    {"M2", 1, 35, 1, 40}, {"M2", 1, 61, -1, 0},  {"M3", 1, 12, 0, 12},  {"M3", 1, 13, -1, 0},  {"M3", 0, 1, -1, 0},
    {"M4", 1, 1, 0, 1},   {"M4", 1, 60, 0, 60},  {"M4", 0, 60, -1, 0},  {"M5", 1, 7, 0, 7},    {"M5", 0, 7, -1, 0},
    {"M6", 1, 59, 0, 59}, {"M6", 0, 1, -1, 0},   {"PE", 1, 1, 0, 1},    {"PE", 1, 50, 0, 50},  {"PE", 1, 51, 0, 48},
    {"PE", 1, 63, 0, 60}, {"PE", 0, 1, -1, 0},   {"PE", 0, 63, -1, 0},
};

TEST_F(Import, ConvertsThePreviousYearInstallation) {
    flow::Run r = in.run(std::string("{Enter}34{Dump}{Enter}{Dump}+{Dump}-") + flow::kLeave);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.screens.size(), 4u);
    const auto& ask_dir = r.screens[0];
    EXPECT_AT(ask_dir, 3, 24, " 3.4.- RECUPERAR DATOS DE 2018 ");
    EXPECT_AT(ask_dir, 8, 17, "¡ ATENCION ! con esta opción se borrarán");
    EXPECT_AT(ask_dir, 16, 17, "             de \"TALVERO-18\".");
    // The prompt with the previous directory offered in its field.
    EXPECT_AT(ask_dir, 23, 4, "¿ DIRECTORIO ? [TLVI18  ]  [        ] Salir");
    const auto& confirm = r.screens[1];
    EXPECT_AT(confirm, 14, 17, "IMPORTANTE : Los datos se recuperarán de");
    EXPECT_AT(confirm, 16, 17, "             \"\\TLVI18\\TLVEMPRE.DBF\" y");
    EXPECT_AT(confirm, 17, 17, "             \"\\TLVI18\\TLVDATOS.DBF\",");
    EXPECT_AT(confirm, 18, 17, "             \"\\TLVI18\\TLVCARAC.DBF\".");
    EXPECT_AT(confirm, 23, 4, "¿ CONTINUAR ? [ ]  [+] Sí / [-] Salir");
    EXPECT_AT(r.screens[2], 3, 24, " 3.- MANTENIMIENTO DE FICHEROS ");

    Tables t(in.dir);
    ASSERT_TRUE(t.ok) << t.why;
    const py::Installation inst = previous_year();
    // EMPRE: the live declarants, the period a year on, the status fields cleared.
    struct Expect {
        int n;
        const char *ini, *fin, *periodo;
    };
    for (Expect e : {Expect{1, "01-01-2019", "31-12-2019", "1"}, Expect{2, "01-07-2019", "30-06-2020", "2"},
                     Expect{3, "01-03-2019", "29-02-2020", "2"}, Expect{4, "01-01-2019", "31-12-2019", "1"}}) {
        ASSERT_TRUE(t.empre().seek(e.n)) << e.n;
        EXPECT_EQ(dmy(t.empre().date("PERINI")), e.ini) << e.n;
        EXPECT_EQ(dmy(t.empre().date("PERFIN")), e.fin) << e.n;
        EXPECT_EQ(t.empre().text("PERIODO"), e.periodo) << e.n;
        for (const char* f : {"ESTADO", "CUENTA", "MEMORIA", "CARACTER"}) EXPECT_EQ(t.empre().text(f), "  ") << f;
        EXPECT_EQ(rtrim(t.empre().text("HOJA")), "M-0000" + std::to_string(e.n));
    }
    EXPECT_EQ(t.empre().reccount(), 6);   // neither the deleted 2018 row nor this year's declarant
    EXPECT_FALSE(t.empre().seek(9.0));
    EXPECT_FALSE(t.empre().seek(50.0));
    EXPECT_EQ(t.count("DATOS", 50, "B ") + t.count("DATOS", 50, "A1") + t.count("CARAC", 50, "I3"), 0);

    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE("declarant " + std::to_string(n));
        // CARAC: the characteristics rows converted, the other rows copied, the rest left behind.
        auto i3 = tlv::model::read_texts<tlv::model::I3>(t.w, n);
        ASSERT_EQ(i3.size(), n == 5 ? 2u : n == 6 ? 4u : 3u);
        EXPECT_EQ(rtrim(i3[0]), rtrim(tlv::admin::convert_first_i3(py::sample_text(n, "I3", 0))));
        EXPECT_EQ(rtrim(i3[1]), rtrim(py::sample_text(n, "I3", 1).substr(30, 30)));
        for (size_t k = 2; k < i3.size(); ++k) EXPECT_EQ(rtrim(i3[k]), "") << k;
        for (const auto& [type, rows] : py::sample_carac_types()) {
            if (type == "I3") continue;
            auto got = tlv::model::read_texts(t.w, n, type);
            bool copied = type == "I2" || type == "I4" || type == "P1" || type == "P2" || type == "T1";
            ASSERT_EQ(static_cast<int>(got.size()), copied ? rows : 0) << type;
            for (int k = 0; k < static_cast<int>(got.size()); ++k)
                EXPECT_EQ(rtrim(got[k]), rtrim(py::sample_text(n, type, k))) << type;
        }
        // DATOS: the converted record types only, each with its rows, values by position.
        for (const auto& [type, rows] : py::sample_datos_types())
            EXPECT_EQ(t.count("DATOS", n, type), tlv::admin::has_conversion(type) ? rows : 0) << type;
        std::map<std::string, std::vector<tlv::model::Slots>> got;
        for (const Spot& s : kSpots) {
            if (!got.count(s.type)) got[s.type] = tlv::model::read_amounts(t.w, n, s.type, tlv::admin::rows_of(s.type));
            double expected = s.src_row < 0 ? 0 : py::sample_value(n, s.type, s.src_row, s.src_value);
            EXPECT_EQ(got[s.type][s.row][s.value - 1], expected) << s.type << " row " << s.row << " value " << s.value;
        }
        // Every value of every converted row: the previous year's rows (missing ones as zeros)
        // through the conversion of their type.
        for (const auto& [type, rows] : py::sample_datos_types()) {
            if (!tlv::admin::has_conversion(type)) continue;
            const int count = tlv::admin::rows_of(type);
            std::vector<tlv::model::Slots> want;
            for (const py::DatosRow& d : inst.datos)
                if (!d.deleted && d.empresa == n && d.apartado == type && static_cast<int>(want.size()) < count) {
                    tlv::model::Slots v(tlv::model::kAmountSlots, 0.0);
                    for (size_t k = 0; k < d.values.size() && k < v.size(); ++k) v[k] = d.values[k];
                    want.push_back(v);
                }
            want.resize(static_cast<size_t>(count), tlv::model::Slots(tlv::model::kAmountSlots, 0.0));
            tlv::admin::convert_amounts(type, want);
            EXPECT_EQ(tlv::model::read_amounts(t.w, n, type, count), want) << type;
        }
    }

    // LIBROS.DBF, as an independent reader sees it.
    bool ok = false;
    std::string text = tlvtest::run_python(
        "from dbfread import DBF\n"
        "t = DBF('" + in.path("LIBROS.DBF") + "', encoding='cp850')\n"
        "print(' '.join(t.field_names))\n"
        "for r in t: print(r['NOMBRE'].strip() + '|' + r['NIF'].strip() + '|' + r['PERFIN'].isoformat())\n",
        ok);
    ASSERT_TRUE(ok) << text;
    EXPECT_EQ(text,
              "NOMBRE NIF CODIGVIA NOMBRVIA NUMERVIA CODIGPOS MUNIC PERFIN HOJA\n"
              "EMPRESA NUMERO 001 S.L.|B10000001|2019-12-31\n"
              "EMPRESA NUMERO 002 S.L.|B10000002|2020-06-30\n"
              "EMPRESA NUMERO 003 S.L.|B10000003|2020-02-29\n"
              "EMPRESA NUMERO 004 S.L.|B10000004|2019-12-31\n"
              "EMPRESA NUMERO 005 S.L.|B10000005|2020-06-30\n"
              "EMPRESA NUMERO 006 S.L.|B10000006|2020-02-29\n");

    // Settings: last year's, with the start-up corrections, naming the directory used.
    tlv::MemStore m;
    tlv::mem_decode(m, in.read("TLVMEMOR.MEM"));
    EXPECT_EQ(m.text("MMEMLIMI2"), "+");
    EXPECT_EQ(m.text("MMEMDIRANT"), "TLVI18  ");
    EXPECT_EQ(m.number("MMEMPAGINA"), 72);
    EXPECT_EQ(m.text("MMEMPRENOM"), "ASESORIA DEL EJERCICIO ANTERIOR");
    EXPECT_EQ(m.text("MMEMZZZ"), "guardar");
}

TEST_F(Import, ImportedDeclarantsCanBeChosenAndIndexesMatch) {
    flow::Run r = in.run(std::string(kImport) + "-" + flow::kLeave);
    ASSERT_EQ(r.status, 0) << r.err;
    // A second start uses the index files the import left, without rebuilding them: they hold every row.
    Tables t(in.dir, false);
    ASSERT_TRUE(t.ok) << t.why;
    for (const auto& def : {tlv::model::kEmpre, tlv::model::kCarac, tlv::model::kDatos}) {
        tbl::Area& a = *t.w.area(def.area);
        long seen = 0;
        for (a.go_top(); !a.eof(); a.skip(1)) ++seen;
        EXPECT_EQ(seen, a.reccount()) << def.file;
    }
}

// Amounts are copied as text only when the text is what the store would write; the fast test and
// the plain one agree on every text, the bytes after the field whatever they are.
TEST(AmountText, CopiedAsTextOnlyWhenCanonical) {
    struct Case {
        const char* text;
        bool canonical;
    } cases[] = {
        {"         0.00", true},  {"      1234.56", true},  {"     -1234.56", true},  {"-999999999.99", true},
        {"         0.05", true},  {"        -0.05", true},  {"        -0.00", false}, {"        00.50", false},
        {"          .50", false}, {"         1.5 ", false}, {"        1.500", false}, {"     12 34.00", false},
        {"     --12.00", false},  {"      -  1.00", false}, {"             ", false}, {"   1234.56   ", false},
        {"    1,234.56", false},  {"      +123.00", false}, {"      12a.00", false},  {"1234567890.00", true},
        {"    **********", false},
    };
    for (const Case& c : cases) {
        const int width = static_cast<int>(std::strlen(c.text));
        for (char after : {' ', '0', '.', '\0'}) {
            std::string buf(c.text);
            buf.append(16, after);
            EXPECT_EQ(tlv::admin::canonical_two_decimals(buf.data(), width), c.canonical) << "[" << c.text << "]";
            EXPECT_EQ(tlv::admin::canonical_amount(buf.data(), width), c.canonical) << "[" << c.text << "]";
        }
    }
    // Random texts of the characters that matter, every width the fast test takes.
    std::mt19937 rng(5);
    const char alphabet[] = " -.0123456789x";
    for (int i = 0; i < 200000; ++i) {
        const int width = 4 + static_cast<int>(rng() % 13);
        std::string buf(static_cast<size_t>(width) + 16, ' ');
        for (char& ch : buf) ch = alphabet[rng() % (sizeof alphabet - 1)];
        // Mostly near-canonical: blanks, then digits, the point two from the end.
        if (rng() % 2) {
            const int lead = static_cast<int>(rng() % static_cast<unsigned>(width - 3));
            for (int k = 0; k < lead; ++k) buf[static_cast<size_t>(k)] = ' ';
            buf[static_cast<size_t>(width - 3)] = '.';
        }
        ASSERT_EQ(tlv::admin::canonical_amount(buf.data(), width), tlv::admin::canonical_two_decimals(buf.data(), width))
            << "[" << buf.substr(0, static_cast<size_t>(width)) << "]";
    }
}

TEST_F(Import, AnswersThatLeaveChangeNothing) {
    const std::string before_empre = tlvtest::file_bytes(in.path("TLVEMPRE.DBF"));
    const std::string before_datos = tlvtest::file_bytes(in.path("TLVDATOS.DBF"));
    const char* cases[] = {
        "{Enter}34{Ctrl-Y}{Enter}{Dump}-",   // a blank directory
        "{Enter}34{Enter}-{Dump}-",          // "-" at the question
    };
    for (const char* keys : cases) {
        flow::Run r = in.run(std::string(keys) + flow::kLeave);
        ASSERT_EQ(r.status, 0) << keys << r.err;
        EXPECT_AT(r.screens[0], 3, 24, " 3.- MANTENIMIENTO DE FICHEROS ") << keys;
        EXPECT_EQ(tlvtest::file_bytes(in.path("TLVEMPRE.DBF")), before_empre) << keys;
        EXPECT_EQ(tlvtest::file_bytes(in.path("TLVDATOS.DBF")), before_datos) << keys;
        EXPECT_FALSE(in.exists("LIBROS.DBF")) << keys;
    }
}

TEST_F(Import, RefusedWhileAnotherWorkstationHoldsATable) {
    // First start: the tables and the settings file as they will be compared.
    ASSERT_EQ(in.run(std::string("{Enter}") + flow::kLeave).status, 0);
    for (const char* table : {"TLVEMPRE.DBF", "TLVCARAC.DBF", "TLVDATOS.DBF"}) {
        SCOPED_TRACE(table);
        std::map<std::string, std::string> before;
        for (const char* f : {"TLVEMPRE.DBF", "TLVCARAC.DBF", "TLVDATOS.DBF", "TLVMEMOR.MEM"})
            before[f] = tlvtest::file_bytes(in.path(f));
        flow::Run r;
        {
            tlvtest::Holder other(in.path(table), tlvtest::Holder::Hold::Open);
            ASSERT_TRUE(other.holding());
            r = in.run(std::string(kImport) + "{Dump}{Enter}-" + flow::kLeave);
        }
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_AT(r.screens[0], 23, 4, "¡ FICHEROS EN USO EN OTRO PUESTO ! Repita cuando los demás hayan salido");
        for (const auto& [f, bytes] : before) EXPECT_EQ(tlvtest::file_bytes(in.path(f)), bytes) << f;
        EXPECT_FALSE(in.exists("LIBROS.DBF"));
        // The program went on with its tables: the declarant of this year is still there.
        Tables t(in.dir);
        ASSERT_TRUE(t.ok) << t.why;
        EXPECT_TRUE(t.empre().seek(50.0));
    }
    // Once the other workstation has left, the same import goes through.
    ASSERT_EQ(in.run(std::string(kImport) + "-" + flow::kLeave).status, 0);
    Tables t(in.dir);
    EXPECT_FALSE(t.empre().seek(50.0));
    EXPECT_TRUE(t.empre().seek(6.0));
}

// The previous year's installation still in use on another workstation: a source table held
// exclusively, one of its rows locked (a save under way), or the whole file locked. The import is
// refused as busy and nothing changes; a workstation that only has the table open does not stop it.
TEST_F(Import, RefusedWhileAnotherWorkstationHoldsASourceTable) {
    ASSERT_EQ(in.run(std::string("{Enter}") + flow::kLeave).status, 0);
    const struct {
        const char* table;
        tlvtest::Holder::Hold how;
    } cases[] = {
        {"TLVEMPRE.DBF", tlvtest::Holder::Hold::Exclusive},
        {"TLVDATOS.DBF", tlvtest::Holder::Hold::Row},
        {"TLVCARAC.DBF", tlvtest::Holder::Hold::File},
        {"TLVDATOS.DBF", tlvtest::Holder::Hold::File},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " hold " + std::to_string(static_cast<int>(c.how)));
        const std::map<std::string, std::string> before = replaced_files();
        flow::Run r;
        {
            tlvtest::Holder other(in.root + "/TLVI18/" + c.table, c.how);
            ASSERT_TRUE(other.holding());
            r = in.run(std::string(kImport) + "{Dump}{Enter}-" + flow::kLeave);
        }
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_AT(r.screens[0], 23, 4, "¡ FICHEROS EN USO EN OTRO PUESTO ! Repita cuando los demás hayan salido");
        expect_unchanged(before);
    }
    // Another workstation that only has the source open lets the import go through.
    {
        tlvtest::Holder other(in.root + "/TLVI18/TLVDATOS.DBF", tlvtest::Holder::Hold::Open);
        ASSERT_TRUE(other.holding());
        ASSERT_EQ(in.run(std::string(kImport) + "-" + flow::kLeave).status, 0);
    }
    expect_imported();
}

// A source table cut short (its header counts rows the file no longer holds) is refused as a
// table that is not of the previous year: nothing is imported, nothing replaced.
TEST_F(Import, ASourceTableCutShortIsRefused) {
    ASSERT_EQ(in.run(std::string("{Enter}") + flow::kLeave).status, 0);
    for (const char* table : {"TLVDATOS.DBF", "TLVEMPRE.DBF", "TLVCARAC.DBF"}) {
        SCOPED_TRACE(table);
        const std::string src = in.root + "/TLVI18/" + table;
        const std::string whole = tlvtest::file_bytes(src);
        long header = 0, reclen = 0, count = 0;
        {
            tbl::Err e;
            std::string m;
            auto d = tbl::Dbf::open(src, false, e, m);
            ASSERT_TRUE(d) << m;
            header = d->header().header_length;
            reclen = d->record_length();
            count = d->count();
        }
        ASSERT_GE(count, 2);
        // Half the rows and part of the next one are left.
        fs::resize_file(src, static_cast<uintmax_t>(header + (count / 2) * reclen + reclen / 2));
        const std::map<std::string, std::string> before = replaced_files();
        flow::Run r = in.run("{Enter}34{Enter}{Dump}{Enter}-" + std::string(flow::kLeave));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_AT(r.screens[0], 23, 4, "¡ LOS FICHEROS DEL DIRECTORIO \\TLVI18 NO SON DE 2018 !");
        expect_unchanged(before);
        {
            std::ofstream out(src, std::ios::binary | std::ios::trunc);
            out << whole;
        }
    }
    // Whole again, the same tables import.
    ASSERT_EQ(in.run(std::string(kImport) + "-" + flow::kLeave).status, 0);
    expect_imported();
}

// Everything that can fail is tried before anything is put in place: a LIBROS.DBF that cannot be
// created, a previous-year amount that does not fit this year's field. The import then says that
// nothing changed (not the failure message), and nothing did, byte for byte.
TEST_F(Import, LateFaultsLeaveEveryFileAsItWas) {
    ASSERT_EQ(in.run(std::string("{Enter}") + flow::kLeave).status, 0);
    struct Case {
        const char* what;
        std::function<void()> fault, undo;
    } cases[] = {
        {"LIBROS.DBF cannot be created", [&] { fs::create_directory(in.path("LIBROS.DBF")); },
         [&] { fs::remove_all(in.path("LIBROS.DBF")); }},
        {"an amount that does not fit", [&] {
             // The previous year's amounts in wider fields, one of them beyond this year's width.
             const std::string src = in.root + "/TLVI18/TLVDATOS.DBF";
             fs::rename(src, src + ".kept");
             std::vector<tbl::FieldDef> f = {{"EMPRESA", 'N', 3, 0}, {"APARTADO", 'C', 2, 0}};
             for (int i = 1; i <= 70; ++i) f.push_back({"V" + std::to_string(i), 'N', 20, 2});
             tbl::Err e;
             std::string m;
             ASSERT_TRUE(tbl::Dbf::create(src, f, e, m)) << m;
             tbl::Workspace w;
             ASSERT_TRUE(w.cur().use(src));
             for (double v : {12.5, 1e15}) {
                 ASSERT_TRUE(w.ADDREC(0));
                 ASSERT_TRUE(w.cur().put_num(1, 1) && w.cur().put_text(2, "B ") && w.cur().put_num(40, v));
             }
             EXPECT_TRUE(w.close_all());
             fs::remove(tbl::Dbf::journal_path(src));
         },
         [&] {
             const std::string src = in.root + "/TLVI18/TLVDATOS.DBF";
             fs::rename(src + ".kept", src);
         }},
    };
    const char* files[] = {"TLVEMPRE.DBF", "TLVCARAC.DBF", "TLVDATOS.DBF", "TLVEMPRE.NDX",
                           "TLVCARAC.NDX", "TLVDATOS.NDX", "TLVMEMOR.MEM"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.fault();
        std::map<std::string, std::string> before;
        for (const char* f : files) before[f] = tlvtest::file_bytes(in.path(f));
        flow::Run r = in.run(std::string(kImport) + "{Dump}{Enter}-" + flow::kLeave);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_AT(r.screens[0], 23, 4, "¡ NO SE HAN PODIDO RECUPERAR LOS DATOS DE 2018 ! No se ha cambiado nada");
        for (const auto& [f, bytes] : before) EXPECT_EQ(tlvtest::file_bytes(in.path(f)), bytes) << f;
        EXPECT_FALSE(fs::is_regular_file(in.path("LIBROS.DBF")));
        EXPECT_FALSE(in.exists("TLVIMPOR.TMP"));
        Tables t(in.dir);
        ASSERT_TRUE(t.ok) << t.why;
        EXPECT_TRUE(t.empre().seek(50.0));   // this year's declarant is still there
        c.undo();
    }
    // With the faults gone, the same import goes through.
    ASSERT_EQ(in.run(std::string(kImport) + "-" + flow::kLeave).status, 0);
    Tables t(in.dir);
    EXPECT_FALSE(t.empre().seek(50.0));
    EXPECT_TRUE(t.empre().seek(6.0));
}

// A kill at any change the import makes to the disk leaves, once the next start has finished what
// was pending, this year's data as it was or the imported data, never a mix.
class DieAtCall : public tbl::os::Ops {
public:
    explicit DieAtCall(int at) : at_(at) {}
    ssize_t pwrite(int fd, const void* b, size_t n, off_t off) override {
        tick();
        return tbl::os::Ops::pwrite(fd, b, n, off);
    }
    int rename(const char* a, const char* b) override {
        tick();
        return tbl::os::Ops::rename(a, b);
    }
    int unlink(const char* p) override {
        tick();
        return tbl::os::Ops::unlink(p);
    }
    int fsync(int fd) override {
        tick();
        return tbl::os::Ops::fsync(fd);
    }

private:
    void tick() {
        if (++n_ == at_) ::raise(SIGKILL);
    }
    int at_, n_ = 0;
};

TEST_F(Import, AKillAnywhereLeavesTheOldDataOrTheNew) {
    ASSERT_EQ(in.run(std::string("{Enter}") + flow::kLeave).status, 0);
    const char* files[] = {"TLVEMPRE.DBF", "TLVCARAC.DBF", "TLVDATOS.DBF", "TLVMEMOR.MEM"};
    const std::string pristine = in.root + ".pristine";
    fs::copy(in.root, pristine, fs::copy_options::recursive);
    struct Cleanup {
        std::string p;
        ~Cleanup() { fs::remove_all(p); }
    } cleanup{pristine};
    auto restore = [&] {
        fs::remove_all(in.dir);
        fs::copy(pristine + "/TLV19", in.dir, fs::copy_options::recursive);
    };
    std::map<std::string, std::string> old_bytes, new_bytes;
    for (const char* f : files) old_bytes[f] = tlvtest::file_bytes(in.path(f));
    ASSERT_EQ(in.run(std::string(kImport) + "-" + flow::kLeave).status, 0);
    for (const char* f : files) new_bytes[f] = tlvtest::file_bytes(in.path(f));
    ASSERT_NE(old_bytes["TLVEMPRE.DBF"], new_bytes["TLVEMPRE.DBF"]);
    int olds = 0, news = 0;
    for (int at = 1;; at += at < 40 ? 1 : 3) {
        restore();
        pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(60);
            tlv::platform::set_program_dir(in.dir);
            tbl::Workspace w;
            for (const auto& t : tlv::model::kTables) {
                w.select(t.area);
                if (!w.cur().use(in.path(t.file), t.alias) || !w.cur().index_add(in.path(t.index), t.key)) ::_exit(2);
            }
            tlv::MemStore settings;
            EXPECT_TRUE(tlv::mem_restore(settings, "TLVMEMOR.MEM"));
            DieAtCall die(at);
            tbl::os::set_ops(&die);
            std::string why;
            ::_exit(tlv::admin::import_previous_year(w, "TLVI18", settings, why) == tlv::admin::ImportResult::Done ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        const std::string when = "killed at change " + std::to_string(at);
        // The next start: what was pending is finished first, then the tables open.
        flow::Run r = in.run(std::string("{Enter}") + flow::kLeave);
        ASSERT_EQ(r.status, 0) << when << r.err;
        int o = 0, n = 0;
        for (const char* f : files) {
            std::string b = tlvtest::file_bytes(in.path(f));
            o += b == old_bytes[f];
            n += b == new_bytes[f];
        }
        EXPECT_TRUE(o == 4 || n == 4) << when << ": " << o << " files old, " << n << " new";
        EXPECT_FALSE(in.exists("TLVIMPOR.TMP")) << when;
        EXPECT_FALSE(in.exists("TLVIMPOR.SWP")) << when;
        Tables t(in.dir);
        EXPECT_TRUE(t.ok) << when << ": " << t.why;
        olds += o == 4;
        news += n == 4;
        if (HasFailure()) return;
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << when;
            break;
        }
    }
    EXPECT_GT(olds, 0);
    EXPECT_GT(news, 0);
}

}  // namespace
