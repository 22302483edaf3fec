// Kill tests of the table store with real processes: a writer saves records of three rows (each a
// save of several rows: an update of a record's rows, or three new rows appended together) as
// fast as it can, and is killed at a random moment, by SIGKILL or SIGHUP. Then the table is opened
// and checked:
//   - it opens (a save cut short is finished by the journal);
//   - no torn row: every row is exactly what some save wrote (each row carries a checksum of its
//     own contents over about a kilobyte, so most rows cross a page boundary);
//   - no record half saved: the three rows of every record carry the same version;
//   - no committed save lost: every save the writer reported as done (through a pipe, after
//     end_save() returned true) is there, or a later one;
//   - the index holds every row with its key, in order.
// A writer killed by SIGHUP has the handler a program installs half of the time: it then stops at
// the end of the save it is making and closes its table in order.
//
// Used by the tool tlvkilltest (a hundred runs and more, with figures) and by a short test in CI.
#pragma once
#include <string>

namespace tlv::killtest {

struct Options {
    std::string dir;          // an empty folder for the table
    int runs = 100;
    unsigned seed = 1;
    int max_delay_ms = 40;    // the kill comes at a random moment up to this long after the start
};

struct Figures {
    int runs = 0;
    int killed = 0;           // the writer died of the signal
    int closed_in_order = 0;  // the writer caught SIGHUP and ended by itself
    long saves = 0;           // saves reported done, over all runs
    int open_failures = 0;
    long torn_rows = 0;
    long half_saved = 0;
    long lost_saves = 0;
    long index_mismatches = 0;
    bool clean() const { return open_failures == 0 && torn_rows == 0 && half_saved == 0 && lost_saves == 0 && index_mismatches == 0; }
};

// Runs the kill tests; `log` gets one line per run that found a fault.
Figures run(const Options& o, std::string& log);

}  // namespace tlv::killtest
