// Screen conventions and common dialogs, in process.
#include <gtest/gtest.h>

#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/settings.h"
#include "start/tlv.h"
#include "program.h"
#include "runtime/console/console.h"
#include "runtime/form/form.h"

using namespace tlv;
using tlvtest::ProgramFixture;

// A 20-character title centred over the 78 columns that start at column 1 begins at column 29.
TEST(Dialogs, CentredTitleStartsAtColumn29) {
    ProgramFixture pf;
    F_CENTRA(3, 1, 78, " MENU DE TALVERO-19 ");
    EXPECT_EQ(pf.at(3, 29, 20), " MENU DE TALVERO-19 ");
    EXPECT_EQ(pf.at(3, 28, 1), pf.at(3, 27, 1));   // nothing written before it
}

TEST(Dialogs, MenuAnswerAgainstTheAllowedList) {
    ProgramFixture pf;
    struct Case {
        const char* answer;
        const char* allowed;
        bool ok;
    };
    // With "B PEA1" and a two-character answer the codes read as "B ", "PE" and "A1", so "EA"
    // spans two codes and "P " matches none of them.
    const Case cases[] = {
        {"5", "123-", false}, {"1", "123-", true},  {"-", "123-", true},   {" ", " +-", true},
        {"+", " +-", true},   {"x", " +-", false},  {"B ", "B PEA1", true}, {"A1", "B PEA1", true},
        {"P ", "B PEA1", false}, {"EA", "B PEA1", false},   // codes are taken at steps of the answer's length
    };
    for (const auto& c : cases) {
        // Bells are counted before each call, so only the warning for this one answer is measured.
        long before = pf.bells();
        EXPECT_EQ(F_MENU(c.answer, c.allowed), c.ok) << c.answer << " in " << c.allowed;
        EXPECT_EQ(pf.bells() - before, c.ok ? 0 : 1) << c.answer;   // a refusal sounds the warning
    }
}

TEST(Dialogs, TaxNumberCheckLetter) {
    ProgramFixture pf;
    struct Case {
        std::string typed;
        std::string stored;
        bool ok;
    };
    // A number alone is right-aligned in the 10-character field and given its letter: 23 % 23 = 0
    // gives T.
    const Case cases[] = {
        {"23T       ", "       23T", true},
        {"23A       ", "       23T", false},         // corrected, refused once
        {"       23T", "       23T", true},          // the corrected text is accepted the second time
        {"14        ", "       14Z", false},         // remainder 14: Z
        {"12345678Z ", " 12345678Z", true},
        {"12345678  ", " 12345678Z", false},         // no letter typed
        {"X1234567L ", "X1234567L ", true},          // starts with a letter: unchanged
        {"B12345678 ", "B12345678 ", true},
        {"          ", "          ", true},          // blank: the screens test emptiness themselves
    };
    for (const auto& c : cases) {
        // F_NIF rewrites the field it is given, so each case works on a copy and checks both the
        // verdict and the stored text.
        std::string field = c.typed;
        EXPECT_EQ(F_NIF(field), c.ok) << c.typed;
        EXPECT_EQ(field, c.stored) << c.typed;
    }
}

TEST(Dialogs, WindowsClosedInReverseOrderLeaveTheScreenAsBefore) {
    ProgramFixture pf;
    Console& c = console();
    // Background text is written first, so the final comparison proves the windows put it back.
    c.write_at(10, 5, "texto de fondo que debe volver");
    Screen before = c.screen();
    F_ABRECUAD(5, 10, 20, 60, "PRIMERA");
    EXPECT_EQ(pf.at(6, 31, 7), "PRIMERA");   // centred in the window's title band
    F_ABRECUAD(8, 30, 22, 79, "SEGUNDA");
    EXPECT_NE(c.screen(), before);
    F_CIERCUAD();
    F_CIERCUAD();
    F_CIERCUAD();   // nothing open: harmless
    // Every cell of the 25 by 80 screen is compared, so a difference names its row and column.
    for (int r = 0; r < 25; ++r)
        for (int col = 0; col < 80; ++col) ASSERT_EQ(c.screen().at(r, col), before.at(r, col)) << r << "," << col;
    // Once all windows are closed, the list of open windows must be empty.
    EXPECT_TRUE(prog().A_VENTANA.empty());
}

