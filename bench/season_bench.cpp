// The filing season over a generated program directory of 998 declarants (made once, in a
// temporary directory, at start), each beside the filing benchmark's baseline measured in the
// same run:
//
//   the readiness listing (every declarant's state and result, every finished declaration's file
//   composed and checked, the listing printed to LISTLVIE.TXT)  vs  reading the rows the pages read
//   the filing files of every finished declaration in one run (reserved, written to \AEAT\200,
//   marked, released)                                            vs  the same baseline
//
// The summary prints each figure, the baseline and their ratio, and what the run did. Not a test:
// nothing here asserts a time.
//
//   build-dir/bench/season_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include "summary.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "model/declarant.h"
#include "model/view.h"
#include "return/batch.h"
#include "return/readiness.h"
#include "runtime/platform/platform.h"
#include "tools/gen/gen.h"
#include "ui/context.h"
#include "ui/tables.h"

using namespace tlv;

namespace {

std::vector<int> g_numbers;

const char* const kAmountTypes[] = {"A1", "A2", "A3", "A4", "A5", "A6", "L1", "L2", "L4", "L5", "L6", "L7", "D1",
                                    "D2", "D3", "D4", "D5", "D6", "D7", "D8", "CO", "T2", "TR", "EC"};
const char* const kTextTypes[] = {"I3", "I4", "P1", "P2", "T1", "GR", "FU", "BA", "CE"};

// The baseline of the filing benchmark: each declarant loaded and every record its pages read.
void BM_ReadRows(benchmark::State& st) {
    model::Declarant d;
    long rows = 0;
    for (auto _ : st) {
        for (int n : g_numbers) {
            model::load_declarant(db(), n, d);
            const model::DeclarantView v(db(), n, d);
            for (const char* t : kAmountTypes) rows += v.amounts(t).found;
            for (const char* t : kTextTypes) rows += static_cast<long>(v.texts(t).size());
        }
    }
    benchmark::DoNotOptimize(rows);
    st.counters["declarants"] = static_cast<double>(g_numbers.size());
}

readiness::Totals g_ready;
size_t g_listed = 0;

void BM_Readiness(benchmark::State& st) {
    for (auto _ : st) {
        const std::vector<readiness::Line> lines = readiness::collect(0, 999);
        if (!readiness::print(lines, true)) {
            st.SkipWithError("the print file could not be made");
            return;
        }
        g_listed = lines.size();
        g_ready = readiness::totals_of(lines);
    }
    st.counters["listed"] = static_cast<double>(g_listed);
}

batch::Totals g_run;

void BM_BatchFiles(benchmark::State& st) {
    for (auto _ : st) g_run = batch::run(0, 999, "P", "-", {}, [] { return false; });
    st.counters["written"] = g_run.written;
}

BENCHMARK(BM_ReadRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Readiness)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchFiles)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    char tmpl[] = "/tmp/tlv_season_bench_XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    const std::string root = tmpl;
    const std::string dir = root + "/TLV19";
    std::filesystem::create_directories(dir);
    gen::Options opt;   // 998 declarants, seed 1
    gen::Result res;
    std::string err;
    const auto t0 = std::chrono::steady_clock::now();
    if (!gen::generate(dir, opt, &res, err)) {
        std::fprintf(stderr, "season_bench: %s\n", err.c_str());
        return 1;
    }
    const double gen_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("generated %zu declarants in %s\n", res.numbers.size(), bench::human(gen_s).c_str());
    g_numbers = res.numbers;
    platform::set_program_dir(dir);
    std::string failed;
    if (!open_tables(failed)) {
        std::fprintf(stderr, "season_bench: cannot open %s\n", failed.c_str());
        return 1;
    }
    Program& p = prog();
    p.MFECHA = Date::from_ymd(2020, 7, 15);
    p.MLONG = 66;

    bench::Collector c;
    benchmark::RunSpecifiedBenchmarks(&c);

    std::printf("\nSummary: figure / baseline measured in this run = ratio, by wall time and by CPU time (the CPU\n"
                "figure is the one to trust on a loaded machine)\n");
    bench::ratio_line("readiness listing of 998 / rows read", c.of("BM_Readiness"), c.of("BM_ReadRows"));
    bench::ratio_line("filing files of a range of 998 / rows read", c.of("BM_BatchFiles"), c.of("BM_ReadRows"));
    std::printf("readiness: %zu listed, %d can be filed now, %zu reasons\n", g_listed, g_ready.ready, g_ready.reasons.size());
    std::printf("run: %d finished declarations, %d written, %d refused, %d in use, %d failed\n", g_run.count, g_run.written,
                g_run.refused, g_run.in_use, g_run.failed);
    double load[3] = {0, 0, 0};
    if (::getloadavg(load, 3) > 0)
        std::printf("load average during the run: %.2f (on %u cores)\n", load[0], std::thread::hardware_concurrency());
    close_tables();
    std::filesystem::remove_all(root);
    benchmark::Shutdown();
    return 0;
}
