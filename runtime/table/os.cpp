// The real system behind the table store's seam (see os.h).
#include "runtime/table/os.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tlv::table::os {

int Ops::open(const char* path, int flags, int mode) {
    int fd;
    do fd = ::open(path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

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

// Open-file-description locks. l_pid must be 0 for the OFD commands. A blocking request
// (F_OFD_SETLKW) is restarted after a signal. The kernel does not detect deadlocks between OFD
// locks: the store only ever waits for its short index lock, and never while it holds another
// lock that a waiter could be holding up.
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
    while (r < 0 && errno == EINTR && wait);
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

namespace {
Ops g_real;
Ops* g_ops = &g_real;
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

std::string last_error_text() { return std::strerror(errno); }

}  // namespace tlv::table::os
