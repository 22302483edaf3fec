// Kill tests of the table store; what is checked is described in killtest.h.
#include "tools/killtest/killtest.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "runtime/table/table.h"

namespace tlv::killtest {

namespace {

using table::Area;
using table::Workspace;

// The rows of a record share REC and VER and are told apart by ROW 0..2. The writer updates or
// appends all three in one save, which is what lets check() spot a half-saved record.
constexpr int kRowsPerRecord = 3;
constexpr int kTexts = 9;
constexpr int kTextWidth = 100;
// REC right-aligned in 5 characters, then ROW in 1, so a record's rows sit together in row order.
// key_of must build the same string, both to seek and to compare keys in check().
constexpr const char* kKey = "str(REC,5)+str(ROW,1)";

std::vector<table::FieldDef> fields() {
    std::vector<table::FieldDef> f = {{"REC", 'N', 5, 0}, {"VER", 'N', 12, 0}, {"ROW", 'N', 1, 0}};
    for (int i = 1; i <= kTexts; ++i) f.push_back({"T" + std::to_string(i), 'C', kTextWidth, 0});
    f.push_back({"CHK", 'C', 16, 0});
    return f;
}

// The text field i of row `row` of record `rec` at version `ver`, and the checksum of them all.
std::string text_of(long rec, long ver, int row, int i) {
    std::string s;
    // The start value depends only on rec, ver, row and i, so check() can rebuild the text a save
    // wrote without keeping a copy. Each step takes the top 5 bits (0..31) mod 26 to pick a letter
    // A..Z.
    uint64_t x = static_cast<uint64_t>(rec) * 1000003u + static_cast<uint64_t>(ver) * 7919u + static_cast<uint64_t>(row * 31 + i);
    while (s.size() < static_cast<size_t>(kTextWidth)) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        s += static_cast<char>('A' + (x >> 59) % 26);
    }
    return s;
}

std::string check_of(long rec, long ver, int row) {
    // FNV-1a over all nine texts, with rec, ver and row then mixed in. A row whose numbers and
    // texts come from different saves fails the check. The result is printed as 16 hex digits,
    // filling CHK exactly.
    uint64_t h = 14695981039346656037ull;
    for (int i = 1; i <= kTexts; ++i)
        for (unsigned char c : text_of(rec, ver, row, i)) h = (h ^ c) * 1099511628211ull;
    h ^= static_cast<uint64_t>(rec) << 32 ^ static_cast<uint64_t>(ver) << 8 ^ static_cast<uint64_t>(row);
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// Stops at the first put that fails and returns false, which makes the writer exit with status 3.
bool fill(Area& a, long rec, long ver, int row) {
    bool ok = a.put_num("REC", static_cast<double>(rec)) && a.put_num("VER", static_cast<double>(ver)) &&
              a.put_num("ROW", row);
    for (int i = 1; ok && i <= kTexts; ++i) ok = a.put_text("T" + std::to_string(i), text_of(rec, ver, row, i));
    return ok && a.put_text("CHK", check_of(rec, ver, row));
}

// Same layout as kKey: rec 12, row 1 gives "   121".
std::string key_of(long rec, int row) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%5ld%1d", rec, row);
    return buf;
}

// Set only by on_hup. The writer tests it between saves, so when the handler is installed a SIGHUP
// never stops a save half way.
volatile std::sig_atomic_t g_hup = 0;
extern "C" void on_hup(int) { g_hup = 1; }

// The writer: saves until it is killed, or (with the handler) until SIGHUP asks it to stop.
// Versions grow from `first_version` on: every run starts above every version of the runs before,
// so the newest version reported of a record is the one the table must hold.
[[noreturn]] void writer(const std::string& dbf, const std::string& ndx, unsigned seed, long first_version, bool handler,
                         int out) {
    // Without the handler, SIGHUP's default action ends the process at once, just as SIGKILL does.
    if (handler) {
        struct sigaction sa;
        std::memset(&sa, 0, sizeof sa);
        sa.sa_handler = on_hup;
        sigaction(SIGHUP, &sa, nullptr);
    }
    Workspace w;
    w.set_key_wait([](double) {
        ::usleep(200);
        return 0;
    });
    Area& a = w.cur();
    if (!a.use(dbf) || !a.index_add(ndx, kKey)) ::_exit(2);
    std::mt19937 rng(seed);
    // Records left by earlier runs. New records are numbered after them, as every record takes
    // three rows.
    long records = a.reccount() / kRowsPerRecord;
    // One save per pass. The first version is (run + 1) * 1000000, so run 2 starts at 3000000,
    // above every earlier run as long as a run makes fewer than a million saves.
    for (long ver = first_version;; ++ver) {
        if (g_hup) {
            ::_exit(w.close_all() ? 0 : 4);
        }
        // Everything up to commit() is one save. The report is written only after commit() returns
        // true, so every reported version was committed.
        table::SaveScope save(a);
        long rec;
        bool ok = true;
        // rng() % 10 below 3 means 3 saves in 10 append a new record. An empty table always
        // appends, as it has nothing to update.
        if (records == 0 || rng() % 10 < 3) {   // a new record: three rows appended together
            rec = records + 1;
            for (int row = 0; ok && row < kRowsPerRecord; ++row) ok = w.ADDREC(0) && fill(a, rec, ver, row);
        } else {                                 // a new version of a record's three rows
            rec = 1 + static_cast<long>(rng() % static_cast<unsigned long>(records));
            // Finds row 0 through the index and steps to rows 1 and 2. A record that is not found,
            // or ends early, fails the save.
            ok = a.seek(key_of(rec, 0));
            for (int row = 0; ok && row < kRowsPerRecord; ++row) {
                if (row > 0) ok = a.skip(1);
                ok = ok && !a.eof() && w.RECLOCK(0) && fill(a, rec, ver, row);
            }
        }
        if (!ok || !save.commit()) ::_exit(3);
        if (rec > records) records = rec;
        char line[40];
        int n = std::snprintf(line, sizeof line, "%ld %ld\n", rec, ver);
        // Each report is a whole "rec ver" line. run() ignores a last line that the kill cut
        // short.
        if (::write(out, line, static_cast<size_t>(n)) != n) ::_exit(5);
    }
}

void check(const std::string& dbf, const std::string& ndx, const std::map<long, long>& committed, Figures& f,
           std::string& log, int run) {
    auto note = [&](const std::string& what) { log += "run " + std::to_string(run) + ": " + what + "\n"; };
    Workspace w;
    Area& a = w.cur();
    if (!a.use(dbf) || !a.index_add(ndx, kKey)) {
        ++f.open_failures;
        note("the table did not open: " + w.message());
        return;
    }
    // Whole rows grouped by record, each as (ROW, VER) in table order.
    std::map<long, std::vector<std::pair<int, long>>> records;   // rec -> (row, ver)
    const long n = a.reccount();
    for (long r = 1; r <= n; ++r) {
        if (!a.go_to(r)) {
            ++f.open_failures;
            note("row " + std::to_string(r) + " could not be read: " + w.message());
            return;
        }
        long rec = static_cast<long>(a.num("REC")), ver = static_cast<long>(a.num("VER"));
        int row = static_cast<int>(a.num("ROW"));
        // A row is whole only if CHK and all nine texts equal what a save of (rec, ver, row)
        // writes. Torn rows are counted and left out of the grouping.
        bool whole = a.text("CHK") == check_of(rec, ver, row);
        for (int i = 1; whole && i <= kTexts; ++i) whole = a.text("T" + std::to_string(i)) == text_of(rec, ver, row, i);
        if (!whole) {
            ++f.torn_rows;
            note("row " + std::to_string(r) + " torn");
            continue;
        }
        records[rec].emplace_back(row, ver);
    }
    for (const auto& [rec, rows] : records) {
        // Half saved: a record without exactly three whole rows, or with rows whose versions
        // differ from the first row's.
        bool half = rows.size() != static_cast<size_t>(kRowsPerRecord);
        for (const auto& [row, ver] : rows) half = half || ver != rows[0].second;
        if (half) {
            ++f.half_saved;
            note("record " + std::to_string(rec) + " half saved");
        }
    }
    for (const auto& [rec, ver] : committed) {
        auto it = records.find(rec);
        // A record missing from the table counts as version 0, so any save reported for it is
        // lost. Otherwise its first row's version must reach the newest one reported.
        long have = it == records.end() || it->second.empty() ? 0 : it->second[0].second;
        if (have < ver) {
            ++f.lost_saves;
            note("record " + std::to_string(rec) + " version " + std::to_string(ver) + " lost");
        }
    }
    // The index: every row once, under its key, in order.
    long seen = 0;
    std::string prev;
    // Each key must match its row's own REC and ROW and must not sort below the one before.
    // Counting the rows walked and comparing with reccount catches entries that are missing or
    // duplicated.
    for (a.go_top(); !a.eof(); a.skip(1)) {
        std::string k = a.key();
        if (k != key_of(static_cast<long>(a.num("REC")), static_cast<int>(a.num("ROW"))) || k < prev) {
            ++f.index_mismatches;
            note("index out of step at row " + std::to_string(a.recno()));
            break;
        }
        prev = k;
        ++seen;
    }
    if (seen != n) {
        ++f.index_mismatches;
        note("the index has " + std::to_string(seen) + " rows, the table " + std::to_string(n));
    }
}

}  // namespace

