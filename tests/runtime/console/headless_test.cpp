/*
 * Tests the headless backend that runs a program from a key script. The script text is parsed into
 * keys and dump marks. Each untimed key wait takes the next key and prints the screen for every
 * dump mark before it, finish prints the final screen, and running out of keys prints the screen
 * and exits with code 3. Each printed screen is 25 rows of UTF-8 text, a "BELL n" line with the
 * bells since the previous printed screen, and "----"; screens_of splits these back apart.
 */
#include <unistd.h>
#include "runtime/console/headless.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "runtime/console/cp850.h"

namespace tlv {
namespace {

// Shorthand for a script item holding one key code.
ScriptItem K(int code) { return {ScriptItem::Key, code}; }
const ScriptItem kDumpItem{ScriptItem::Dump, 0};

TEST(KeyScript, ParsesKeysAndNames) {
    struct Case {
        const char* script;
        std::vector<ScriptItem> items;
    };
    // Names in braces ignore case, and "{ctrl-c}" gives 3, the same code as "{PgDn}". Line ends
    // are dropped while tab and space are keys. A "}" outside braces is an ordinary key, and
    // non-ASCII letters become their code-page byte.
    const Case cases[] = {
        {"ab", {K('a'), K('b')}},
        {"{Enter}{Esc}{PgDn}{PgUp}{Up}{Down}{Left}{Right}",
         {K(13), K(27), K(3), K(18), K(5), K(24), K(19), K(4)}},
        {"{Home}{End}{Ins}{Del}{Tab}{BS}", {K(1), K(6), K(22), K(7), K(9), K(8)}},
        {"{enter}{PGDN}", {K(13), K(3)}},
        {"{Shift-Tab}{Ctrl-Left}{Ctrl-Right}{Ctrl-W}{ctrl-c}", {K(271), K(26), K(2), K(23), K(3)}},
        {"{{}x}", {K('{'), K('}'), K('x'), K('}')}},
        {"ñÑ¿º", {K(0xA4), K(0xA5), K(0xA8), K(0xA7)}},
        {"1{Dump}2{dump}", {K('1'), kDumpItem, K('2'), kDumpItem}},
        {"a\nb\r\n{Enter}\n", {K('a'), K('b'), K(13)}},  // line ends are layout only
        {"\t ", {K(9), K(' ')}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const ScriptParse p = parse_key_script(c.script);
        EXPECT_TRUE(p.ok()) << c.script << ": " << p.error;
        EXPECT_EQ(p.items, c.items) << c.script;
    }
}

TEST(KeyScript, RejectsBadScriptsWithTheOffset) {
    struct Case {
        const char* script;
        size_t offset;
        const char* error_start;
    };
    // The offset is the byte where the bad token starts. A "{" with no "}" before the next "{" or
    // line end is unclosed, and "€" or a cut-short UTF-8 byte after "a" fails at offset 1.
    const Case cases[] = {
        {"ab{Foo}", 2, "nombre de tecla desconocido: {Foo}"},
        {"{Enter", 0, "llave sin cerrar"},
        {"x{Ent\ner}", 1, "llave sin cerrar"},
        {"{Ent{Esc}", 0, "llave sin cerrar"},
        {"{}", 0, "nombre de tecla desconocido"},
        {"{Ctrl-1}", 0, "nombre de tecla desconocido"},
        {"a€", 1, "car\xA0" "cter no representable"},
        {"a\xC3", 1, "car\xA0" "cter no representable"},
    };
    for (const auto& c : cases) {
        const ScriptParse p = parse_key_script(c.script);
        EXPECT_FALSE(p.ok()) << c.script;
        // A failed parse returns no items at all, not the part before the error.
        EXPECT_TRUE(p.items.empty()) << c.script;
        EXPECT_EQ(p.offset, c.offset) << c.script;
        EXPECT_EQ(p.error.rfind(c.error_start, 0), 0u) << c.script << ": " << p.error;
    }
}

// Parses a script the test expects to be valid, recording a failure otherwise.
std::vector<ScriptItem> script(const char* text) {
    ScriptParse p = parse_key_script(text);
    EXPECT_TRUE(p.ok()) << p.error;
    return p.items;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Splits printed output into screens (each 25 lines, a line "BELL n", then "----"); the bell
// counts go to `bells` when given.
std::vector<std::vector<std::string>> screens_of(const std::string& out, std::vector<long>* bells = nullptr) {
    // Starts with one open screen. Each "----" closes the current one, checks and strips its bell
    // line, and opens the next.
    std::vector<std::vector<std::string>> screens(1);
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line == "----") {
            std::vector<std::string>& s = screens.back();
            EXPECT_EQ(s.size(), 26u) << "a screen is 25 lines and its bell line";
            // The guard keeps pop_back off an empty screen when "----" arrives with no lines
            // before it.
            if (!s.empty()) {
                const std::string bell = s.back();
                s.pop_back();
                EXPECT_EQ(bell.rfind("BELL ", 0), 0u) << bell;
                if (bells && bell.rfind("BELL ", 0) == 0) bells->push_back(std::stol(bell.substr(5)));
            }
            screens.emplace_back();
        } else {
            screens.back().push_back(line);
        }
    }
    // Output ending in "----" leaves the last opened screen empty, and it is dropped here.
    EXPECT_TRUE(screens.back().empty()) << "output does not end with ----";
    screens.pop_back();
    return screens;
}

// Pads to the 80 columns of a rendered row; s must be at most 80 characters long.
std::string pad80(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

class HeadlessTest : public ::testing::Test {
protected:
    // The process id and test name keep each test's file apart; TearDown deletes it.
    std::string path = ::testing::TempDir() + "/headless_out_" + std::to_string(::getpid()) + "_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    void TearDown() override { std::remove(path.c_str()); }
};

// The program of the scripted runs: shows its state and asks for keys.
void scripted_program(Console& con, const std::string& path, const char* keys, int asks) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    con.set_backend(std::make_unique<HeadlessBackend>(script(keys), out));
    std::string typed;
    for (int i = 0; i < asks; ++i) {
        con.write_at(0, 0, "ask " + std::to_string(i) + " typed [" + typed + "]");
        const int k = con.inkey(0);
        // Each key is kept as a char so the next question shows what has been typed so far.
        typed += static_cast<char>(k);
    }
    // Row 0 is cleared first so the longer "ask 1 typed [a]" leaves no tail after the shorter
    // final text.
    con.clear_region(0, 0, 0, 79);
    con.write_at(0, 0, "end typed [" + typed + "]");
    con.finish();
    std::fclose(out);
}

TEST_F(HeadlessTest, DumpShowsTheScreenWhenTheNextKeyIsAskedAndFinishPrintsTheLast) {
    Console con;
    // The first {Dump} prints ask 0 before 'a' is taken, both dumps before 'b' print ask 1, and
    // finish prints the end screen: four in all.
    scripted_program(con, path, "{Dump}a{Dump}{Dump}b", 2);
    const auto screens = screens_of(read_file(path));
    ASSERT_EQ(screens.size(), 4u);
    for (const auto& s : screens) ASSERT_EQ(s.size(), 25u);
    EXPECT_EQ(screens[0][0], pad80("ask 0 typed []"));
    EXPECT_EQ(screens[1][0], pad80("ask 1 typed [a]"));
    EXPECT_EQ(screens[2][0], pad80("ask 1 typed [a]"));
    EXPECT_EQ(screens[3][0], pad80("end typed [ab]"));
    EXPECT_EQ(screens[3][24], std::string(80, ' '));
}

// Every printed screen tells the warning sounds since the screen printed before it: the dumps,
// the final screen and the screen printed when the keys run out.
TEST_F(HeadlessTest, EveryScreenCountsTheBellsSinceThePreviousOne) {
    struct Case {
        const char* keys;
        std::vector<long> bells;   // per printed screen
        int exit_code;
    };
    // The program: asks for keys, sounding the bell for every "!" typed and twice before the
    // third question.
    const Case cases[] = {
        {"{Dump}!{Dump}{Dump}!!x", {0, 1, 0, 4}, 0},   // final screen: "!!" then two before ask 3
        {"!{Dump}!", {1, 3}, 3},                       // keys out at ask 3: two more and the "!"
        {"ab{Dump}", {2, 0}, 3},                       // the two before ask 3 go to the dump
        {"", {0}, 3},
    };
    // Trace of the first case: ask 0 dumps with 0 bells and its '!' rings one. Ask 1's two dumps
    // show 1 and then 0. Ask 2 rings two, and its '!' rings one more. Ask 3 reads 'x', and finish
    // shows 4.
    for (const Case& c : cases) {
        // EXPECT_EXIT runs the block in a child process, so the exit with code 3 on an exhausted
        // script ends only that child; a script that lasts reaches exit(0).
        EXPECT_EXIT(
            {
                std::FILE* out = std::fopen(path.c_str(), "w");
                Console con;
                con.set_backend(std::make_unique<HeadlessBackend>(script(c.keys), out));
                for (int i = 0; i < 4; ++i) {
                    if (i == 2) {
                        con.bell();
                        // Writing the bell byte counts as a bell too, so ask 2 always brings two.
                        con.output("\x07");
                    }
                    con.write_at(0, 0, "ask " + std::to_string(i));
                    if (con.inkey(0) == '!') con.bell();
                }
                con.finish();
                std::fclose(out);
                std::exit(0);
            },
            ::testing::ExitedWithCode(c.exit_code), "")
            << c.keys;
        std::vector<long> bells;
        screens_of(read_file(path), &bells);
        // The file written by the child is read back here in the parent.
        EXPECT_EQ(bells, c.bells) << c.keys;
    }
}

TEST_F(HeadlessTest, ExhaustedScriptPrintsTheScreenAndExitsThreeAtOnce) {
    // 'x' and 'y' answer asks 0 and 1. Ask 2 finds no key, so the only screen printed shows it,
    // and finish is never reached.
    EXPECT_EXIT(
        {
            Console con;
            scripted_program(con, path, "xy", 5);
        },
        ::testing::ExitedWithCode(3), "");
    const auto screens = screens_of(read_file(path));
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0][0], pad80("ask 2 typed [xy]"));
}

