// The program's console: the screen model, the keyboard and a backend that
// shows the screen and reads keys.
//
// Everything draws into the in-memory Screen through this object; a backend
// only shows it (terminal.h) or renders it as text (headless.h). A "live"
// backend (the terminal) is shown after every drawing operation (it sends
// only the cells that changed); any backend is shown before every key read.
// Code that edits screen() directly calls refresh() to show the result.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/console/keyboard.h"
#include "runtime/console/keys.h"
#include "runtime/console/screen.h"

namespace tlv {

class ConsoleBackend {
public:
    virtual ~ConsoleBackend() = default;
    // Shows the screen, its cursor position and shape.
    virtual void present(const Screen& screen) = 0;
    // Reads one key code. timeout_ms < 0: wait without limit (must return a
    // key); 0: take a key already typed, if any; > 0: wait at most that long.
    // Returns 0 when no key came.
    virtual int read_key(int timeout_ms) = 0;
    virtual void bell() = 0;
    // Gives the terminal to an external program / takes it back.
    virtual void suspend() {}
    virtual void resume() {}
    virtual bool has_colour() const { return true; }
    // True when the screen should be shown after every drawing operation.
    virtual bool live() const { return false; }
    // The program ends normally with this screen on display.
    virtual void finish(const Screen& screen) {}
};

// Keys from a queue, shown nowhere: for tests of the modules built on the
// console. Timed waits return 0 at once (no real time passes). An untimed
// wait with the queue empty calls the exhaustion handler, whose result is
// the key returned; by default it reports on stderr and aborts, so a test
// that runs out of keys fails loudly instead of hanging.
class MemoryBackend : public ConsoleBackend {
public:
    MemoryBackend() = default;
    void add_keys(std::string_view cp850) { for (unsigned char b : cp850) keys_.push_back(b); }
    void add_key(int code) { keys_.push_back(code); }
    size_t remaining() const { return keys_.size(); }
    void set_exhausted_handler(std::function<int()> f) { on_exhausted_ = std::move(f); }
    void set_colour(bool on) { colour_ = on; }

    void present(const Screen& screen) override { ++presents_; }
    int read_key(int timeout_ms) override;
    void bell() override { ++bells_; }
    bool has_colour() const override { return colour_; }

    long presents() const { return presents_; }
    long bells() const { return bells_; }
    long timed_waits() const { return timed_waits_; }

private:
    std::deque<int> keys_;
    std::function<int()> on_exhausted_;
    bool colour_ = true;
    long presents_ = 0;
    long bells_ = 0;
    long timed_waits_ = 0;
};

class Console {
public:
    Console();
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // ---- backend
    // Replaces the backend (null selects an empty MemoryBackend).
    void set_backend(std::unique_ptr<ConsoleBackend> backend);
    ConsoleBackend& backend() { return *backend_; }
    // Shows the screen now.
    void refresh();
    // Around an external program: the terminal is given back and retaken;
    // on resume the whole screen is drawn again.
    void suspend();
    void resume();
    // The program ends normally: the backend shows (headless: prints) the
    // final screen and releases the terminal.
    void finish();

    // ---- screen
    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }
    void clear_screen();
    void clear_region(int top, int left, int bottom, int right);
    void set_pos(int row, int col);
    void write_at(int row, int col, std::string_view cp850, ColourPair pair = ColourPair::Standard);
    void write_attr(int row, int col, std::string_view cp850, unsigned char attr);
    void write(std::string_view cp850, ColourPair pair = ColourPair::Standard);
    int row() const { return screen_.row(); }
    int col() const { return screen_.col(); }
    static constexpr int max_row() { return Screen::max_row(); }
    static constexpr int max_col() { return Screen::max_col(); }
    void draw_box(int top, int left, int bottom, int right, std::string_view frame);
    SavedRegion save_region(int top, int left, int bottom, int right) const;
    void restore_region(int top, int left, int bottom, int right, const SavedRegion& saved);
    // Makes the setting current; returns the previous one (canonical text).
    std::string set_colour(std::string_view setting);
    std::string colour() const { return screen_.colours().text(); }
    const ColourSetting& colours() const { return screen_.colours(); }
    bool is_colour() const { return backend_->has_colour(); }
    // Sets the cursor shape 0-4; returns the previous one.
    int set_cursor(int shape);
    int cursor() const { return screen_.cursor_shape(); }
    // Console line output: line break, then the text; the bell byte sounds
    // the bell and writes nothing.
    void line_output(std::string_view cp850);
    // Console output without a line break; the bell byte sounds the bell.
    void output(std::string_view cp850);

    // ---- bell
    void bell();
    long bell_count() const { return bell_count_; }
    // Called at every bell, besides the backend's sound.
    void set_bell_hook(std::function<void()> hook) { bell_hook_ = std::move(hook); }

    // ---- keyboard
    // seconds == 0: wait until a key is pressed; > 0: a key pressed within
    // that time, or 0 after it; < 0: a key already typed, or 0 at once.
    // Keys already in the buffer come first. The last key is updated when a
    // key is returned.
    int inkey(double seconds);
    // The input engine's key read (an untimed wait).
    int read_key() { return inkey(0); }
    int last_key() const { return keyboard_.last_key(); }
    void set_last_key(int code) { keyboard_.set_last_key(code); }
    void set_hot_key(int code, HotKeyHandler handler) { keyboard_.set_hot_key(code, std::move(handler)); }
    void release_hot_key(int code) { keyboard_.release_hot_key(code); }
    void release_all_hot_keys() { keyboard_.release_all_hot_keys(); }
    HotKeyHandler hot_key(int code) const { return keyboard_.hot_key(code); }
    // Empties the key buffer and queues the bytes of the text as keys.
    void stuff_keyboard(std::string_view cp850) { keyboard_.stuff(cp850); }
    // Queues one key as if pressed.
    void push_key(int code) { keyboard_.push(code); }
    Keyboard& keyboard() { return keyboard_; }

    // Resets screen, keyboard and bell count (not the backend): for tests.
    void reset();

private:
    void touched();
    void ring(int times);

    Screen screen_;
    Keyboard keyboard_;
    std::unique_ptr<ConsoleBackend> backend_;
    long bell_count_ = 0;
    std::function<void()> bell_hook_;
};

// The program's single console.
Console& console();

// Hot keys installed for a scope: when the scope ends, every key it set gets back the handler it
// had before (or none), whatever way the scope is left.
class HotKeyScope {
public:
    HotKeyScope() = default;
    HotKeyScope(std::initializer_list<int> codes, const HotKeyHandler& handler);
    HotKeyScope(const HotKeyScope&) = delete;
    HotKeyScope& operator=(const HotKeyScope&) = delete;
    ~HotKeyScope();
    // Installs the handler for the key (remembering the key's handler before the scope).
    void set(int code, HotKeyHandler handler);
    // The key has no handler until the scope ends (or it is set again).
    void release(int code);

private:
    void remember(int code);
    std::vector<std::pair<int, HotKeyHandler>> saved_;
};

}  // namespace tlv
