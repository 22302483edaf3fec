// The terminal backend: shows the 80 x 25 screen in a UTF-8 terminal through
// ncursesw and reads keys from it.
//
//  - Code page 850 is shown as Unicode (box drawing, shading, Spanish
//    letters); control bytes show their classic glyphs (cp850.h).
//  - Colours: with 16 or more terminal colours the 16 DOS colours are used
//    for foreground and background; with 8, a bright foreground is shown bold
//    and a bright background as the plain one; without colours, a coloured
//    background is shown in reverse video.
//  - Keys: the terminal runs in raw mode without ncurses' own key decoding,
//    so Ctrl-C, Ctrl-S, Ctrl-Q and Ctrl-V reach the program as keys; bytes
//    are decoded by key_decoder.h. A lone Esc is answered after 25 ms.
//  - Cursor shapes: shape 0 hides the cursor; 3 (full block) is the "very
//    visible" cursor; where the terminal knows the DECSCUSR sequence (the
//    terminfo capability Ss), 1 is a blinking underline and 2, 3 and 4 a
//    blinking block (terminals have no half blocks).
//  - A terminal smaller than 80 x 25 shows a notice and waits until it is
//    made large enough; a larger one shows the screen in its top-left corner.
//  - suspend()/resume() give the terminal to an external program and take
//    it back with a full redraw.
//  - finish() releases the terminal and prints the last screen as plain
//    text, so that it stays on display after the program ends.
//  - Drawing: the screen is drawn once before the program waits for a key
//    (and, during work that lasts, at most every tenth of a second), not
//    after every change; pending input is read in one call.
//  - Signals that end a program (SIGHUP when the terminal is closed,
//    SIGTERM, SIGINT, SIGQUIT) are caught: the program goes on with what it
//    is doing (a write is never cut short by them) and, at the next wait for
//    a key, Terminated is thrown, so that the program's main closes its files
//    in order. A terminal that is gone (end of input) counts as SIGHUP.
#pragma once

#include <exception>
#include <memory>
#include <string>

#include "runtime/console/console.h"

namespace tlv {

// Opens the terminal on standard input/output. Null when there is no usable
// terminal; *error then tells why (Spanish, code page 850).
std::unique_ptr<ConsoleBackend> make_terminal_backend(std::string* error);

// Thrown by the terminal backend's key reading once a signal asked the program
// to end.
struct Terminated : std::exception {
    explicit Terminated(int sig) : signal(sig) {}
    const char* what() const noexcept override { return "terminated by a signal"; }
    int signal;
};

// The signal that asked the program to end, or 0.
int terminal_stop_signal();

// Notice shown while the terminal is too small (code page 850 lines).
inline constexpr const char* kTooSmallNotice = "La ventana debe tener al menos 80 columnas y 25 filas";
inline constexpr const char* kTooSmallHint = "Ampl\xA1" "e la ventana para continuar";

}  // namespace tlv
