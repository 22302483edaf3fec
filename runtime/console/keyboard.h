// The keyboard state: the buffer of pending key codes, the last key read and
// the hot-key table. Reading keys from a device is the console's business
// (console.h); this class only keeps the state.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "runtime/console/keys.h"

namespace tlv {

// Called with the name of the running routine, its line and the name of the
// field being edited.
using HotKeyHandler = std::function<void(const std::string& proc, int line, const std::string& var)>;

class Keyboard {
public:
    // Queues a key as if it had been pressed.
    void push(int code) { buffer_.push_back(code); }
    // Takes the oldest pending key; 0 when none.
    int pop();
    bool pending() const { return !buffer_.empty(); }
    size_t pending_count() const { return buffer_.size(); }
    void clear() { buffer_.clear(); }

    // Empties the buffer and queues the bytes of the text (code page 850) as
    // key presses (zero bytes are skipped: 0 means "no key").
    void stuff(std::string_view text);

    int last_key() const { return last_key_; }
    void set_last_key(int code) { last_key_ = code; }

    // Hot keys. Only the input engine consults them; a plain wait for a key
    // does not. hot_key returns a copy (empty when none is set), so a handler
    // may release or replace itself while it runs.
    void set_hot_key(int code, HotKeyHandler handler);
    void release_hot_key(int code) { hot_keys_.erase(code); }
    void release_all_hot_keys() { hot_keys_.clear(); }
    HotKeyHandler hot_key(int code) const;
    bool has_hot_key(int code) const { return hot_keys_.count(code) != 0; }

private:
    std::deque<int> buffer_;
    int last_key_ = 0;
    std::map<int, HotKeyHandler> hot_keys_;
};

}  // namespace tlv
