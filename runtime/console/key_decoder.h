// Decoding of the bytes a UTF-8 terminal sends into key codes (keys.h).
//
// Handled: plain characters (UTF-8, turned into their code page 850 byte;
// characters the code page lacks are dropped); Backspace as 0x7F or 0x08;
// Enter as CR or LF; control characters as their own code; the escape
// sequences of xterm-like terminals in both their CSI ("ESC [") and SS3
// ("ESC O") forms for the arrows, Home, End, Ins, Del, PgUp, PgDn,
// Shift-Tab, Ctrl-Left and Ctrl-Right (modifier parameter 5, and the rxvt
// forms "ESC O d" / "ESC O c"), keypad Enter ("ESC O M"). Other complete
// escape sequences (function keys, ...) are consumed and dropped. An ESC not
// followed by a sequence is the Esc key; the bytes after it are keys of their
// own (Alt-x gives Esc, then "x").
#pragma once

#include <string_view>
#include <vector>

namespace tlv {

struct DecodedKey {
    int consumed = 0;  // bytes used; 0 when more bytes are needed
    int code = 0;      // key code; 0 when the bytes were dropped
};

// Decodes the first key of the bytes. With final false, an incomplete
// sequence asks for more bytes (consumed 0); with final true (no more bytes
// came in time) it is decided with what there is.
DecodedKey decode_key(std::string_view bytes, bool final);

// Decodes a whole byte string (as if each pause came at its end); dropped
// sequences give no key.
std::vector<int> decode_keys(std::string_view bytes);

}  // namespace tlv
