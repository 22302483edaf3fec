// Platform layer on Linux: DOS names mapped onto the host file system, the printer port, the
// external viewer. Every operating-system call of these services lives in this file.
//
// DOS names. "X:" (any drive letter) and a leading "\" (or "/") start at the drive root, the
// parent directory of the program directory; anything else starts at the program directory.
// Components are separated by "\" or "/"; empty components and "." are skipped; ".." goes up one
// level but never above the drive root (as on a DOS drive); trailing blanks of a component are
// dropped (DOS ignores them, and settings padded with blanks end up in paths). Each component is
// looked up in the directory reached so far: an exact match first, else the entries whose names
// are equal ignoring ASCII case (the smallest in byte order when there are several). A component
// that is not found keeps the spelling given, and so do all the components after it.
//
// Printer port. "LPT1" is, in headless mode, the file LPT1.OUT in the program directory (appended
// to); otherwise the first writable printer device, else the default spooler queue reached by
// running `lp`/`lpr` (no shell) with the bytes on its standard input. Nothing reachable: no sink.
//
// External programs are run with fork/execv and waited for; while the parent waits it ignores
// SIGINT/SIGQUIT (the terminal belongs to the child), and the child gets no descriptor beyond
// 0-2 so that no table file or lock is held by it. The viewer is an executable inside the drive
// root or one of the known viewers found on $PATH: a setting can never make the program run a
// shell or any other program on the file it prints.
//
// Writes. Files the program writes are opened with O_NOFOLLOW (a link planted under their name is
// never written through) in folders whose real place, links followed, is inside the drive root or
// the program directory. A file replaced as a whole (the settings file, the filing file) is written
// to a temporary file beside it and renamed over it; so is a print file created anew, when it is
// closed with every byte written. Every call that opens, writes, syncs, closes, renames or removes
// such a file goes through the failure seam of the table store (runtime/table/os.h), so that a
// test can make any of them fail. (Printer devices and spooler pipes are written directly.)
#include "runtime/platform/platform.h"

#include "runtime/console/cp850.h"
#include "runtime/table/os.h"

#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>

