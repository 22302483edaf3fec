/*
 * Prepares and inspects a program directory for the maintenance tests. write_current_year turns
 * the shipped templates into tables that hold one declarant. Tables opens the three tables shared
 * with their index files and checks each index key. count walks the rows of one key, file_bytes
 * reads a file whole, and run_python runs a script and captures its output.
 */
#include "admin_support.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
namespace tbl = tlv::table;
using tlv::model::kCarac;
using tlv::model::kDatos;
using tlv::model::kEmpre;

namespace tlvtest {

void write_current_year(const flow::Install& in, int numero) {
    // Each template becomes its table file before any area opens that name.
    for (const auto& t : {kEmpre, kCarac, kDatos}) fs::rename(in.path(t.tmpl), in.path(t.file));
    tbl::Workspace w;
    auto open = [&](const tlv::model::TableDef& t) {
        w.select(t.area);
        EXPECT_TRUE(w.cur().use(in.path(t.file), t.alias, tbl::OpenMode::Exclusive)) << w.message();
        return &w.cur();
    };
    tbl::Area* e = open(kEmpre);
    // ASSERT_TRUE returns from this void function at the first failed write.
    ASSERT_TRUE(e->append_blank() && e->put_num("NUMERO", numero) && e->put_text("NOMBRE", "DE ESTE A\xA5O") &&
                e->put_text("CARACTER", "R "));
    tbl::Area* d = open(kDatos);
    // Four "B " rows and one "A1" row, each with field 3 set to 5.
    for (const char* type : {"B ", "B ", "B ", "B ", "A1"})
        ASSERT_TRUE(d->append_blank() && d->put_num(1, numero) && d->put_text(2, type) && d->put_num(3, 5));
    tbl::Area* c = open(kCarac);
    ASSERT_TRUE(c->append_blank() && c->put_num(1, numero) && c->put_text(2, "I3") && c->put_text(3, "0"));
    EXPECT_TRUE(w.close_all());
}

Tables::Tables(const std::string& dir, bool deleted_hidden) {
    w.set_deleted_hidden(deleted_hidden);
    for (const auto& t : {kEmpre, kCarac, kDatos}) {
        w.select(t.area);
        tbl::Area& a = w.cur();
        // A failure is recorded and the loop goes on, so why lists every table that failed, not
        // just the first.
        if (!a.use(dir + "/" + t.file, t.alias, tbl::OpenMode::Shared) || !a.index_add(dir + "/" + t.index)) {
            ok = false;
            why += std::string(t.file) + ": " + w.message() + "; ";
        } else if (a.index_expr() != t.key) {
            ok = false;
            why += std::string(t.index) + " has key " + a.index_expr() + "; ";
        }
    }
}

int Tables::count(const char* alias, int numero, const std::string& type) {
    w.select(alias);
    tbl::Area& a = w.cur();
    const std::string key = tlv::model::key5(numero, type);
    int n = 0;
    // seek lands on the first row of the key, and the loop stops at the first different key or at
    // eof; for write_current_year's declarant, count("DATOS", n, "B ") gives 4.
    for (a.seek(key); !a.eof() && a.key() == key; a.skip(1)) ++n;
    return n;
}

std::string file_bytes(const std::string& path) {
    // A missing file leaves in unopened, so the result is empty.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string run_python(const std::string& program, bool& ok) {
    char tmpl[] = "/tmp/tlvpy.XXXXXX";
    int fd = mkstemp(tmpl);
    if (fd < 0) {
        ok = false;
        return "mkstemp failed";
    }
    close(fd);
    {
        // The inner scope closes the stream, so python3 reads the whole program.
        std::ofstream out(tmpl);
        out << program;
    }
    // 2>&1 puts error output into the returned text.
    std::string cmd = std::string("/usr/bin/python3 ") + tmpl + " 2>&1";
    std::string text;
    FILE* p = popen(cmd.c_str(), "r");
    if (p) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
        ok = pclose(p) == 0;
    } else {
        ok = false;
    }
    // The temporary file is removed whether or not the run succeeded.
    fs::remove(tmpl);
    return text;
}

}  // namespace tlvtest
