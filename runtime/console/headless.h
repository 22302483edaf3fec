// The headless backend: keys from a script, the screen rendered as text.
//
// Script notation (UTF-8): plain characters are typed as they are (converted
// to code page 850; a character the code page lacks is an error). Braces name
// keys, case-insensitively: {Enter} {Esc} {PgDn} {PgUp} {Up} {Down} {Left}
// {Right} {Home} {End} {Ins} {Del} {Tab} {BS}, and also {Shift-Tab}
// {Ctrl-Left} {Ctrl-Right} and {Ctrl-A} ... {Ctrl-Z} (the control codes
// 1-26). "{{" is a literal "{"; a "}" outside a name is itself. {Dump}
// prints the screen. Line ends (LF, CR) in the script are ignored, so a
// script can be laid out on several lines; Enter is always written {Enter}.
//
// Delivery: script keys go only to untimed waits (a wait for a key without a
// time limit, which is also how the input engine reads its keys). A timed
// wait (the half-second pauses between lock retries) takes no script key: it
// really sleeps its time and returns 0, so that lock retries never eat keys
// meant for later screens, and another process gets the time to release its
// lock.
//
// {Dump}: when the program next waits for a key after the keys before the
// {Dump} were consumed, the screen is printed as 25 lines of exactly 80
// characters (UTF-8, trailing blanks kept), a line "BELL n" and a line "----".
// n is the number of warning sounds since the screen printed before (since
// the start for the first one), so a script can see that a field refused
// its input or that a question was asked.
//
// Exhaustion: when the program waits for a key without a time limit and the
// script has no keys left, the screen is printed, output is flushed and the
// process ends at once with _exit(3): nothing is closed in order, as if the
// workstation had been switched off.
//
// Normal end: finish() prints the final screen the same way.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/console/console.h"

namespace tlv {

struct ScriptItem {
    enum Kind { Key, Dump } kind = Key;
    int code = 0;
    bool operator==(const ScriptItem&) const = default;
};

struct ScriptParse {
    std::vector<ScriptItem> items;
    std::string error;   // empty when the script is valid (Spanish, code page 850)
    size_t offset = 0;   // byte offset of the error in the script
    bool ok() const { return error.empty(); }
};

ScriptParse parse_key_script(std::string_view utf8);

class HeadlessBackend : public ConsoleBackend {
public:
    explicit HeadlessBackend(std::vector<ScriptItem> script, std::FILE* out = stdout);

    void present(const Screen& screen) override { shown_ = screen; }
    int read_key(int timeout_ms) override;
    void bell() override { ++bells_; }
    bool has_colour() const override { return true; }
    void finish(const Screen& screen) override;

    // Prints the screen last shown with the bells since the screen printed
    // before, and flushes the output.
    void print_screen();
    size_t remaining() const { return script_.size() - next_; }
    long bells() const { return bells_; }

private:
    std::vector<ScriptItem> script_;
    size_t next_ = 0;
    std::FILE* out_;
    Screen shown_;
    long bells_ = 0;
    long bells_printed_ = 0;   // bells_ when the last screen was printed
};

}  // namespace tlv
