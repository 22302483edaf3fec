// Saves of several rows as one step, the journal that makes every save whole after a kill,
// appends written with their fill, appends against another workstation's file lock, the network
// share rules and the notices of long waits.
#include "fixture.h"

#include "runtime/table/os.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>

#include <algorithm>
#include <functional>

namespace tlv::table::testing {
namespace {

struct SeamGuard {
    explicit SeamGuard(os::Ops* o) { os::set_ops(o); }
    ~SeamGuard() { os::set_ops(nullptr); }
};

// A CARAC-like table with four rows of declarant 7 ("B ") and one of declarant 8.
class Saves : public ::testing::Test {
protected:
    TempDir dir;
    Workspace ws;
    std::string dbf = dir.path("TLVCARAC.DBF"), ndx = dir.path("TLVCARAC.NDX");
    void SetUp() override {
        make_table(ws, 1, dbf, carac_fields(), "CARAC", ndx, kCaracKey);
        for (int i = 1; i <= 4; ++i) add_row(ws, 7, "B ", "old " + std::to_string(i));
        add_row(ws, 8, "B ", "other");
    }
    Area& a() { return ws.cur(); }
    // The record of declarant 7 written as one save: its rows get `text` 1..n (appended when
    // missing). Returns what end_save() said.
    static bool save_record(Workspace& w, const std::string& text, int rows) {
        Area& x = w.cur();
        SaveScope save(x);
        bool ok = x.seek("  7B ");
        for (int r = 0; r < rows && ok; ++r) {
            if (r > 0) ok = x.skip(1);
            if (ok && !x.eof() && x.key() == "  7B ") {
                ok = w.RECLOCK(0);
            } else {
                ok = ok && w.ADDREC(0) && x.put_num("EMPRESA", 7) && x.put_text("APARTADO", "B ");
            }
            ok = ok && x.put_text("TEXTO", text + " " + std::to_string(r + 1));
        }
        return ok && save.commit();
    }
    // The index another instance opens holds every row with its key, in order.
    void check_table_index(const std::string& when) {
        Workspace other;
        ASSERT_TRUE(other.cur().use(dbf)) << when;
        ASSERT_TRUE(other.cur().index_add(ndx, kCaracKey)) << when;
        EXPECT_EQ(index_entries(other.cur()), model_entries(dbf, kCaracKey)) << when;
    }
    // The texts of declarant 7's rows as another instance reads them.
    std::vector<std::string> texts() {
        Workspace other;
        Area& o = other.cur();
        EXPECT_TRUE(o.use(dbf));
        EXPECT_TRUE(o.index_add(ndx, kCaracKey));
        std::vector<std::string> out;
        for (o.seek("  7B "); !o.eof() && o.key() == "  7B "; o.skip(1)) {
            std::string t = o.text("TEXTO");
            out.push_back(t.substr(0, t.find_last_not_of(' ') + 1));
        }
        return out;
    }
};

TEST_F(Saves, OtherInstancesSeeNothingOfASaveUntilItEndsThenAllOfIt) {
    SaveScope save(a());
    ASSERT_TRUE(a().seek("  7B "));
    for (int r = 0; r < 4; ++r) {
        if (r > 0) {
            ASSERT_TRUE(a().skip(1));
        }
        ASSERT_TRUE(ws.RECLOCK(0));
        ASSERT_TRUE(a().put_text("TEXTO", "new " + std::to_string(r + 1)));
    }
    ASSERT_TRUE(ws.ADDREC(0));   // a fifth row, appended with its fill
    ASSERT_TRUE(a().put_num("EMPRESA", 7) && a().put_text("APARTADO", "B ") && a().put_text("TEXTO", "new 5"));
    ASSERT_TRUE(a().unlock());   // inside a save, the rows written stay locked and kept back
    EXPECT_EQ(texts(), (std::vector<std::string>{"old 1", "old 2", "old 3", "old 4"}));
    // This area reads its own kept rows.
    ASSERT_TRUE(a().seek("  7B "));
    EXPECT_EQ(a().text("TEXTO").substr(0, 5), "new 1");
    // Another instance cannot lock a kept row, nor append while the save holds the append lock.
    Workspace other;
    ASSERT_TRUE(other.cur().use(dbf));
    ASSERT_TRUE(other.cur().go_to(2));
    EXPECT_FALSE(other.cur().lock_record());
    EXPECT_FALSE(other.cur().append_blank());
    EXPECT_TRUE(other.cur().neterr());
    ASSERT_TRUE(save.commit());
    EXPECT_EQ(texts(), (std::vector<std::string>{"new 1", "new 2", "new 3", "new 4", "new 5"}));
    EXPECT_TRUE(other.cur().lock_record());
    EXPECT_EQ(index_entries(a()), model_entries(dbf, kCaracKey));
}

TEST_F(Saves, ACancelledSaveWritesNothingAndReleasesEverything) {
    {
        SaveScope save(a());   // left without commit: cancelled
        ASSERT_TRUE(a().seek("  7B "));
        ASSERT_TRUE(ws.RECLOCK(0));
        ASSERT_TRUE(a().put_text("TEXTO", "never"));
        ASSERT_TRUE(ws.ADDREC(0));
        ASSERT_TRUE(a().put_num("EMPRESA", 7));
    }
    EXPECT_FALSE(a().saving());
    EXPECT_EQ(texts(), (std::vector<std::string>{"old 1", "old 2", "old 3", "old 4"}));
    EXPECT_EQ(a().reccount(), 5);
    Workspace other;
    ASSERT_TRUE(other.cur().use(dbf));
    ASSERT_TRUE(other.cur().go_to(1));
    EXPECT_TRUE(other.cur().lock_record());
    EXPECT_TRUE(other.cur().append_blank());
}

// A kill at every write a save makes, before and after it: the table then holds the record as it
// was or as saved, never a mix, and a save reported done is there.
class DieAtWrite : public os::Ops {
public:
    explicit DieAtWrite(int at) : at_(at) {}
    ssize_t pwrite(int fd, const void* b, size_t n, off_t off) override {
        if (++n_ == at_) {
            // Half the row, then death: what a kill at a page boundary leaves.
            (void)os::Ops::pwrite(fd, b, n / 2, off);   // whatever of it arrives: the process dies next
            ::raise(SIGKILL);
        }
        return os::Ops::pwrite(fd, b, n, off);
    }

private:
    int at_, n_ = 0;
};

TEST_F(Saves, AKillAtAnyWriteLeavesTheRecordWholeOldOrNew) {
    const std::string base_dbf = read_file(dbf), base_ndx = read_file(ndx);
    const std::vector<std::string> before = {"old 1", "old 2", "old 3", "old 4"};
    const std::vector<std::string> after = {"new 1", "new 2", "new 3", "new 4", "new 5", "new 6"};
    int deaths = 0;
    for (int at = 1;; ++at) {
        write_file(dbf, base_dbf);
        write_file(ndx, base_ndx);
        std::remove(Dbf::journal_path(dbf).c_str());
        int p[2];
        ASSERT_EQ(::pipe(p), 0);
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(p[0]);
            ::alarm(20);
            Workspace w;
            if (!w.cur().use(dbf) || !w.cur().index_add(ndx, kCaracKey)) ::_exit(2);
            DieAtWrite die(at);
            os::set_ops(&die);
            bool ok = save_record(w, "new", 6);
            char c = ok ? 'Y' : 'N';
            if (::write(p[1], &c, 1) != 1) ::_exit(3);
            ::_exit(0);
        }
        ::close(p[1]);
        char said = 0;
        if (::read(p[0], &said, 1) != 1) said = 0;
        ::close(p[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const std::string when = "kill at write " + std::to_string(at);
        std::vector<std::string> now = texts();   // opening replays what the save left
        if (said == 'Y') {
            EXPECT_EQ(now, after) << when;
        } else {
            EXPECT_TRUE(now == before || now == after) << when << ": " << ::testing::PrintToString(now);
        }
        check_table_index(when);
        if (HasFailure()) return;
        if (WIFEXITED(status)) {
            ASSERT_EQ(said, 'Y') << when;
            break;
        }
        ++deaths;
    }
    EXPECT_GT(deaths, 3);
}

// A journal left hot by a live writer (it holds the journal lock) is never replayed: another
// instance that opens the table waits for the lock (here it gives up, asked to stop) and touches
// nothing. Once the writer is gone, the next instance replays it before it reads the rows.
TEST_F(Saves, OnlyTheJournalOfAWriterThatIsGoneIsReplayed) {
    const std::string base = read_file(dbf);
    {
        // A writer that wrote its journal and has not written its rows yet.
        Err e;
        std::string m;
        auto d = Dbf::open(dbf, true, e, m);
        ASSERT_TRUE(d) << m;
        std::vector<char> row(static_cast<size_t>(d->record_length()));
        ASSERT_TRUE(d->read_row(2, row.data()));
        std::string text = "from the journal";
        text.resize(79, ' ');
        ASSERT_EQ(d->put_text(row.data(), 2, text), Err::None);
        ASSERT_TRUE(d->lock_journal());
        ASSERT_TRUE(d->journal_rows({{2, false, row.data()}}));
        ASSERT_TRUE(d->journal_hot());
        pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(10);
            int polls = 0;
            os::set_stop_check([&polls] { return ++polls > 40; });
            Workspace w;
            const bool opened = w.cur().use(dbf);
            ::_exit(!opened && read_file(dbf) == base ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(read_file(dbf), base);
        d->unlock_journal();
        // The writer "dies" here: its file closes, the journal still hot.
    }
    EXPECT_EQ(texts()[1], "from the journal");
    Err e;
    std::string m;
    auto d = Dbf::open(dbf, true, e, m);
    EXPECT_FALSE(d->journal_hot());
}

// A journal cut short (the kill came while it was written) is dropped: nothing of that save.
TEST_F(Saves, AJournalCutShortIsDroppedWithoutATrace) {
    {
        Err e;
        std::string m;
        auto d = Dbf::open(dbf, true, e, m);
        std::vector<char> row(static_cast<size_t>(d->record_length()), 'X');
        row[0] = ' ';
        ASSERT_TRUE(d->lock_journal());
        ASSERT_TRUE(d->journal_rows({{1, false, row.data()}, {2, false, row.data()}}));
        d->unlock_journal();
    }
    const std::string jnl = Dbf::journal_path(dbf);
    std::string j = read_file(jnl);
    write_file(jnl, j.substr(0, j.size() - 40));
    EXPECT_EQ(texts(), (std::vector<std::string>{"old 1", "old 2", "old 3", "old 4"}));
    EXPECT_EQ(read_file(jnl).substr(8, 4), std::string(4, '\0'));   // marked done
}

// Another workstation's whole-table lock (the index rebuild holds one) refuses an append, which
// ADDREC waits out, and never leaves a half-created row.
TEST_F(Saves, AnAppendWaitsForAnotherWorkstationsTableLock) {
    Workspace other;
    ASSERT_TRUE(other.cur().use(dbf));
    ASSERT_TRUE(other.cur().lock_file());
    const long before = a().reccount();
    EXPECT_FALSE(a().append_blank());
    EXPECT_TRUE(a().neterr());
    EXPECT_EQ(ws.error(), Err::InUse);
    EXPECT_EQ(a().reccount(), before);
    int pauses = 0;
    ws.set_key_wait([&](double) {
        if (++pauses == 3) {
            EXPECT_TRUE(other.cur().unlock());
        }
        return 0;
    });
    ASSERT_TRUE(ws.ADDREC(0));
    EXPECT_EQ(pauses, 3);
    ASSERT_TRUE(a().put_num("EMPRESA", 9) && a().put_text("TEXTO", "after the rebuild"));
    ASSERT_TRUE(a().unlock());
    EXPECT_EQ(a().reccount(), before + 1);
    ASSERT_TRUE(a().seek("  9"));
    EXPECT_EQ(a().text("TEXTO").substr(0, 17), "after the rebuild");
    // append_from is refused the same way.
    ASSERT_TRUE(other.cur().lock_file());
    EXPECT_FALSE(a().append_from(dbf));
    EXPECT_TRUE(a().neterr());
    EXPECT_EQ(a().reccount(), before + 1);
}

// Every save that could not reach the file says so; none that says it is done is missing.
class FailFrom : public os::Ops {
public:
    explicit FailFrom(int at) : at_(at) {}
    ssize_t pwrite(int fd, const void* b, size_t n, off_t off) override {
        if (++n_ >= at_) {
            ++failed;
            errno = EIO;
            return -1;
        }
        return os::Ops::pwrite(fd, b, n, off);
    }
    int failed = 0;

private:
    int at_, n_ = 0;
};

TEST_F(Saves, WithWritesFailingNoSaveClaimsSuccess) {
    const std::string base_dbf = read_file(dbf), base_ndx = read_file(ndx);
    for (int at = 1;; ++at) {
        write_file(dbf, base_dbf);
        write_file(ndx, base_ndx);
        std::remove(Dbf::journal_path(dbf).c_str());
        bool record_done, row_done, append_done;
        FailFrom fail(at);
        {
            Workspace w;
            ASSERT_TRUE(w.cur().use(dbf));
            ASSERT_TRUE(w.cur().index_add(ndx, kCaracKey));
            SeamGuard guard(&fail);
            record_done = save_record(w, "new", 4);
            // One row, written when the area unlocks.
            row_done = w.cur().go_to(5) && w.RECLOCK(0) && w.cur().put_text("TEXTO", "changed") && w.cur().unlock();
            // One appended row with its fill.
            append_done = w.ADDREC(0) && w.cur().put_num("EMPRESA", 9) && w.cur().put_text("TEXTO", "added") &&
                          w.cur().unlock();
            EXPECT_TRUE(w.close_all());
        }
        const std::string when = "writes failing from " + std::to_string(at);
        std::vector<std::string> now = texts();
        if (record_done) {
            EXPECT_EQ(now, (std::vector<std::string>{"new 1", "new 2", "new 3", "new 4"})) << when;
        }
        Workspace check;
        ASSERT_TRUE(check.cur().use(dbf)) << when;
        ASSERT_TRUE(check.cur().index_add(ndx, kCaracKey)) << when;
        ASSERT_TRUE(check.cur().go_to(5));
        if (row_done) {
            EXPECT_EQ(check.cur().text("TEXTO").substr(0, 7), "changed") << when;
        }
        if (append_done) {
            EXPECT_TRUE(check.cur().seek("  9")) << when;
        }
        if (fail.failed > 0) {
            EXPECT_FALSE(record_done && row_done && append_done) << when;
        }
        if (HasFailure()) return;
        if (fail.failed == 0) break;
    }
}

// On a network share: every read session revalidates the table (a lock taken on it), and an
// appender's rows reach the server (fsync) before the index header that makes them reachable.
class NetworkShare : public os::Ops {
public:
    bool is_network(int) override { return true; }
    int lock(int fd, off_t start, off_t len, os::LockKind kind, bool wait) override {
        if (start == lock_bytes::kSession && kind == os::LockKind::Read) ++sessions;
        return os::Ops::lock(fd, start, len, kind, wait);
    }
    int fsync(int fd) override {
        events.push_back("fsync " + name(fd));
        return os::Ops::fsync(fd);
    }
    ssize_t pwrite(int fd, const void* b, size_t n, off_t off) override {
        if (off == 0 && n == 512) events.push_back("header " + name(fd));
        return os::Ops::pwrite(fd, b, n, off);
    }
    static std::string name(int fd) {
        char link[64], buf[512];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        ssize_t n = ::readlink(link, buf, sizeof buf - 1);
        std::string p = n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
        return p.substr(p.find_last_of('.') + 1);
    }
    int sessions = 0;
    std::vector<std::string> events;
};

TEST_F(Saves, OnANetworkShareSessionsRevalidateAndRowsGoBeforeTheIndex) {
    NetworkShare net;
    SeamGuard guard(&net);
    Workspace w;
    Area& x = w.cur();
    ASSERT_TRUE(x.use(dbf));
    ASSERT_TRUE(x.index_add(ndx, kCaracKey));
    net.sessions = 0;
    ASSERT_TRUE(x.seek("  7B "));
    ASSERT_TRUE(x.skip(1));
    ASSERT_TRUE(x.skip(1));
    EXPECT_EQ(net.sessions, 3);   // no positioning on a network share goes without the table's lock
    net.events.clear();
    ASSERT_TRUE(w.ADDREC(0));
    ASSERT_TRUE(x.put_num("EMPRESA", 3));
    ASSERT_TRUE(x.unlock());
    // The last index header write (the one that completes the change) comes after the table's sync.
    auto sync = std::find(net.events.begin(), net.events.end(), "fsync DBF");
    auto last_header = std::find(net.events.rbegin(), net.events.rend(), "header NDX");
    ASSERT_NE(sync, net.events.end()) << ::testing::PrintToString(net.events);
    ASSERT_NE(last_header, net.events.rend());
    EXPECT_LT(sync - net.events.begin(), net.events.rend() - last_header - 1) << ::testing::PrintToString(net.events);
}

// A wait for another workstation that passes about two seconds says what it waits for, and the
// notice goes when the wait ends; time runs on a clock of the test's own.
class Clock : public os::Ops {
public:
    double now() override { return t; }
    void sleep(double s) override {
        t += s;
        if (on_sleep) on_sleep();
    }
    double t = 100;
    std::function<void()> on_sleep;
};

struct NoticeGuard {
    ~NoticeGuard() { os::set_wait_notice(nullptr); }
};

TEST_F(Saves, LongWaitsAreToldAndTheNoticeGoesWhenTheyEnd) {
    Clock clock;
    SeamGuard guard(&clock);
    std::vector<std::string> notices;
    NoticeGuard notice_guard;
    os::set_wait_notice([&](const std::string& what) { notices.push_back(what); });
    // The index lock, held by another instance for 3 seconds.
    Workspace other;
    ASSERT_TRUE(other.cur().use(dbf));
    ASSERT_TRUE(other.cur().index_add(ndx, kCaracKey));
    ASSERT_TRUE(other.cur().index()->begin_write());
    double release_at = clock.t + 3;
    clock.on_sleep = [&] {
        if (clock.t >= release_at && other.cur().index()) {
            EXPECT_TRUE(other.cur().index()->end_write());
            clock.on_sleep = nullptr;
        }
    };
    ASSERT_TRUE(a().go_to(1) && ws.RECLOCK(0) && a().put_num("EMPRESA", 2));
    ASSERT_TRUE(a().unlock());   // a key change: the index lock is needed
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0], "ESPERANDO A OTRO PUESTO: TLVCARAC.NDX EN USO . . .");
    EXPECT_EQ(notices[1], "");
    // A row lock held by another instance: RECLOCK(0) tells after four pauses of half a second.
    notices.clear();
    ASSERT_TRUE(other.cur().go_to(2) && other.cur().lock_record());
    int pauses = 0;
    ws.set_key_wait([&](double) {
        if (++pauses == 6) {
            EXPECT_TRUE(other.cur().unlock());
        }
        return 0;
    });
    ASSERT_TRUE(a().go_to(2));
    ASSERT_TRUE(ws.RECLOCK(0));
    EXPECT_EQ(notices, (std::vector<std::string>{"ESPERANDO A OTRO PUESTO: REGISTRO 2 DE TLVCARAC.DBF BLOQUEADO . . .", ""}));
    // A wait shorter than that says nothing.
    notices.clear();
    pauses = 0;
    ws.set_key_wait([&](double) {
        if (++pauses == 2) {
            EXPECT_TRUE(other.cur().unlock());
        }
        return 0;
    });
    ASSERT_TRUE(other.cur().go_to(3) && other.cur().lock_record());
    ASSERT_TRUE(a().go_to(3));
    ASSERT_TRUE(ws.RECLOCK(0));
    EXPECT_TRUE(notices.empty());
}

}  // namespace
}  // namespace tlv::table::testing