namespace tlv::platform {
namespace {

namespace fs = std::filesystem;

std::string g_program_dir;
bool g_headless = false;
std::function<void()> g_suspend, g_resume;
PrinterPort g_port;

std::string normalize_dir(const std::string& host_dir) {
    std::error_code ec;
    fs::path p = fs::absolute(host_dir.empty() ? fs::path(".") : fs::path(host_dir), ec);
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s.empty() ? std::string("/") : s;
}

std::string join(const std::string& dir, const std::string& name) {
    std::string r = dir;
    if (r != "/") r += '/';
    r += name;
    return r;
}

std::string parent_of(const std::string& dir) {
    std::string p = fs::path(dir).parent_path().string();
    return p.empty() ? std::string("/") : p;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

std::string trim(std::string_view s) {
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    std::size_t e = s.find_last_not_of(" \t");
    return std::string(s.substr(b, e - b + 1));
}

// The name of the entry of `dir` that stands for `name`, or nothing when there is none.
std::optional<std::string> find_entry(const std::string& dir, const std::string& name) {
    struct stat st;
    if (::stat(join(dir, name).c_str(), &st) == 0) return name;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> best;
    while (dirent* e = ::readdir(d)) {
        std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        if (iequals(n, name) && (!best || n < *best)) best = std::string(n);
    }
    ::closedir(d);
    return best;
}

// The real path (links followed) of `path`, or of its nearest existing ancestor with the rest
// appended as written; "" when that cannot be known (a link that leads nowhere on the way).
std::string real_place(const std::string& path) {
    std::string p = path, rest;
    for (;;) {
        char buf[PATH_MAX];
        if (::realpath(p.c_str(), buf)) return rest.empty() ? std::string(buf) : join(buf, rest);
        struct stat st;
        if (::lstat(p.c_str(), &st) == 0) return {};   // there, but not to be followed
        std::size_t slash = p.find_last_of('/');
        if (slash == std::string::npos || p == "/") return {};
        std::string last = p.substr(slash + 1);
        if (last == "..") return {};
        rest = rest.empty() ? last : last + "/" + rest;
        p = slash == 0 ? std::string("/") : p.substr(0, slash);
    }
}

bool within(const std::string& place, const std::string& root) {
    if (root.empty() || place.empty()) return false;
    if (root == "/") return true;
    return place == root || (place.size() > root.size() && place.compare(0, root.size(), root) == 0 && place[root.size()] == '/');
}

bool inside_drive(const std::string& host_path) {
    const std::string place = real_place(host_path);
    return within(place, real_place(drive_root())) || within(place, real_place(program_dir()));
}

bool is_exec_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool write_all(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

int wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// In a freshly forked child: standard input from `in_fd` (when >= 0), standard output and error
// to /dev/null when `quiet`, no other descriptor, default signal dispositions; then exec.
[[noreturn]] void exec_child(const std::vector<std::string>& argv, int in_fd, bool quiet,
                             const char* lc_all = nullptr) {
    if (in_fd >= 0 && in_fd != 0) ::dup2(in_fd, 0);
    if (quiet) {
        int nul = ::open("/dev/null", O_WRONLY);
        if (nul >= 0) {
            ::dup2(nul, 1);
            ::dup2(nul, 2);
        }
    }
    ::close_range(3, ~0U, 0);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGQUIT, SIG_DFL);
    ::signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (lc_all) ::setenv("LC_ALL", lc_all, 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
}

// ---- Printer sinks ------------------------------------------------------------------------

// A printer device.
class FdSink : public ByteSink {
public:
    explicit FdSink(int fd) : fd_(fd) {}
    // A device closed without its owner asking has nobody to tell.
    ~FdSink() override { (void)close(); }
    bool write(const char* data, std::size_t n) override { return fd_ >= 0 && write_all(fd_, data, n); }
    bool close() override {
        bool ok = fd_ < 0 || ::close(fd_) == 0;
        fd_ = -1;
        return ok;
    }

private:
    int fd_;
};

namespace tos = tlv::table::os;

// A print file, written through the failure seam at offsets of its own. A file created anew
// (`temporary` not empty) is written under that temporary name beside it and put in place by
// close() only when every write reached it: a file that could not be written whole leaves the
// earlier one as it was. Appending writes after the file's end. After a failed write the file is
// known bad: nothing more is written and close() reports it.
class FileSink : public ByteSink {
public:
    FileSink(int fd, off_t at, std::string temporary, std::string target)
        : fd_(fd), at_(at), temporary_(std::move(temporary)), target_(std::move(target)) {}
    // A file left open when its owner lets go of it is closed as a failure would be: the earlier
    // file stays.
    ~FileSink() override {
        failed_ = failed_ || fd_ >= 0;
        (void)close();
    }
    bool write(const char* data, std::size_t n) override {
        if (fd_ < 0 || failed_) return false;
        if (!tos::write_at(fd_, data, n, at_)) {
            failed_ = true;
            return false;
        }
        at_ += static_cast<off_t>(n);
        return true;
    }
    bool close() override {
        if (fd_ < 0) return !failed_;
        if (tos::ops().close(fd_) != 0) failed_ = true;
        fd_ = -1;
        if (!temporary_.empty()) {
            if (!failed_ && tos::ops().rename(temporary_.c_str(), target_.c_str()) != 0) failed_ = true;
            if (failed_) tos::remove_temporary(temporary_.c_str());
        }
        return !failed_;
    }

private:
    int fd_;
    off_t at_;
    std::string temporary_, target_;
    bool failed_ = false;
};

// The temporary name a file is written under before it replaces `host_path`.
std::string temporary_beside(const std::string& host_path) { return host_path + ".tmp" + std::to_string(::getpid()); }

// A spooler command reading the job from a pipe; closing the pipe ends the job.
class PipeSink : public ByteSink {
public:
    PipeSink(int fd, pid_t pid) : fd_(fd), pid_(pid) {}
    ~PipeSink() override { close(); }
    bool write(const char* data, std::size_t n) override {
        if (fd_ < 0) return false;
        // A spooler that went away must not kill the program: hold SIGPIPE back during the write
        // and discard it afterwards.
        sigset_t pipe_set, old;
        sigemptyset(&pipe_set);
        sigaddset(&pipe_set, SIGPIPE);
        ::sigprocmask(SIG_BLOCK, &pipe_set, &old);
        bool ok = write_all(fd_, data, n);
        if (!ok && errno == EPIPE) {
            timespec zero{0, 0};
            while (::sigtimedwait(&pipe_set, nullptr, &zero) > 0) {}
        }
        ::sigprocmask(SIG_SETMASK, &old, nullptr);
        return ok;
    }
    // The job ends when the pipe closes; the spooler's own status is not the program's to judge.
    bool close() override {
        if (fd_ >= 0) {
            bool ok = ::close(fd_) == 0;
            fd_ = -1;
            wait_for(pid_);
            return ok;
        }
        return true;
    }

private:
    int fd_;
    pid_t pid_;
};

std::unique_ptr<ByteSink> start_spooler(const std::string& exe, const std::string& name) {
    std::vector<std::string> argv{exe};
    if (name == "lp") argv.insert(argv.end(), {"-s", "-o", "raw"});
    else if (name == "lpr") argv.insert(argv.end(), {"-o", "raw"});
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return nullptr;
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return nullptr;
    }
    if (pid == 0) exec_child(argv, fds[0], true);
    ::close(fds[0]);
    return std::make_unique<PipeSink>(fds[1], pid);
}

// Runs a command quietly and returns what it wrote on standard output.
std::string capture(const std::vector<std::string>& argv) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return {};
    }
    if (pid == 0) {
        int nul = ::open("/dev/null", O_RDWR);
        if (nul >= 0) {
            ::dup2(nul, 0);
            ::dup2(nul, 2);
        }
        ::dup2(fds[1], 1);
        exec_child(argv, -1, false, "C");
    }
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    for (;;) {
        ssize_t r = ::read(fds[0], buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        out.append(buf, static_cast<std::size_t>(r));
    }
    ::close(fds[0]);
    wait_for(pid);
    return out;
}

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// True when the spooler has somewhere to send a job without being told a queue.
bool has_default_destination(const std::string& spooler) {
    if (spooler == "lp" && env_set("LPDEST")) return true;
    if (env_set("PRINTER")) return true;
    std::string lpstat = find_on_path("lpstat");
    if (lpstat.empty()) return false;
    std::string out = capture({lpstat, "-d"});
    std::size_t k = out.find("default destination:");
    if (k == std::string::npos) return false;
    std::size_t eol = out.find('\n', k);
    std::string rest = out.substr(k + 20, eol == std::string::npos ? std::string::npos : eol - k - 20);
    return !trim(rest).empty();
}

int open_device(const std::string& dev) {
    return ::open(dev.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

// Runs argv[0] with its arguments on the terminal and waits for it, the console suspended.
int run_waited(const std::vector<std::string>& argv) {
    if (g_suspend) g_suspend();
    std::cout.flush();
    std::fflush(nullptr);
    struct sigaction ignore{}, old_int{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &old_int);
    ::sigaction(SIGQUIT, &ignore, &old_quit);
    int rc = -1;
    pid_t pid = ::fork();
    if (pid == 0) exec_child(argv, -1, false);
    if (pid > 0) rc = wait_for(pid);
    ::sigaction(SIGINT, &old_int, nullptr);
    ::sigaction(SIGQUIT, &old_quit, nullptr);
    if (g_resume) g_resume();
    return rc;
}

// Shows the print file through the terminal pager on a temporary UTF-8 copy, removed afterwards.
int run_pager(const std::string& file) {
    std::vector<std::string> pager = pager_command();
    std::string bytes;
    if (pager.empty() || !read_regular_file(file, bytes)) return -1;
    const char* tmpdir = std::getenv("TMPDIR");
    std::string templ = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/tlv-viewer-XXXXXX.txt";
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back('\0');
    int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
    if (fd < 0) return -1;
    std::string copy(name.data());
    std::string text = print_file_to_utf8(bytes);
    bool ok = write_all(fd, text.data(), text.size());
    ::close(fd);
    int rc = -1;
    if (ok) {
        pager.push_back(copy);
        rc = run_waited(pager);
    }
    ::unlink(copy.c_str());
    return rc;
}

}  // namespace

// ---- Program directory and DOS names ------------------------------------------------------

void set_program_dir(const std::string& host_dir) { g_program_dir = normalize_dir(host_dir); }

const std::string& program_dir() {
    if (g_program_dir.empty()) g_program_dir = normalize_dir(".");
    return g_program_dir;
}

std::string drive_root() { return parent_of(program_dir()); }

std::string resolve(const std::string& dos_path) {
    const std::string floor = drive_root();
    std::size_t i = 0;
    bool from_root = false;
    if (dos_path.size() >= 2 && std::isalpha(static_cast<unsigned char>(dos_path[0])) && dos_path[1] == ':') {
        from_root = true;
        i = 2;
    }
    if (i < dos_path.size() && (dos_path[i] == '\\' || dos_path[i] == '/')) from_root = true;
    std::string cur = from_root ? floor : program_dir();
    while (i <= dos_path.size()) {
        std::size_t j = dos_path.find_first_of("\\/", i);
        if (j == std::string::npos) j = dos_path.size();
        std::string comp = dos_path.substr(i, j - i);
        i = j + 1;
        while (!comp.empty() && comp.back() == ' ') comp.pop_back();
        if (comp.empty() || comp == ".") continue;
        if (comp == "..") {
            if (cur != floor && cur.size() > floor.size()) cur = parent_of(cur);
            continue;
        }
        cur = join(cur, find_entry(cur, comp).value_or(comp));
    }
    return cur;
}

bool is_plain_folder_name(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-';
        if (!ok) return false;
    }
    return true;
}

void set_headless(bool on) { g_headless = on; }
bool headless() { return g_headless; }

std::string headless_printer_file() { return resolve("LPT1.OUT"); }

void set_printer_port(const PrinterPort& port) { g_port = port; }
const PrinterPort& printer_port() { return g_port; }

// ---- Printer port and targets -------------------------------------------------------------

std::unique_ptr<ByteSink> open_printer_target(const std::string& name, bool append) {
    if (iequals(name, "LPT1")) {
        if (g_headless) {
            // Print jobs are appended (O_APPEND: on Linux a positioned write appends too, so jobs of
            // several processes never overwrite each other).
            int fd = tos::ops().open(headless_printer_file().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, 0666);
            if (fd < 0) return nullptr;
            off_t end = 0;
            if (tos::ops().fsize(fd, &end) != 0) {
                (void)tos::ops().close(fd);   // opened for nothing: nothing was written
                return nullptr;
            }
            return std::make_unique<FileSink>(fd, end, std::string(), std::string());
        }
        for (const auto& dev : g_port.devices) {
            int fd = open_device(dev);
            if (fd >= 0) return std::make_unique<FdSink>(fd);
        }
        for (const auto& sp : g_port.spoolers) {
            std::string exe = find_on_path(sp);
            if (!exe.empty() && has_default_destination(sp)) return start_spooler(exe, sp);
        }
        return nullptr;
    }
    const std::string path = resolve(name);
    if (!safe_write_path(path)) return nullptr;
    // Only a regular file is written: a link, a device, a pipe or a folder under the name is refused.
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return nullptr;
    if (append) {
        int fd = tos::ops().open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY, 0666);
        if (fd < 0) return nullptr;
        off_t end = 0;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || tos::ops().fsize(fd, &end) != 0) {
            (void)tos::ops().close(fd);   // opened for nothing: nothing was written
            return nullptr;
        }
        return std::make_unique<FileSink>(fd, end, std::string(), std::string());
    }
    const std::string tmp = temporary_beside(path);
    tos::remove_temporary(tmp.c_str());
    int fd = tos::ops().open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, 0666);
    if (fd < 0) return nullptr;
    return std::make_unique<FileSink>(fd, 0, tmp, path);
}