TEST_F(HeadlessTest, TimedWaitsTakeNoScriptKeys) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    Console con;
    con.set_backend(std::make_unique<HeadlessBackend>(script("a{Dump}b"), out));
    // Timed waits, here with a positive and a negative timeout, never take a script key and return
    // 0 when nothing is buffered.
    EXPECT_EQ(con.inkey(0.01), 0);  // a lock pause: the script key stays
    EXPECT_EQ(con.inkey(-1), 0);
    EXPECT_EQ(con.inkey(0), 'a');
    EXPECT_EQ(con.inkey(0.01), 0);  // and no dump is made by a pause
    con.push_key('k');              // a buffered key is taken by a pause
    EXPECT_EQ(con.inkey(0.01), 'k');
    EXPECT_EQ(con.inkey(0), 'b');
    std::fclose(out);
    // No finish is called, so the one screen is the dump printed when 'b' was asked.
    EXPECT_EQ(screens_of(read_file(path)).size(), 1u);
}

TEST_F(HeadlessTest, RendersCodePage850AsUtf8) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    Console con;
    con.set_backend(std::make_unique<HeadlessBackend>(std::vector<ScriptItem>{}, out));
    // The box spans rows 2 to 4 across the full width, with the shading as its fill.
    con.draw_box(2, 0, 4, 79, utf8_to_cp850("╔═╗║╝═╚║░"));
    con.write_at(3, 1, utf8_to_cp850("¿Año? ñ Ñ á é í ó ú ü ç ¡ º ª"));
    con.finish();
    std::fclose(out);
    const auto screens = screens_of(read_file(path));
    ASSERT_EQ(screens.size(), 1u);
    std::string top = "╔";
    for (int i = 0; i < 78; ++i) top += "═";
    EXPECT_EQ(screens[0][2], top + "╗");
    std::string mid = "║¿Año? ñ Ñ á é í ó ú ü ç ¡ º ª";
    // The text is 29 characters after the left frame, so 49 fill cells remain before the right
    // frame at column 79.
    for (int i = 0; i < 78 - 29; ++i) mid += "░";
    EXPECT_EQ(screens[0][3], mid + "║");
}

}  // namespace
}  // namespace tlv
