// The table store on a generated program directory of 998 declarants (made once, in a temporary
// directory, at start): each figure beside a baseline measured in the same run.
//
//   index creation of the four tables      vs  reading the four files' bytes (read())
//   full scan of TLVDATOS.DBF, every field  vs  /usr/bin/python3 with dbfread reading the same file
//   seek and read of one declarant's four "B " rows  vs  reading those four rows' bytes (pread)
//   append of a DATOS row with index upkeep  vs  the same append without an index, and the bare
//                                              write of the row and the count
//
// Targets: index creation within 2x of reading the bytes; a scan at least 20x faster than dbfread;
// a seek in tens of microseconds. The summary at the end prints each figure, its baseline and
// their ratio. Not a test: nothing here asserts a time.
//
//   build-dir/bench/model_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include "summary.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "model/layouts.h"
#include "model/records.h"
#include "runtime/table/dbf.h"
#include "runtime/table/table.h"
#include "tools/gen/gen.h"

using namespace tlv;

namespace {

std::string g_root;                      // temporary directory holding the copies below
std::string g_data;                      // the generated directory, never changed
std::vector<std::array<long, 4>> g_brows; // record numbers of each declarant's "B " rows (index = number)
std::vector<int> g_with_b;               // declarants that have "B " rows

std::string in(const std::string& dir, const char* file) { return dir + "/" + file; }

// A fresh copy of the generated directory (for benchmarks that change it).
std::string copy_of(const std::string& name) {
    std::string d = g_root + "/" + name;
    std::filesystem::remove_all(d);
    std::filesystem::copy(g_data, d);
    return d;
}

void open_all(table::Workspace& w, const std::string& dir) {
    for (const model::TableDef& t : model::kTables) {
        w.select(t.area);
        if (!w.cur().use(in(dir, t.file), t.alias) || !w.cur().index_add(in(dir, t.index), t.key)) {
            std::fprintf(stderr, "model_bench: %s: %s\n", t.file, w.message().c_str());
            std::exit(1);
        }
    }
}

long long read_bytes(const std::string& path) {
    static std::vector<char> buf(1 << 20);
    int fd = ::open(path.c_str(), O_RDONLY);
    long long total = 0;
    ssize_t n;
    while ((n = ::read(fd, buf.data(), buf.size())) > 0) total += n;
    ::close(fd);
    return total;
}

// ---- index creation vs reading the bytes ----

void BM_ReadTableBytes(benchmark::State& st) {
    long long bytes = 0;
    for (auto _ : st)
        for (const model::TableDef& t : model::kTables) bytes += read_bytes(in(g_data, t.file));
    st.SetBytesProcessed(bytes);
}

void BM_IndexCreate(benchmark::State& st) {
    for (auto _ : st) {
        table::Workspace w;
        for (const model::TableDef& t : model::kTables) {
            w.select(t.area);
            if (!w.cur().use(in(g_data, t.file), t.alias, table::OpenMode::Exclusive) ||
                !w.cur().index_create(g_root + "/BENCH" + std::to_string(t.area) + ".NDX", t.key)) {
                st.SkipWithError(w.message().c_str());
                return;
            }
        }
    }
}

void BM_ReadDatosBytes(benchmark::State& st) {
    long long bytes = 0;
    for (auto _ : st) bytes += read_bytes(in(g_data, model::kDatos.file));
    st.SetBytesProcessed(bytes);
}

void BM_IndexCreateDatos(benchmark::State& st) {
    for (auto _ : st) {
        table::Workspace w;
        if (!w.cur().use(in(g_data, model::kDatos.file), "DATOS", table::OpenMode::Exclusive) ||
            !w.cur().index_create(g_root + "/BENCHD.NDX", model::kDatos.key)) {
            st.SkipWithError(w.message().c_str());
            return;
        }
    }
}

// ---- full scan vs dbfread ----

// Every visible row of DATOS in the active order, every field read.
void scan(benchmark::State& st, bool with_index) {
    table::Workspace w;
    open_all(w, g_data);
    w.select("DATOS");
    table::Area& a = w.cur();
    if (!with_index && !a.index_clear()) {
        st.SkipWithError(w.message().c_str());
        return;
    }
    long rows = 0;
    for (auto _ : st) {
        double sum = 0;
        a.go_top();
        while (!a.eof()) {
            sum += a.num(1);
            std::string type = a.text(2);
            benchmark::DoNotOptimize(type);
            for (int f = 3; f <= a.field_count(); ++f) sum += a.num(f);
            ++rows;
            a.skip(1);
        }
        benchmark::DoNotOptimize(sum);
    }
    st.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
void BM_ScanStoreIndexOrder(benchmark::State& st) { scan(st, true); }
void BM_ScanStoreRecordOrder(benchmark::State& st) { scan(st, false); }

// Runs Debian's Python on `code`; its exit status, and the CPU seconds it used added to `cpu`.
int run_python(const std::string& code, double& cpu) {
    pid_t pid = ::fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execl("/usr/bin/python3", "python3", "-c", code.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    struct rusage ru {};
    ::wait4(pid, &status, 0, &ru);
    cpu += static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// dbfread decodes every field of every live row into a Python value, as our scan does.
void BM_ScanDbfread(benchmark::State& st) {
    std::string code = "from dbfread import DBF\n"
                       "n = 0\n"
                       "for r in DBF('" + in(g_data, model::kDatos.file) + "', encoding='cp850'):\n"
                       "    n += 1\n"
                       "print(n)\n";
    double cpu = 0;
    for (auto _ : st)
        if (run_python(code, cpu) != 0) {
            st.SkipWithError("/usr/bin/python3 with dbfread did not run");
            return;
        }
    st.counters["child_cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

// The part of the dbfread figure that is not reading: starting Python, importing the module and
// opening the table.
void BM_DbfreadStartup(benchmark::State& st) {
    std::string code = "from dbfread import DBF\nDBF('" + in(g_data, model::kDatos.file) + "', encoding='cp850')\n";
    double cpu = 0;
    for (auto _ : st)
        if (run_python(code, cpu) != 0) {
            st.SkipWithError("/usr/bin/python3 with dbfread did not run");
            return;
        }
    st.counters["child_cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

// ---- seek of a declarant's balance sheet ----

int next_declarant(size_t& i) {
    i = (i + 389) % g_with_b.size();   // a stride through the list: no two neighbours in a row
    return g_with_b[i];
}

void BM_SeekBalanceRows(benchmark::State& st) {
    table::Workspace w;
    open_all(w, g_data);
    size_t i = 0;
    for (auto _ : st) {
        auto rows = model::read_amounts<model::B>(w, next_declarant(i));
        benchmark::DoNotOptimize(rows);
    }
}

// The store's part alone: the seek and the three skips, each row's bytes reached (one field read),
// without the rounding of seventy amounts per row that the record model adds.
void BM_SeekBalanceRowsStore(benchmark::State& st) {
    table::Workspace w;
    open_all(w, g_data);
    w.select("DATOS");
    table::Area& a = w.cur();
    size_t i = 0;
    for (auto _ : st) {
        double sum = 0;
        if (!a.seek(model::key5_of<model::B>(next_declarant(i)))) {
            st.SkipWithError("seek failed");
            return;
        }
        for (int r = 0; r < 4; ++r) {
            sum += a.num(3);
            if (r < 3) a.skip(1);
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_PreadBalanceRows(benchmark::State& st) {
    table::Err e;
    std::string m;
    auto d = table::Dbf::open(in(g_data, model::kDatos.file), false, e, m);
    std::vector<char> row(static_cast<size_t>(d->record_length()));
    size_t i = 0;
    for (auto _ : st) {
        const auto& r = g_brows[static_cast<size_t>(next_declarant(i))];
        for (long rec : r) d->read_row(rec, row.data());
        benchmark::DoNotOptimize(row);
    }
}

// ---- appends ----

// One new DATOS row: appended, its key and seventy amounts written, released.
void append_rows(benchmark::State& st, bool with_index) {
    std::string dir = copy_of(with_index ? "append_idx" : "append_noidx");
    table::Workspace w;
    open_all(w, dir);
    w.select("DATOS");
    table::Area& a = w.cur();
    if (!with_index && !a.index_clear()) {
        st.SkipWithError(w.message().c_str());
        return;
    }
    int n = 1;
    for (auto _ : st) {
        n = n % 998 + 1;
        if (!w.ADDREC(0) || !a.put_num(1, n) || !a.put_text(2, "M7")) {
            st.SkipWithError(w.message().c_str());
            return;
        }
        for (int f = 3; f <= a.field_count(); ++f) a.put_num(f, f * 1000.25);
        if (!a.unlock()) {
            st.SkipWithError(w.message().c_str());
            return;
        }
    }
}
void BM_AppendWithIndex(benchmark::State& st) { append_rows(st, true); }
void BM_AppendWithoutIndex(benchmark::State& st) { append_rows(st, false); }

// The bare file layer: the row's bytes and the count, two pwrites.
void BM_AppendBareWrite(benchmark::State& st) {
    std::string dir = copy_of("append_bare");
    table::Err e;
    std::string m;
    auto d = table::Dbf::open(in(dir, model::kDatos.file), true, e, m);
    std::vector<char> row(static_cast<size_t>(d->record_length()));
    d->blank_row(row.data());
    for (int f = 2; f < static_cast<int>(d->fields().size()); ++f) d->put_number(row.data(), f, f * 1000.25);
    for (auto _ : st) {
        long r = d->count() + 1;
        if (!d->write_row_at_end(r, row.data()) || !d->set_count(r)) {
            st.SkipWithError("write failed");
            return;
        }
    }
}

BENCHMARK(BM_ReadTableBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexCreate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDatosBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexCreateDatos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanStoreIndexOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanStoreRecordOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanDbfread)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_DbfreadStartup)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SeekBalanceRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SeekBalanceRowsStore)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreadBalanceRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendWithIndex)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendWithoutIndex)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendBareWrite)->Unit(benchmark::kMicrosecond);

void line(const bench::Collector& c, const char* what, const char* fig, const char* base, const char* target,
          double base_minus_wall = 0, double base_minus_cpu = 0) {
    bench::Times b = c.of(base);
    b.wall -= base_minus_wall;
    b.cpu -= base_minus_cpu;
    bench::ratio_line(what, c.of(fig), b, target);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    char tmpl[] = "/tmp/tlv_model_bench_XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    g_root = tmpl;
    g_data = g_root + "/data";
    std::filesystem::create_directories(g_data);
    gen::Options opt;   // 998 declarants, seed 1
    gen::Result res;
    std::string err;
    auto t0 = std::chrono::steady_clock::now();
    if (!gen::generate(g_data, opt, &res, err)) {
        std::fprintf(stderr, "model_bench: %s\n", err.c_str());
        return 1;
    }
    double gen_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("generated %zu declarants in %s: EMPRE %ld rows, CARAC %ld, DATOS %ld (%lld bytes)\n",
                res.numbers.size(), bench::human(gen_s).c_str(), res.rows[1], res.rows[2], res.rows[3],
                static_cast<long long>(std::filesystem::file_size(in(g_data, model::kDatos.file))));
    // Where each declarant's "B " rows are, for the raw-read baseline.
    {
        table::Workspace w;
        open_all(w, g_data);
        g_brows.assign(999, {0, 0, 0, 0});
        w.select("DATOS");
        for (int n : res.numbers) {
            table::Area& a = w.cur();
            if (!a.seek(model::key5_of<model::B>(n))) continue;
            for (int i = 0; i < 4 && !a.eof(); ++i, a.skip(1)) g_brows[static_cast<size_t>(n)][i] = a.recno();
            g_with_b.push_back(n);
        }
    }

    bench::Collector c;
    benchmark::RunSpecifiedBenchmarks(&c);

    std::printf("\nSummary: figure / baseline measured in this run = ratio, by wall time and by CPU time (the CPU\n"
                "figure is the one to trust on a loaded machine)\n");
    line(c, "index creation, four tables / read bytes", "BM_IndexCreate", "BM_ReadTableBytes", "target <= 1.3");
    line(c, "index creation, DATOS / read bytes", "BM_IndexCreateDatos", "BM_ReadDatosBytes", "target <= 1.3");
    line(c, "scan DATOS, index order / dbfread", "BM_ScanStoreIndexOrder", "BM_ScanDbfread", "target <= 0.04 (25x faster)");
    line(c, "scan DATOS, record order / dbfread", "BM_ScanStoreRecordOrder", "BM_ScanDbfread", "target <= 0.02 (50x faster)");
    auto p = c.t.find("BM_DbfreadStartup");
    if (p != c.t.end())
        line(c, "scan, index order / dbfread less start-up", "BM_ScanStoreIndexOrder", "BM_ScanDbfread", "target <= 0.04 (25x faster)",
             p->second.wall, p->second.cpu);
    line(c, "seek + four \"B \" rows / pread of the rows", "BM_SeekBalanceRowsStore", "BM_PreadBalanceRows", "target <= 2");
    line(c, "  the same read as 70 rounded amounts a row", "BM_SeekBalanceRows", "BM_PreadBalanceRows", "(record model)");
    line(c, "append with index / without index", "BM_AppendWithIndex", "BM_AppendWithoutIndex", "");
    line(c, "append with index / bare write", "BM_AppendWithIndex", "BM_AppendBareWrite", "");
    double load[3] = {0, 0, 0};
    if (::getloadavg(load, 3) > 0) std::printf("load average during the run: %.2f (on %u cores)\n", load[0], std::thread::hardware_concurrency());

    std::filesystem::remove_all(g_root);
    benchmark::Shutdown();
    return 0;
}
