// The declarant as the outputs read it: its EMPRE row, its amount records row by row (a missing
// record or row reads as zeros) and its text records under their layouts, never another
// declarant's rows.
#include <gtest/gtest.h>

#include "fixture.h"
#include "model/view.h"

namespace tlv::model::testing {
namespace {

TEST(DeclarantView, ReadsTheDeclarantsOwnRowsAndZerosForWhatIsMissing) {
    TempDir dir;
    create_tables(dir.dir());
    Workspace w;
    open_tables(w, dir.dir());
    w.select(kEmpre.alias);
    for (int n : {7, 70}) {
        ASSERT_TRUE(w.cur().append_blank());
        ASSERT_TRUE(w.cur().put_num("NUMERO", n));
        ASSERT_TRUE(w.cur().put_text("NOMBRE", n == 7 ? "SIETE SL" : "SETENTA SA"));
        ASSERT_TRUE(w.cur().put_date("PERINI", Date::from_ymd(2019, 1, 1).jd));
        EXPECT_TRUE(w.cur().unlock());
    }
    ASSERT_TRUE(write_amounts(w, 7, "B ", {Slots(21, 1.0), Slots(32, 2.0)}));   // two of four rows
    ASSERT_TRUE(write_amounts(w, 70, "A6", {Slots(50, 9.0)}));
    TextRow i3(carac::I3_FIRST);
    i3.set_text("REGIME", "3");
    ASSERT_TRUE(write_texts(w, 7, "I3", {i3.str()}));

    const Declarant d;
    const DeclarantView v(w, 7, d);
    ASSERT_TRUE(v.exists());
    EXPECT_EQ(v.empre("NOMBRE"), "SIETE SL" + std::string(27, ' '));
    EXPECT_EQ(v.empre_date("PERINI"), Date::from_ymd(2019, 1, 1));
    EXPECT_TRUE(v.amounts("B ", 2).found);
    EXPECT_DOUBLE_EQ(v.amounts("B ", 2).value(32), 2.0);
    EXPECT_FALSE(v.amounts("B ", 3).found);
    EXPECT_DOUBLE_EQ(v.amounts("B ", 3).value(1), 0.0);
    EXPECT_FALSE(v.has_amounts("A6"));   // declarant 70's record is not ours
    EXPECT_EQ(v.text(carac::I3_FIRST).ch("REGIME"), '3');
    EXPECT_TRUE(v.text(carac::I3_STAFF, 1).blank());   // past the last row

    const DeclarantView none(w, 5, d);
    EXPECT_FALSE(none.exists());
    EXPECT_EQ(none.empre("NIF"), std::string(10, ' '));
}

}  // namespace
}  // namespace tlv::model::testing
