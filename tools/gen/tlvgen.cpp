// tlvgen DIR [N] [SEED] [TEXTO]: writes a program directory of sample data into DIR (created when
// missing): the four tables of N declarants (default 998) made from SEED (default 1), and their
// indexes. TEXTO, when given, is a TLVTEXTO.DBF to copy (the shipped one, from the build's dist/
// folder); otherwise a minimal screen-text table is written.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "tools/gen/gen.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 5) {
        std::cerr << "usage: tlvgen DIR [N] [SEED] [TEXTO.DBF]\n";
        return 2;
    }
    tlv::gen::Options opt;
    std::string dir = argv[1];
    char* end = nullptr;
    if (argc > 2) {
        long n = std::strtol(argv[2], &end, 10);
        if (*end || n < 1 || n > 998) {
            std::cerr << "tlvgen: N must be 1 to 998\n";
            return 2;
        }
        opt.declarants = static_cast<int>(n);
    }
    if (argc > 3) {
        opt.seed = std::strtoull(argv[3], &end, 10);
        if (*end) {
            std::cerr << "tlvgen: SEED must be a number\n";
            return 2;
        }
    }
    if (argc > 4) opt.texto_source = argv[4];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    tlv::gen::Result res;
    std::string err;
    if (!tlv::gen::generate(dir, opt, &res, err)) {
        std::cerr << "tlvgen: " << err << "\n";
        return 1;
    }
    std::cout << "declarants " << res.numbers.size() << "; rows (deleted): TEXTO " << res.rows[0] << ", EMPRE "
              << res.rows[1] << ", CARAC " << res.rows[2] << " (" << res.deleted[2] << "), DATOS " << res.rows[3]
              << " (" << res.deleted[3] << ")\n";
    return 0;
}
