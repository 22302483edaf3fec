/*
 * Checks how Console serves keys, bells and screen updates over a MemoryBackend. Keys pushed into
 * the console's own buffer are handed out before any key the backend holds, and a timed wait takes
 * only buffered keys. Stuffed text replaces the buffer, hot keys are only looked up, and bell
 * bytes count as bells without taking a cell.
 */
#include "runtime/console/console.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace tlv {
namespace {

class ConsoleTest : public ::testing::Test {
protected:
    ConsoleTest() {
        auto b = std::make_unique<MemoryBackend>();
        // Ownership moves into con; the raw pointer is kept only to feed device keys and read the
        // backend's counters.
        backend = b.get();
        con.set_backend(std::move(b));
    }
    Console con;
    MemoryBackend* backend;
};

TEST_F(ConsoleTest, KeyPressedWhileNothingWaitsIsReadByTheNextWait) {
    con.push_key('A');            // typed during some drawing
    backend->add_key('B');        // typed at the device
    EXPECT_EQ(con.inkey(0.5), 'A');  // a timed wait takes the buffered key at once
    EXPECT_EQ(con.last_key(), 'A');
    // Zero timed waits at the backend shows that the buffered 'A' answered the 0.5 wait without
    // asking the device.
    EXPECT_EQ(backend->timed_waits(), 0);
    EXPECT_EQ(con.inkey(0), 'B');
    EXPECT_EQ(con.last_key(), 'B');
}

TEST_F(ConsoleTest, TimedWaitWithoutKeyReturnsZeroAndKeepsLastKey) {
    con.push_key(key::kEnter);
    con.inkey(0);
    backend->add_key('x');
    // With nothing buffered the timed wait returns 0, keeps Enter from the earlier wait as the
    // last key and leaves the device key untouched.
    EXPECT_EQ(con.inkey(0.5), 0);
    EXPECT_EQ(con.last_key(), key::kEnter);
    EXPECT_EQ(backend->remaining(), 1u);  // the device key is for an untimed wait
    EXPECT_EQ(con.inkey(0), 'x');
}

TEST_F(ConsoleTest, StuffKeyboardEmptiesTheBufferAndQueuesTheText) {
    con.push_key('X');
    // The earlier 'X' is discarded. "\r" comes back as Enter, the byte 0xA4 comes back as its own
    // code, and the device key 'z' comes only after all the stuffed text.
    con.stuff_keyboard("1\r\xA4");
    backend->add_key('z');
    std::vector<int> got;
    for (int i = 0; i < 4; ++i) got.push_back(con.inkey(0));
    EXPECT_EQ(got, (std::vector<int>{'1', key::kEnter, 0xA4, 'z'}));
    // Empty text still empties the buffer.
    con.stuff_keyboard("");
    EXPECT_FALSE(con.keyboard().pending());
}

TEST_F(ConsoleTest, HotKeysAreOnlyLookedUpNeverRunByAWait) {
    std::vector<std::tuple<std::string, int, std::string>> calls;
    con.set_hot_key('+', [&](const std::string& p, int l, const std::string& v) { calls.emplace_back(p, l, v); });
    con.set_hot_key('-', [&](const std::string&, int, const std::string&) { con.release_hot_key('-'); });
    con.push_key('+');
    EXPECT_EQ(con.inkey(0), '+');
    EXPECT_TRUE(calls.empty());
    const HotKeyHandler h = con.hot_key('+');
    ASSERT_TRUE(h);
    h("F_DECLARA", 12, "MNUMERO");
    EXPECT_EQ(calls, (decltype(calls){{"F_DECLARA", 12, "MNUMERO"}}));
    // A handler may release itself while it runs.
    const HotKeyHandler minus = con.hot_key('-');
    // minus is a local copy of the handler, so it can run to its end after releasing its own key.
    minus("P", 1, "V");
    EXPECT_FALSE(con.hot_key('-'));
    con.release_hot_key('+');
    EXPECT_FALSE(con.hot_key('+'));
    EXPECT_FALSE(con.hot_key('/'));
}

TEST_F(ConsoleTest, BellCharacterSoundsBellAndWritesNothing) {
    int hooked = 0;
    con.set_bell_hook([&] { ++hooked; });
    con.set_pos(3, 0);
    // Row 3 gets "ab" with no cell for the bell. line_output moves to row 4 first, its two bells
    // write nothing there, and "c" then lands at column 0.
    con.output("a\ab");
    con.line_output("\a\a");
    con.output("c");
    EXPECT_EQ(con.screen().text_at(3, 0, 3), "ab ");
    EXPECT_EQ(con.screen().text_at(4, 0, 2), "c ");
    // Each of the three bells reaches the counter, the hook and the backend.
    EXPECT_EQ(con.bell_count(), 3);
    EXPECT_EQ(hooked, 3);
    EXPECT_EQ(backend->bells(), 3);
}

TEST_F(ConsoleTest, ScreenIsShownBeforeEveryKeyWait) {
    const long before = backend->presents();
    backend->add_key('a');
    con.inkey(0);
    // One present per inkey call, even though the key was already waiting at the device.
    EXPECT_EQ(backend->presents(), before + 1);
    EXPECT_TRUE(con.is_colour());
    // is_colour follows the backend's current setting, as the change after set_colour(false)
    // shows.
    backend->set_colour(false);
    EXPECT_FALSE(con.is_colour());
}

// console() hands back the same object on every call.
TEST(ConsoleGlobal, OneConsoleForTheProgram) { EXPECT_EQ(&console(), &console()); }

}  // namespace
}  // namespace tlv
