// The listings on a generated program directory of 998 declarants (made once, in a temporary
// directory, at start), each beside a baseline measured in the same run:
//
//   the list of all declarants into the print file LISTLVIE.TXT   vs  reading the EMPRE table alone
//                                                                     (every row in number order,
//                                                                     the five fields a listing reads)
//   the listing of unfinished declarations                         vs  the same baseline
//
// Target: a listing within a small multiple of reading the table (the lines and the file write
// are the only work added). The summary at the end prints each figure, its baseline and their
// ratio. Not a test: nothing here asserts a time.
//
//   build-dir/bench/listing_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include "summary.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "admin/listings.h"
#include "ui/context.h"
#include "ui/tables.h"
#include "model/layouts.h"
#include "runtime/platform/platform.h"
#include "tools/gen/gen.h"

using namespace tlv;

namespace {

std::string g_dir;   // the generated program directory

void BM_ReadEmpre(benchmark::State& st) {
    table::Workspace& w = db();
    w.select(model::kEmpre.alias);
    table::Area& a = w.cur();
    long rows = 0;
    for (auto _ : st) {
        for (bool ok = a.go_top(); ok && !a.eof(); ok = a.skip(1)) {
            double n = a.num("NUMERO");
            std::string nombre = a.text("NOMBRE"), estado = a.text("ESTADO"), cuenta = a.text("CUENTA"),
                        memoria = a.text("MEMORIA");
            benchmark::DoNotOptimize(n);
            benchmark::DoNotOptimize(nombre);
            benchmark::DoNotOptimize(estado);
            benchmark::DoNotOptimize(cuenta);
            benchmark::DoNotOptimize(memoria);
            ++rows;
        }
    }
    st.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}

void list(benchmark::State& st, const char* option) {
    const Listing* l = listing_of(option);
    ListingTotals t;
    for (auto _ : st)
        if (!print_listing(*l, 0, 999, true, &t)) {
            st.SkipWithError("the print file could not be made");
            return;
        }
    st.counters["lines"] = t.listed;
    st.counters["file_bytes"] =
        static_cast<double>(std::filesystem::file_size(platform::resolve(kListingFile)));
}
void BM_ListAllDeclarants(benchmark::State& st) { list(st, "4"); }
void BM_ListUnfinished(benchmark::State& st) { list(st, "1"); }

BENCHMARK(BM_ReadEmpre)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListAllDeclarants)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListUnfinished)->Unit(benchmark::kMillisecond);


}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    char tmpl[] = "/tmp/tlv_listing_bench_XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    const std::string root = tmpl;
    g_dir = root + "/TLV19";
    std::filesystem::create_directories(g_dir);
    gen::Options opt;   // 998 declarants, seed 1
    gen::Result res;
    std::string err;
    auto t0 = std::chrono::steady_clock::now();
    if (!gen::generate(g_dir, opt, &res, err)) {
        std::fprintf(stderr, "listing_bench: %s\n", err.c_str());
        return 1;
    }
    double gen_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("generated %zu declarants in %s: EMPRE %ld rows\n", res.numbers.size(), bench::human(gen_s).c_str(),
                res.rows[1]);

    platform::set_program_dir(g_dir);
    std::string failed;
    if (!open_tables(failed)) {
        std::fprintf(stderr, "listing_bench: cannot open %s\n", failed.c_str());
        return 1;
    }
    Program& p = prog();
    p.MFECHA = DATE_TODAY();
    p.MLONG = 66;

    bench::Collector c;
    benchmark::RunSpecifiedBenchmarks(&c);

    std::printf("\nSummary: figure / baseline measured in this run = ratio, by wall time and by CPU time (the CPU\n"
                "figure is the one to trust on a loaded machine)\n");
    bench::ratio_line("list all declarants / read EMPRE", c.of("BM_ListAllDeclarants"), c.of("BM_ReadEmpre"), "target: a small multiple");
    bench::ratio_line("list unfinished / read EMPRE", c.of("BM_ListUnfinished"), c.of("BM_ReadEmpre"), "target: a small multiple");
    double load[3] = {0, 0, 0};
    if (::getloadavg(load, 3) > 0)
        std::printf("load average during the run: %.2f (on %u cores)\n", load[0], std::thread::hardware_concurrency());

    close_tables();
    std::filesystem::remove_all(root);
    benchmark::Shutdown();
    return 0;
}
