// The sample-data generator: deterministic output that the store and an independent reader open,
// indexes equal to a rebuild, and rows that look like a real adviser's data.
#include "fixture.h"
#include "tools/gen/gen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

namespace tlv::model::testing {
namespace {

using Entries = std::vector<std::pair<std::string, uint32_t>>;

// Record types stored in the two-character APARTADO field of DATOS rows; "B " carries a trailing
// blank to fill the width. The tests below iterate over this list and reject any DATOS row whose
// type is not in it.
const char* const kDatosTypes[] = {"B ", "PE", "A1", "A2", "A3", "A4", "A5", "A6", "L1", "L2", "L4", "L5", "L6", "L7",
                                   "D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8", "CO", "T2", "TR", "EC",
                                   "M1", "M2", "M3", "M4", "M5", "M6"};
// Record types of CARAC rows. OpensWithItsIndexesAsTheyAreAndEveryRowReads fails on any CARAC row
// whose type is missing from this list.
const char* const kCaracTypes[] = {"I3", "I2", "I4", "P1", "P2", "VI", "T1", "GR", "FU", "BA", "IG", "CE", "CJ"};

// Sets only the declarant count, the seed and the optional screen-text source, leaving every other
// Options field at its default. A generator error becomes a test failure, and the result is
// returned so callers can ASSERT on it.
bool generate(const std::string& dir, int n, uint64_t seed, gen::Result* res = nullptr, const std::string& texto = "") {
    gen::Options o;
    o.declarants = n;
    o.seed = seed;
    o.texto_source = texto;
    std::string err;
    bool ok = gen::generate(dir, o, res, err);
    EXPECT_TRUE(ok) << err;
    return ok;
}

// Rounds to the nearest cent so that amounts compare as exact integers: 0.29 * 100 is
// 28.999999999999996 in a double, which llround turns into 29, while a plain cast would give 28.
long long cents(double v) { return std::llround(v * 100); }

// Two runs with seed 7 must agree byte for byte apart from the header's update date. Seed 8 must
// change every data table, while the screen-text table is exempt from that difference check.
TEST(Generator, TheSameSeedGivesTheSameFilesApartFromTheUpdateDate) {
    TempDir a, b, c;
    ASSERT_TRUE(generate(a.dir(), 60, 7));
    ASSERT_TRUE(generate(b.dir(), 60, 7));
    ASSERT_TRUE(generate(c.dir(), 60, 8));
    for (const TableDef& t : kTables) {
        std::string x = read_file(a.path(t.file)), y = read_file(b.path(t.file));
        ASSERT_EQ(x.size(), y.size()) << t.file;
        ASSERT_GT(x.size(), 32u);
        // Bytes 1-3 hold the date of the last update.
        EXPECT_EQ(x.substr(4), y.substr(4)) << t.file;
        // Byte 0 is compared separately, so only bytes 1-3 may differ between the two runs.
        EXPECT_EQ(x[0], y[0]);
        // The index files are the same but for their change counter (bytes 480-487), which a new
        // index file starts from the clock so that no instance mistakes it for the file it replaced.
        std::string ia = read_file(a.path(t.index)), ib = read_file(b.path(t.index));
        // The file must reach past the eight-byte counter before that counter can be blanked.
        ASSERT_GT(ia.size(), 488u);
        // Zeroing the clock-derived counter in both copies leaves the rest of the index to be
        // compared as it is.
        ia.replace(480, 8, 8, '\0');
        ib.replace(480, 8, 8, '\0');
        EXPECT_EQ(ia, ib) << t.index;
        if (t.area != kTexto.area) {
            EXPECT_NE(x.substr(4), read_file(c.path(t.file)).substr(4)) << t.file;
        }
    }
}

// Each of 0, 999 and -5 must be refused with a non-empty message. FullDirectory's default options
// give 998 declarants, which is the top of the accepted range.
TEST(Generator, RefusesACountOutsideTheDeclarantNumbers) {
    TempDir d;
    for (int n : {0, 999, -5}) {
        gen::Options o;
        o.declarants = n;
        std::string err;
        EXPECT_FALSE(gen::generate(d.dir(), o, nullptr, err)) << n;
        EXPECT_FALSE(err.empty());
    }
}

// Twenty-five declarants drawn with seed 3 must have exactly the rows they have in a 998-declarant
// directory with the same seed. A declarant's data therefore cannot depend on how many others were
// generated before it.
TEST(Generator, ADeclarantsRowsDependOnlyOnTheSeedAndItsNumber) {
    TempDir few, all;
    gen::Result r;
    ASSERT_TRUE(generate(few.dir(), 25, 3, &r));
    ASSERT_TRUE(generate(all.dir(), 998, 3));
    ASSERT_EQ(r.numbers.size(), 25u);
    EXPECT_TRUE(std::is_sorted(r.numbers.begin(), r.numbers.end()));
    EXPECT_GT(r.numbers.back(), 100) << "numbers of one, two and three digits expected";
    Workspace a, b;
    open_tables(a, few.dir());
    open_tables(b, all.dir());
    for (int n : r.numbers) {
        a.select(kEmpre.alias);
        b.select(kEmpre.alias);
        ASSERT_TRUE(a.cur().seek(static_cast<double>(n)));
        ASSERT_TRUE(b.cur().seek(static_cast<double>(n)));
        // Every EMPRE field of the declarant must be the same in both directories.
        for (int f = 1; f <= a.cur().field_count(); ++f) EXPECT_EQ(a.cur().text(f), b.cur().text(f)) << n << " field " << f;
        // Asks for five rows of each type; read_amounts pads missing rows with zeros, so an absent
        // type yields the same padding in both directories.
        for (const char* t : kDatosTypes) EXPECT_EQ(read_amounts(a, n, t, 5), read_amounts(b, n, t, 5)) << n << t;
        for (const char* t : kCaracTypes) EXPECT_EQ(read_texts(a, n, t), read_texts(b, n, t)) << n << t;
    }
}

TEST(Generator, CopiesTheGivenScreenTextTable) {
    TempDir a, b;
    ASSERT_TRUE(generate(a.dir(), 3, 1));
    // The source: a screen-text table with a text of its own.
    std::string source = a.path("SOURCE.DBF");
    std::string bytes = read_file(a.path(kTexto.file));
    // Offset of the first row's TEXTO field: a 32-byte header, two 32-byte field descriptors, the
    // terminator byte, the row's deletion flag, then the key. That is 98 + kTextoKeyWidth.
    const size_t first_text = 32 + 32 * 2 + 1 + 1 + kTextoKeyWidth;
    ASSERT_GT(bytes.size(), first_text);
    // Marks the copied source so the test can tell it apart from a freshly generated table.
    bytes[first_text] = 'Q';
    {
        std::ofstream f(source, std::ios::binary);
        f << bytes;
    }
    gen::Result r;
    ASSERT_TRUE(generate(b.dir(), 3, 1, &r, source));
    // The given table is copied unchanged, byte for byte.
    EXPECT_EQ(read_file(b.path(kTexto.file)), bytes);
    // rows is indexed by area minus one, so rows[0] counts the screen-text table.
    EXPECT_EQ(r.rows[0], static_cast<long>(raw_rows(source).size()));
    // And it is indexed like the others.
    Workspace w;
    open_tables(w, b.dir());
    w.select(kTexto.alias);
    // The marked row must be reachable through the index built for the copy.
    EXPECT_TRUE(w.cur().seek("I "));
    EXPECT_EQ(w.cur().text(2).substr(0, 1), "Q");
}

// ---- one full directory of 998 declarants, shared by the tests below ----

class FullDirectory : public ::testing::Test {
protected:
    // Heap-allocated statics let one 998-declarant directory serve every FullDirectory test;
    // TearDownTestSuite deletes it, and the TempDir destructor removes the files.
    static TempDir* dir;
    static gen::Result* res;
    static void SetUpTestSuite() {
        dir = new TempDir;
        res = new gen::Result;
        gen::Options o;
        std::string err;
        // Default options: the next test checks that these give declarant numbers 1 to 998.
        ASSERT_TRUE(gen::generate(dir->dir(), o, res, err)) << err;
    }
    static void TearDownTestSuite() {
        delete dir;
        delete res;
    }
    std::string path(const char* f) const { return dir->path(f); }
};
TempDir* FullDirectory::dir = nullptr;
gen::Result* FullDirectory::res = nullptr;

TEST_F(FullDirectory, HoldsEveryDeclarantNumberAndTheRowVolumesOfAFullYear) {
    ASSERT_EQ(res->numbers.size(), 998u);
    for (int i = 0; i < 998; ++i) ASSERT_EQ(res->numbers[i], i + 1);
    // Area 2 holds one row per declarant. In areas 3 and 4 every declarant averages more than 20
    // and 25 rows respectively. Deleted rows in area 3 stay under one in fifty: with 20,000 rows,
    // fewer than 400.
    EXPECT_EQ(res->rows[1], 998);
    EXPECT_GT(res->rows[2], 998 * 20);
    EXPECT_GT(res->rows[3], 998 * 25);
    EXPECT_GT(res->deleted[2], 0);
    EXPECT_GT(res->deleted[3], 0);
    EXPECT_LT(res->deleted[2], res->rows[2] / 50);
}

TEST_F(FullDirectory, OpensWithItsIndexesAsTheyAreAndEveryRowReads) {
    std::map<std::string, std::string> ndx_before;
    // Index bytes are saved before opening so the test can later prove that open_tables did not
    // rebuild any index.
    for (const TableDef& t : kTables) ndx_before[t.index] = read_file(path(t.index));
    Workspace w;
    open_tables(w, dir->dir());
    std::set<std::string> datos_types(std::begin(kDatosTypes), std::end(kDatosTypes));
    std::set<std::string> carac_types(std::begin(kCaracTypes), std::end(kCaracTypes));
    for (const TableDef& t : kTables) {
        ASSERT_TRUE(w.select(t.alias));
        Area& a = w.cur();
        long count = a.reccount();
        EXPECT_EQ(count, res->rows[t.area - 1]) << t.file;
        for (long r = 1; r <= count; ++r) {
            ASSERT_TRUE(a.go_to(r)) << t.file << " row " << r;
            // Screen-text rows have no declarant number, and EMPRE rows (skipped below) have no
            // record type.
            if (t.area == kTexto.area) continue;
            int n = static_cast<int>(a.num(1));
            ASSERT_TRUE(n >= 1 && n <= 998) << t.file << " row " << r;
            if (t.area == kEmpre.area) continue;
            std::string type = a.text(2);
            EXPECT_TRUE((t.area == kDatos.area ? datos_types : carac_types).count(type)) << t.file << " row " << r << " type '" << type << "'";
            if (t.area == kDatos.area)
                for (int f = 3; f <= a.field_count(); ++f) {
                    double v = a.num(f);
                    // The bound is the largest value a field of nine integer digits and two
                    // decimals can hold.
                    ASSERT_TRUE(std::fabs(v) <= 999999999.99) << "row " << r << " field " << f;
                    // The value must be a whole number of cents: 12.34 becomes 1234 and divides
                    // back to exactly 12.34.
                    ASSERT_EQ(static_cast<double>(cents(v)) / 100, v) << "row " << r << " field " << f;
                }
        }
        // Walking the whole index order visits every live row once.
        auto order = walk(a);
        // walk hides deleted rows, so the index order must yield exactly the live rows.
        EXPECT_EQ(static_cast<long>(order.size()), count - res->deleted[t.area - 1]) << t.file;
    }
    // Closing comes first so that anything the store writes on closing is on disk before the index
    // files are compared.
    EXPECT_TRUE(w.close_all());
    for (const TableDef& t : kTables) EXPECT_EQ(read_file(path(t.index)), ndx_before[t.index]) << t.index << " was rebuilt on opening";
}

// Every row of every table, decoded field by field by an independent reader (on a smaller
// directory: the reader takes seconds per thousand declarants).
TEST(Generator, AnIndependentReaderReadsEveryRow) {
    // Skips the test rather than failing it when the interpreter or the module is absent.
    if (!have_dbfread()) GTEST_SKIP() << "/usr/bin/python3 with dbfread is not installed";
    TempDir d;
    gen::Result res;
    ASSERT_TRUE(generate(d.dir(), 150, 11, &res));
    for (const TableDef& t : kTables) {
        bool ok;
        // The script prints the live and deleted row counts on one line, which sscanf parses
        // below.
        std::string out = run_python(
            "from dbfread import DBF\n"
            "t = DBF('" + d.path(t.file) + "', encoding='cp850', char_decode_errors='strict')\n"
            "live = sum(1 for r in t)\n"
            "gone = sum(1 for r in t.deleted)\n"
            "print(live, gone)\n",
            ok);
        ASSERT_TRUE(ok) << t.file << ": " << out;
        long live = 0, gone = 0;
        ASSERT_EQ(std::sscanf(out.c_str(), "%ld %ld", &live, &gone), 2) << out;
        // The independent reader's live count must equal the generator's row count minus its
        // deleted count.
        EXPECT_EQ(live, res.rows[t.area - 1] - res.deleted[t.area - 1]) << t.file;
        EXPECT_EQ(gone, res.deleted[t.area - 1]) << t.file;
    }
}

// The index entries the key expressions call for, computed from the rows without the index code.
Entries expected_entries(const std::string& dbf, const TableDef& t) {
    // One entry per physical row, deleted rows included. Keys come straight from the row bytes,
    // where offset 1 skips the deletion flag. Sorting the pairs orders them by key, then by record
    // number.
    auto rows = raw_rows(dbf);
    std::vector<std::pair<std::string, uint32_t>> out;
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string k;
        // The screen-text key is the first kTextoKeyWidth characters of the row.
        if (t.area == kTexto.area) k = rows[r].substr(1, kTextoKeyWidth);
        else if (t.area == kEmpre.area) {
            char b[8];
            // Reformats the right-aligned number with leading zeros, so "  9" and " 12" become
            // "009" and "012".
            std::snprintf(b, sizeof b, "%03d", std::atoi(rows[r].substr(1, 3).c_str()));
            k = b;   // compared by number below
        } else {
            k = rows[r].substr(1, 5);   // EMPRESA right-aligned in 3, APARTADO
        }
        out.emplace_back(k, static_cast<uint32_t>(r + 1));
    }
    std::stable_sort(out.begin(), out.end());
    return out;
}

// Each index must pass verify and hold exactly the entries of a fresh index_create into a new
// file. Record numbers are compared in order for all four tables, but keys are compared only for
// CARAC and DATOS, whose keys are raw row bytes.
TEST_F(FullDirectory, IndexesEqualARebuildAndTheKeyOrder) {
    Workspace w;
    open_tables(w, dir->dir());
    for (const TableDef& t : kTables) {
        ASSERT_TRUE(w.select(t.alias));
        Area& a = w.cur();
        auto entries = [&] {
            Entries e;
            // Every read of the index happens between begin_read and end_read.
            EXPECT_TRUE(a.index()->begin_read());
            EXPECT_TRUE(a.index()->entries(e));
            a.index()->end_read();
            return e;
        };
        Entries generated = entries();
        std::string why;
        ASSERT_TRUE(a.index()->begin_read());
        EXPECT_TRUE(a.index()->verify(why)) << t.index << ": " << why;
        a.index()->end_read();
        ASSERT_TRUE(a.index_create(dir->path(std::string("RE") + t.index), t.key)) << w.message();
        EXPECT_EQ(generated, entries()) << t.index;
        // Against the key expression itself: keys, then record numbers.
        Entries want = expected_entries(path(t.file), t);
        ASSERT_EQ(generated.size(), want.size()) << t.index;
        for (size_t i = 0; i < want.size(); ++i) {
            ASSERT_EQ(generated[i].second, want[i].second) << t.index << " entry " << i;
            // EMPRE and screen-text keys are not compared as text; for these tables only the
            // record order is checked.
            if (t.area == kCarac.area || t.area == kDatos.area) {
                ASSERT_EQ(generated[i].first, want[i].first) << t.index;
            }
        }
    }
}

// How many rows of each record type a declarant may have, as the screens that write them leave them.
struct Allowed {
    // The two-character record type the rule applies to.
    const char* type;
    // True to count raw DATOS rows under the key, false to count what read_texts returns.
    bool datos;
    // Allowed per-declarant counts; for example, "I3" needs 2, 3 or 4 rows.
    std::set<int> counts;   // empty: any number
    // The minimum count, used with an empty set; "I2" accepts any number from one upward.
    int at_least = 0;
};

TEST_F(FullDirectory, EveryDeclarantHasTheRowCountsOfTheRecordCatalogue) {
    const Allowed rules[] = {
        {"B ", true, {0, 4}}, {"PE", true, {0, 2}}, {"A1", true, {0, 1}}, {"A6", true, {0, 1}}, {"L1", true, {0, 1}},
        {"L5", true, {0, 1}}, {"L6", true, {0, 1}}, {"D1", true, {0, 1}}, {"D5", true, {0, 1}}, {"CO", true, {0, 1}},
        {"T2", true, {0, 1}}, {"TR", true, {0, 1}}, {"EC", true, {0, 4}}, {"M1", true, {0, 2}}, {"M6", true, {0, 2}},
        {"I3", false, {2, 3, 4}}, {"I2", false, {}, 1}, {"GR", false, {0, 2}}, {"FU", false, {0, 2}},
        {"BA", false, {0, 1}}, {"IG", false, {0, 8}}, {"CE", false, {0, 1}}, {"CJ", false, {0, 3, 4, 5}},
    };
    Workspace w;
    open_tables(w, dir->dir());
    std::map<std::string, int> with;
    for (int n : res->numbers) {
        w.select(kEmpre.alias);
        // Every declarant number from the generator must have an EMPRE row.
        ASSERT_TRUE(w.cur().seek(static_cast<double>(n))) << n;
        for (const Allowed& a : rules) {
            int c = 0;
            if (a.datos) {
                // read_amounts pads with zero rows: count the rows the key really has.
                w.select(kDatos.alias);
                c = 0;
                // Counts consecutive rows whose key matches the declarant and type. With deleted
                // rows hidden, only live rows are counted.
                if (w.cur().seek(key5(n, a.type)))
                    while (!w.cur().eof() && w.cur().key() == key5(n, a.type)) {
                        ++c;
                        w.cur().skip(1);
                    }
            } else {
                c = static_cast<int>(read_texts(w, n, a.type).size());
            }
            if (!a.counts.empty()) {
                EXPECT_TRUE(a.counts.count(c)) << n << " has " << c << " rows of '" << a.type << "'";
            }
            EXPECT_GE(c, a.at_least) << n << " '" << a.type << "'";
            if (c) ++with[a.type];
        }
        // Officer rows come in pairs, the second row of each pair holding office data, so their
        // count is even and at least one pair.
        int officers = static_cast<int>(read_texts(w, n, "I4").size());
        EXPECT_TRUE(officers >= 2 && officers % 2 == 0) << n << " has " << officers << " officer rows";
    }
    // Most declarants are worked through; the optional regimes are a minority.
    EXPECT_GT(with["B "], 900);
    // The thresholds are counts out of 998 declarants.
    EXPECT_GT(with["L1"], 700);
    EXPECT_GT(with["M1"], 700);
    EXPECT_LT(with["CO"], 150);
    EXPECT_GT(with["CO"], 10);
    EXPECT_GT(with["GR"], 30);
    EXPECT_GT(with["FU"], 5);
}

TEST_F(FullDirectory, BalanceSheetsBalanceAndTheResultIsTheSameEverywhere) {
    Workspace w;
    open_tables(w, dir->dir());
    int checked = 0;
    for (int n : res->numbers) {
        // The four B rows hold year 1's assets and liabilities, then year 2's. The two PE rows
        // hold one year each.
        auto b = read_amounts(w, n, "B ", 4);
        auto pe = read_amounts(w, n, "PE", 2);
        w.select(kDatos.alias);
        // A declarant without a balance sheet would only show zero padding, so it is skipped.
        if (!w.cur().seek(key5(n, "B "))) continue;
        ++checked;
        for (int y = 0; y < 2; ++y) {
            const Slots& acti = b[y * 2];
            const Slots& pasi = b[y * 2 + 1];
            long long assets = 0, liabilities = 0, result = 0, applied = 0;
            // Assets occupy slots 0-20, and every slot after them must be zero.
            for (int i = 0; i < 21; ++i) assets += cents(acti[i]);
            for (int i = 21; i < kAmountSlots; ++i) ASSERT_EQ(acti[i], 0) << n;
            // Liabilities and equity occupy slots 0-31.
            for (int i = 0; i < 32; ++i) liabilities += cents(pasi[i]);
            for (int i = 0; i < 50; ++i) result += cents(pe[y][i]);
            for (int i = 53; i <= 60; ++i) applied += cents(pe[y][i]);   // distribution lines 4-11
            EXPECT_EQ(assets, liabilities) << "declarant " << n << " year " << y + 1;
            EXPECT_EQ(cents(pasi[9]), result) << "declarant " << n << " year " << y + 1 << ": equity line 10";
            EXPECT_EQ(cents(pe[y][50]), result) << "declarant " << n << ": distribution line 1";
            EXPECT_EQ(cents(pe[y][61]), cents(pe[y][50]) + cents(pe[y][51]) + cents(pe[y][52]) - applied)
                << "declarant " << n << ": distribution line 12";
            EXPECT_GT(cents(acti[20]), 0) << "declarant " << n << ": cash";
            EXPECT_GT(cents(pe[y][0]), 0) << "declarant " << n << ": turnover";
        }
    }
    // Guards against the checks passing because almost no declarant has a balance sheet.
    EXPECT_GT(checked, 900);
}

// The identification screen's check letter, as it computes it: the number's remainder by 23
// names a letter of "RWAGMYFPDXBNJZSQVHLCKET", remainder 0 being "T".
char screen_letter(long n) {
    // For 1234567 the remainder is 19, which reads kLetters[18], 'L', as the Nif test expects.
    static const char kLetters[] = "RWAGMYFPDXBNJZSQVHLCKET";
    long r = n % 23;
    return r == 0 ? 'T' : kLetters[r - 1];
}

// Expects a letter, seven digits and a control digit, and ignores anything after the ninth
// character. Digits at odd positions are doubled and their digits added; even positions are added
// as they are.
bool company_nif_ok(const std::string& s) {
    if (s.size() < 9 || !std::isupper(static_cast<unsigned char>(s[0]))) return false;
    int sum = 0;
    for (int i = 1; i <= 7; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        int v = s[i] - '0';
        sum += i % 2 ? (v * 2) / 10 + (v * 2) % 10 : v;
    }
    // The outer % 10 turns a sum that is already a multiple of ten into control 0 rather than 10.
    return s[8] == static_cast<char>('0' + (10 - sum % 10) % 10);
}

// A NIF as the screens accept it: a company NIF (letter first) with its control digit, or a
// personal one stored as the screen completes it, the number in nine characters and the letter.
bool nif_ok(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    // A leading letter selects the company form.
    if (!s.empty() && std::isalpha(static_cast<unsigned char>(s[0]))) return company_nif_ok(s);
    // The personal form is exactly ten characters: a nine-character number and a letter.
    if (s.size() != 10) return false;
    long n = std::atol(s.substr(0, 9).c_str());
    char buf[16];
    std::snprintf(buf, sizeof buf, "%9ld", n);
    // "%9ld" reproduces the screen's right alignment, so "  1234567L" passes while "001234567L"
    // fails. n > 0 rejects a blank number.
    return n > 0 && s.substr(0, 9) == buf && s[9] == screen_letter(n);
}

TEST(Nif, LettersFollowTheIdentificationScreensRule) {
    // Remainders 0 (for 0, 23, 46 and 69) must give 'T'; the other values check the letter table's
    // ends.
    EXPECT_EQ(gen::nif_letter(1234567), 'L');   // remainder 19
    EXPECT_EQ(gen::personal_nif(1234567), "  1234567L");
    for (long n : {0L, 23L, 1L, 22L, 12345678L, 99999999L, 46L, 69L})
        EXPECT_EQ(gen::nif_letter(n), screen_letter(n)) << n;
    EXPECT_TRUE(nif_ok(gen::company_nif('B', 1234567)));
    // Digits in odd places doubled and their digits added (5->1, 3->6, 2->4, 0->0), digits in even
    // places added (8, 8, 0): 27, so the control is 3.
    EXPECT_EQ(gen::company_nif('A', 5838200), "A58382003");
}

TEST_F(FullDirectory, IdentityNumbersCarryTheirControlCharacters) {
    Workspace w;
    open_tables(w, dir->dir());
    w.select(kEmpre.alias);
    long seen = 0;
    // Walks EMPRE in key order and revisits each row by its record number.
    for (auto& [k, r] : walk(w.cur())) {
        ASSERT_TRUE(w.cur().go_to(r));
        std::string nif = w.cur().text("NIF");
        EXPECT_TRUE(company_nif_ok(nif)) << "declarant " << w.cur().num(1) << ": '" << nif << "'";
        ++seen;
    }
    // All 998 declarants must carry a valid company NIF.
    EXPECT_EQ(seen, 998);
    // Officers, capital holders and partners: the first ten characters of their rows.
    long personal = 0, company = 0;
    for (int n : res->numbers)
        for (const char* type : {"I4", "P1", "P2", "T1"}) {
            auto rows = read_texts(w, n, type);
            for (size_t i = 0; i < rows.size(); ++i) {
                // I4 rows alternate between person and office data; only the person rows, at even
                // positions, hold a NIF.
                if (std::string(type) == "I4" && i % 2) continue;   // the office-data row
                std::string nif = rows[i].substr(0, 10);
                EXPECT_TRUE(nif_ok(nif)) << n << " " << type << ": '" << nif << "'";
                (std::isalpha(static_cast<unsigned char>(nif[0])) ? company : personal)++;
            }
        }
    // Both NIF forms must appear in quantity, so that nif_ok is exercised on each.
    EXPECT_GT(personal, 1000);
    EXPECT_GT(company, 100);
}

TEST_F(FullDirectory, PeriodsAndCodesAreThoseTheIdentificationScreenAccepts) {
    Workspace w;
    open_tables(w, dir->dir());
    w.select(kEmpre.alias);
    Area& a = w.cur();
    std::map<std::string, int> periods;
    for (auto& [k, r] : walk(a)) {
        ASSERT_TRUE(a.go_to(r));
        // Dates come back as day numbers, so subtracting them gives a length in days.
        long ini = a.date("PERINI"), fin = a.date("PERFIN");
        int y, m, d;
        table::ymd_from_jd(ini, y, m, d);
        EXPECT_EQ(y, 2019) << a.num(1);
        EXPECT_GE(fin, ini);
        // The period may last at most 366 days, counted inclusively.
        EXPECT_LT(fin, ini + 366);
        std::string p = a.text("PERIODO");
        ++periods[p];
        if (p == "1") {
            // Period "1" is a full calendar year: starting on 1 January, 364 days later is 31
            // December of 2019.
            EXPECT_TRUE(m == 1 && d == 1 && fin - ini == 364) << a.num(1);
        }
        for (const char* f : {"CODIGPOS", "CODIGADM"}) {
            std::string v = a.text(f);
            EXPECT_TRUE(v.size() == 5 && std::all_of(v.begin(), v.end(), ::isdigit)) << f << " '" << v << "'";
        }
        EXPECT_EQ(a.text("JURIDICA"), "+");
        EXPECT_EQ(a.text("CARACTER"), "  ") << "nobody holds a generated declarant";
        std::string e = a.text("ESTADO");
        // ESTADO must hold one of exactly four values.
        EXPECT_TRUE(e == "  " || e == "L " || e == "- " || e == "+ ") << "'" << e << "'";
        EXPECT_FALSE(a.text("NOMBRE").substr(0, 1) == " ");
    }
    EXPECT_GT(periods["1"], 700);
    EXPECT_GT(periods["2"], 20);
    EXPECT_GT(periods["3"], 20);
}

TEST_F(FullDirectory, DeletedRowsAreLeftoversAtTheEndOfTheirGroup) {
    Workspace w;
    open_tables(w, dir->dir());
    // Deleted rows are made visible so the walk sees them too.
    w.set_deleted_hidden(false);
    for (const TableDef* t : {&kCarac, &kDatos}) {
        w.select(t->alias);
        Area& a = w.cur();
        std::string prev_key;
        bool prev_deleted = false;
        long deleted = 0;
        ASSERT_TRUE(a.go_top());
        while (!a.eof()) {
            std::string k = a.key();
            if (a.deleted()) ++deleted;
            else if (k == prev_key) {
                EXPECT_FALSE(prev_deleted) << t->file << ": live row " << a.recno() << " after a deleted one of key '" << k << "'";
            }
            prev_key = k;
            prev_deleted = a.deleted();
            ASSERT_TRUE(a.skip(1));
        }
        // The deleted rows seen must match the generator's own count.
        EXPECT_EQ(deleted, res->deleted[t->area - 1]) << t->file;
    }
}

}  // namespace
}  // namespace tlv::model::testing
