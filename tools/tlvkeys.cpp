// tlvkeys DIR < KEYS: runs the whole program as tlv19 does, with DIR as the program directory,
// reading keystrokes from a key script on standard input and printing screens on standard output
// (each one 25 lines, a line "BELL n" with the warning sounds since the screen printed before, and
// a line "----").
// Exit 0 when the program ends (the final screen printed); exit 3 at once, without closing
// anything, when the keys run out while the program waits for a key.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "start/run.h"
#include "runtime/console/console.h"
#include "runtime/console/cp850.h"
#include "runtime/console/headless.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "uso: tlvkeys DIRECTORIO < TECLAS\n");
        return 2;
    }
    std::string script((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    tlv::ScriptParse parsed = tlv::parse_key_script(script);
    if (!parsed.ok()) {
        std::fprintf(stderr, "tlvkeys: %s (byte %zu)\n", tlv::cp850_to_utf8(parsed.error).c_str(), parsed.offset);
        return 2;
    }
    tlv::console().set_backend(std::make_unique<tlv::HeadlessBackend>(std::move(parsed.items), stdout));
    return tlv::run_program_in(argv[1], true);
}
