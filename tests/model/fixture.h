// Shared helpers of the record-model tests: a temporary program directory with the four tables
// opened as the program opens them, raw snapshots of a table's rows, and the independent DBF
// reader (Debian's python3-dbfread) run as a subprocess.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "model/layouts.h"
#include "model/records.h"
#include "runtime/table/table.h"

namespace tlv::model::testing {

using table::Area;
using table::Workspace;

class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/tlv_model_XXXXXX";
        if (char* d = ::mkdtemp(tmpl)) dir_ = d;
    }
    ~TempDir() {
        if (!dir_.empty()) {
            std::string cmd = "rm -rf '" + dir_ + "'";
            int rc = std::system(cmd.c_str());
            (void)rc;
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Opens the four tables of `dir` in their work areas under their aliases, each with its index
// (rebuilt when missing or unusable), as the start-up does.
inline void open_tables(Workspace& w, const std::string& dir) {
    for (const TableDef& t : kTables) {
        ASSERT_TRUE(w.select(t.area));
        ASSERT_TRUE(w.cur().use(dir + "/" + t.file, t.alias)) << t.file << ": " << w.message();
        ASSERT_TRUE(w.cur().index_add(dir + "/" + t.index, t.key)) << t.index << ": " << w.message();
    }
}

// Creates the four empty tables from the layouts into `dir`.
inline void create_tables(const std::string& dir) {
    for (const TableDef& t : kTables) {
        table::Err e;
        std::string m;
        ASSERT_TRUE(table::Dbf::create(dir + "/" + t.file, fields_of(t), e, m)) << m;
    }
}

// Every row of a table as stored (deletion flag included), read past the store's areas.
inline std::vector<std::string> raw_rows(const std::string& path) {
    table::Err e;
    std::string m;
    auto d = table::Dbf::open(path, false, e, m);
    EXPECT_TRUE(d) << m;
    std::vector<std::string> out;
    if (!d) return out;
    std::string row(static_cast<size_t>(d->record_length()), ' ');
    for (long r = 1; r <= d->count(); ++r) {
        EXPECT_TRUE(d->read_row(r, row.data()));
        out.push_back(row);
    }
    return out;
}

// The visible rows of the current order of an area: (key, record number), from the top.
inline std::vector<std::pair<std::string, long>> walk(Area& a) {
    std::vector<std::pair<std::string, long>> out;
    EXPECT_TRUE(a.go_top());
    while (!a.eof()) {
        out.emplace_back(a.key(), a.recno());
        EXPECT_TRUE(a.skip(1));
    }
    return out;
}

// Runs Debian's Python (the first python3 on PATH is another one) with the dbfread module on a
// script; its standard output. `ok` false when the interpreter or the module is missing.
inline std::string run_python(const std::string& script, bool& ok) {
    ok = false;
    if (::access("/usr/bin/python3", X_OK) != 0) return "";
    char tmpl[] = "/tmp/tlv_model_py_XXXXXX";
    int fd = ::mkstemp(tmpl);
    if (fd < 0) return "";
    ::close(fd);
    {
        std::ofstream f(tmpl);
        f << script;
    }
    std::string cmd = std::string("/usr/bin/python3 ") + tmpl + " 2>&1";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ok = ::pclose(p) == 0;
    }
    ::unlink(tmpl);
    return out;
}

inline bool have_dbfread() {
    bool ok;
    run_python("import dbfread\n", ok);
    return ok;
}

// A program directory with the four tables, empty, opened in `w`.
class ModelTables : public ::testing::Test {
protected:
    TempDir dir;
    Workspace w;
    void SetUp() override {
        create_tables(dir.dir());
        open_tables(w, dir.dir());
        // Lock waits in these tests are short pauses, never real half seconds.
        w.set_key_wait([](double) {
            ::usleep(1000);
            return 0;
        });
    }
    std::string path(const TableDef& t) const { return dir.path(t.file); }

    // Appends one row to CARAC or DATOS through the store (locked, written, released): for DATOS
    // the given amounts from slot 1, for CARAC the text.
    void add_datos(int empresa, const std::string& type, const Slots& slots, bool deleted = false) {
        ASSERT_TRUE(w.select(kDatos.alias));
        Area& a = w.cur();
        ASSERT_TRUE(w.ADDREC(0));
        ASSERT_TRUE(a.put_num(1, empresa));
        ASSERT_TRUE(a.put_text(2, type));
        for (size_t k = 0; k < slots.size(); ++k) ASSERT_TRUE(a.put_num(static_cast<int>(k) + 3, slots[k]));
        if (deleted) {
            ASSERT_TRUE(a.delete_row());
        }
        EXPECT_TRUE(a.unlock());
    }
    void add_carac(int empresa, const std::string& type, const std::string& text, bool deleted = false) {
        ASSERT_TRUE(w.select(kCarac.alias));
        Area& a = w.cur();
        ASSERT_TRUE(w.ADDREC(0));
        ASSERT_TRUE(a.put_num(1, empresa));
        ASSERT_TRUE(a.put_text(2, type));
        ASSERT_TRUE(a.put_text(3, text));
        if (deleted) {
            ASSERT_TRUE(a.delete_row());
        }
        EXPECT_TRUE(a.unlock());
    }
};

}  // namespace tlv::model::testing
