// The table store's failure seam as the screen tests use it: a disk that goes bad from a given
// write on, and a scope that puts the store's system calls back when it ends.
#pragma once
#include <cerrno>

#include "runtime/table/os.h"

namespace failing_disk {

// From the n-th write of a table or index on, every write fails with EIO.
class DiskGoneBad : public tlv::table::os::Ops {
public:
    explicit DiskGoneBad(int from) : from_(from) {}
    ssize_t pwrite(int fd, const void* b, size_t n, off_t off) override {
        if (++writes_ >= from_) {
            errno = EIO;
            return -1;
        }
        return tlv::table::os::Ops::pwrite(fd, b, n, off);
    }
    int writes() const { return writes_; }

private:
    int from_, writes_ = 0;
};

// The store's system calls go through `o` while the scope lasts.
struct Seam {
    explicit Seam(tlv::table::os::Ops* o) { tlv::table::os::set_ops(o); }
    ~Seam() { tlv::table::os::set_ops(nullptr); }
};

}  // namespace failing_disk
