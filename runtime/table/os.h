// The table store's only contact with the operating system.
//
// Every system call the store makes on table, index and journal files (open, close, pread, pwrite,
// fsync, ftruncate, fstat, fstatfs, rename, unlink, byte-range locks) and its sleeps go
// through the object returned by os::ops(). Tests replace it with os::set_ops() to inject failures
// (a write that fails, a process that dies at the n-th call, a file system that says it is a
// network share) without touching the store.
//
// Byte-range locks are open-file-description locks (F_OFD_SETLK on Linux): they belong to the
// open file, not to the process, so two opens of one table inside the same process exclude each
// other exactly as two processes do, and closing the file or the death of the process releases
// them. The store never relies on process-owned (classic POSIX) locks, which one close() of any
// descriptor of the file would silently drop.
//
// WAITS. The store waits for a lock held by another workstation only where a wait is short by
// design (the index lock, the journal lock) and through RECLOCK/ADDREC. Every such wait goes
// through wait_lock() or the lock helpers, which poll rather than block, so that a wait that lasts
// longer than about two seconds can be told to the user (set_wait_notice) and the user knows what
// the program waits for: a suspended workstation never freezes the others silently.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>

namespace tlv::table::os {

enum class LockKind { Read, Write, Unlock };

class Ops {
public:
    virtual ~Ops() = default;
    // Each returns what the POSIX call returns (-1 and errno on failure).
    virtual int open(const char* path, int flags, int mode);
    [[nodiscard]] virtual int close(int fd);
    virtual ssize_t pread(int fd, void* buf, size_t n, off_t off);
    [[nodiscard]] virtual ssize_t pwrite(int fd, const void* buf, size_t n, off_t off);
    [[nodiscard]] virtual int fsync(int fd);
    [[nodiscard]] virtual int ftruncate(int fd, off_t size);
    virtual int fsize(int fd, off_t* size);   // fstat's st_size
    [[nodiscard]] virtual int rename(const char* from, const char* to);
    [[nodiscard]] virtual int unlink(const char* path);
    // True when something (a file, a folder, a link) has that name (lstat).
    virtual bool exists(const char* path);
    // One open-file-description lock over [start, start + len); len 0 = to the end of all offsets.
    // wait = false fails at once (EAGAIN) when another open file holds a conflicting lock.
    [[nodiscard]] virtual int lock(int fd, off_t start, off_t len, LockKind kind, bool wait);
    virtual void sleep(double seconds);
    // True when the file lives on a network file system (NFS, SMB/CIFS and the like), whose
    // clients cache data between lock operations.
    virtual bool is_network(int fd);
    // Seconds of a monotonic clock (for the length of waits).
    virtual double now();
};

// The active implementation (the real system unless a test installed another).
Ops& ops();
// Installs `o` (not owned) as the implementation; nullptr restores the real system.
void set_ops(Ops* o);

// Helpers over ops(): a full read or write of n bytes at off, retrying short transfers and EINTR.
// A row or a block is written by one pwrite; the loop only continues a transfer the system cut.
bool read_at(int fd, void* buf, size_t n, off_t off);
[[nodiscard]] bool write_at(int fd, const void* buf, size_t n, off_t off);
// Releases a byte-range lock. The system refuses an unlock only for a descriptor that is not open,
// which the store never passes: there is nothing to report.
void unlock(int fd, off_t start, off_t len);
// Removes a temporary file that a step leaves behind (its own result already told); one that
// cannot be removed is only left where it is.
void remove_temporary(const char* path);
// Reads up to n bytes; returns the count read (short at end of file) or -1.
ssize_t read_some_at(int fd, void* buf, size_t n, off_t off);
// Error text of the last failed call (strerror of errno).
std::string last_error_text();

// ---- waits for other workstations ----

// Called with a text (code page 850) naming what the program waits for when a wait has lasted
// kNoticeAfter seconds, and with "" when that wait ends. Process-wide; nothing by default.
using WaitNotice = std::function<void(const std::string& what)>;
void set_wait_notice(WaitNotice n);
void wait_notice(const std::string& what);
inline constexpr double kNoticeAfter = 2.0;

// Takes a lock that another open file may hold for a short while, waiting as long as needed:
// tried at once, then polled with growing pauses (from 0.1 ms to 20 ms). After kNoticeAfter
// seconds `what` is shown through the wait notice, and cleared once the lock is had. False on a
// system error other than contention, and (errno EINTR) when the stop check says the program is
// asked to end.
[[nodiscard]] bool wait_lock(int fd, off_t start, off_t len, LockKind kind, const std::string& what);

// Tells the waits that the program is asked to end (a signal came): they give up. None by default.
void set_stop_check(std::function<bool()> check);

// The last part of a path ("TLVDATOS.NDX"), for the texts of waits and messages.
std::string base_name(const std::string& path);

}  // namespace tlv::table::os
