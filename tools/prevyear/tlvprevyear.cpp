// tlvprevyear DIR [N]: writes a sample previous-year installation (the 2018 release's tables) of
// N declarants (default 5) into DIR, to try the import of the previous year's data by hand.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/prevyear/prevyear.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: tlvprevyear DIR [DECLARANTS]\n");
        return 2;
    }
    int n = argc == 3 ? std::atoi(argv[2]) : 5;
    if (n < 1 || n > 998) {
        std::fprintf(stderr, "tlvprevyear: declarants must be 1 to 998\n");
        return 2;
    }
    std::string why;
    if (!tlv::prevyear::write(argv[1], tlv::prevyear::sample(n), why)) {
        std::fprintf(stderr, "tlvprevyear: %s\n", why.c_str());
        return 1;
    }
    return 0;
}