bool printer_ready() {
    if (g_headless) {
        std::string f = headless_printer_file();
        if (::access(f.c_str(), F_OK) == 0) {
            int fd = ::open(f.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            if (fd < 0) return false;
            ::close(fd);
            return true;
        }
        return ::access(program_dir().c_str(), W_OK | X_OK) == 0;
    }
    for (const auto& dev : g_port.devices) {
        int fd = open_device(dev);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
    }
    for (const auto& sp : g_port.spoolers) {
        if (!find_on_path(sp).empty() && has_default_destination(sp)) return true;
    }
    return false;
}

// ---- External programs --------------------------------------------------------------------

std::string find_on_path(const std::string& name) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return is_exec_file(name) ? name : std::string();
    const char* env = std::getenv("PATH");
    std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
    std::size_t i = 0;
    while (i <= path.size()) {
        std::size_t j = path.find(':', i);
        if (j == std::string::npos) j = path.size();
        std::string dir = path.substr(i, j - i);
        i = j + 1;
        if (dir.empty()) dir.push_back('.');
        std::string cand = join(dir, name);
        if (is_exec_file(cand)) return cand;
    }
    return {};
}

const std::vector<std::string>& known_viewers() {
    static const std::vector<std::string> v = {"less",   "more",   "most",     "view",    "vi",     "vim",       "nvim",
                                               "nano",   "pico",   "mcedit",   "joe",     "jed",    "gedit",     "kate",
                                               "mousepad", "leafpad", "pluma", "xed",     "featherpad", "gnome-text-editor",
                                               "kwrite", "xdg-open", "notepad", "wordpad", "write",
                                               // PDF viewers (the PDF output)
                                               "evince", "okular", "atril", "zathura", "mupdf", "qpdfview", "xpdf"};
    return v;
}

