// Several real processes on one table: lock waits, concurrent appends and rewrites, coherence,
// and processes killed in the middle of their work.
#include "fixture.h"

#include "runtime/table/os.h"

#include <csignal>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <sys/stat.h>

namespace tlv::table::testing {
namespace {

void put_byte(int fd, char c) { ASSERT_EQ(::write(fd, &c, 1), 1); }
char get_byte(int fd) {
    char c = 0;
    return ::read(fd, &c, 1) == 1 ? c : '\0';
}

struct Pipe {
    int r = -1, w = -1;
    Pipe() {
        int p[2];
        if (::pipe(p) == 0) {
            r = p[0];
            w = p[1];
        }
    }
    ~Pipe() {
        if (r >= 0) ::close(r);
        if (w >= 0) ::close(w);
    }
    // After a fork each side keeps only its end, so that a side that dies gives the other an end
    // of file instead of a wait without end.
    void read_here() {
        if (w >= 0) ::close(w);
        w = -1;
    }
    void write_here() {
        if (r >= 0) ::close(r);
        r = -1;
    }
};

// fork(); a child that is still there after a minute is ended by its alarm.
pid_t spawn() {
    pid_t pid = ::fork();
    if (pid == 0) ::alarm(60);
    return pid;
}

std::vector<FieldDef> shared_fields() {
    auto f = carac_fields();
    f.push_back({"ORIGEN", 'C', 12, 0});
    return f;
}

class Processes : public ::testing::Test {
protected:
    TempDir dir;
    std::string dbf = dir.path("TLVCARAC.DBF"), ndx = dir.path("TLVCARAC.NDX");
    void SetUp() override {
        Workspace ws;
        make_table(ws, 1, dbf, shared_fields(), "CARAC", ndx, kCaracKey);
        add_row(ws, 1, "AA", "row 1");
    }
    static void quick_waits(Workspace& w) {
        w.set_key_wait([](double) {
            ::usleep(1000);
            return 0;
        });
    }
};

TEST_F(Processes, ReclockZeroReturnsOnlyAfterTheOtherReleasesTheRow) {
    Workspace ws;
    ASSERT_TRUE(ws.cur().use(dbf));
    ASSERT_TRUE(ws.cur().go_to(1));
    ASSERT_TRUE(ws.cur().lock_record());
    Pipe p;
    pid_t pid = spawn();
    if (pid == 0) {
        p.write_here();
        Workspace w;
        if (!w.cur().use(dbf) || !w.cur().go_to(1)) ::_exit(2);
        w.set_key_wait([&](double s) {
            char c = 'W';   // one failed attempt, one pause
            if (::write(p.w, &c, 1) != 1 || s != 0.5) ::_exit(3);
            ::usleep(2000);
            return 0;
        });
        bool got = w.RECLOCK(0);
        char c = got ? 'L' : 'F';
        if (::write(p.w, &c, 1) != 1) ::_exit(4);
        if (!got || !w.cur().put_text("TEXTO", "child")) ::_exit(5);
        EXPECT_TRUE(w.cur().unlock());
        ::_exit(0);
    }
    p.read_here();
    // The child fails and pauses again and again while the row is held here.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(get_byte(p.r), 'W') << "attempt " << i;
    EXPECT_TRUE(ws.cur().unlock());
    char c;
    do c = get_byte(p.r);
    while (c == 'W');
    EXPECT_EQ(c, 'L');
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ws.cur().skip(0);
    EXPECT_EQ(ws.cur().text("TEXTO").substr(0, 5), "child");
}

TEST_F(Processes, ConcurrentAppendsAndRewritesLoseNothing) {
    constexpr int kProcs = 3, kOps = 700;
    Pipe p;
    std::vector<pid_t> pids;
    for (int n = 0; n < kProcs; ++n) {
        pid_t pid = spawn();
        if (pid == 0) {
            p.write_here();
            Workspace w;
            quick_waits(w);
            Area& a = w.cur();
            if (!a.use(dbf) || !a.index_add(ndx, kCaracKey)) {
                std::fprintf(stderr, "child %d: %s\n", n, w.message().c_str());
                ::_exit(2);
            }
            std::mt19937 rng(100 + n);
            const char* types[] = {"B ", "PE", "A1", "I3"};
            int appended = 0;
            for (int op = 0; op < kOps; ++op) {
                if (op < 5 || rng() % 3) {
                    if (!w.ADDREC(0)) ::_exit(3);
                    a.put_num("EMPRESA", static_cast<double>(1 + rng() % 60));
                    a.put_text("APARTADO", types[rng() % 4]);
                    a.put_text("ORIGEN", "p" + std::to_string(n) + "s" + std::to_string(appended));
                    EXPECT_TRUE(a.unlock());
                    ++appended;
                } else if (rng() % 2) {
                    if (!a.go_to(1 + static_cast<long>(rng() % a.reccount())) || !w.RECLOCK(0)) ::_exit(4);
                    a.put_num("EMPRESA", static_cast<double>(1 + rng() % 60));
                    a.put_text("APARTADO", types[rng() % 4]);
                    a.put_text("TEXTO", "rewritten by " + std::to_string(n));
                    EXPECT_TRUE(a.unlock());
                } else {
                    // A reader among the writers: a row found by its key holds that key, and the
                    // keys met by stepping never go down, however the rows move meanwhile.
                    char key[8];
                    int emp = static_cast<int>(1 + rng() % 60);
                    std::snprintf(key, sizeof key, "%3d", emp);
                    if (a.seek(key)) {
                        if (a.num("EMPRESA") != emp) ::_exit(6);
                        for (int k = 0; k < 3 && !a.eof(); ++k) {
                            std::string prev = a.key();
                            a.skip(1);
                            if (!a.eof() && a.key() < prev) ::_exit(7);
                        }
                    }
                }
            }
            std::string msg = std::to_string(n) + ":" + std::to_string(appended) + "\n";
            if (::write(p.w, msg.data(), msg.size()) != static_cast<ssize_t>(msg.size())) ::_exit(5);
            ::_exit(0);
        }
        pids.push_back(pid);
    }
    for (pid_t pid : pids) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child exit " << WEXITSTATUS(status);
    }
    ::close(p.w);
    p.w = -1;
    std::string out;
    char buf[256];
    ssize_t got;
    while ((got = ::read(p.r, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(got));
    std::map<int, int> appended;
    int total = 0;
    for (size_t at = 0; at < out.size();) {
        size_t nl = out.find('\n', at);
        int who = std::atoi(out.c_str() + at);
        int cnt = std::atoi(out.c_str() + out.find(':', at) + 1);
        appended[who] = cnt;
        total += cnt;
        at = nl + 1;
    }
    ASSERT_EQ(appended.size(), static_cast<size_t>(kProcs));

    Workspace w;
    Area& a = w.cur();
    ASSERT_TRUE(a.use(dbf));
    ASSERT_TRUE(a.index_add(ndx, kCaracKey));
    EXPECT_EQ(a.reccount(), 1 + total);
    std::multiset<std::string> origins;
    for (long r = 2; r <= a.reccount(); ++r) {
        EXPECT_TRUE(a.go_to(r));
        std::string o = a.text("ORIGEN");
        origins.insert(o.substr(0, o.find(' ')));
    }
    for (auto [who, cnt] : appended)
        for (int s = 0; s < cnt; ++s)
            EXPECT_EQ(origins.count("p" + std::to_string(who) + "s" + std::to_string(s)), 1u) << who << "/" << s;
    std::string why;
    ASSERT_TRUE(a.index()->begin_read());
    EXPECT_TRUE(a.index()->verify(why)) << why;
    a.index()->end_read();
    EXPECT_EQ(index_entries(a), model_entries(dbf, kCaracKey));
}

TEST_F(Processes, TheOthersNextSeekFindsANewRowAndAMovedKey) {
    Workspace ws;
    Area& a = ws.cur();
    ASSERT_TRUE(a.use(dbf));
    ASSERT_TRUE(a.index_add(ndx, kCaracKey));
    ASSERT_TRUE(a.seek("  1AA"));   // caches the index
    Pipe go, done;
    pid_t pid = spawn();
    if (pid == 0) {
        go.read_here();
        done.write_here();
        Workspace w;
        if (!w.cur().use(dbf) || !w.cur().index_add(ndx, kCaracKey)) ::_exit(2);
        for (int i = 0; i < 20; ++i) {
            if (get_byte(go.r) != 'G') ::_exit(3);
            add_row(w, 100 + i, "ZZ", "new " + std::to_string(i));
            if (i > 0) {   // move the previous row to another declarant
                if (!w.cur().seek(std::to_string(100 + i - 1) + "ZZ") || !w.RECLOCK(0)) ::_exit(4);
                w.cur().put_num("EMPRESA", 300 + i - 1);
                EXPECT_TRUE(w.cur().unlock());
            }
            char c = 'D';
            if (::write(done.w, &c, 1) != 1) ::_exit(5);
        }
        ::_exit(0);
    }
    go.write_here();
    done.read_here();
    for (int i = 0; i < 20; ++i) {
        put_byte(go.w, 'G');
        ASSERT_EQ(get_byte(done.r), 'D');
        ASSERT_TRUE(a.seek(std::to_string(100 + i) + "ZZ")) << i;
        EXPECT_EQ(a.text("TEXTO").substr(0, 5 + (i > 9)), "new " + std::to_string(i));
        if (i > 0) {
            EXPECT_FALSE(a.seek(std::to_string(100 + i - 1) + "ZZ")) << i;
            EXPECT_TRUE(a.seek(std::to_string(300 + i - 1) + "ZZ")) << i;
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(Processes, KilledInTheMiddleOfAppendsLeavesAUsableTable) {
    std::mt19937 rng(2024);
    for (int iter = 0; iter < 30; ++iter) {
        Pipe p;
        pid_t pid = spawn();
        if (pid == 0) {
            p.write_here();
            Workspace w;
            w.set_key_wait([](double) { return 0; });
            if (!w.cur().use(dbf) || !w.cur().index_add(ndx, kCaracKey)) ::_exit(2);
            char c = 'S';
            if (::write(p.w, &c, 1) != 1) ::_exit(3);
            std::mt19937 crng(iter);
            while (true) append_rows(w, 50, crng);
        }
        p.read_here();
        ASSERT_EQ(get_byte(p.r), 'S');
        ::usleep(static_cast<useconds_t>(rng() % 4000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        check_table(dir, dbf, ndx, true, "kill " + std::to_string(iter));
        if (HasFailure()) return;
    }
}

// A workstation that has changed the index before goes on after another one died in the middle of
// an index change. Its next change finds the index marked "being changed", rebuilds it (packed: the
// file gets shorter than the one this workstation last changed) and goes on with an insert that
// splits a packed leaf, in a new block at the new end of the file. Each save is reported as it
// ended up in the table: reported done, in the table and in the index.
TEST_F(Processes, ASaveAfterAnotherDiedInAnIndexChangeIsReportedAsItEnded) {
    const struct {
        const char* what;
        std::function<bool(Workspace&, const std::string& src)> save;   // true when reported done
        long rows;         // rows the table holds afterwards
        long recno;        // a row the save wrote
        double empresa;    // and its EMPRESA
    } cases[] = {
        {"append",
         [](Workspace& w, const std::string&) {
             Area& a = w.cur();
             return w.ADDREC(0) && a.put_num("EMPRESA", 450) && a.put_text("APARTADO", "K ") &&
                    a.put_text("TEXTO", "row " + std::to_string(a.recno())) && a.unlock();
         },
         301, 301, 450},
        {"key change",
         [](Workspace& w, const std::string&) {
             Area& a = w.cur();
             return a.go_to(2) && w.RECLOCK(0) && a.put_num("EMPRESA", 451) && a.unlock();
         },
         300, 2, 451},
        {"append from another table",
         [](Workspace& w, const std::string& src) { return w.cur().append_from(src); },
         302, 302, 453},
    };
    for (const auto& c : cases) {
        TempDir d;
        const std::string t = d.path("TLVCARAC.DBF"), x = d.path("TLVCARAC.NDX"), src = d.path("FUENTE.DBF");
        {
            Workspace w;
            make_table(w, 1, src, shared_fields(), "FUENTE");
            add_row(w, 452, "K ", "row 302");
            add_row(w, 453, "K ", "row 303");
        }
        Workspace ws;
        make_table(ws, 1, t, shared_fields(), "CARAC", x, kCaracKey);
        // Keys in random order leave the leaves part full: more blocks than a packed rebuild makes.
        std::mt19937 rng(31);
        for (int i = 0; i < 300; ++i) {
            Area& a = ws.cur();
            ASSERT_TRUE(ws.ADDREC(0)) << ws.message();
            ASSERT_TRUE(a.put_num("EMPRESA", static_cast<double>(1 + rng() % 900)));
            ASSERT_TRUE(a.put_text("APARTADO", "K "));
            ASSERT_TRUE(a.put_text("TEXTO", "row " + std::to_string(a.recno())));
            ASSERT_TRUE(a.unlock()) << ws.message();
        }
        struct stat before;
        ASSERT_EQ(::stat(x.c_str(), &before), 0);

        // The other workstation marks the index "being changed" and dies.
        pid_t pid = spawn();
        if (pid == 0) {
            Workspace w;
            if (!w.cur().use(t) || !w.cur().index_add(x, kCaracKey)) ::_exit(2);
            if (!w.cur().index()->begin_write()) ::_exit(3);
            ::raise(SIGKILL);
            ::_exit(4);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << c.what << ": " << status;

        const bool done = c.save(ws, src);
        EXPECT_TRUE(done) << c.what << ": " << ws.message();
        struct stat after;
        ASSERT_EQ(::stat(x.c_str(), &after), 0);
        EXPECT_LT(after.st_size, before.st_size) << c.what << ": the index was rebuilt packed";
        ASSERT_TRUE(ws.cur().close());
        Workspace check;
        ASSERT_TRUE(check.cur().use(t));
        EXPECT_EQ(check.cur().reccount(), c.rows) << c.what;
        ASSERT_TRUE(check.cur().go_to(c.recno));
        EXPECT_EQ(check.cur().num("EMPRESA"), c.empresa) << c.what;
        ASSERT_TRUE(check.cur().index_add(x, kCaracKey));
        EXPECT_EQ(index_entries(check.cur()), model_entries(t, kCaracKey)) << c.what;
        std::string why;
        ASSERT_TRUE(check.cur().index()->begin_read());
        EXPECT_TRUE(check.cur().index()->verify(why)) << c.what << ": " << why;
        check.cur().index()->end_read();
    }
}

// A process that dies at each write the store makes, in turn: before the write and after it.
class DieAt : public os::Ops {
public:
    DieAt(int at, bool after) : at_(at), after_(after) {}
    ssize_t pwrite(int fd, const void* b, size_t n, off_t off) override {
        tick(false);
        ssize_t r = os::Ops::pwrite(fd, b, n, off);
        tick(true);
        return r;
    }
    int ftruncate(int fd, off_t size) override {
        tick(false);
        int r = os::Ops::ftruncate(fd, size);
        tick(true);
        return r;
    }

private:
    void tick(bool done) {
        if (done != after_) return;
        if (++n_ == at_) ::raise(SIGKILL);
    }
    int at_, n_ = 0;
    bool after_;
};

TEST_F(Processes, DyingAtEveryWriteLeavesAUsableTable) {
    {
        Workspace w;
        ASSERT_TRUE(w.cur().use(dbf));
        ASSERT_TRUE(w.cur().index_add(ndx, kCaracKey));
        std::mt19937 rng(5);
        append_rows(w, 12, rng);
    }
    const std::string base_dbf = read_file(dbf), base_ndx = read_file(ndx);
    for (bool after : {false, true}) {
        for (int at = 1;; ++at) {
            write_file(dbf, base_dbf);
            write_file(ndx, base_ndx);
            pid_t pid = spawn();
            if (pid == 0) {
                DieAt die(at, after);
                os::set_ops(&die);
                Workspace w;
                if (!w.cur().use(dbf) || !w.cur().index_add(ndx, kCaracKey)) ::_exit(2);
                std::mt19937 rng(6);
                append_rows(w, 5, rng);
                if (!w.cur().index_create(ndx, kCaracKey)) ::_exit(3);   // a rebuild cut short too
                append_rows(w, 2, rng);
                EXPECT_TRUE(w.cur().go_to(3));
                EXPECT_TRUE(w.RECLOCK(0));
                EXPECT_TRUE(w.cur().delete_row());
                EXPECT_TRUE(w.unlock_all());
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(pid, &status, 0);
            std::string when = std::string(after ? "after" : "before") + " write " + std::to_string(at);
            check_table(dir, dbf, ndx, at % 2 == 0, when);
            if (HasFailure()) return;
            if (WIFEXITED(status)) {
                ASSERT_EQ(WEXITSTATUS(status), 0) << when;
                ASSERT_GT(at, 20) << "the scenario makes more writes than that";
                break;   // the scenario ran to its end: every write has been a point of death
            }
            ASSERT_TRUE(WIFSIGNALED(status)) << when;
        }
    }
}

}  // namespace
}  // namespace tlv::table::testing
