// tlvkilltest [RUNS] [SEED]: kills a writer of the table store at random moments, RUNS times
// (default 100), alternately by SIGKILL and SIGHUP, and prints what the table held afterwards.
// Exit 0 when nothing was lost, torn or half saved.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "tools/killtest/killtest.h"

int main(int argc, char** argv) {
    tlv::killtest::Options o;
    if (argc > 1) o.runs = std::atoi(argv[1]);
    if (argc > 2) o.seed = static_cast<unsigned>(std::atol(argv[2]));
    char tmpl[] = "/tmp/tlvkilltest_XXXXXX";
    if (!::mkdtemp(tmpl)) return 2;
    o.dir = tmpl;
    std::string log;
    tlv::killtest::Figures f = tlv::killtest::run(o, log);
    std::fputs(log.c_str(), stdout);
    std::printf("runs %d: killed %d, closed in order after SIGHUP %d; saves reported done %ld\n"
                "table opened every time: %s; torn rows %ld; records half saved %ld; saves lost %ld; "
                "index out of step %ld\n",
                f.runs, f.killed, f.closed_in_order, f.saves, f.open_failures == 0 ? "yes" : "NO", f.torn_rows,
                f.half_saved, f.lost_saves, f.index_mismatches);
    std::string rm = std::string("rm -rf '") + tmpl + "'";
    if (std::system(rm.c_str()) != 0) return 2;
    return f.clean() ? 0 : 1;
}
