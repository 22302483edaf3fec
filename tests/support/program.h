// In-process tests of the program's screens: a fresh program directory copied from the shipped
// files, the program started (settings, tables, program-wide variables) on a console whose keys
// come from a script and whose screen can be read back.
#pragma once
#include <string>
#include <string_view>

#include "runtime/console/console.h"

namespace tlvtest {

class ProgramFixture {
public:
    ProgramFixture();
    ~ProgramFixture();
    ProgramFixture(const ProgramFixture&) = delete;
    ProgramFixture& operator=(const ProgramFixture&) = delete;

    std::string root;   // the drive root
    std::string dir;    // the program directory
    std::string path(const std::string& name) const { return dir + "/" + name; }

    // Queues keys in the notation of the key scripts ("12{Enter}{Esc}").
    void keys(std::string_view script);
    size_t keys_left() const;
    // Screen text (UTF-8) at (row, col), n characters.
    std::string at(int row, int col, int n) const;
    std::string row(int r) const { return at(r, 0, 80); }
    unsigned char attr(int row, int col) const;
    long bells() const;
};

}  // namespace tlvtest
