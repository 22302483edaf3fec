// libFuzzer target: the index reader. The input is an index file of a fixed small table; it must
// be rebuilt or used, and a walk over it must end having met every row once.
#include "runtime/table/table.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tlv::table;

static std::string g_dbf, g_ndx;

static void setup() {
    std::string dir = "/tmp/tlv_fuzz_ndx_" + std::to_string(::getpid());
    std::string cmd = "mkdir -p " + dir;
    if (std::system(cmd.c_str()) != 0) std::abort();
    g_dbf = dir + "/T.DBF";
    g_ndx = dir + "/T.NDX";
    Err e;
    std::string m;
    if (!Dbf::create(g_dbf, {{"EMPRESA", 'N', 3, 0}, {"APARTADO", 'C', 2, 0}}, e, m)) std::abort();
    Workspace ws;
    ws.cur().use(g_dbf);
    for (int i = 0; i < 100; ++i) {
        if (!ws.ADDREC(0)) std::abort();
        ws.cur().put_num(1, (i * 13) % 50);
        ws.cur().put_text(2, i % 2 ? "B " : "PE");
        if (!ws.cur().unlock()) std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_dbf.empty()) setup();
    FILE* f = std::fopen(g_ndx.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    Workspace ws;
    Area& a = ws.cur();
    if (!a.use(g_dbf)) std::abort();
    bool with_expr = size % 2 == 0;
    if (!(with_expr ? a.index_add(g_ndx, "str(EMPRESA,3)+APARTADO") : a.index_add(g_ndx))) {
        if (with_expr) std::abort();   // with its expression an index is always rebuilt
        return 0;
    }
    long n = 0;
    for (a.go_top(); !a.eof() && n <= 101; a.skip(1)) ++n;
    if (n != 100) std::abort();
    a.seek(" 13B ");
    return 0;
}

// The index the table's own rebuild writes.
std::vector<std::string> tlv_fuzz_seeds() {
    if (g_dbf.empty()) setup();
    {
        Workspace ws;
        if (!ws.cur().use(g_dbf) || !ws.cur().index_create(g_ndx, "str(EMPRESA,3)+APARTADO")) std::abort();
    }
    std::string bytes;
    if (FILE* f = std::fopen(g_ndx.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        std::fclose(f);
    }
    return {bytes, bytes + "x"};
}
