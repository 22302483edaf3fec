/*
 * Keeps pending keys in a first-in, first-out deque and hot-key handlers in a map keyed by code;
 * setting an empty handler removes the entry, and hot_key hands back a copy or an empty handler.
 */
#include "runtime/console/keyboard.h"

namespace tlv {

int Keyboard::pop() {
    if (buffer_.empty()) return 0;
    const int code = buffer_.front();
    buffer_.pop_front();
    return code;
}

void Keyboard::stuff(std::string_view text) {
    buffer_.clear();
    for (unsigned char b : text)
        if (b != 0) buffer_.push_back(b);  // 0 is "no key"
}

void Keyboard::set_hot_key(int code, HotKeyHandler handler) {
    if (handler)
        hot_keys_[code] = std::move(handler);
    else
        hot_keys_.erase(code);
}

HotKeyHandler Keyboard::hot_key(int code) const {
    const auto it = hot_keys_.find(code);
    return it == hot_keys_.end() ? HotKeyHandler{} : it->second;
}

}  // namespace tlv
