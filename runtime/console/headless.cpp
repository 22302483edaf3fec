/*
 * Turns a UTF-8 key script into ScriptItems and plays them through HeadlessBackend.
 * parse_key_script resolves brace names through key_of_name and plain characters through the code
 * page 850 codec, returning no items at all on the first error. The backend keeps the last
 * presented screen, hands script keys only to untimed reads, and prints the screen at each Dump,
 * when the script runs out and at finish.
 */
#include "runtime/console/headless.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>
#include <thread>

#include "runtime/console/cp850.h"
#include "runtime/console/keys.h"

namespace tlv {
namespace {

struct KeyName {
    const char* name;
    int code;
};

constexpr KeyName kKeyNames[] = {
    {"enter", key::kEnter},         {"esc", key::kEsc},          {"pgdn", key::kPgDn},
    {"pgup", key::kPgUp},           {"up", key::kUp},            {"down", key::kDown},
    {"left", key::kLeft},           {"right", key::kRight},      {"home", key::kHome},
    {"end", key::kEnd},             {"ins", key::kIns},          {"del", key::kDel},
    {"tab", key::kTab},             {"bs", key::kBackspace},     {"shift-tab", key::kShiftTab},
    {"ctrl-left", key::kCtrlLeft},  {"ctrl-right", key::kCtrlRight},
};

// Only ASCII letters are lowered, which is enough for the ASCII key names.
std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& ch : out)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return out;
}

// Key code of a brace name; -1 for Dump; 0 when unknown.
int key_of_name(std::string_view name) {
    const std::string n = lower(name);
    if (n == "dump") return -1;
    for (const auto& k : kKeyNames)
        if (n == k.name) return k.code;
    // "ctrl-" followed by one letter gives that letter's control code: "Ctrl-C" gives 3, "ctrl-z"
    // gives 26.
    if (n.size() == 6 && n.compare(0, 5, "ctrl-") == 0 && n[5] >= 'a' && n[5] <= 'z') return n[5] - 'a' + 1;
    return 0;
}

}  // namespace

ScriptParse parse_key_script(std::string_view s) {
    ScriptParse result;
    size_t pos = 0;
    while (pos < s.size()) {
        const char ch = s[pos];
        if (ch == '\n' || ch == '\r') {
            ++pos;
            continue;
        }
        if (ch == '{') {
            if (pos + 1 < s.size() && s[pos + 1] == '{') {
                result.items.push_back({ScriptItem::Key, '{'});
                pos += 2;
                continue;
            }
            const size_t close = s.find('}', pos + 1);
            // A name must close before the next '{' or line end, so "{Up" at the end of a line is
            // an error even when a later line holds a '}'.
            const size_t stop = s.find_first_of("{\n", pos + 1);
            if (close == std::string_view::npos || (stop != std::string_view::npos && stop < close)) {
                result.error = "llave sin cerrar";
                result.offset = pos;
                // The items are dropped on error, so a failed parse never yields a partial script.
                result.items.clear();
                return result;
            }
            const auto name = s.substr(pos + 1, close - pos - 1);
            const int code = key_of_name(name);
            if (code == 0) {
                result.error = "nombre de tecla desconocido: {" + utf8_to_cp850(name) + "}";
                result.offset = pos;
                result.items.clear();
                return result;
            }
            result.items.push_back(code < 0 ? ScriptItem{ScriptItem::Dump, 0} : ScriptItem{ScriptItem::Key, code});
            pos = close + 1;
            continue;
        }
        const size_t start = pos;
        const char32_t c = next_utf8(s, pos);
        const int b = c == 0xFFFD ? -1 : unicode_to_cp850(c);
        // b <= 0 refuses malformed UTF-8, characters the code page lacks, and NUL, which would
        // read as 0, the code for no key. A '}' outside a name reaches this path and is typed as
        // itself.
        if (b <= 0) {
            result.error = "car\xA0" "cter no representable en la p\xA0gina de c\xA2" "digos 850";
            result.offset = start;
            result.items.clear();
            return result;
        }
        result.items.push_back({ScriptItem::Key, b});
    }
    return result;
}

HeadlessBackend::HeadlessBackend(std::vector<ScriptItem> script, std::FILE* out)
    : script_(std::move(script)), out_(out) {}

void HeadlessBackend::print_screen() {
    const std::string text = render_screen(shown_, "BELL " + std::to_string(bells_ - bells_printed_) + "\n");
    bells_printed_ = bells_;
    // std::cout is flushed first so that anything written through it appears before the screen
    // when both go to the same stream.
    std::cout.flush();
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fflush(out_);
}

int HeadlessBackend::read_key(int timeout_ms) {
    if (timeout_ms >= 0) {
        if (timeout_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
        return 0;
    }
    // Each Dump that stands before the next key prints the screen presented most recently, as it
    // is while the program waits.
    while (next_ < script_.size() && script_[next_].kind == ScriptItem::Dump) {
        print_screen();
        ++next_;
    }
    if (next_ >= script_.size()) {
        print_screen();
        // _exit skips the normal flushing of C streams, so they are flushed here first.
        std::fflush(nullptr);
        _exit(3);
    }
    return script_[next_++].code;
}

void HeadlessBackend::finish(const Screen& screen) {
    // The final screen is stored first, since it may not have been presented yet.
    shown_ = screen;
    print_screen();
}

}  // namespace tlv
