// A second workstation for the tests: a real process (forked, keeping none of this process's open
// files) that opens a table and holds it — open shared, one row locked, the whole file locked, or
// open exclusively — until the holder is destroyed.
#pragma once
#include <sys/types.h>

#include <string>

namespace tlvtest {

class Holder {
public:
    enum class Hold { Open, Row, File, Exclusive };
    Holder(const std::string& table_path, Hold how, long recno = 1);
    ~Holder();
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    // True once the other process holds what it was asked to.
    bool holding() const { return holding_; }

private:
    pid_t pid_ = -1;
    int release_fd_ = -1;
    bool holding_ = false;
};

}  // namespace tlvtest