// A host absolute path ("/usr/bin/less") looked up from the host's root, each component matched
// as in resolve() (exact, else ignoring ASCII case): the viewer field upper-cases what is typed.
// "" when a component is missing.
static std::string find_host_path(const std::string& path) {
    std::string cur = "/";
    std::size_t i = 0;
    while (i <= path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        const std::string comp = path.substr(i, j - i);
        i = j + 1;
        if (comp.empty() || comp == ".") continue;
        if (comp == "..") {
            cur = parent_of(cur);
            continue;
        }
        std::optional<std::string> found = find_entry(cur, comp);
        if (!found) return {};
        cur = join(cur, *found);
    }
    return cur;
}

std::string find_program(const std::string& word) {
    if (word.empty()) return {};
    std::string mapped = resolve(word);
    if (is_exec_file(mapped) && inside_drive(mapped)) return mapped;
    if (word[0] == '/') {
        // A path of this system from its root, used as it is only inside the drive root; elsewhere
        // only its name counts, as a known viewer on $PATH below.
        std::string host = find_host_path(trim(word));
        if (is_exec_file(host) && inside_drive(host)) return host;
    }
    std::size_t cut = word.find_last_of("\\/:");
    std::string base = cut == std::string::npos ? word : word.substr(cut + 1);
    while (!base.empty() && base.back() == ' ') base.pop_back();
    if (base.empty() || base == "." || base == "..") return {};
    std::string lower;
    for (char c : base) lower += ascii_lower(c);
    std::vector<std::string> names{base, lower};
    std::size_t dot = lower.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        std::string ext = lower.substr(dot);
        if (ext == ".exe" || ext == ".com" || ext == ".bat" || ext == ".cmd") names.push_back(lower.substr(0, dot));
    }
    const auto& known = known_viewers();
    for (const auto& n : names) {
        std::string l;
        for (char c : n) l += ascii_lower(c);
        if (std::find(known.begin(), known.end(), l) == known.end()) continue;
        std::string exe = find_on_path(n);
        if (!exe.empty()) return exe;
    }
    return {};
}

