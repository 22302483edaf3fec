// Formatting of amounts as the page and export loops do it: TRANSFORM(v, "99,999,999.99") and
// STR(v, 13, 2), against snprintf("%13.2f") over the same amounts in the same run.
//
// The amounts: one million, deterministic (a fixed linear congruential generator), in cents,
// spread over every magnitude a page shows (0.01 to 99,999,999.99), one in five negative, some
// with further decimals as a computation leaves them (some of them exact half cents).
//
// After the table of Google Benchmark, a summary gives for each of ours the ns per call and the
// ratio ours / snprintf.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "runtime/format/format.h"

namespace {

constexpr std::size_t kAmounts = 1000000;

const std::vector<double>& amounts() {
    static const std::vector<double> values = [] {
        std::vector<double> v;
        v.reserve(kAmounts);
        std::uint64_t s = 0x2019C0FFEEULL;
        auto next = [&s] {
            s = s * 6364136223846793005ULL + 1442695040888963407ULL;
            return s >> 33;  // 31 good bits
        };
        for (std::size_t i = 0; i < kAmounts; ++i) {
            // Number of integer digits 0..8, then the digits, then cents.
            std::uint64_t digits = next() % 9;
            std::uint64_t limit = 1;
            for (std::uint64_t k = 0; k < digits; ++k) limit *= 10;
            double units = static_cast<double>(next() % limit);
            double cents = static_cast<double>(next() % 100) / 100.0;
            double x = units + cents;
            if (next() % 4 == 0)  // a computed amount, not rounded yet
                x += static_cast<double>(next() % 1000) / 100000.0;
            if (next() % 5 == 0) x = -x;
            v.push_back(x);
        }
        return v;
    }();
    return values;
}

void BM_Transform(benchmark::State& state) {
    const std::vector<double>& v = amounts();
    std::size_t i = 0;
    for (auto _ : state) {
        std::string s = tlv::TRANSFORM(v[i], "99,999,999.99");
        benchmark::DoNotOptimize(s.data());
        if (++i == v.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Transform)->Unit(benchmark::kNanosecond);

void BM_TransformAppend(benchmark::State& state) {
    const std::vector<double>& v = amounts();
    std::size_t i = 0;
    std::string out;
    for (auto _ : state) {
        out.clear();
        tlv::TRANSFORM_APPEND(out, v[i], "99,999,999.99");
        benchmark::DoNotOptimize(out.data());
        if (++i == v.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TransformAppend)->Unit(benchmark::kNanosecond);

void BM_Str(benchmark::State& state) {
    const std::vector<double>& v = amounts();
    std::size_t i = 0;
    for (auto _ : state) {
        std::string s = tlv::STR(v[i], 13, 2);
        benchmark::DoNotOptimize(s.data());
        if (++i == v.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Str)->Unit(benchmark::kNanosecond);

void BM_Snprintf(benchmark::State& state) {
    const std::vector<double>& v = amounts();
    std::size_t i = 0;
    char buf[32];
    for (auto _ : state) {
        int n = std::snprintf(buf, sizeof buf, "%13.2f", v[i]);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buf);
        if (++i == v.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Snprintf)->Unit(benchmark::kNanosecond);

// Console output as usual, plus the best ns per call of each benchmark for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred || r.iterations == 0) continue;
            double ns = r.GetAdjustedRealTime() * ns_per_unit(r.time_unit);
            std::string name = r.run_name.function_name;
            auto it = best_.find(name);
            if (it == best_.end() || ns < it->second) best_[name] = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void print_summary() const {
        auto base = best_.find("BM_Snprintf");
        if (base == best_.end()) return;
        std::printf("\nsummary (baseline snprintf(\"%%13.2f\"): %.1f ns/call)\n", base->second);
        const std::pair<const char*, const char*> ours[] = {
            {"BM_Transform", "TRANSFORM(v, \"99,999,999.99\")"},
            {"BM_TransformAppend", "TRANSFORM_APPEND(buf, v, \"99,999,999.99\")"},
            {"BM_Str", "STR(v, 13, 2)"},
        };
        for (const auto& [key, label] : ours) {
            auto it = best_.find(key);
            if (it == best_.end()) continue;
            std::printf("  %-45s %7.1f ns/call   ratio ours/snprintf %.2f\n", label, it->second,
                        it->second / base->second);
        }
    }

private:
    static double ns_per_unit(benchmark::TimeUnit u) {
        switch (u) {
            case benchmark::kSecond: return 1e9;
            case benchmark::kMillisecond: return 1e6;
            case benchmark::kMicrosecond: return 1e3;
            default: return 1.0;
        }
    }
    std::map<std::string, double> best_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    amounts();  // generated before any timing
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_summary();
    benchmark::Shutdown();
    return 0;
}
