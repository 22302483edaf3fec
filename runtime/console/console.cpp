/*
 * Routes every drawing call into the Console's Screen and then through touched(), which shows the
 * screen at once only on a live backend; other backends see it when inkey presents it before each
 * key read, or on refresh. A key read drains the Keyboard buffer before asking the backend.
 * HotKeyScope saves each key's previous handler on the single console the first time it changes
 * it, and restores it on destruction.
 */
#include "runtime/console/console.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tlv {

// Only untimed waits consume queued keys; a timed or zero wait is counted and returns 0 without
// touching the queue.
int MemoryBackend::read_key(int timeout_ms) {
    if (timeout_ms >= 0) {
        ++timed_waits_;
        return 0;
    }
    if (keys_.empty()) {
        // The handler's result is returned as the key.
        if (on_exhausted_) return on_exhausted_();
        std::fputs("MemoryBackend: a key was awaited but none is left\n", stderr);
        std::abort();
    }
    const int code = keys_.front();
    keys_.pop_front();
    return code;
}

Console::Console() : backend_(std::make_unique<MemoryBackend>()) {}
Console::~Console() = default;

void Console::set_backend(std::unique_ptr<ConsoleBackend> backend) {
    // A backend is always present afterwards, so the backend_ calls below need no null check.
    backend_ = backend ? std::move(backend) : std::make_unique<MemoryBackend>();
}

void Console::refresh() { backend_->present(screen_); }

void Console::touched() {
    if (backend_->live()) backend_->present(screen_);
}

// The screen is presented before the backend gives the terminal away, and again after it is
// retaken, so the display is current on both sides of the external program.
void Console::suspend() {
    backend_->present(screen_);
    backend_->suspend();
}

void Console::resume() {
    backend_->resume();
    backend_->present(screen_);
}

void Console::finish() { backend_->finish(screen_); }

void Console::clear_screen() {
    screen_.clear();
    touched();
}

void Console::clear_region(int top, int left, int bottom, int right) {
    screen_.clear_region(top, left, bottom, right);
    touched();
}

void Console::set_pos(int row, int col) {
    screen_.set_pos(row, col);
    touched();
}

void Console::write_at(int row, int col, std::string_view cp850, ColourPair pair) {
    screen_.write_at(row, col, cp850, pair);
    touched();
}

void Console::write_attr(int row, int col, std::string_view cp850, unsigned char attr) {
    screen_.write_attr(row, col, cp850, attr);
    touched();
}

void Console::write(std::string_view cp850, ColourPair pair) {
    screen_.write(cp850, pair);
    touched();
}

void Console::draw_box(int top, int left, int bottom, int right, std::string_view frame) {
    screen_.draw_box(top, left, bottom, right, frame);
    touched();
}

SavedRegion Console::save_region(int top, int left, int bottom, int right) const {
    return screen_.save_region(top, left, bottom, right);
}

void Console::restore_region(int top, int left, int bottom, int right, const SavedRegion& saved) {
    screen_.restore_region(top, left, bottom, right, saved);
    touched();
}

std::string Console::set_colour(std::string_view setting) { return screen_.set_colour(setting); }

int Console::set_cursor(int shape) {
    const int previous = screen_.set_cursor_shape(shape);
    touched();
    return previous;
}

void Console::ring(int times) {
    for (int i = 0; i < times; ++i) bell();
}

void Console::line_output(std::string_view cp850) {
    // console_out reports how many bell bytes the text held; they ring only after the screen has
    // been updated.
    const int bells = screen_.console_out(cp850, true);
    touched();
    ring(bells);
}

void Console::output(std::string_view cp850) {
    const int bells = screen_.console_out(cp850, false);
    touched();
    ring(bells);
}

void Console::bell() {
    ++bell_count_;
    if (bell_hook_) bell_hook_();
    backend_->bell();
}

int Console::inkey(double seconds) {
    backend_->present(screen_);
    int code = keyboard_.pop();
    // A 0 from the buffer means no buffered key, so the backend is asked in the way the sign of
    // seconds selects.
    if (code == 0) {
        if (seconds == 0) {
            while (code == 0) code = backend_->read_key(-1);
        } else if (seconds > 0) {
            // Rounds up so that any positive time waits at least 1 ms (0.0001 s gives 1, not the 0
            // that would mean no wait), and caps the wait at 2,000,000,000 ms to stay within int.
            const double ms = std::ceil(seconds * 1000.0);
            code = backend_->read_key(ms > 2e9 ? 2000000000 : static_cast<int>(ms));
        } else {
            code = backend_->read_key(0);
        }
    }
    // A timeout's 0 leaves the last key unchanged.
    if (code != 0) keyboard_.set_last_key(code);
    return code;
}

void Console::reset() {
    screen_ = Screen();
    keyboard_ = Keyboard();
    bell_count_ = 0;
    bell_hook_ = nullptr;
}

Console& console() {
    static Console instance;
    return instance;
}

HotKeyScope::HotKeyScope(std::initializer_list<int> codes, const HotKeyHandler& handler) {
    for (int c : codes) set(c, handler);
}

void HotKeyScope::remember(int code) {
    for (const auto& [c, h] : saved_)
        if (c == code) return;
    // Only the first handler seen for a code is kept, so a key set twice within one scope still
    // gets back the handler from before the scope.
    saved_.emplace_back(code, console().hot_key(code));
}

void HotKeyScope::set(int code, HotKeyHandler handler) {
    remember(code);
    console().set_hot_key(code, std::move(handler));
}

void HotKeyScope::release(int code) {
    remember(code);
    console().release_hot_key(code);
}

HotKeyScope::~HotKeyScope() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        // An empty saved handler means that the key had none, so it is released rather than set.
        if (it->second)
            console().set_hot_key(it->first, it->second);
        else
            console().release_hot_key(it->first);
    }
}

}  // namespace tlv
