// The filing files of a generated program directory of 998 declarants (made once, in a temporary
// directory, at start), beside a baseline measured in the same run:
//
//   every declarant's file composed and checked against the agency's design (in memory)
//                                              vs  reading the rows its pages read, alone
//   the same, each file written to \AEAT\200 (and made safe on disk)
//                                              vs  the same baseline
//
// The baseline loads each declarant's working arrays and reads every amount and text record the
// pages read; the figure does that and builds, writes and checks every page. The summary prints
// each figure, the baseline and their ratio, and how many declarants of the sample set the check
// refuses, by reason. Not a test: nothing here asserts a time.
//
//   build-dir/bench/filing_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include "summary.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "model/declarant.h"
#include "model/layouts.h"
#include "model/view.h"
#include "return/filing.h"
#include "runtime/console/cp850.h"
#include "runtime/platform/platform.h"
#include "runtime/table/table.h"
#include "tools/gen/gen.h"

using namespace tlv;

namespace {

std::string g_root, g_data;
std::vector<int> g_numbers;
table::Workspace* g_ws = nullptr;

using namespace model;
const char* const kAmountTypes[] = {A1::code, A2::code, A3::code, A4::code, A5::code, A6::code, L1::code, L2::code,
                                    L4::code, L5::code, L6::code, L7::code, D1::code, D2::code, D3::code, D4::code,
                                    D5::code, D6::code, D7::code, D8::code, CO::code, T2::code, TR::code, EC::code};
const char* const kTextTypes[] = {I3::code, I4::code, P1::code, P2::code, T1::code, GR::code, FU::code, BA::code, CE::code};

void open_all(table::Workspace& w, const std::string& dir) {
    for (const model::TableDef& t : model::kTables) {
        w.select(t.area);
        if (!w.cur().use(dir + "/" + t.file, t.alias) || !w.cur().index_add(dir + "/" + t.index, t.key)) {
            std::fprintf(stderr, "filing_bench: %s: %s\n", t.file, w.message().c_str());
            std::exit(1);
        }
    }
}

filing::Options options_for(int n) {
    filing::Options o;
    o.variant = "E";
    o.disco = filing::file_name(n);
    o.today = Date::from_ymd(2020, 7, 15);
    return o;
}

// ---- the baseline: the rows alone

void BM_ReadRows(benchmark::State& st) {
    model::Declarant d;
    long rows = 0;
    for (auto _ : st) {
        for (int n : g_numbers) {
            model::load_declarant(*g_ws, n, d);
            const model::DeclarantView v(*g_ws, n, d);
            for (const char* t : kAmountTypes) rows += v.amounts(t).found;
            for (const char* t : kTextTypes) rows += static_cast<long>(v.texts(t).size());
        }
    }
    benchmark::DoNotOptimize(rows);
    st.counters["declarants"] = static_cast<double>(g_numbers.size());
}

// ---- the files

std::map<std::string, int> g_refusals;   // reason -> declarants
int g_written = 0;

void compose_all(benchmark::State& st, bool write) {
    model::Declarant d;
    long bytes = 0;
    for (auto _ : st) {
        g_refusals.clear();
        g_written = 0;
        for (int n : g_numbers) {
            model::load_declarant(*g_ws, n, d);
            const model::DeclarantView v(*g_ws, n, d);
            const filing::Options o = options_for(n);
            const filing::Composed f = filing::compose(v, o);
            if (!f.ok()) {
                ++g_refusals[cp850_to_utf8(f.refusal)];
                continue;
            }
            bytes += static_cast<long>(f.bytes.size());
            std::string error;
            if (write && !filing::write_file(o.disco, f.bytes, error)) {
                st.SkipWithError(cp850_to_utf8(error).c_str());
                return;
            }
            ++g_written;
        }
    }
    benchmark::DoNotOptimize(bytes);
    st.counters["files"] = g_written;
}

void BM_FilingFiles(benchmark::State& st) { compose_all(st, false); }
void BM_FilingFilesWritten(benchmark::State& st) { compose_all(st, true); }

BENCHMARK(BM_ReadRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilingFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilingFilesWritten)->Unit(benchmark::kMillisecond)->Iterations(2);


}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    char tmpl[] = "/tmp/tlv_filing_bench_XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    g_root = tmpl;
    g_data = g_root + "/TLV19";
    std::filesystem::create_directories(g_data);
    gen::Options opt;   // 998 declarants, seed 1
    gen::Result res;
    std::string err;
    const auto t0 = std::chrono::steady_clock::now();
    if (!gen::generate(g_data, opt, &res, err)) {
        std::fprintf(stderr, "filing_bench: %s\n", err.c_str());
        return 1;
    }
    const double gen_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("generated %zu declarants in %s\n", res.numbers.size(), bench::human(gen_s).c_str());
    g_numbers = res.numbers;
    platform::set_program_dir(g_data);   // \AEAT\200 lies under the temporary drive root
    table::Workspace w;
    open_all(w, g_data);
    g_ws = &w;

    bench::Collector c;
    benchmark::RunSpecifiedBenchmarks(&c);

    std::printf("\nSummary: figure / baseline measured in this run = ratio, by wall time and by CPU time (the CPU\n"
                "figure is the one to trust on a loaded machine)\n");
    bench::ratio_line("998 filing files composed / rows read", c.of("BM_FilingFiles"), c.of("BM_ReadRows"));
    bench::ratio_line("998 filing files written / rows read", c.of("BM_FilingFilesWritten"), c.of("BM_ReadRows"));
    std::printf("files made: %d of %zu; refused by the check before filing:\n", g_written, g_numbers.size());
    for (const auto& [why, count] : g_refusals) std::printf("  %5d  %s\n", count, why.c_str());
    double load[3] = {0, 0, 0};
    if (::getloadavg(load, 3) > 0)
        std::printf("load average during the run: %.2f (on %u cores)\n", load[0], std::thread::hardware_concurrency());

    g_ws = nullptr;
    std::filesystem::remove_all(g_root);
    benchmark::Shutdown();
    return 0;
}