std::vector<std::string> pager_command() {
    if (const char* env = std::getenv("PAGER"); env && *env) {
        std::vector<std::string> words;
        std::string s = env;
        std::size_t i = 0;
        while ((i = s.find_first_not_of(" \t", i)) != std::string::npos) {
            std::size_t j = s.find_first_of(" \t", i);
            words.push_back(s.substr(i, j == std::string::npos ? std::string::npos : j - i));
            i = j;
        }
        if (!words.empty()) {
            std::string exe = find_on_path(words[0]);
            if (!exe.empty()) {
                words[0] = exe;
                return words;
            }
        }
    }
    for (const char* p : {"less", "more"}) {
        std::string exe = find_on_path(p);
        if (!exe.empty()) return {exe};
    }
    return {};
}

std::string print_file_to_utf8(std::string_view bytes) {
    std::string out, line;
    std::size_t col = 0;
    auto end_line = [&] {
        out += cp850_to_utf8(line);
        out += '\n';
        line.clear();
        col = 0;
    };
    for (char b : bytes) {
        switch (b) {
        case '\n': end_line(); break;
        case '\r': col = 0; break;
        case '\f':
            if (!line.empty()) end_line();
            col = 0;
            break;
        default:
            if (col < line.size()) {
                if (b != ' ') line[col] = b;   // overprinting: a blank erases nothing
            } else {
                line += b;
            }
            ++col;
        }
    }
    if (!line.empty()) out += cp850_to_utf8(line);
    return out;
}

