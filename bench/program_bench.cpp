// The program's bulk work on 998 declarants, each figure beside a baseline measured in the same run:
//
//   previous-year import (tlvprevyear's 998 declarants     vs  `cp` of its three source tables
//     into a program directory of 998: read, convert,
//     write beside, index, put in place)
//   start-up to the main menu (tlvkeys, 998 declarants,    vs  `cat` of the four tables and their
//     the start-up key and the menu reached)                   indexes
//
// Times are CPU (user + system: of this process for the import, of the child processes for the
// start-up and the baselines); wall times are printed beside them. Targets: import <= 3x cp,
// start-up <= 1.2x cat. Not a test: nothing here asserts a time.
//
//   build-dir/bench/program_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include "summary.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

#include "admin/import.h"
#include "ui/settings.h"
#include "model/layouts.h"
#include "runtime/memfile/memfile.h"
#include "runtime/platform/platform.h"
#include "runtime/table/table.h"
#include "tools/gen/gen.h"
#include "tools/prevyear/prevyear.h"

namespace fs = std::filesystem;
using namespace tlv;

namespace {

std::string g_root;      // temporary drive root
std::string g_import;    // program directory for the import (TLVI18 beside it)
std::string g_start;     // program directory for the start-up

using Timed = bench::Times;

// A shell command's times; the start-up's exit status is that of its keys running out.
Timed run_timed(const std::string& cmd) { return bench::run_timed(cmd, false); }

// Runs a command `n` times and keeps its best figure.
Timed best_of(const std::string& cmd, int n) {
    Timed best;
    for (int i = 0; i < n; ++i) {
        Timed t = run_timed(cmd);
        if (t.cpu >= 0 && (best.cpu < 0 || t.cpu < best.cpu)) best = t;
    }
    return best;
}

void die(const std::string& what) {
    std::fprintf(stderr, "program_bench: %s\n", what.c_str());
    std::exit(1);
}

// A program directory of 998 generated declarants with the shipped files.
void make_program_dir(const std::string& dir) {
    fs::create_directories(dir);
    const std::string dist = TLV_DIST_DIR;
    for (const char* f : {"TLVMEMOR.RES", "TLVSOLO1.NEG"}) fs::copy_file(dist + "/" + f, dir + "/" + f);
    gen::Options opt;
    opt.texto_source = dist + "/TLVTEXTO.DBF";
    std::string err;
    if (!gen::generate(dir, opt, nullptr, err)) die(err);
    fs::copy_file(dir + "/TLVMEMOR.RES", dir + "/TLVMEMOR.MEM");
}

void open_program_tables(table::Workspace& w, const std::string& dir) {
    for (const model::TableDef& t : model::kTables) {
        w.select(t.area);
        if (!w.cur().use(dir + "/" + t.file, t.alias) || !w.cur().index_add(dir + "/" + t.index, t.key))
            die(std::string(t.file) + ": " + w.message());
    }
}

// ---- the import ----

void BM_Import(benchmark::State& st) {
    platform::set_program_dir(g_import);
    table::Workspace w;
    open_program_tables(w, g_import);
    MemStore settings;
    settings_defaults(settings);
    for (auto _ : st) {
        std::string why;
        if (admin::import_previous_year(w, "TLVI18", settings, why) != admin::ImportResult::Done) {
            st.SkipWithError(why.c_str());
            return;
        }
    }
}

BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->MinTime(2.0);


}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    char tmpl[] = "/tmp/tlv_program_bench_XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    g_root = tmpl;
    g_import = g_root + "/import/TLV19";
    g_start = g_root + "/start/TLV19";
    make_program_dir(g_import);
    make_program_dir(g_start);
    std::string why;
    if (!prevyear::write(g_root + "/import/TLVI18", prevyear::sample(998), why)) die(why);
    const std::string src = g_root + "/import/TLVI18";
    std::printf("previous year: %lld bytes in TLVEMPRE, TLVCARAC, TLVDATOS\n",
                static_cast<long long>(fs::file_size(src + "/TLVEMPRE.DBF") + fs::file_size(src + "/TLVCARAC.DBF") +
                                       fs::file_size(src + "/TLVDATOS.DBF")));

    bench::Collector c;
    benchmark::RunSpecifiedBenchmarks(&c);

    // The outside programs, each run a few times, the best kept.
    const std::string copies = g_root + "/copies";
    fs::create_directories(copies);
    Timed cp = best_of("cp '" + src + "/TLVEMPRE.DBF' '" + src + "/TLVCARAC.DBF' '" + src + "/TLVDATOS.DBF' '" + copies + "/'", 7);
    std::string files;
    for (const model::TableDef& t : model::kTables) files += " '" + g_start + "/" + t.file + "' '" + g_start + "/" + t.index + "'";
    Timed cat = best_of("cat" + files + " > /dev/null", 7);
    // The start-up: the start-up key, then the keys run out at the main menu (exit 3).
    const std::string keys = g_root + "/keys.txt";
    if (FILE* f = std::fopen(keys.c_str(), "w")) {
        std::fputs("{Enter}", f);
        std::fclose(f);
    }
    run_timed(std::string("'") + TLVKEYS_PATH + "' '" + g_start + "' < '" + keys + "' > /dev/null 2>&1");   // first start: settings
    Timed start = best_of(std::string("'") + TLVKEYS_PATH + "' '" + g_start + "' < '" + keys + "' > /dev/null 2>&1", 7);

    std::printf("\nSummary: figure / baseline measured in this run = ratio, by wall time and by CPU time (the CPU\n"
                "figure is the one to trust on a loaded machine)\n");
    bench::ratio_line("previous-year import, 998 / cp of the sources", c.of("BM_Import"), cp, "target <= 3");
    bench::ratio_line("start-up to the main menu, 998 / cat", start, cat, "target <= 1.2");
    double load[3] = {0, 0, 0};
    if (::getloadavg(load, 3) > 0)
        std::printf("load average during the run: %.2f (on %u cores)\n", load[0], std::thread::hardware_concurrency());
    fs::remove_all(g_root);
    benchmark::Shutdown();
    return 0;
}
