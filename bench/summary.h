// The benchmarks' summary: each benchmark's wall and CPU time per iteration as Google Benchmark
// reports it, and lines of a figure over its baseline measured in the same run (a ratio, by wall
// and by CPU time: the CPU figure is the one to trust on a loaded machine).
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <sys/time.h>

namespace tlv::bench {

// Seconds per iteration; negative when not measured.
struct Times {
    double wall = -1, cpu = -1;
};

// Keeps each benchmark's times while printing the usual table. A benchmark whose work runs in a
// subprocess reports that process's CPU seconds in the counter "child_cpu_s", taken as its CPU time.
class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, Times> t;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            const double m = benchmark::GetTimeUnitMultiplier(r.time_unit);
            Times& x = t[r.run_name.function_name];
            x.wall = r.GetAdjustedRealTime() / m;
            x.cpu = r.GetAdjustedCPUTime() / m;
            auto c = r.counters.find("child_cpu_s");
            if (c != r.counters.end()) x.cpu = c->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    Times of(const std::string& name) const {
        auto it = t.find(name);
        return it == t.end() ? Times{} : it->second;
    }
};

inline std::string human(double s) {
    char b[32];
    if (s >= 1) std::snprintf(b, sizeof b, "%.2f s", s);
    else if (s >= 1e-3) std::snprintf(b, sizeof b, "%.2f ms", s * 1e3);
    else std::snprintf(b, sizeof b, "%.1f us", s * 1e6);
    return b;
}

// Wall and CPU seconds (user + system of the child processes) of a shell command; not measured
// when it could not be run, or, with `must_succeed`, when it ended with a status other than 0.
inline Times run_timed(const std::string& cmd, bool must_succeed) {
    struct rusage before, after;
    ::getrusage(RUSAGE_CHILDREN, &before);
    auto t0 = std::chrono::steady_clock::now();
    int rc = std::system(cmd.c_str());
    auto t1 = std::chrono::steady_clock::now();
    ::getrusage(RUSAGE_CHILDREN, &after);
    Times t;
    if (rc == -1 || (must_succeed && rc != 0)) return t;
    auto secs = [](const timeval& v) { return static_cast<double>(v.tv_sec) + static_cast<double>(v.tv_usec) / 1e6; };
    t.wall = std::chrono::duration<double>(t1 - t0).count();
    t.cpu = secs(after.ru_utime) - secs(before.ru_utime) + secs(after.ru_stime) - secs(before.ru_stime);
    return t;
}

// "what  wall f / b = ratio   cpu f / b = ratio   target", or "(not measured)".
inline void ratio_line(const char* what, Times f, Times b, const char* target = "") {
    if (f.cpu <= 0 || b.cpu <= 0 || f.wall <= 0 || b.wall <= 0) {
        std::printf("%-44s (not measured)\n", what);
        return;
    }
    std::printf("%-44s wall %9s / %9s = %7.3f   cpu %9s / %9s = %7.3f   %s\n", what, human(f.wall).c_str(),
                human(b.wall).c_str(), f.wall / b.wall, human(f.cpu).c_str(), human(b.cpu).c_str(), f.cpu / b.cpu,
                target);
}

}  // namespace tlv::bench
