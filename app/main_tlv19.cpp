// tlv19: the program on the real terminal. The program directory is the current directory, or the
// directory given as the only argument; the drive root is its parent.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/run.h"
#include "runtime/console/console.h"
#include "runtime/console/terminal.h"

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : std::filesystem::current_path().string();
    std::string error;
    auto backend = tlv::make_terminal_backend(&error);
    if (!backend) {
        std::fprintf(stderr, "tlv19: %s\n", error.c_str());
        return 2;
    }
    tlv::console().set_backend(std::move(backend));
    return tlv::run_program_in(dir, false);
}
