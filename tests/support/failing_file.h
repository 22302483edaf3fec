// The failure seam (runtime/table/os.h) as the output tests use it: the writes, syncs, closings or
// renames of the files whose path holds a given text fail as on a full disk or a failing drive,
// while every other file (the tables among them) is written normally; and a scope that puts the
// real system back when it ends.
#pragma once
#include <cerrno>
#include <map>
#include <string>

#include "runtime/table/os.h"

namespace failing_file {

class FileGoneBad : public tlv::table::os::Ops {
public:
    enum class At { Write, Sync, Close, Rename };
    explicit FileGoneBad(std::string part, At at = At::Write) : part_(std::move(part)), at_(at) {}
    int open(const char* path, int flags, int mode) override {
        const int fd = tlv::table::os::Ops::open(path, flags, mode);
        if (fd >= 0) names_[fd] = path;
        return fd;
    }
    ssize_t pwrite(int fd, const void* b, size_t n, off_t off) override {
        if (at_ == At::Write && hit(fd)) return fail(ENOSPC);
        return tlv::table::os::Ops::pwrite(fd, b, n, off);
    }
    int fsync(int fd) override {
        if (at_ == At::Sync && hit(fd)) return fail(EIO);
        return tlv::table::os::Ops::fsync(fd);
    }
    int close(int fd) override {
        const bool h = hit(fd);
        names_.erase(fd);
        const int r = tlv::table::os::Ops::close(fd);
        return at_ == At::Close && h ? fail(EIO) : r;
    }
    int rename(const char* from, const char* to) override {
        if (at_ == At::Rename && (named(from) || named(to))) return fail(EIO);
        return tlv::table::os::Ops::rename(from, to);
    }
    // How many calls were made to fail.
    int failures() const { return failures_; }

private:
    bool named(const std::string& path) const { return path.find(part_) != std::string::npos; }
    bool hit(int fd) const {
        auto it = names_.find(fd);
        return it != names_.end() && named(it->second);
    }
    int fail(int e) {
        ++failures_;
        errno = e;
        return -1;
    }
    std::string part_;
    At at_;
    std::map<int, std::string> names_;
    int failures_ = 0;
};

// The system calls go through `o` while the scope lasts.
struct Seam {
    explicit Seam(tlv::table::os::Ops* o) { tlv::table::os::set_ops(o); }
    ~Seam() { tlv::table::os::set_ops(nullptr); }
    Seam(const Seam&) = delete;
    Seam& operator=(const Seam&) = delete;
};

}  // namespace failing_file
