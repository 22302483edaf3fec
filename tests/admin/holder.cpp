/*
 * The constructor forks a child that opens the table in its own workspace and takes the requested
 * hold. The child reports success over one pipe, then blocks reading a second pipe. The destructor
 * writes to that second pipe and waits for the child to exit.
 */
#include "holder.h"

#include <sys/wait.h>
#include <unistd.h>

#include "runtime/table/table.h"

namespace tlvtest {

Holder::Holder(const std::string& table_path, Hold how, long recno) {
    int ready[2], release[2];
    // If the pipes fail, pid_ stays -1 and holding_ stays false.
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        // Nothing of the parent's open tables: their locks must not be shared through inherited files.
        for (int fd = 3; fd < 4096; ++fd)
            if (fd != ready[1] && fd != release[0]) close(fd);
        bool ok;
        {
            tlv::table::Workspace w;
            w.select(1);
            ok = w.cur().use(table_path, "HELD",
                             how == Hold::Exclusive ? tlv::table::OpenMode::Exclusive : tlv::table::OpenMode::Shared);
            if (ok && how == Hold::Row) ok = w.cur().go_to(recno) && w.cur().lock_record();
            if (ok && how == Hold::File) ok = w.cur().lock_file();
            char c = ok ? '1' : '0';
            (void)!write(ready[1], &c, 1);
            (void)!read(release[0], &c, 1);
        }
        // _exit runs only after the workspace scope has closed the table.
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_fd_ = release[1];
    char c = '0';
    // If the child dies before writing, read sees end of file, so holding_ is false.
    holding_ = pid_ > 0 && read(ready[0], &c, 1) == 1 && c == '1';
    close(ready[0]);
}

Holder::~Holder() {
    if (release_fd_ >= 0) {
        char c = 'x';
        (void)!write(release_fd_, &c, 1);
        close(release_fd_);
    }
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
}

}  // namespace tlvtest
