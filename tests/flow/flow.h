// Flow tests: the whole program driven through tlvkeys in a temporary drive root.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "model/layouts.h"
#include "runtime/table/table.h"

namespace flow {

// One dumped screen: 25 rows of 80 characters (UTF-8) and the warning sounds heard since the
// screen printed before it.
struct ScreenDump {
    std::vector<std::string> rows;
    long bells = -1;   // -1 when the dump had no line "BELL n"
    // The characters at (row, col), n of them (counted as characters, not bytes).
    std::string at(int row, int col, int n) const;
    std::string row(int r) const { return rows.at(r); }
    bool contains(const std::string& text) const;
};

struct Run {
    int status = -1;
    std::vector<ScreenDump> screens;   // every {Dump} and the final screen, in order
    std::vector<std::string> lines;    // other output lines (VIEWER ...)
    std::string err;                   // standard error
    const ScreenDump& last() const { return screens.back(); }
};

// A fresh drive root with the program directory TLV19 copied from the shipped files.
class Install {
public:
    Install();
    ~Install();
    std::string root;   // the drive root
    std::string dir;    // the program directory
    std::string path(const std::string& name) const { return dir + "/" + name; }
    bool exists(const std::string& name) const;
    std::string read(const std::string& name) const;
    void write(const std::string& name, const std::string& bytes) const;
    // Opens one of the program's tables with its index under the program's alias.
    bool open_table(tlv::table::Workspace& ws, const tlv::model::TableDef& t) const;
    // Runs tlvkeys on the program directory with the key script.
    Run run(const std::string& keys) const;
};

// Another workstation that reserves a declarant through the program's own reservation: a forked
// process (keeping none of this process's open files) that opens EMPRE with its index, waits at the
// gate when one is given, reserves, tells what it found, and then holds the reservation until it
// is told to release it in order, until the test lets it go (as a workstation switched off: the
// mark stays, its locks go), or until it is killed.
class Reserver {
public:
    // `gate`: a pipe's read end; the reservation is tried once a byte can be read from it.
    Reserver(const Install& in, int numero, int gate = -1);
    ~Reserver();   // lets the process go (without releasing) unless it ended, and waits for it
    Reserver(const Reserver&) = delete;
    Reserver& operator=(const Reserver&) = delete;
    pid_t pid() const { return pid_; }
    // What the reservation found: the value of tlv::model::Pick, -1 when the process failed.
    int pick();
    // Releases the reservation in order (the declaration menu left) and waits for the end.
    bool release();
    // Sends the signal; SIGKILL also waits for the end.
    void signal(int sig);

private:
    pid_t pid_ = -1;
    int result_fd_ = -1, release_fd_ = -1;
    int pick_ = -2;
    bool ended_ = false;
};

// Keys that go from the start-up screen to the main menu.
inline const char* kToMenu = "{Enter}";
// Keys that leave the program from the main menu.
inline const char* kLeave = "-+";

}  // namespace flow
