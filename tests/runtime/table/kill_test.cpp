// The kill test of the table store, short: a writer of records of three rows killed by SIGKILL and
// SIGHUP at random moments (tools/killtest has the long runs and the description).
#include <gtest/gtest.h>

#include "fixture.h"
#include "tools/killtest/killtest.h"

namespace tlv::table::testing {
namespace {

TEST(Kill, NothingTornHalfSavedOrLostAndTheTableAlwaysOpens) {
    TempDir dir;
    killtest::Options o;
    o.dir = dir.dir();
    o.runs = 24;
    o.seed = 22;
    o.max_delay_ms = 30;
    std::string log;
    killtest::Figures f = killtest::run(o, log);
    EXPECT_EQ(f.runs, o.runs);
    EXPECT_TRUE(f.clean()) << log;
    EXPECT_GT(f.killed, 0);
    EXPECT_GT(f.closed_in_order, 0);   // SIGHUP with the handler: the writer ends its save and closes
    EXPECT_GT(f.saves, 0);
}

}  // namespace
}  // namespace tlv::table::testing
