// A save that cannot reach the tables (a disk gone bad under the table store) is told to the user
// on the message line, is never taken for a success, and never leaves a finished status over data
// that changed: the status fields are put back first, so a failure at any write leaves either
// everything as it was or the declaration unfinished.
#include <gtest/gtest.h>

#include <cerrno>

#include "amounts_support.h"
#include "ui/context.h"
#include "ui/tables.h"
#include "entry/balance.h"
#include "ui/declarant.h"
#include "model/records.h"
#include "program.h"
#include "runtime/table/os.h"
#include "failing_disk.h"

using namespace tlv;
using failing_disk::DiskGoneBad;
using failing_disk::Seam;
using namespace amounts_test;
using tlvtest::ProgramFixture;

namespace {

constexpr int kN = 7;

const std::string kEditFirstAndAcceptAll = "+1000{PgDn}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";

// The balance sheet as stored before the screen runs: 5.00 in every element.
void store_balance() {
    ASSERT_TRUE(model::write_amounts<tlv::model::B>(db(), kN, std::vector<model::Slots>(4, model::Slots(32, 5.0))));
}

}  // namespace

TEST(SaveFailure, EveryWriteOfTheBalanceSaveFailingInTurnIsReportedAndNeverLeavesAFinishedStatus) {
    // The save puts the status row back first, then writes the four balance rows (each through the
    // table's journal): every write failing in turn.
    int unfinished = 0;
    for (int from = 1; from <= 12; ++from) {
        SCOPED_TRACE(from);
        ProgramFixture pf;
        add_declarant(kN);   // status "L - + ": liquidated, accounts finished
        store_balance();
        F_DATOSINI(kN);
        DiskGoneBad disk(from);
        std::string shown;
        bool saved = false;
        {
            Seam seam(&disk);
            play(pf, {{kEditFirstAndAcceptAll, [&] { shown = pf.row(23); }}, {"{Enter}", {}}});
            saved = ENTRABAL();
        }
        const auto rows = model::read_amounts<tlv::model::B>(db(), kN);
        if (saved) {
            EXPECT_EQ(shown.find("ERROR"), std::string::npos) << shown;
            EXPECT_DOUBLE_EQ(rows[0][0], 1000.0);
            break;
        }
        EXPECT_NE(shown.find("¡ ERROR AL GRABAR TLV"), std::string::npos) << shown;
        EXPECT_NE(shown.find("LOS DATOS NO SE HAN GUARDADO"), std::string::npos) << shown;
        if (status_of(kN) == "L - + ") {
            // Nothing at all changed.
            EXPECT_DOUBLE_EQ(rows[0][0], 5.0);
        } else {
            EXPECT_EQ(status_of(kN), "      ");
            ++unfinished;
        }
        // The working arrays follow what the tables hold, not what was typed.
        EXPECT_DOUBLE_EQ(prog().A_ACTI1[0], rows[0][0]);
    }
    EXPECT_GE(unfinished, 1) << "a failure after the status was put back";
}

TEST(SaveFailure, ASaveThatReachesTheTablesShowsNoMessage) {
    ProgramFixture pf;
    add_declarant(kN);
    store_balance();
    F_DATOSINI(kN);
    play(pf, {{kEditFirstAndAcceptAll, {}}});
    EXPECT_TRUE(ENTRABAL());
    EXPECT_EQ(pf.row(23).find("ERROR"), std::string::npos);
    EXPECT_DOUBLE_EQ(model::read_amounts<tlv::model::B>(db(), kN)[0][0], 1000.0);
    EXPECT_EQ(status_of(kN), "      ");
}
