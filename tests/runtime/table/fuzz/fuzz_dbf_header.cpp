// libFuzzer target: the table header reader, then opening and reading the table.
#include "runtime/table/table.h"

#include <cstdio>
#include <string>
#include <unistd.h>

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
