// The calculator and the converter on an amount field, driven by keys.
#include <gtest/gtest.h>

#include "ui/calculator.h"
#include "ui/context.h"
#include "ui/dialogs.h"
#include "program.h"
#include "runtime/console/console.h"
#include "runtime/form/form.h"

using namespace tlv;
using tlvtest::ProgramFixture;

namespace {

// One amount field holding `start`, with the calculator on "+" and the converter on "/"; the keys
// are typed into it; returns the field's value after the pass.
double on_amount_field(ProgramFixture& pf, double start, const std::string& keys) {
    double v = start;
    console().set_hot_key('+', F_CALCULA);
    console().set_hot_key('/', F_CALCEUR);
    pf.keys(keys);
    form().declare_at(10, 49, bind_var("MIMPORTE", v), "99,999,999.99");
    form().read();
    console().release_all_hot_keys();
    EXPECT_EQ(pf.keys_left(), 0u) << keys;
    return v;
}

}  // namespace

TEST(Calculator, Cases) {
    struct Case {
        double start;
        const char* keys;   // the last {Enter} leaves the amount field
        double result;
    };
    const Case cases[] = {
        {100, "++200{Enter}{Enter}", 300},          // the field's value is the first number
        {100, "+200{Enter}{Enter}", 200},           // typing replaces it
        {200, "+*15%+{Enter}{Enter}", 230},         // 15 % of 200 added
        {200, "+*15%-{Enter}{Enter}", 170},         // and subtracted
        {200, "+*15%{Enter}{Enter}", 30},           // the percentage alone
        {10, "+*3{Enter}{Enter}", 30},
        {10, "+/4{Enter}{Enter}", 2.5},
        {0, "+99999999.99{Enter}{Enter}", 99999999.99},   // the upper limit is accepted
        {55, "+{Esc}{Enter}", 55},                  // Esc leaves the field unchanged
        {0, "/166386{Enter}{Enter}", 1000},         // pesetas to euros
        {7, "/{Esc}{Enter}", 7},
    };
    for (const auto& c : cases) {
        ProgramFixture pf;
        EXPECT_DOUBLE_EQ(on_amount_field(pf, c.start, c.keys), c.result) << c.keys;
        EXPECT_TRUE(prog().A_VENTANA.empty()) << c.keys;   // the window is closed
    }
}

TEST(Calculator, DivisionByZeroShowsTheErrorMarkAndGoesOn) {
    ProgramFixture pf;
    double v = 50;
    console().set_hot_key('+', F_CALCULA);
    pf.keys("+/0{Enter}");
    form().declare_at(10, 49, bind_var("MIMPORTE", v), "99,999,999.99");
    // Read the state while the calculator waits for its next number: the keys run out there.
    static_cast<MemoryBackend&>(console().backend()).set_exhausted_handler([&pf] {
        EXPECT_EQ(pf.at(16, 17, 1), "E");
        EXPECT_EQ(pf.at(16, 2, 14), "          0.00");
        EXPECT_EQ(pf.at(16, 16, 1), "+");
        EXPECT_EQ(pf.at(14, 3, 13), " CALCULADORA ");
        static_cast<MemoryBackend&>(console().backend()).set_exhausted_handler({});
        pf.keys("7{Enter}");   // the calculator goes on: 0 + 7
        return key::kEnter;    // this Enter is the key being waited for: leaves the outer field later
    });
    form().read();
    EXPECT_DOUBLE_EQ(v, 7);
    console().release_all_hot_keys();
}

TEST(Calculator, ResultBeyondTheNegativeLimitIsRefused) {
    ProgramFixture pf;
    // 0 - 10,000,000 is refused with "E" and a reset; then 5 is accepted.
    EXPECT_DOUBLE_EQ(on_amount_field(pf, 0, "+-10000000{Enter}5{Enter}{Enter}"), 5);
    // -9,999,999.99 is the lowest result accepted.
    ProgramFixture pf2;
    EXPECT_DOUBLE_EQ(on_amount_field(pf2, 0, "+-9999999.99{Enter}{Enter}"), -9999999.99);
}

TEST(Calculator, DoesNothingOnACharacterField) {
    ProgramFixture pf;
    std::string s = "ABC";
    console().set_hot_key('+', F_CALCULA);
    pf.keys("+{Enter}");
    form().declare_at(10, 10, bind_var("MTEXTO", s), "XXX");
    form().read();
    EXPECT_EQ(s, "ABC");
    EXPECT_TRUE(prog().A_VENTANA.empty());
    console().release_all_hot_keys();
}

TEST(Calculator, LeavesEscPlusAndSlashInstalled) {
    ProgramFixture pf;
    double v = 1;
    console().set_hot_key('+', F_CALCULA);
    pf.keys("+2{Enter}{Enter}");
    form().declare_at(10, 49, bind_var("MIMPORTE", v), "99,999,999.99");
    form().read();
    Keyboard& k = console().keyboard();
    EXPECT_TRUE(k.has_hot_key(key::kEsc));
    EXPECT_TRUE(k.has_hot_key('+'));
    EXPECT_TRUE(k.has_hot_key('/'));
    EXPECT_FALSE(k.has_hot_key('-'));
    EXPECT_FALSE(k.has_hot_key('*'));
    EXPECT_FALSE(k.has_hot_key('%'));
    console().release_all_hot_keys();
}
