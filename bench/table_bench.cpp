// The table store on a generated amount table like DATOS: 60,000 rows of EMPRESA N3, APARTADO C2
// and 72 amounts N(14,2), about 60 rows per declarant for 998 declarants, appended in a mixed
// order, most amounts zero as in real returns. Each figure is set against a baseline measured in
// the same run:
//   index creation ("str(EMPRESA,3)+APARTADO")  vs  reading the file's bytes with a read() loop
//                                                  (and, printed beside it, `cat file >/dev/null`)
//   full scan, every field of every row         vs  /usr/bin/python3 with dbfread doing the same
//   seek of one declarant's "B " rows + 4 rows  vs  four pread() of those rows' bytes
//   append with index upkeep (row, keys, sums)  vs  one pwrite() of a row and one of the count
// After Google Benchmark's table, a summary gives each absolute figure and its ratio (of CPU
// time, the wall-clock time beside it).
#include <benchmark/benchmark.h>

#include "summary.h"

#include "runtime/table/table.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/resource.h>
#include <sys/time.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tlv::table;

namespace {

// The row count where generation stops and that the full scan checks. Since 998 declarants of 61
// rows each would give 60,878 rows, the groups that come last in the shuffled order are cut.
constexpr int kRows = 60000;
// The amounts C1 to C72 follow EMPRESA and APARTADO. In the Dbf row calls they are fields 2 to 73,
// counted from 0; through an Area they are fields 3 to 74, counted from 1.
constexpr int kSlots = 72;
// EMPRESA as three characters followed by the two-character APARTADO, so declarant 7's "B " rows
// all carry the key "  7B " and sit together in the index.
constexpr const char* kKey = "str(EMPRESA,3)+APARTADO";

// Paths of the generated files, all under one temporary directory, and the declarants that the
// seek benchmark cycles through.
struct Data {
    std::string dir, dbf, ndx, append_dbf, append_ndx;
    std::vector<int> declarants;   // those with "B " rows
};

// A fixed seed makes every run build the same table in the same row order.
uint64_t g_seed = 0x2019DA705ULL;
// A 64-bit linear congruential step that returns bits 33 to 63 of the new state, so each result is
// below 2^31.
uint32_t next_rand() {
    g_seed = g_seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(g_seed >> 33);
}

// The raw-append table uses this layout too, so both benchmarks write rows of the same length.
std::vector<FieldDef> datos_fields() {
    std::vector<FieldDef> f = {{"EMPRESA", 'N', 3, 0}, {"APARTADO", 'C', 2, 0}};
    for (int i = 1; i <= kSlots; ++i) f.push_back({"C" + std::to_string(i), 'N', 14, 2});
    return f;
}

// Any failure in setup or in a benchmark ends the process with status 1 instead of giving a figure
// from a broken table.
void die(const std::string& what) {
    std::fprintf(stderr, "table_bench: %s\n", what.c_str());
    std::exit(1);
}

// The static's initialiser builds everything once, on the first call. Because main calls this
// before any benchmark runs, generating rows, building the index and copying the file are never
// timed.
const Data& data() {
    static Data d = [] {
        Data d;
        char tmpl[] = "/tmp/tlv_table_bench_XXXXXX";
        if (!::mkdtemp(tmpl)) die("no temporary directory");
        d.dir = tmpl;
        d.dbf = d.dir + "/TLVDATOS.DBF";
        d.ndx = d.dir + "/TLVDATOS.NDX";
        d.append_dbf = d.dir + "/APPEND.DBF";
        d.append_ndx = d.dir + "/APPEND.NDX";
        Err e;
        std::string m;
        if (!Dbf::create(d.dbf, datos_fields(), e, m)) die(m);
        auto t = Dbf::open(d.dbf, true, e, m);
        if (!t) die(m);
        // A declarant's record types, with their row counts.
        const std::vector<std::pair<const char*, int>> types = {
            {"B ", 4}, {"PE", 2}, {"A1", 1}, {"A2", 1}, {"A3", 1}, {"A4", 1}, {"A5", 1}, {"A6", 1},
            {"L1", 1}, {"L2", 1}, {"L4", 1}, {"L5", 1}, {"L7", 1}, {"D1", 1}, {"D2", 1}, {"D3", 1},
            {"D4", 1}, {"D5", 1}, {"D6", 1}, {"D7", 1}, {"D8", 1}, {"CO", 1}, {"T2", 1}, {"TR", 1},
            {"EC", 4}, {"M1", 2}, {"M2", 2}, {"M3", 2}, {"M4", 2}, {"M5", 2}, {"M6", 2}, {"L6", 1},
            {"X1", 4}, {"X2", 4}, {"X3", 4}, {"X4", 4}};
        // Rows go in as declarants are worked on: groups of a few record types at a time.
        std::vector<std::pair<int, int>> groups;   // (declarant, type index)
        // 998 declarants times 36 record types gives 35,928 groups.
        for (int emp = 1; emp <= 998; ++emp)
            for (size_t k = 0; k < types.size(); ++k) groups.emplace_back(emp, static_cast<int>(k));
        // A Fisher–Yates shuffle from the back, so declarants arrive interleaved and not in key
        // order.
        for (size_t i = groups.size(); i > 1; --i) std::swap(groups[i - 1], groups[next_rand() % i]);
        const int rl = t->record_length();
        std::vector<char> rows;
        rows.reserve(static_cast<size_t>(kRows) * rl);
        std::vector<char> row(static_cast<size_t>(rl));
        std::map<int, bool> has_b;
        for (auto [emp, k] : groups) {
            for (int n = 0; n < types[k].second; ++n) {
                // Once 60,000 rows are buffered, every later group adds nothing. A declarant whose
                // "B " group comes only after that point never gets into has_b.
                if (static_cast<int>(rows.size() / rl) == kRows) break;
                t->blank_row(row.data());
                t->put_number(row.data(), 0, emp);
                t->put_text(row.data(), 1, types[k].first);
                for (int s = 0; s < kSlots; ++s) {
                    // Seven draws in ten give zero. Otherwise a draw below 2,000,000,000, less
                    // 400,000,000, is read as cents, so amounts run from -4,000,000.00 to
                    // 15,999,999.99; for example, a draw of 1,000,000,000 gives 6,000,000.00.
                    double v = next_rand() % 10 < 7 ? 0.0 : (static_cast<double>(next_rand() % 2000000000) - 4e8) / 100;
                    t->put_number(row.data(), 2 + s, v);
                }
                rows.insert(rows.end(), row.begin(), row.end());
                // k is 0 only for "B ", the first entry of types.
                if (k == 0) has_b[emp] = true;
            }
        }
        long n = static_cast<long>(rows.size() / rl);
        // All rows go out in one write starting at row 1, and the count is set only after that.
        if (!t->write_rows_at_end(1, n, rows.data()) || !t->set_count(n)) die("cannot write the table");
        // std::map iterates in key order, so the seek list runs in ascending declarant order.
        for (auto& [emp, yes] : has_b) d.declarants.push_back(emp);
        Workspace ws;
        if (!ws.cur().use(d.dbf) || !ws.cur().index_create(d.ndx, kKey)) die(ws.message());
        // The append benchmark grows this copy, so the table that the scan and seek benchmarks
        // read keeps exactly 60,000 rows.
        std::string cp = "cp '" + d.dbf + "' '" + d.append_dbf + "'";
        if (std::system(cp.c_str()) != 0) die("cp");
        return d;
    }();
    return d;
}

// A shell command's times, measured only when it succeeds.
using Timed = tlv::bench::Times;
// A nonzero exit status, for example from a missing module or the failed assert of the dbfread
// script, leaves both times unmeasured.
Timed run_timed(const std::string& cmd) { return tlv::bench::run_timed(cmd, true); }

// ---- index creation vs reading the bytes ----

void BM_ReadBytes(benchmark::State& state) {
    // Each iteration opens the table, reads it to the end through a 128 KiB buffer and closes it.
    // The byte total is kept so the compiler cannot drop the reads.
    const Data& d = data();
    std::vector<char> buf(128 * 1024);
    for (auto _ : state) {
        int fd = ::open(d.dbf.c_str(), O_RDONLY);
        ssize_t n, total = 0;
        while ((n = ::read(fd, buf.data(), buf.size())) > 0) total += n;
        ::close(fd);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ReadBytes)->Unit(benchmark::kMillisecond);

void BM_CreateIndex(benchmark::State& state) {
    const Data& d = data();
    Workspace ws;
    if (!ws.cur().use(d.dbf)) die(ws.message());
    std::string scratch = d.dir + "/SCRATCH.NDX";
    for (auto _ : state) {
        // The index is rebuilt into a scratch file, so TLVDATOS.NDX, which the seek benchmark
        // uses, stays as data() built it.
        if (!ws.cur().index_create(scratch, kKey)) die(ws.message());
    }
}
BENCHMARK(BM_CreateIndex)->Unit(benchmark::kMillisecond);

// ---- full scan vs dbfread ----

void BM_FullScan(benchmark::State& state) {
    const Data& d = data();
    Workspace ws;
    Area& a = ws.cur();
    if (!a.use(d.dbf)) die(ws.message());
    for (auto _ : state) {
        double sum = 0;
        long rows = 0;
        // Each row yields EMPRESA, APARTADO and all 72 amounts. These are the same 74 values per
        // row that the dbfread script counts.
        for (a.go_top(); !a.eof(); a.skip(1)) {
            sum += a.num(1);
            benchmark::DoNotOptimize(a.text(2));
            for (int s = 3; s <= 2 + kSlots; ++s) sum += a.num(s);
            ++rows;
        }
        // This stops a scan that ended early from being reported as a fast one.
        if (rows != kRows) die("scan lost rows");
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_FullScan)->Unit(benchmark::kMillisecond);

// ---- one declarant's balance sheet ----

void BM_SeekFourRows(benchmark::State& state) {
    const Data& d = data();
    Workspace ws;
    Area& a = ws.cur();
    if (!a.use(d.dbf) || !a.index_add(d.ndx, kKey)) die(ws.message());
    size_t i = 0;
    char key[8];
    for (auto _ : state) {
        // For declarant 42, "%3dB " gives " 42B ": five characters plus the terminator fit in key.
        // i wraps around, so seeks cycle over every listed declarant.
        std::snprintf(key, sizeof key, "%3dB ", d.declarants[i]);
        if (++i == d.declarants.size()) i = 0;
        if (!a.seek(key)) die("seek failed");
        double sum = 0;
        for (int r = 0; r < 4; ++r) {
            for (int s = 3; s <= 2 + kSlots; ++s) sum += a.num(s);
            // The amounts of the row found and of the three after it are read, with exactly three
            // moves per seek.
            if (r < 3) a.skip(1);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SeekFourRows)->Unit(benchmark::kMicrosecond);

void BM_FourPreads(benchmark::State& state) {
    const Data& d = data();
    Err e;
    std::string m;
    auto t = Dbf::open(d.dbf, false, e, m);
    if (!t) die(m);
    std::vector<char> row(static_cast<size_t>(t->record_length()));
    uint32_t r = 1;
    for (auto _ : state) {
        for (int k = 0; k < 4; ++k) {
            // Multiplying by a large odd constant and reducing modulo 60,000, plus one, scatters
            // the rows over 1 to 60,000, so the reads do not follow file order; r carries over
            // from one iteration to the next.
            r = (r * 2654435761u) % kRows + 1;
            if (!t->read_row(r, row.data())) die("pread");
        }
        benchmark::DoNotOptimize(row.data());
    }
}
BENCHMARK(BM_FourPreads)->Unit(benchmark::kMicrosecond);

// ---- appends ----

void BM_AppendWithIndex(benchmark::State& state) {
    const Data& d = data();
    Workspace ws;
    Area& a = ws.cur();
    // With the index attached, each appended row also has to be placed in the index.
    if (!a.use(d.append_dbf) || !a.index_add(d.append_ndx, kKey)) die(ws.message());
    int emp = 1;
    for (auto _ : state) {
        // The row is filled between ADDREC and unlock, and a failure at either end stops the run.
        if (!ws.ADDREC(0)) die(ws.message());
        a.put_num(1, emp);
        a.put_text(2, "B ");
        for (int s = 3; s <= 2 + kSlots; ++s) a.put_num(s, s * 1.25);
        if (!a.unlock()) die(ws.message());
        // EMPRESA cycles through 1 to 998, so the new keys spread among the existing declarants.
        if (++emp > 998) emp = 1;
    }
}
BENCHMARK(BM_AppendWithIndex)->Unit(benchmark::kMicrosecond);

void BM_RawAppend(benchmark::State& state) {
    const Data& d = data();
    std::string path = d.dir + "/RAW.DBF";
    Err e;
    std::string m;
    // A new, empty table of the same layout. Each iteration writes one row of spaces after the
    // last and updates the count.
    if (!Dbf::create(path, datos_fields(), e, m)) die(m);
    auto t = Dbf::open(path, true, e, m);
    if (!t) die(m);
    std::vector<char> row(static_cast<size_t>(t->record_length()), ' ');
    long n = 0;
    for (auto _ : state) {
        ++n;
        if (!t->write_row_at_end(n, row.data()) || !t->set_count(n)) die("pwrite");
    }
}
BENCHMARK(BM_RawAppend)->Unit(benchmark::kMicrosecond);

// Records seconds per iteration like Collector in summary.h, but keeps only the run with the
// lowest CPU time for each benchmark.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    struct Figure {
        double real = -1, cpu = -1;   // seconds per iteration
    };
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // Skips failed runs, aggregate rows and runs with no iterations.
            if (r.run_type != Run::RT_Iteration || r.error_occurred || r.iterations == 0) continue;
            Figure f{r.GetAdjustedRealTime() * per_unit(r.time_unit), r.GetAdjustedCPUTime() * per_unit(r.time_unit)};
            Figure& best = best_[r.run_name.function_name];
            if (best.cpu < 0 || f.cpu < best.cpu) best = f;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    Figure get(const char* name) const {
        auto it = best_.find(name);
        return it == best_.end() ? Figure{} : it->second;
    }

private:
    // The factor from the reported unit to seconds. Any other unit is taken as nanoseconds.
    static double per_unit(benchmark::TimeUnit u) {
        switch (u) {
            case benchmark::kSecond: return 1;
            case benchmark::kMillisecond: return 1e-3;
            case benchmark::kMicrosecond: return 1e-6;
            default: return 1e-9;
        }
    }
    // Keyed by function name, so repetitions of one benchmark share a single entry.
    std::map<std::string, Figure> best_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const Data& d = data();   // generated before any timing
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Outside programs, timed once each in this run.
    Timed cat = run_timed("cat '" + d.dbf + "' > /dev/null");
    // Starting the interpreter and importing dbfread, with no scan; this is subtracted from the
    // scan's CPU time to give the second ratio.
    Timed py_start = run_timed("/usr/bin/python3 -c 'import dbfread' 2>/dev/null");
    std::string py_scan =
        "/usr/bin/python3 -c \"import dbfread\n"
        "n = 0\n"
        "for rec in dbfread.DBF('" + d.dbf + "'):\n"
        "    for v in rec.values(): n += 1\n"
        "assert n == " + std::to_string(kRows * (kSlots + 2)) + "\" 2>/dev/null";
    // The assert requires 60,000 × 74 = 4,440,000 values, so a short read or a missing module
    // gives a nonzero status, and the scan's line then says dbfread is not available.
    Timed py = run_timed(py_scan);

    // Ratios are of CPU time (the machine may be shared: waiting for a processor is not the
    // store's cost); wall-clock figures are given beside them.
    using F = SummaryReporter::Figure;
    auto ms = [](double s) { return s * 1e3; };
    auto us = [](double s) { return s * 1e6; };
    // Row bytes are 1 + 3 + 2 + 72 × 14 = 1014, so 60,000 rows make 60.8 MB; the header is not
    // counted.
    std::printf("\nsummary (%d rows of %d amounts, %.1f MB); times are CPU [wall]\n", kRows, kSlots,
                static_cast<double>(kRows) * (1 + 3 + 2 + 14 * kSlots) / 1e6);
    F rb = reporter.get("BM_ReadBytes"), ci = reporter.get("BM_CreateIndex");
    // Each summary line is printed only when both of its figures were measured, so a benchmark
    // left out by a filter simply drops its line.
    if (rb.cpu > 0 && ci.cpu > 0)
        std::printf("  create index        %7.1f ms [%6.1f]   read() of the bytes %6.1f ms [%6.1f]   ratio %.2f"
                    " (target <= 1.3)   cat: %.1f ms [%.1f]\n",
                    ms(ci.cpu), ms(ci.real), ms(rb.cpu), ms(rb.real), ci.cpu / rb.cpu, ms(cat.cpu), ms(cat.wall));
    F fs = reporter.get("BM_FullScan");
    if (fs.cpu > 0) {
        if (py.cpu > 0)
            std::printf("  full scan           %7.1f ms [%6.1f]   python3 dbfread %10.1f ms [%6.1f]   dbfread/ours %.1f"
                        " (target >= 25; %.1f without python's start-up)\n",
                        ms(fs.cpu), ms(fs.real), ms(py.cpu), ms(py.wall), py.cpu / fs.cpu,
                        (py.cpu - py_start.cpu) / fs.cpu);
        else
            std::printf("  full scan           %7.1f ms [%6.1f]   (/usr/bin/python3 with dbfread not available)\n",
                        ms(fs.cpu), ms(fs.real));
    }
    F sk = reporter.get("BM_SeekFourRows"), fp = reporter.get("BM_FourPreads");
    if (sk.cpu > 0 && fp.cpu > 0)
        std::printf("  seek + 4 rows       %7.1f us [%6.1f]   4 x pread %16.1f us [%6.1f]   ratio %.2f\n", us(sk.cpu),
                    us(sk.real), us(fp.cpu), us(fp.real), sk.cpu / fp.cpu);
    F ap = reporter.get("BM_AppendWithIndex"), ra = reporter.get("BM_RawAppend");
    if (ap.cpu > 0 && ra.cpu > 0)
        std::printf("  append with index   %7.1f us [%6.1f]   raw row+count write %6.1f us [%6.1f]   ratio %.2f\n",
                    us(ap.cpu), us(ap.real), us(ra.cpu), us(ra.real), ap.cpu / ra.cpu);
    std::string rm = "rm -rf '" + d.dir + "'";
    // When the temporary directory cannot be removed, the program exits with status 1 before
    // Shutdown.
    if (std::system(rm.c_str()) != 0) return 1;
    benchmark::Shutdown();
    return 0;
}
