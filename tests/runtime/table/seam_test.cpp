// Failures of the system under the store, injected at its one seam.
#include "fixture.h"

#include "runtime/table/os.h"

#include <cerrno>

namespace tlv::table::testing {
namespace {

// The n-th write (pwrite or ftruncate) fails with EIO; `only_first` = just that one, otherwise
// that one and every later one (a disk gone bad).
class FailAt : public os::Ops {
public:
    // The counter is shared by pwrite and ftruncate, so `at` counts both kinds of write in the
    // order the store makes them.
    FailAt(int at, bool only_first) : at_(at), once_(only_first) {}
    ssize_t pwrite(int fd, const void* b, size_t n, off_t off) override {
        if (fails()) return -1;
        return os::Ops::pwrite(fd, b, n, off);
    }
    int ftruncate(int fd, off_t size) override {
        if (fails()) return -1;
        return os::Ops::ftruncate(fd, size);
    }
    // fsync never advances the write counter; it fails only while `fsync_fails` is set,
    // independently of `at`.
    int fsync(int fd) override {
        if (fsync_fails) {
            errno = EIO;
            return -1;
        }
        return os::Ops::fsync(fd);
    }
    bool fsync_fails = false;
    // Counts the writes actually made to fail; the tests read it to tell whether `at` was reached
    // at all.
    int failed = 0;

private:
    // Example: at=3, only_first=false lets calls 1 and 2 through and fails calls 3, 4, 5 and so
    // on; with only_first=true only call 3 fails.
    bool fails() {
        ++n_;
        if (n_ == at_ || (!once_ && n_ > at_)) {
            ++failed;
            errno = EIO;
            return true;
        }
        return false;
    }
    int at_, n_ = 0;
    bool once_;
};

// Putting the real system back in the destructor means an early return from a failed ASSERT still
// leaves later tests on the normal calls.
struct SeamGuard {
    explicit SeamGuard(os::Ops* o) { os::set_ops(o); }
    ~SeamGuard() { os::set_ops(nullptr); }
};

class Seam : public ::testing::Test {
protected:
    TempDir dir;
    // `dir` is declared first, so it is already built when these paths are taken from it.
    std::string dbf = dir.path("C.DBF"), ndx = dir.path("C.NDX");
    void SetUp() override {
        Workspace ws;
        // Each test starts from one known row plus 12 random rows; the fixed seed makes the files
        // the same on every run.
        make_table(ws, 1, dbf, carac_fields(), "C", ndx, kCaracKey);
        add_row(ws, 1, "AA", "row 1");
        std::mt19937 rng(1);
        append_rows(ws, 12, rng);
    }
};

TEST_F(Seam, AFailedWriteIsReportedAndLeavesAUsableTable) {
    // The starting files are kept so that every failure point starts from identical bytes.
    const std::string base_dbf = read_file(dbf), base_ndx = read_file(ndx);
    for (bool once : {true, false}) {
        // There is no upper bound: the loop ends at the first `at` that no write reaches, which
        // means the whole run made fewer than `at` writes.
        for (int at = 1;; ++at) {
            write_file(dbf, base_dbf);
            write_file(ndx, base_ndx);
            FailAt fail(at, once);
            bool reported = false;
            {
                SeamGuard guard(&fail);
                Workspace w;
                // A key wait that returns at once keeps any lock retry from stalling the loop.
                w.set_key_wait([](double) { return 0; });
                ASSERT_TRUE(w.cur().use(dbf));
                ASSERT_TRUE(w.cur().index_add(ndx, kCaracKey));
                std::mt19937 rng(2);
                for (int i = 0; i < 4; ++i) {
                    if (!w.ADDREC(1)) {
                        // A failed append is noted and the run goes on, so later writes are still
                        // exercised after a failure.
                        reported = reported || w.error() == Err::Io;
                        continue;
                    }
                    long r = w.cur().recno();
                    w.cur().put_num("EMPRESA", static_cast<double>(1 + rng() % 50));
                    w.cur().put_text("TEXTO", "row " + std::to_string(r));
                    if (!w.cur().unlock() && w.error() == Err::Io) reported = true;
                }
                // Any error at all counts as reported here, not only Err::Io, because the rebuild
                // can fail in more than one way.
                if (!w.cur().index_create(ndx, kCaracKey)) reported = reported || w.error() != Err::None;
                if (!w.commit_all()) reported = true;
                if (!w.close_all()) reported = true;
            }
            std::string when = std::string(once ? "one" : "every") + " write from " + std::to_string(at);
            if (fail.failed == 0) {
                // Requires the run to have made at least 10 writes, so the sweep really covered
                // several failure points.
                ASSERT_GT(at, 10);
                break;
            }
            EXPECT_TRUE(reported) << when << ": a failed write went unreported";
            check_table(dir, dbf, ndx, true, when);
            // Stops at the first failing `at` instead of piling up one report for every later
            // point.
            if (HasFailure()) return;
        }
    }
}

TEST_F(Seam, FailedFsyncMakesCommitFail) {
    // With `at` at 1<<30 no pwrite or ftruncate ever fails, so only the fsync switch matters.
    FailAt fail(1 << 30, true);
    SeamGuard guard(&fail);
    Workspace w;
    ASSERT_TRUE(w.cur().use(dbf));
    EXPECT_TRUE(w.commit_all());
    fail.fsync_fails = true;
    EXPECT_FALSE(w.commit_all());
    EXPECT_EQ(w.error(), Err::Io);
}

TEST_F(Seam, TheLockHelpersPauseAsSpecified) {
    Workspace ws;
    Area& a = ws.cur();
    ASSERT_TRUE(a.use(dbf));
    ASSERT_TRUE(a.go_to(2));
    Area& holder = *ws.area(2);
    ASSERT_TRUE(holder.use(dbf, "HOLDER"));
    ASSERT_TRUE(holder.go_to(2));
    ASSERT_TRUE(holder.lock_record());
    std::vector<double> pauses;
    ws.set_key_wait([&](double s) {
        pauses.push_back(s);
        // Odd pauses return a key and even ones return 0. The expected counts below therefore hold
        // whether or not a pause ended early.
        return pauses.size() % 2 ? 'x' : 0;   // a key press ends a pause early: it still counts
    });
    struct Case {
        double seconds;
        size_t pauses;
    } cases[] = {{2, 4}, {1.2, 3}, {0.5, 1}, {0.4, 1}, {-1, 0}};
    for (const auto& c : cases) {
        pauses.clear();
        ASSERT_TRUE(ws.select(1));
        EXPECT_FALSE(ws.RECLOCK(c.seconds)) << c.seconds;
        EXPECT_EQ(pauses.size(), c.pauses) << c.seconds;
        for (double p : pauses) EXPECT_EQ(p, 0.5);
    }
    // With no limit it keeps trying until the row is free.
    pauses.clear();
    ws.set_key_wait([&](double s) {
        pauses.push_back(s);
        if (pauses.size() == 7) {
            EXPECT_TRUE(holder.unlock());
        }
        return 0;
    });
    // A limit of 0 retries without end; the holder lets go during the 7th pause, so exactly 7 are
    // expected.
    EXPECT_TRUE(ws.RECLOCK(0));
    EXPECT_EQ(pauses.size(), 7u);
    EXPECT_TRUE(a.row_locked(2));

    // ADDREC while another instance holds the append lock.
    int fd = holder.file()->fd();
    // The holder's descriptor takes this lock directly through the seam, bypassing the table code,
    // so `a` meets it as another instance's append lock.
    ASSERT_EQ(os::ops().lock(fd, 1000000000, 1, os::LockKind::Write, false), 0);
    pauses.clear();
    ws.set_key_wait([&](double s) {
        pauses.push_back(s);
        return 0;
    });
    long before = a.reccount();
    EXPECT_FALSE(ws.ADDREC(1));
    EXPECT_TRUE(a.neterr());
    // With a 1 s limit ADDREC pauses twice, reports a network error and appends nothing.
    EXPECT_EQ(pauses.size(), 2u);
    EXPECT_EQ(a.reccount(), before);
    // The first pause releases the lock, so the unlimited ADDREC(0) then succeeds and adds one
    // row.
    ws.set_key_wait([&](double) {
        os::ops().lock(fd, 1000000000, 1, os::LockKind::Unlock, false);
        return 0;
    });
    EXPECT_TRUE(ws.ADDREC(0));
    EXPECT_FALSE(a.neterr());
    EXPECT_EQ(a.reccount(), before + 1);
}

}  // namespace
}  // namespace tlv::table::testing
