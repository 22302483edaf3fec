// The real system behind the table store's seam (see os.h).
#include "runtime/table/os.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace tlv::table::os {

int Ops::open(const char* path, int flags, int mode) {
    int fd;
    do fd = ::open(path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// close() may report an error that a network file system found while writing back; the caller
// gets it. It is never retried: the descriptor is gone whatever the result.
int Ops::close(int fd) { return ::close(fd); }

ssize_t Ops::pread(int fd, void* buf, size_t n, off_t off) { return ::pread(fd, buf, n, off); }

ssize_t Ops::pwrite(int fd, const void* buf, size_t n, off_t off) { return ::pwrite(fd, buf, n, off); }

// fsync flushes the file's data and metadata; on a shared file system it is also the point at
// which the server holds our writes.
int Ops::fsync(int fd) { return ::fsync(fd); }

int Ops::ftruncate(int fd, off_t size) { return ::ftruncate(fd, size); }

int Ops::fsize(int fd, off_t* size) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return -1;
    *size = st.st_size;
    return 0;
}

int Ops::rename(const char* from, const char* to) { return ::rename(from, to); }

int Ops::unlink(const char* path) { return ::unlink(path); }

bool Ops::exists(const char* path) {
    struct stat st;
    return ::lstat(path, &st) == 0;
}

// Open-file-description locks. l_pid must be 0 for the OFD commands. A blocking request
// (F_OFD_SETLKW) is restarted after a signal. The kernel does not detect deadlocks between OFD
// locks: the store waits only in the order append lock, index lock, journal lock, and never for a
// row or file lock while it holds one of those.
int Ops::lock(int fd, off_t start, off_t len, LockKind kind, bool wait) {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = kind == LockKind::Read ? F_RDLCK : kind == LockKind::Write ? F_WRLCK : F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    fl.l_pid = 0;
    int r;
    do r = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
    while (r < 0 && errno == EINTR);
    return r;
}

void Ops::sleep(double seconds) {
    if (seconds <= 0) return;
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = static_cast<long>((seconds - static_cast<double>(ts.tv_sec)) * 1e9);
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// The magic numbers of the network file systems whose clients keep a cache of their own.
bool Ops::is_network(int fd) {
    struct statfs s;
    if (::fstatfs(fd, &s) != 0) return false;
    switch (static_cast<unsigned long>(s.f_type)) {
    case 0x6969:       // NFS
    case 0x517B:       // SMB
    case 0xFF534D42:   // CIFS
    case 0xFE534D42:   // SMB2
    case 0x01021997:   // 9P
    case 0x00C36400:   // Ceph
    case 0x0BD00BD0:   // Lustre
    case 0x5346414F:   // AFS
    case 0x73757245:   // Coda
        return true;
    default: return false;
    }
}

double Ops::now() {
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

namespace {
Ops g_real;
Ops* g_ops = &g_real;
WaitNotice g_notice;
std::function<bool()> g_stop_check;
}  // namespace

Ops& ops() { return *g_ops; }
void set_ops(Ops* o) { g_ops = o ? o : &g_real; }

bool read_at(int fd, void* buf, size_t n, off_t off) {
    char* p = static_cast<char*>(buf);
    while (n > 0) {
        ssize_t r = ops().pread(fd, p, n, off);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            if (r == 0) errno = EIO;   // the file ends before the bytes we need
            return false;
        }
        p += r;
        n -= static_cast<size_t>(r);
        off += r;
    }
    return true;
}

bool write_at(int fd, const void* buf, size_t n, off_t off) {
    const char* p = static_cast<const char*>(buf);
    while (n > 0) {
        ssize_t r = ops().pwrite(fd, p, n, off);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            if (r == 0) errno = EIO;
            return false;
        }
        p += r;
        n -= static_cast<size_t>(r);
        off += r;
    }
    return true;
}

ssize_t read_some_at(int fd, void* buf, size_t n, off_t off) {
    char* p = static_cast<char*>(buf);
    size_t got = 0;
    while (got < n) {
        ssize_t r = ops().pread(fd, p + got, n - got, off + static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

void unlock(int fd, off_t start, off_t len) { (void)ops().lock(fd, start, len, LockKind::Unlock, false); }

void remove_temporary(const char* path) {
    const int saved = errno;   // the error of the step that failed stays the one told
    (void)ops().unlink(path);
    errno = saved;
}

std::string last_error_text() { return std::strerror(errno); }

void set_wait_notice(WaitNotice n) { g_notice = std::move(n); }

void set_stop_check(std::function<bool()> check) { g_stop_check = std::move(check); }

void wait_notice(const std::string& what) {
    if (g_notice) g_notice(what);
}

bool wait_lock(int fd, off_t start, off_t len, LockKind kind, const std::string& what) {
    if (ops().lock(fd, start, len, kind, false) == 0) return true;
    if (errno != EAGAIN && errno != EACCES) return false;
    const double t0 = ops().now();
    double pause = 0.0001;
    bool told = false;
    for (;;) {
        ops().sleep(pause);
        if (pause < 0.02) pause *= 2;
        if (ops().lock(fd, start, len, kind, false) == 0) break;
        if (errno != EAGAIN && errno != EACCES) {
            if (told) wait_notice("");
            return false;
        }
        if (g_stop_check && g_stop_check()) {
            if (told) wait_notice("");
            errno = EINTR;
            return false;
        }
        if (!told && ops().now() - t0 >= kNoticeAfter) {
            told = true;
            wait_notice(what);
        }
    }
    if (told) wait_notice("");
    return true;
}

std::string base_name(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace tlv::table::os