Figures run(const Options& o, std::string& log) {
    Figures f;
    const std::string dbf = o.dir + "/TLVKILL.DBF", ndx = o.dir + "/TLVKILL.NDX";
    table::Err e;
    std::string m;
    if (!table::Dbf::create(dbf, fields(), e, m)) {
        log += "cannot create the table: " + m + "\n";
        ++f.open_failures;
        return f;
    }
    {
        Workspace w;
        if (!w.cur().use(dbf) || !w.cur().index_create(ndx, kKey)) {
            log += "cannot create the index: " + w.message() + "\n";
            ++f.open_failures;
            return f;
        }
    }
    std::mt19937 rng(o.seed);
    std::map<long, long> committed;   // over all runs: the newest version reported of each record
    for (int run = 0; run < o.runs; ++run) {
        // Odd runs get SIGHUP and even runs SIGKILL. Only runs 3, 7, 11 and so on install the
        // handler, so half of the SIGHUP runs die of the signal.
        const bool hup = run % 2 == 1;
        const bool handler = hup && run % 4 == 3;
        int p[2];
        if (::pipe(p) != 0) break;
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(p[0]);
            ::alarm(30);
            // A different rng seed per run.
            writer(dbf, ndx, o.seed * 7919u + static_cast<unsigned>(run), (static_cast<long>(run) + 1) * 1000000L, handler,
                   p[1]);
        }
        ::close(p[1]);
        ::usleep(static_cast<useconds_t>(1000 + rng() % static_cast<unsigned>(o.max_delay_ms * 1000)));
        ::kill(pid, hup ? SIGHUP : SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A SIGHUP writer without the handler dies of the signal and counts as killed.
        if (WIFSIGNALED(status)) ++f.killed;
        else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) ++f.closed_in_order;
        else log += "run " + std::to_string(run) + ": the writer failed (" + std::to_string(WEXITSTATUS(status)) + ")\n";
        std::string out;
        char buf[4096];
        ssize_t got;
        while ((got = ::read(p[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(got));
        ::close(p[0]);
        // Turns the reported lines into committed, which keeps the highest version of each record
        // over all runs.
        for (size_t at = 0; at < out.size();) {
            size_t nl = out.find('\n', at);
            if (nl == std::string::npos) break;   // a line cut by the kill was not a report
            long rec = 0, ver = 0;
            if (std::sscanf(out.c_str() + at, "%ld %ld", &rec, &ver) == 2) {
                committed[rec] = std::max(committed[rec], ver);
                ++f.saves;
            }
            at = nl + 1;
        }
        ++f.runs;
        // Checked after every kill. The next run writes on the table exactly as this one left it.
        check(dbf, ndx, committed, f, log, run);
    }
    return f;
}

}  // namespace tlv::killtest
