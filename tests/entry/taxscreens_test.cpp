// The tax screens in process: the liquidation's guard on the balance sheets, the liquidated mark
// written only after the last step is saved, the write-backs into the deduction records that exist,
// and the deduction screens' save only after an editable pass.
#include <gtest/gtest.h>

#include <cerrno>

#include "amounts_support.h"
#include "app/context.h"
#include "app/tables.h"
#include "entry/declarant.h"
#include "entry/taxdata.h"
#include "model/records.h"
#include "model/slots.h"
#include "program.h"
#include "runtime/table/os.h"

using namespace tlv;
using namespace amounts_test;
using tlvtest::ProgramFixture;

namespace {

constexpr int kN = 12;

model::Slots slots(std::initializer_list<std::pair<int, double>> values) {
    model::Slots s(model::kAmountSlots, 0.0);
    for (const auto& [k, v] : values) model::at(s, k) = v;
    return s;
}

// The declarant, current (MNUMERO, MREGISLIS), with the given status and records, loaded.
void declarant(const std::string& estado, const std::vector<std::pair<std::string, model::Slots>>& records) {
    add_declarant(kN, estado);
    prog().MREGISLIS = db().cur().recno();
    for (const auto& [type, s] : records) ASSERT_TRUE(model::write_amounts(db(), kN, type, {s}));
    ASSERT_TRUE(F_DATOSINI(kN));
}

model::AmountRow row(const std::string& type) { return model::read_amount_row(db(), kN, type); }

// From the n-th write of a table or index on, every write fails with EIO.
class DiskGoneBad : public table::os::Ops {
public:
    explicit DiskGoneBad(int from) : from_(from) {}
    ssize_t pwrite(int fd, const void* b, size_t n, off_t off) override {
        if (++writes_ >= from_) {
            errno = EIO;
            return -1;
        }
        return table::os::Ops::pwrite(fd, b, n, off);
    }

private:
    int from_, writes_ = 0;
};

struct Seam {
    explicit Seam(table::os::Ops* o) { table::os::set_ops(o); }
    ~Seam() { table::os::set_ops(nullptr); }
};

}  // namespace

// A balance sheet that does not square stops the liquidation before anything is written: the
// declaration keeps its mark, no step record appears.
TEST(TaxScreens, TheLiquidationDoesNotStartOnAnUnbalancedBalanceSheet) {
    ProgramFixture pf;
    declarant("L ", {{"B ", slots({{1, 1000}})}, {"A6", slots({{model::A6_BASE, 50000}})}});
    std::string shown;
    play(pf, {{"", [&] { shown = pf.row(23); }}, {"{Enter}", {}}});
    EXPECT_TRUE(F_TLVLIQUI());
    EXPECT_NE(shown.find("¡ BALANCE EJERCICIO ACTUAL CON DESCUADRE ! ... "), std::string::npos) << shown;
    EXPECT_EQ(status_of(kN).substr(0, 2), "L ");
    for (const char* type : {"L1", "L2", "L4", "L7", "L5"}) EXPECT_FALSE(row(type).found) << type;
}

// The last step saved: the liquidated mark follows. Any write of that save failing is reported and
// never leaves the mark over a result that was not stored.
TEST(TaxScreens, TheLiquidatedMarkOnlyFollowsASavedResult) {
    // Every write failing in turn, until the save reaches the tables.
    int failing_points = 0;
    for (int from = 1; from <= 10; ++from) {
        SCOPED_TRACE(from);
        ProgramFixture pf;
        // A previous liquidation: result 9,999.00; an amount added since: the new result is 500.00.
        declarant("L ", {{"L5", slots({{13, 500}, {19, 9999}})}});
        DiskGoneBad disk(from);
        std::string shown;
        bool saved = false;
        {
            Seam seam(&disk);
            play(pf, {{"{Enter}", [&] { shown = pf.row(23); }}, {"{Enter}", {}}});
            saved = F_LIQUI(5);
        }
        const double result = row("L5").value(19);
        const std::string estado = status_of(kN).substr(0, 2);
        if (saved) {
            EXPECT_EQ(shown.find("ERROR"), std::string::npos) << shown;
            EXPECT_DOUBLE_EQ(result, 500);
            EXPECT_EQ(estado, "L ");
        } else {
            EXPECT_NE(shown.find("¡ ERROR AL GRABAR TLV"), std::string::npos) << shown;
            // Either nothing was written (the previous liquidation stands whole), or the table's
            // journal finished the whole save, or the declaration is no longer liquidated.
            if (estado == "L ") {
                EXPECT_TRUE(result == 9999 || result == 500) << result;
            }
        }
        if (saved) break;
        ++failing_points;
    }
    EXPECT_GE(failing_points, 3) << "the status back to unfinished, the record and the mark";
}

