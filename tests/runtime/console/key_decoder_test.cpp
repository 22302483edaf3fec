/*
 * Checks that terminal input bytes become key codes. Arrow, editing and control sequences in both
 * the "[" and "O" forms map to the key constants, and UTF-8 letters map to their code-page byte.
 * Unknown sequences, terminal reports and invalid bytes are dropped. decode_key decodes one key,
 * and when told more input may follow it waits on an unfinished prefix by consuming nothing.
 */
#include "runtime/console/key_decoder.h"

#include <gtest/gtest.h>

#include "runtime/console/keys.h"

namespace tlv {
namespace {

TEST(KeyDecoder, DecodesByteStrings) {
    using namespace key;
    struct Case {
        std::string bytes;
        std::vector<int> keys;
    };
    // A lone Esc, or Esc before a byte that starts no known sequence, yields Esc and then that
    // byte as a key of its own; a NUL byte yields nothing.
    const Case cases[] = {
        {"\x1b", {kEsc}},
        {"\x1b[A", {kUp}},           {"\x1bOA", {kUp}},
        {"\x1b[B", {kDown}},         {"\x1bOB", {kDown}},
        {"\x1b[C", {kRight}},        {"\x1bOC", {kRight}},
        {"\x1b[D", {kLeft}},         {"\x1bOD", {kLeft}},
        {"\x1b[H", {kHome}},         {"\x1bOH", {kHome}},     {"\x1b[1~", {kHome}}, {"\x1b[7~", {kHome}},
        {"\x1b[F", {kEnd}},          {"\x1bOF", {kEnd}},      {"\x1b[4~", {kEnd}},  {"\x1b[8~", {kEnd}},
        {"\x1b[2~", {kIns}},         {"\x1b[3~", {kDel}},
        {"\x1b[5~", {kPgUp}},        {"\x1b[6~", {kPgDn}},
        {"\x1b[Z", {kShiftTab}},
        {"\x1b[1;5D", {kCtrlLeft}},  {"\x1b[1;5C", {kCtrlRight}},
        {"\x1bOd", {kCtrlLeft}},     {"\x1bOc", {kCtrlRight}},
        {"\x1b[5D", {kCtrlLeft}},    {"\x1bO5C", {kCtrlRight}},
        {"\x1b[1;2A", {kUp}},        // shifted arrow: the arrow
        {"\x1bOM", {kEnter}},
        {"\x7f", {kBackspace}},      {"\x08", {kBackspace}},
        {"\r", {kEnter}},            {"\n", {kEnter}},        {"\t", {kTab}},
        {"\x03\x13\x11\x16\x17", {3, 19, 17, 22, 23}},      // Ctrl-C, S, Q, V, W as their codes
        {"aZ+-./%*", {'a', 'Z', '+', '-', '.', '/', '%', '*'}},
        {"\xc3\xb1\xc3\x91\xc2\xbf\xc2\xa1\xc3\xa1", {0xA4, 0xA5, 0xA8, 0xAD, 0xA0}},  // ñ Ñ ¿ ¡ á
        {"\xe2\x82\xac", {}},         // "€" is not in the code page
        {"\x1b[15~", {}},             // F5: dropped
        {"\x1b[?1;2c", {}},           // a terminal report: dropped
        {"\x1b\x1b", {kEsc, kEsc}},
        {"\x1bx", {kEsc, 'x'}},       // Alt-x
        {"\x1b\x7f", {kEsc, kBackspace}},
        {"a\x1b[Ab\x1b[3~", {'a', kUp, 'b', kDel}},
        {"\x1b[", {kEsc, '['}},       // cut short: Esc, then the byte
        {"\xff", {}},                 {"\xc3", {}},          {"\x80", {}},
        {std::string("\0x", 2), {'x'}},
    };
    for (const auto& c : cases) {
        std::string shown;
        // Control and high bytes are shown as "\x" followed by the decimal value, so a failing
        // case stays readable.
        for (unsigned char b : c.bytes) shown += b < 0x20 || b >= 0x7F ? "\\x" + std::to_string(b) : std::string(1, b);
        EXPECT_EQ(decode_keys(c.bytes), c.keys) << shown;
    }
}

TEST(KeyDecoder, IncompleteSequencesWaitForMoreBytes) {
    const char* incomplete[] = {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1bO5", "\xc3", "\xe2\x82"};
    // With false, meaning more bytes may still arrive, a known prefix consumes nothing rather than
    // being guessed at.
    for (const char* b : incomplete) EXPECT_EQ(decode_key(b, false).consumed, 0) << b + 1;
    EXPECT_EQ(decode_key("\x1b[A", false).consumed, 3);
    // Only the first key is returned; the trailing Esc is left for the next call.
    EXPECT_EQ(decode_key("\x1b[A\x1b", false).code, key::kUp);
    // With true no more bytes will come, so the cut-short sequence yields a lone Esc consuming one
    // byte, as the "\x1b[" case above yields Esc and then '['.
    const DecodedKey esc = decode_key("\x1b[1;", true);
    EXPECT_EQ(esc.consumed, 1);
    EXPECT_EQ(esc.code, key::kEsc);
}

}  // namespace
}  // namespace tlv