void set_console_hooks(std::function<void()> suspend, std::function<void()> resume) {
    g_suspend = std::move(suspend);
    g_resume = std::move(resume);
}

int run_program(const std::string& command_line) {
    std::string line = trim(command_line);
    std::size_t sp = line.find_first_of(" \t");
    std::string word = line.substr(0, sp);
    std::string arg = sp == std::string::npos ? std::string() : trim(line.substr(sp));
    std::string file = arg.empty() ? std::string() : resolve(arg);
    if (g_headless) {
        std::cout.flush();
        std::fprintf(stdout, "VIEWER %s\n", file.c_str());
        std::fflush(stdout);
        return 0;
    }
    std::string exe = find_program(word);
    if (!exe.empty()) {
        std::vector<std::string> argv{exe};
        if (!arg.empty()) argv.push_back(file);
        return run_waited(argv);
    }
    if (arg.empty()) return -1;
    return run_pager(file);
}


bool read_regular_file(const std::string& path, std::string& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    out.clear();
    char buf[65536];
    for (;;) {
        ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        out.append(buf, static_cast<std::size_t>(r));
    }
    ::close(fd);
    return true;
}

bool safe_write_path(const std::string& host_path) {
    std::size_t slash = host_path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : host_path.substr(0, slash));
    return inside_drive(folder);
}

bool replace_file(const std::string& host_path, std::string_view bytes) {
    if (!safe_write_path(host_path)) return false;
    std::size_t slash = host_path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : host_path.substr(0, slash));
    const std::string tmp = temporary_beside(host_path);
    tos::remove_temporary(tmp.c_str());
    int fd = tos::ops().open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd < 0) return false;
    bool ok = tos::write_at(fd, bytes.data(), bytes.size(), 0) && tos::ops().fsync(fd) == 0;
    if (tos::ops().close(fd) != 0) ok = false;
    if (ok && tos::ops().rename(tmp.c_str(), host_path.c_str()) != 0) ok = false;
    if (!ok) {
        tos::remove_temporary(tmp.c_str());
        return false;
    }
    // The rename is made durable with the folder; a folder that cannot be synced leaves the new
    // file in place all the same (it is there for every reader), so that is not a failure.
    int dfd = tos::ops().open(folder.c_str(), O_RDONLY | O_DIRECTORY, 0);
    if (dfd >= 0) {
        (void)tos::ops().fsync(dfd);
        (void)tos::ops().close(dfd);
    }
    return true;
}

}  // namespace tlv::platform
