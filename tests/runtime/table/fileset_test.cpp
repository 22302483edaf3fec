// Several files replaced as one step: a process killed at any system call of the replacement
// leaves, once the next start has finished what was pending, every old file or every new one.
#include "fixture.h"

#include "runtime/table/fileset.h"
#include "runtime/table/os.h"

#include <csignal>
#include <sys/stat.h>

namespace tlv::table::testing {
namespace {

// Dies at the n-th call that changes the file system (write, rename, unlink, fsync).
class DieAtCall : public os::Ops {
public:
    // at_ counts from 1, and n_ starts at zero in each child's own object. A value past the last
    // call the replacement makes lets it finish, which is what ends the test's loop.
    explicit DieAtCall(int at) : at_(at) {}
    ssize_t pwrite(int fd, const void* b, size_t n, off_t off) override {
        tick();
        return os::Ops::pwrite(fd, b, n, off);
    }
    int rename(const char* a, const char* b) override {
        tick();
        return os::Ops::rename(a, b);
    }
    int unlink(const char* p) override {
        tick();
        return os::Ops::unlink(p);
    }
    int fsync(int fd) override {
        tick();
        return os::Ops::fsync(fd);
    }

private:
    void tick() {
        // SIGKILL cannot be caught or handled, so nothing in the process runs after the chosen
        // call, as in a real crash.
        if (++n_ == at_) ::raise(SIGKILL);
    }
    int at_, n_ = 0;
};

// Tries each kill point in turn: round 1 dies at the first changing call, round 2 at the second,
// until a child exits normally.
TEST(FileSet, AKillAnywhereLeavesTheOldFilesOrTheNewOnes) {
    TempDir dir;
    const std::vector<std::string> names = {"A.DBF", "A.NDX", "B.DBF", "SET.MEM"};
    auto prepare = [&] {
        // Clearing the directory also removes any marker left by the previous round, so each round
        // starts from the same old and staged files.
        int rc = std::system(("rm -rf '" + dir.dir() + "'/* && mkdir -p '" + dir.path("WORK") + "'").c_str());
        ASSERT_EQ(rc, 0);
        for (const auto& n : names) {
            write_file(dir.path(n), "old " + n);
            write_file(dir.path("WORK/" + n), "new " + n);
        }
    };
    std::vector<Move> moves;
    for (const auto& n : names) moves.push_back({"WORK/" + n, n});
    const std::string marker = dir.path("SWAP.MRK");
    int old_seen = 0, new_seen = 0;
    for (int at = 1;; ++at) {
        prepare();
        // The kill hits only the child, while the parent stays alive to act as the next start.
        pid_t pid = ::fork();
        if (pid == 0) {
            DieAtCall die(at);
            // set_ops runs after the fork, so only the child counts calls and the parent's
            // finish_replacement uses the ordinary operations.
            os::set_ops(&die);
            std::string why;
            ::_exit(replace_files(marker, moves, why) ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::string why;
        ASSERT_TRUE(finish_replacement(marker, why)) << why;   // what the next start does
        int olds = 0, news = 0;
        for (const auto& n : names) {
            std::string b = read_file(dir.path(n));
            // A file holding neither text counts in neither total, so a torn or missing file fails
            // the check below.
            olds += b == "old " + n;
            news += b == "new " + n;
        }
        const std::string when = "killed at call " + std::to_string(at);
        EXPECT_TRUE(olds == static_cast<int>(names.size()) || news == static_cast<int>(names.size()))
            << when << ": " << olds << " old, " << news << " new";
        struct stat st;
        EXPECT_NE(::stat(marker.c_str(), &st), 0) << when;
        old_seen += olds == static_cast<int>(names.size());
        new_seen += news == static_cast<int>(names.size());
        // Stops at the first failing kill point instead of repeating the failure for every later
        // one.
        if (HasFailure()) return;
        // A normal exit means no call reached at_, so this round ran the whole replacement and is
        // the last one.
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
            break;
        }
    }
    EXPECT_GT(old_seen, 0);
    // The final uncut run adds one to new_seen, so more than one requires some killed run that was
    // still carried forward.
    EXPECT_GT(new_seen, 1);
}

TEST(FileSet, AMarkerThatDoesNotCheckOutMovesNothing) {
    TempDir dir;
    write_file(dir.path("A.DBF"), "old");
    ASSERT_EQ(::mkdir(dir.path("WORK").c_str(), 0777), 0);
    write_file(dir.path("WORK/A.DBF"), "new");
    std::string why;
    ASSERT_TRUE(replace_files(dir.path("M"), {{"WORK/A.DBF", "A.DBF"}}, why)) << why;
    EXPECT_EQ(read_file(dir.path("A.DBF")), "new");
    // A marker damaged (or from another program): removed, nothing moved.
    write_file(dir.path("WORK/A.DBF"), "newer");
    // A marker with the expected leading tag and a move, but with bytes that do not check out, so
    // finish_replacement must delete it without moving WORK/A.DBF.
    std::string marker = "TLVSWAP1";
    marker += std::string("\x0a\x00WORK/A.DBF\x05\x00A.DBF", 19);
    marker += std::string(8, '\x01');
    write_file(dir.path("M"), marker);
    ASSERT_TRUE(finish_replacement(dir.path("M"), why)) << why;
    EXPECT_EQ(read_file(dir.path("A.DBF")), "new");
    struct stat st;
    EXPECT_NE(::stat(dir.path("M").c_str(), &st), 0);
}

}  // namespace
}  // namespace tlv::table::testing
