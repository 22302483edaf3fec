// Independent readers of the formats read what the store writes: Debian's python3-dbfread for
// tables and index_dump (libdbd-xbase-perl) for index files.
#include "fixture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdio>
#include <random>

namespace tlv::table::testing {
namespace {

// Runs cmd through the shell and returns everything it printed on stdout. The exit status goes to
// *status only when a pointer is given; if popen fails, the result is empty and *status is left
// untouched.
std::string run(const std::string& cmd, int* status = nullptr) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    int st = ::pclose(p);
    if (status) *status = st;
    return out;
}

// Each probe asks the shell: the first whether /usr/bin/python3 can import dbfread, the second
// whether index_dump is on the PATH. When a probe fails, its test is skipped.
bool have_dbfread() { return std::system("/usr/bin/python3 -c 'import dbfread' 2>/dev/null") == 0; }
bool have_index_dump() { return std::system("command -v index_dump >/dev/null 2>&1") == 0; }

TEST(Oracle, DbfreadReadsOurTablesValueForValue) {
    if (!have_dbfread()) GTEST_SKIP() << "/usr/bin/python3 has no dbfread module (package python3-dbfread)";
    TempDir dir;
    std::string path = dir.path("TLVEMPRE.DBF");
    Workspace ws;
    make_table(ws, 2, path,
               {{"NUMERO", 'N', 3, 0}, {"NOMBRE", 'C', 35, 0}, {"PERINI", 'D', 8, 0}, {"SALDO", 'N', 14, 2},
                {"JURIDICA", 'C', 1, 0}},
               "EMPRE");
    struct Row {
        int numero;
        std::string nombre;   // code page 850
        long perini;
        double saldo;
        bool deleted;
        const char* expect;   // what dbfread gives, decoded from code page 850
    } rows[] = {
        {7, "A\xA5" "O CONTABLE S.L.", jd_from_ymd(2019, 1, 1), -1234.5, false,
         "7|AÑO CONTABLE S.L.|2019-01-01|-1234.5|+"},
        {998, "Compa\xA4\xA1" "a \x80" "liente", 0, 99999999999.99, false, "998|Compañía Çliente|None|99999999999.99|+"},
        {50, "", jd_from_ymd(2020, 2, 29), 0, true, "50||2020-02-29|0.0|+"},
        {5, "X", jd_from_ymd(1999, 12, 31), 0.1, false, "5|X|1999-12-31|0.1|+"},
    };
    // Each row is appended, filled and unlocked. The row with deleted set is marked deleted, so
    // dbfread must list it separately under t.deleted.
    for (const auto& r : rows) {
        ASSERT_TRUE(ws.ADDREC(0));
        Area& a = ws.cur();
        ASSERT_TRUE(a.put_num("NUMERO", r.numero));
        ASSERT_TRUE(a.put_text("NOMBRE", r.nombre));
        ASSERT_TRUE(a.put_date("PERINI", r.perini));
        ASSERT_TRUE(a.put_num("SALDO", r.saldo));
        ASSERT_TRUE(a.put_text("JURIDICA", "+"));
        if (r.deleted) {
            ASSERT_TRUE(a.delete_row());
        }
        EXPECT_TRUE(a.unlock());
    }
    EXPECT_TRUE(ws.close_all());
    // The script prints the encoding dbfread found and the field count, then each live record and
    // each deleted one. Values are joined with '|', None prints as 'None' and dates in ISO form.
    std::string script =
        "import dbfread\n"
        "def f(v):\n"
        "    return 'None' if v is None else (v.isoformat() if hasattr(v, 'isoformat') else str(v))\n"
        "t = dbfread.DBF('" + path + "')\n"
        "print(t.encoding, len(t.fields))\n"
        "for rec in t: print('|'.join(f(v) for v in rec.values()))\n"
        "for rec in t.deleted: print('deleted', '|'.join(f(v) for v in rec.values()))\n";
    std::string py = dir.path("read.py");
    write_file(py, script);
    int st = 0;
    // PYTHONIOENCODING makes the cp850 text that dbfread decodes print as UTF-8, to match the
    // literals. 2>&1 puts any traceback into out for the failure message.
    std::string out = run("PYTHONIOENCODING=utf-8 /usr/bin/python3 " + py + " 2>&1", &st);
    ASSERT_EQ(st, 0) << out;
    // Expected output: the header line, the live rows in the order added, then the deleted row.
    // Row 998's zero date must read back as None.
    std::string want = "cp850 5\n";
    for (const auto& r : rows)
        if (!r.deleted) want += std::string(r.expect) + "\n";
    for (const auto& r : rows)
        if (r.deleted) want += "deleted " + std::string(r.expect) + "\n";
    EXPECT_EQ(out, want);
}

// index_dump prints "key recno" per entry in order (given any tag name: it lists the tags of a
// single-index file as one empty line otherwise).
TEST(Oracle, IndexDumpReadsOurIndexes) {
    if (!have_index_dump()) GTEST_SKIP() << "index_dump not installed (package libdbd-xbase-perl)";
    TempDir dir;
    struct Case {
        const char* name;
        std::vector<FieldDef> fields;
        const char* expr;
        bool numeric;
    } cases[] = {
        {"char", carac_fields(), kCaracKey, false},
        {"numeric", {{"NUMERO", 'N', 6, 1}, {"NOMBRE", 'C', 10, 0}}, "NUMERO", true},
    };
    for (const auto& c : cases) {
        std::string dbf = dir.path(std::string(c.name) + ".DBF"), ndx = dir.path(std::string(c.name) + ".NDX");
        Workspace ws;
        make_table(ws, 1, dbf, c.fields, "T", ndx, c.expr);
        Area& a = ws.cur();
        std::mt19937 rng(9);
        // Enough rows for a tree of three levels, grown by inserts and key changes.
        for (int i = 0; i < 1500; ++i) {
            // The first 1000 ops append. After that, half append and half rewrite the key of a
            // random row, so the tree grows by both inserts and key changes.
            if (i < 1000 || rng() % 2) {
                ASSERT_TRUE(ws.ADDREC(0));
            } else {
                ASSERT_TRUE(a.go_to(1 + static_cast<long>(rng() % a.reccount())));
                ASSERT_TRUE(ws.RECLOCK(0));
            }
            if (c.numeric) {
                // Numeric keys run from -500.0 to 1499.9 in tenths.
                a.put_num(1, static_cast<double>(static_cast<int>(rng() % 20000) - 5000) / 10);
            } else {
                a.put_num(1, static_cast<double>(rng() % 999));
                a.put_text(2, i % 2 ? "B " : "PE");
            }
            EXPECT_TRUE(a.unlock());
        }
        Entries ours = index_entries(a);
        // Expects one entry per row. The workspace is then closed so the files are complete before
        // index_dump reads them.
        ASSERT_EQ(ours.size(), static_cast<size_t>(a.reccount()));
        EXPECT_TRUE(ws.close_all());
        int st = 0;
        std::string out = run("index_dump '" + ndx + "' any 2>&1", &st);
        ASSERT_EQ(st, 0) << out;
        std::string want;
        for (const auto& [k, r] : ours) {
            // Numeric keys are the 8 bytes of a double in host byte order, printed with %.15g.
            // Text keys are printed as they are; each key is followed by its record number.
            if (c.numeric) {
                double v;
                std::memcpy(&v, k.data(), 8);
                char buf[64];
                std::snprintf(buf, sizeof buf, "%.15g", v);
                want += std::string(buf) + " " + std::to_string(r) + "\n";
            } else {
                want += k + " " + std::to_string(r) + "\n";
            }
        }
        EXPECT_EQ(out, want) << c.name;
        // Its own search by key starts where ours does.
        if (!c.numeric) {
            // index_dump's own search from ' 42' must print first the entry that ours finds first:
            // the first key not below ' 42' in byte order.
            std::string first = run("index_dump --start=' 42' '" + ndx + "' any 2>&1 | head -1");
            auto it = std::find_if(ours.begin(), ours.end(), [](auto& e) { return e.first >= " 42"; });
            ASSERT_NE(it, ours.end());
            EXPECT_EQ(first, it->first + " " + std::to_string(it->second) + "\n");
        }
    }
}

}  // namespace
}  // namespace tlv::table::testing
