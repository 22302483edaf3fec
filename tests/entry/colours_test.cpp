// Colours of the amount screens in colour mode: computed rows in the title colours, fields in
// the colours of fields not being edited, and the result of the year on the equity screen in the
// normal colours, like its caption.
#include <gtest/gtest.h>

#include "amounts_support.h"
#include "ui/context.h"
#include "entry/balance.h"
#include "program.h"

using namespace tlv;
using namespace amounts_test;

TEST(BalanceColours, TheResultOfTheYearIsShownInTheNormalColours) {
    tlvtest::ProgramFixture pf;
    prog().MMEM.set_text("MMEMCOLOR", "+");
    add_declarant(7);
    unsigned char caption = 0, result = 0, total = 0, field = 0;
    play(pf, {{"{Enter}{Enter}{Enter}{Enter}",   // screens 1 to 4 accepted: screen 5 is shown
               [&] {
                   caption = pf.attr(11, 5);
                   result = pf.attr(11, 58);
                   total = pf.attr(6, 58);   // a computed row
                   field = pf.attr(10, 58);  // an entered row
               }},
              {"{Enter}{Enter}{Enter}", {}}});
    ENTRABAL();
    EXPECT_EQ(result, caption);
    EXPECT_NE(result, total);
    EXPECT_NE(result, field);
}
