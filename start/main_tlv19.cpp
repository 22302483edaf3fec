// tlv19: the program on the real terminal. The program directory is the current directory, or the
// directory given as the only argument; the drive root is its parent. Whatever goes wrong, the
// terminal is given back and a line says what happened (run_program_in closes the tables first).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "start/run.h"
#include "runtime/console/console.h"
#include "runtime/console/cp850.h"
#include "runtime/console/terminal.h"

int main(int argc, char** argv) {
    try {
        std::string dir = argc > 1 ? argv[1] : std::filesystem::current_path().string();
        std::string error;
        auto backend = tlv::make_terminal_backend(&error);
        if (!backend) {
            std::fprintf(stderr, "tlv19: %s\n", tlv::cp850_to_utf8(error).c_str());
            return 2;
        }
        tlv::console().set_backend(std::move(backend));
        return tlv::run_program_in(dir, false);
    } catch (const std::exception& e) {
        tlv::console().finish();
        std::fprintf(stderr, "tlv19: error interno: %s\n", e.what());
    } catch (...) {
        tlv::console().finish();
        std::fprintf(stderr, "tlv19: error interno\n");
    }
    return 70;
}