TEST(Dialogs, OneKeyQuestionTakesItsAnswerOnOneKey) {
    ProgramFixture pf;
    pf.keys("5x2");   // refused, refused, taken
    EXPECT_TRUE(F_OPCION("123-"));
    // MOPCION keeps the key that was accepted.
    EXPECT_EQ(prog().MOPCION, "2");
    EXPECT_EQ(pf.at(23, 4, 27), "¿ OPCION ?   [2]  [-] Salir");
    // '-' is in the allowed list but makes F_OPCION return false.
    pf.keys("-");
    EXPECT_FALSE(F_OPCION("123-"));
    // Enter answers with a space, which " +-" allows.
    pf.keys("{Enter}");
    EXPECT_TRUE(F_CORRECTO(" +-"));
    EXPECT_EQ(prog().MOPCION, " ");
    EXPECT_EQ(pf.at(23, 4, 53), "¿ CORRECTO ?  [ ]  [+] Revisar / [-] Desechar Cambios");
}

TEST(Dialogs, NumberPromptHotKeysEndWithTheirValues) {
    ProgramFixture pf;
    struct Case {
        const char* keys;
        double value;
    };
    // Each hot key ends the read with its own value, whatever digits came before, although 999, -1
    // and 0 all lie outside the 1..998 check.
    for (const Case& c : {Case{"12+", 999}, Case{"7-", -1}, Case{"45.", 0}}) {
        double n = 5;
        console().set_hot_key('+', F_SETMENU);
        console().set_hot_key('-', F_SETMENU);
        console().set_hot_key('.', F_SETMENU);
        pf.keys(c.keys);
        form().declare_at(10, 10, bind_var("MNUMERO", n), "999", [&n] { return n >= 1 && n <= 998; });
        form().read();
        EXPECT_EQ(n, c.value) << c.keys;
        // No key is left over, so the hot key ended the read at once.
        EXPECT_EQ(pf.keys_left(), 0u);
    }
    // A character answer receives the key itself.
    std::string a = " ";
    // With a one-character "#" answer, '+' is taken as the typed text and not as a hot key.
    pf.keys("+");
    form().declare_at(10, 10, bind_var("MOPCION", a), "#");
    form().read();
    EXPECT_EQ(a, "+");
    // Released so that later tests start without hot keys.
    console().release_all_hot_keys();
}

TEST(Settings, ColourOffRepaintsTheMenuBackground) {
    ProgramFixture pf;
    // Colour must be on before the configuration screen runs.
    ASSERT_EQ(prog().mem("MMEMCOLOR"), "+");
    // Cell 10 * 80 + 10 is row 10, column 10 of the 80-column saved menu screen.
    unsigned char coloured = prog().MPANTAMENU.cells[10 * 80 + 10].attr;
    // Review, keep sound/confirmation/cursor, colour "-", keep the viewer and the PDF output; accept.
    pf.keys("+{Enter}{Enter}{Enter}-{Enter}{Enter}{Enter}{Enter}");
    ENTRAMAN_CONFIG();
    EXPECT_EQ(prog().mem("MMEMCOLOR"), "-");
    unsigned char plain = prog().MPANTAMENU.cells[10 * 80 + 10].attr;
    EXPECT_NE(coloured, plain);
    EXPECT_EQ(plain, 0x07);          // the runtime's default standard colour
    EXPECT_EQ(coloured, 0x71);       // cleared in the frame colour: blue on white
    // The live screen is repainted in the default colour as well.
    EXPECT_EQ(pf.attr(12, 40), 0x07);
}

TEST(Startup, DisplayWithoutColourRunsInDefaultColours) {
    ProgramFixture pf;
    prog().MMEM.set_text("MMEMCOLOR", "+");
    // The saved settings ask for colour before start-up.
    EXPECT_TRUE(tlv::settings_save());
    // The memory backend now reports a display that has no colour.
    static_cast<MemoryBackend&>(console().backend()).set_colour(false);
    ASSERT_TRUE(STARTUP(false));
    EXPECT_EQ(prog().mem("MMEMCOLOR"), "-");
    EXPECT_EQ(console().colours(), default_colours());
    EXPECT_EQ(prog().MPANTAMENU.cells[10 * 80 + 10].attr, 0x07);
}
