// Shared helpers of the table store tests: a temporary directory, the shapes of the program's
// tables, and index comparisons.
#pragma once
#include "runtime/table/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sys/stat.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tlv::table::testing {

// A fresh directory, removed with everything in it.
class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/tlv_table_XXXXXX";
        char* d = ::mkdtemp(tmpl);
        if (d) dir_ = d;
    }
    ~TempDir() {
        if (!dir_.empty()) {
            std::string cmd = "rm -rf '" + dir_ + "'";
            int rc = std::system(cmd.c_str());
            (void)rc;
        }
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

// Text rows of a declarant: the key "str(EMPRESA,3)+APARTADO".
inline std::vector<FieldDef> carac_fields() {
    return {{"EMPRESA", 'N', 3, 0}, {"APARTADO", 'C', 2, 0}, {"TEXTO", 'C', 79, 0}};
}
// Amount rows: EMPRESA, APARTADO and `slots` amounts N(14,2).
inline std::vector<FieldDef> datos_fields(int slots) {
    std::vector<FieldDef> f = {{"EMPRESA", 'N', 3, 0}, {"APARTADO", 'C', 2, 0}};
    for (int i = 1; i <= slots; ++i) f.push_back({"C" + std::to_string(i), 'N', 14, 2});
    return f;
}
inline const char* kCaracKey = "str(EMPRESA,3)+APARTADO";

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
// Sets one byte when the string is long enough.
inline void poke(std::string& b, size_t at, int v) {
    if (at < b.size()) b.replace(at, 1, 1, static_cast<char>(v));
}
// Replaces the file by a new one (a new file rather than a truncated one: on ext4 truncating a
// file that has data waits for its write-back).
inline void write_file(const std::string& path, const std::string& bytes) {
    std::remove(path.c_str());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Creates a table and opens it in area `n` under `alias`, with an index when `expr` is given.
inline void make_table(Workspace& ws, int n, const std::string& dbf, const std::vector<FieldDef>& fields,
                       const std::string& alias, const std::string& ndx = "", const std::string& expr = "") {
    Err e;
    std::string m;
    ASSERT_TRUE(Dbf::create(dbf, fields, e, m)) << m;
    ASSERT_TRUE(ws.select(n));
    ASSERT_TRUE(ws.cur().use(dbf, alias)) << ws.message();
    if (!expr.empty()) {
        ASSERT_TRUE(ws.cur().index_create(ndx, expr)) << ws.message();
    }
}

// Appends a CARAC-shaped row in the current area and releases its lock; returns its number.
inline long add_row(Workspace& ws, int empresa, const std::string& apartado, const std::string& texto = "") {
    Area& a = ws.cur();
    EXPECT_TRUE(ws.ADDREC(0)) << ws.message();
    EXPECT_TRUE(a.put_num("EMPRESA", empresa)) << ws.message();
    EXPECT_TRUE(a.put_text("APARTADO", apartado)) << ws.message();
    if (!texto.empty()) {
        EXPECT_TRUE(a.put_text("TEXTO", texto)) << ws.message();
    }
    long r = a.recno();
    EXPECT_TRUE(a.unlock());
    return r;
}

using Entries = std::vector<std::pair<std::string, uint32_t>>;

// The entries of the area's index in order (through its own file).
inline Entries index_entries(Area& a) {
    Entries out;
    Ndx* x = a.index();
    if (!x) return out;
    EXPECT_TRUE(x->begin_read());
    EXPECT_TRUE(x->entries(out));
    x->end_read();
    return out;
}

// The entries the index must hold, computed from the table's rows without the index code:
// every row's key, ordered by key and then record number.
inline Entries model_entries(const std::string& dbf, const std::string& expr) {
    Entries out;
    Err e;
    std::string m;
    auto t = Dbf::open(dbf, false, e, m);
    EXPECT_TRUE(t) << m;
    if (!t) return out;
    KeyExpr k;
    EXPECT_TRUE(parse_key_expr(expr, t->fields(), k, m)) << m;
    std::vector<char> row(static_cast<size_t>(t->record_length()));
    std::string key(static_cast<size_t>(k.length), ' ');
    for (long r = 1; r <= t->count(); ++r) {
        EXPECT_TRUE(t->read_row(r, row.data()));
        k.eval(*t, row.data(), key.data());
        out.emplace_back(key, static_cast<uint32_t>(r));
    }
    std::stable_sort(out.begin(), out.end(),
                     [&](const auto& a, const auto& b) { return k.compare(a.first.data(), b.first.data()) < 0; });
    return out;
}

// Record numbers visited by walking the active order from the top.
inline std::vector<long> walk(Area& a) {
    std::vector<long> r;
    a.go_top();
    while (!a.eof() && r.size() < 100000) {
        r.push_back(a.recno());
        a.skip(1);
    }
    return r;
}

// Every counted row is whole, and the index agrees with a full rebuild.
inline void check_table(const TempDir& dir, const std::string& dbf, const std::string& ndx, bool with_expr,
                 const std::string& when) {
    Workspace w;
    Area& a = w.cur();
    ASSERT_TRUE(a.use(dbf)) << when << ": " << w.message();
    if (with_expr) ASSERT_TRUE(a.index_add(ndx, kCaracKey)) << when << ": " << w.message();
    else ASSERT_TRUE(a.index_add(ndx)) << when << ": " << w.message();
    long n = a.reccount();
    struct stat st;
    ASSERT_EQ(::stat(dbf.c_str(), &st), 0);
    EXPECT_GE(st.st_size, a.file()->header().header_length + n * a.file()->record_length()) << when;
    for (long r = 1; r <= n; ++r) {
        ASSERT_TRUE(a.go_to(r));
        std::string t = a.text("TEXTO");
        std::string want = "row " + std::to_string(r);
        want.resize(79, ' ');
        EXPECT_TRUE(t == std::string(79, ' ') || t == want) << when << ": row " << r << " [" << t << "]";
    }
    std::string why;
    ASSERT_TRUE(a.index()->begin_read());
    EXPECT_TRUE(a.index()->verify(why)) << when << ": " << why;
    a.index()->end_read();
    EXPECT_EQ(index_entries(a), model_entries(dbf, kCaracKey)) << when;
}

// Appends rows whose text names their own record number, and now and then moves a row's key.
inline void append_rows(Workspace& w, int n, std::mt19937& rng) {
    Area& a = w.cur();
    for (int i = 0; i < n; ++i) {
        if (!w.ADDREC(0)) return;
        long r = a.recno();
        a.put_num("EMPRESA", static_cast<double>(1 + rng() % 900));
        a.put_text("APARTADO", "K ");
        a.put_text("TEXTO", "row " + std::to_string(r));
        EXPECT_TRUE(a.unlock());
        if (i % 5 == 4) {
            EXPECT_TRUE(a.go_to(1 + static_cast<long>(rng() % r)));
            if (!w.RECLOCK(0)) return;
            a.put_num("EMPRESA", static_cast<double>(1 + rng() % 900));
            EXPECT_TRUE(a.unlock());
        }
    }
}

}  // namespace tlv::table::testing