// The whole sequence over a declarant with a pending-reductions record D7 and no D8 nor D1-D4:
// step 2 writes the applied amount back into D7 and creates nothing; the distribution after step 3
// creates nothing either.
TEST(TaxScreens, WriteBacksOnlyIntoTheDeductionRecordsThatExist) {
    ProgramFixture pf;
    declarant("  ", {{"A6", slots({{model::A6_BASE, 100000}})}, {"D7", slots({{model::D7_PENDING_FIRST, 4000}})}});
    EXPECT_DOUBLE_EQ(prog().A_DEDUC[model::DEDUC_D7_PENDING - 1], 4000);
    play(pf, {{"{Enter}{Enter}{Enter}{Enter}{Enter}", {}}});
    EXPECT_TRUE(F_TLVLIQUI());
    EXPECT_DOUBLE_EQ(row("L2").value(model::L2_BROUGHT[0].slot + model::L2_APPLIED_OF), 4000);
    const model::AmountRow d7 = row("D7");
    EXPECT_DOUBLE_EQ(d7.value(model::D7_APPLIED_1), 4000);
    EXPECT_DOUBLE_EQ(d7.value(model::D7_PENDING_FIRST), 4000);   // the rest of the record as it was
    for (const char* type : {"D1", "D2", "D3", "D4", "D8"}) EXPECT_FALSE(row(type).found) << type;
    EXPECT_DOUBLE_EQ(row("L5").value(model::L5_STATE_RESULT), 21000);
    EXPECT_EQ(status_of(kN).substr(0, 2), "L ");
}

// A deduction screen accepted as shown changes nothing; accepted after an editable pass it stores
// the record, refreshes the totals and raises the flags of its lines, and the declaration is no
// longer liquidated.
TEST(TaxScreens, ADeductionScreenSavesOnlyAfterAnEditablePass) {
    ProgramFixture pf;
    declarant("L ", {});
    Program& p = prog();
    const std::vector<double> before = p.A_DEDUC;
    play(pf, {{"{Enter}", {}}});
    EXPECT_TRUE(F_DEDUC(3));
    EXPECT_FALSE(row("D3").found);
    EXPECT_EQ(p.A_DEDUC, before);
    EXPECT_EQ(p.M_REGDEDU[5], " ");
    EXPECT_EQ(status_of(kN).substr(0, 2), "L ");

    // The first pair of lines, then the second group left as it is.
    play(pf, {{"+1000{Enter}250{PgDn}{PgDn}{Enter}", {}}});
    EXPECT_TRUE(F_DEDUC(3));
    EXPECT_DOUBLE_EQ(row("D3").value(1), 1000);
    EXPECT_DOUBLE_EQ(row("D3").value(2), 250);
    EXPECT_DOUBLE_EQ(p.A_DEDUC[model::DEDUC_NO_LIMIT_1 - 1], 1250);
    EXPECT_EQ(p.M_REGDEDU[5], "+");   // M_REGDEDU6
    EXPECT_EQ(p.M_REGDEDU[1], " ");   // M_REGDEDU2: no line of the second group
    EXPECT_EQ(status_of(kN).substr(0, 2), "  ");
}

// A cooperative's negative tax amounts: their own total, and no flag of the other pages.
TEST(TaxScreens, ACooperativesPendingAmountsRaiseNoOtherPagesFlag) {
    ProgramFixture pf;
    declarant("  ", {});
    Program& p = prog();
    p.M_REGTRIBU = "4";
    play(pf, {{"+700{PgDn}{Enter}", {}}});
    EXPECT_TRUE(F_DEDUC(5));
    EXPECT_DOUBLE_EQ(row("D5").value(model::D5_COOP_TOTAL), 700);
    EXPECT_DOUBLE_EQ(row("D5").value(model::D5_BASES_TOTAL), 0);
    EXPECT_EQ(p.M_REGDEDU[0], " ");   // M_REGDEDU1
    EXPECT_EQ(p.M_REGDEDU[6], " ");   // M_REGDEDU7 keeps its meaning: the reserves of the adjustments
}

// The sixth adjustment screen refuses an offset above what is pending: the field shows the pending
// total and keeps the cursor; the next confirmation takes it.
TEST(TaxScreens, AnOffsetAbovePendingIsRefusedOnTheScreen) {
    ProgramFixture pf;
    declarant("  ", {{"PE", slots({{model::PE_DIST_FIRST, 1000000}})},
                     {"D5", slots({{1, 500000}, {model::D5_BASES_TOTAL, 500000}})}});
    auto enters = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "{Enter}";
        return s;
    };
    // Screens 1-5 accepted; on the sixth, past slots 15, 16, 18, 20, 3, 29, 41, 5 and 6.
    const std::string to_the_offset = enters(5) + "+" + enters(9);
    std::string field, offset;
    play(pf, {{to_the_offset + "600000{Enter}",
               [&] {
                   field = pf.at(16, 49, 12);
                   offset = pf.at(15, 66, 12);
               }},
              {"{Enter}{PgDn}{Enter}", {}}});
    EXPECT_TRUE(F_TLVAJUST());
    EXPECT_EQ(field, "  500,000.00");
    EXPECT_EQ(offset, "  500,000.00");
    EXPECT_DOUBLE_EQ(row("A6").value(model::A6_OFFSET_REQUEST), 500000);
    EXPECT_DOUBLE_EQ(row("A6").value(model::A6_BASE), 500000);
}
