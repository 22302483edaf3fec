// libFuzzer target: the table header reader, then opening and reading the table.
#include "runtime/table/table.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tlv::table;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Header h;
    Err e;
    std::string why;
    parse_header(data, size, static_cast<long long>(size), h, e, why);

    static const std::string path = "/tmp/tlv_fuzz_dbf_" + std::to_string(::getpid()) + ".dbf";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    Workspace ws;
    Area& a = ws.cur();
    if (a.use(path)) {
        // The header may have been corrected to the rows there are: the count never goes past them.
        if (a.reccount() < 0) std::abort();
        long n = 0;
        for (a.go_top(); !a.eof() && n <= a.reccount(); a.skip(1), ++n)
            for (int i = 1; i <= a.field_count(); ++i) {
                (void)a.text(i);
                (void)a.num(i);
                (void)a.date(i);
            }
    }
    return 0;
}

// A small table with every field type and three rows, and its header alone.
std::vector<std::string> tlv_fuzz_seeds() {
    const std::string path = "/tmp/tlv_fuzz_seed_" + std::to_string(::getpid()) + ".DBF";
    Err e;
    std::string m;
    if (!Dbf::create(path, {{"A", 'C', 5, 0}, {"N", 'N', 8, 2}, {"D", 'D', 8, 0}, {"L", 'L', 1, 0}}, e, m)) std::abort();
    {
        Workspace ws;
        ws.cur().use(path);
        for (int i = 0; i < 3; ++i) {
            if (!ws.ADDREC(0)) std::abort();
            ws.cur().put_text(1, "r" + std::to_string(i));
            ws.cur().put_num(2, i * 1.25);
            ws.cur().put_date(3, 2458849 + i);
        }
        if (!ws.close_all()) std::abort();
    }
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        std::fclose(f);
    }
    std::remove(path.c_str());
    std::remove(Dbf::journal_path(path).c_str());
    return {bytes, bytes.substr(0, 32 * 5 + 1)};
}
