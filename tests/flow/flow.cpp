/*
 * Runs the program through the tlvkeys binary in a throwaway copy of the shipped files, and stands
 * in for a second workstation with a forked process. Install makes a temporary root, copies the
 * distribution into its TLV19 directory, and removes the whole root when destroyed. run writes the
 * key script to a file, runs tlvkeys with its standard streams redirected to files, then splits
 * the output into screen dumps. Reserver talks to its child over two pipes: one byte comes back
 * with the reservation result, and one byte goes in to ask for a release in order.
 */
#include "flow.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/declarant.h"

namespace fs = std::filesystem;

namespace flow {

namespace {

size_t utf8_advance(const std::string& s, size_t pos) {
    unsigned char c = static_cast<unsigned char>(s[pos]);
    // Sequence length is read from the lead byte: one byte below 0x80, two for 110xxxxx, three for
    // 1110xxxx, otherwise four; for example 0xC3 >> 5 == 6 gives 2.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    return pos + n;
}

}  // namespace

std::string ScreenDump::at(int r, int col, int n) const {
    const std::string& s = rows.at(r);
    size_t pos = 0;
    // Both loops stop at the string's end, so a column past the row yields an empty string rather
    // than throwing; only a bad row index throws.
    for (int i = 0; i < col && pos < s.size(); ++i) pos = utf8_advance(s, pos);
    size_t end = pos;
    for (int i = 0; i < n && end < s.size(); ++i) end = utf8_advance(s, end);
    return s.substr(pos, end - pos);
}

bool ScreenDump::contains(const std::string& text) const {
    for (const auto& r : rows)
        if (r.find(text) != std::string::npos) return true;
    return false;
}

Install::Install() {
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array.
    char tmpl[] = "/tmp/tlvflow.XXXXXX";
    root = mkdtemp(tmpl);
    dir = root + "/TLV19";
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(TLV_DIST_DIR)) fs::copy_file(e.path(), dir + "/" + e.path().filename().string());
}

Install::~Install() {
    std::error_code ec;
    fs::remove_all(root, ec);
}

bool Install::exists(const std::string& name) const { return fs::exists(path(name)); }

std::string Install::read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void Install::write(const std::string& name, const std::string& bytes) const {
    fs::create_directories(fs::path(path(name)).parent_path());
    std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool Install::open_table(tlv::table::Workspace& ws, const tlv::model::TableDef& t) const {
    ws.select(t.area);
    return ws.cur().use(path(t.file), t.alias) && ws.cur().index_add(path(t.index), t.key);
}

Run Install::run(const std::string& keys) const {
    std::string in_path = root + "/keys.txt", out_path = root + "/out.txt", err_path = root + "/err.txt";
    {
        std::ofstream k(in_path, std::ios::binary);
        k << keys;
    }
    Run r;
    pid_t pid = fork();
    if (pid == 0) {
        std::freopen(in_path.c_str(), "r", stdin);
        std::freopen(out_path.c_str(), "w", stdout);
        std::freopen(err_path.c_str(), "w", stderr);
        execl(TLVKEYS_PATH, "tlvkeys", dir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    // A death by signal is mapped as a shell would map it, for example SIGKILL (9) gives 137, so
    // it cannot be confused with a normal exit code.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    std::ifstream out(out_path, std::ios::binary);
    std::string line;
    ScreenDump cur;
    while (std::getline(out, line)) {
        // "----" closes a dump; bells resets to -1 so the next dump reports -1 unless it has its
        // own BELL line.
        if (line == "----") {
            r.screens.push_back(cur);
            cur.rows.clear();
            cur.bells = -1;
        } else if (cur.rows.size() == 25 && line.rfind("BELL ", 0) == 0) {
            cur.bells = std::stol(line.substr(5));
        } else if (cur.rows.empty() && line.rfind("VIEWER ", 0) == 0) {
            r.lines.push_back(line);
        } else {
            cur.rows.push_back(line);
        }
    }
    std::ifstream err(err_path, std::ios::binary);
    std::stringstream es;
    es << err.rdbuf();
    r.err = es.str();
    return r;
}

Reserver::Reserver(const Install& in, int numero, int gate) {
    int result[2], release[2];
    // If either pipe fails, pid_ stays -1: pick then returns -1, and release and signal do
    // nothing.
    if (pipe(result) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        // Nothing of the parent's open tables: their locks must not be shared through inherited files.
        for (int fd = 3; fd < 4096; ++fd)
            if (fd != result[1] && fd != release[0] && fd != gate) close(fd);
        alarm(120);   // never outlives a test that went wrong
        char c = -1;
        tlv::table::Workspace w;
        if (in.open_table(w, tlv::model::kEmpre)) {
            // Blocks until the test writes to the gate, so the test decides when the reservation
            // is tried.
            if (gate >= 0) (void)!read(gate, &c, 1);
            tlv::model::EmpreHeader h;
            c = static_cast<char>(tlv::model::reserve_declarant(w, numero, h));
            (void)!write(result[1], &c, 1);
            // read returns 0 when the parent closes the write end in the destructor; the process
            // then exits without releasing.
            if (read(release[0], &c, 1) == 1) _exit(tlv::model::release_declarant(w, h.recno) ? 0 : 1);
            _exit(0);   // let go: no table closed in order
        }
        (void)!write(result[1], &c, 1);
        _exit(1);
    }
    close(result[1]);
    close(release[0]);
    result_fd_ = result[0];
    release_fd_ = release[1];
}

int Reserver::pick() {
    if (pick_ == -2) {
        char c = -1;
        // -2 means not read yet; the byte is read once and cached, so later calls do not block on
        // an empty pipe.
        pick_ = pid_ > 0 && read(result_fd_, &c, 1) == 1 ? c : -1;
    }
    return pick_;
}

bool Reserver::release() {
    // Caches the result before the child can end, so pick still answers after release.
    pick();
    char c = 'r';
    if (ended_ || write(release_fd_, &c, 1) != 1) return false;
    int st = 0;
    waitpid(pid_, &st, 0);
    ended_ = true;
    return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

void Reserver::signal(int sig) {
    if (pid_ <= 0 || ended_) return;
    ::kill(pid_, sig);
    // Other signals, such as SIGSTOP, leave the process to be reaped later.
    if (sig == SIGKILL) {
        waitpid(pid_, nullptr, 0);
        ended_ = true;
    }
}

Reserver::~Reserver() {
    if (result_fd_ >= 0) close(result_fd_);
    if (release_fd_ >= 0) close(release_fd_);   // end of file: the process goes without releasing
    if (pid_ > 0 && !ended_) {
        ::kill(pid_, SIGCONT);
        waitpid(pid_, nullptr, 0);
    }
}

}  // namespace flow
