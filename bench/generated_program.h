// The program started headless on the generated set of 998 declarants (seed 1), in a temporary
// drive root: the shipped files of this build (build/dist) and the generator's tables. For the
// benchmarks of the program's outputs.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "ui/tables.h"
#include "start/tlv.h"
#include "runtime/console/console.h"
#include "runtime/platform/platform.h"
#include "tools/gen/gen.h"

namespace tlv::bench {

struct GeneratedProgram {
    std::string root;   // the drive root
    std::string dir;    // the program directory
    gen::Result set;    // the declarants generated
};

// False, with the reason on standard error under the benchmark's name, when the set could not be
// made or the program did not start.
inline bool start_generated_program(const char* bench, GeneratedProgram& g) {
    const std::filesystem::path dist = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "dist";
    std::string tmpl = std::string("/tmp/tlv_") + bench + "_XXXXXX";
    if (!::mkdtemp(tmpl.data())) return false;
    g.root = tmpl;
    g.dir = g.root + "/TLV19";
    std::filesystem::create_directories(g.dir);
    for (const auto& e : std::filesystem::directory_iterator(dist))
        std::filesystem::copy_file(e.path(), g.dir + "/" + e.path().filename().string());
    gen::Options opt;   // 998 declarants, seed 1
    opt.texto_source = (dist / "TLVTEXTO.DBF").string();
    std::string err;
    if (!gen::generate(g.dir, opt, &g.set, err)) {
        std::fprintf(stderr, "%s: %s\n", bench, err.c_str());
        return false;
    }
    platform::set_program_dir(g.dir);
    platform::set_headless(true);
    console().set_backend(std::make_unique<MemoryBackend>());
    if (!STARTUP(false)) {
        std::fprintf(stderr, "%s: the program did not start\n", bench);
        return false;
    }
    return true;
}

// The tables closed, the console's backend released, the drive root removed.
inline void stop_generated_program(const GeneratedProgram& g) {
    close_tables();
    console().set_backend(nullptr);
    std::filesystem::remove_all(g.root);
}

}  // namespace tlv::bench
