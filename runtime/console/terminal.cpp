// ncursesw backend. See terminal.h for what it shows and how keys arrive.
#include "runtime/console/terminal.h"

#ifndef _XOPEN_SOURCE_EXTENDED
// Defined before curses.h so the wide-character calls used in draw (cchar_t, setcchar, mvwadd_wch)
// are declared.
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unistd.h>

#include "runtime/console/cp850.h"
#include "runtime/console/key_decoder.h"

namespace tlv {
namespace {

// DOS colour number (0-7: black, blue, green, cyan, red, magenta, brown,
// white) -> curses colour number.
constexpr short kDosToCurses[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

constexpr int kEscWaitMs = 25;        // a lone ESC is the Esc key after this
constexpr int kSequenceWaitMs = 100;  // further bytes of a started sequence
// present draws at most once per this interval; screens in between replace the kept one, and only
// the newest is drawn.
constexpr double kDrawEvery = 0.1;    // seconds between draws while the program works

class TerminalBackend;
// The live backend, so the atexit hook can restore the terminal when the program exits without
// destroying it.
TerminalBackend* g_active = nullptr;

volatile std::sig_atomic_t g_stop = 0;      // the signal that asked the program to end
volatile std::sig_atomic_t g_resized = 0;   // the window changed size

// Only the first signal is recorded; a later one does not overwrite the number that check_stop
// throws with.
extern "C" void on_stop_signal(int sig) {
    if (g_stop == 0) g_stop = sig;
}
extern "C" void on_resize_signal(int) { g_resized = 1; }

// The handlers, without SA_RESTART: a wait for input returns at once.
void install_signal_handlers() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_stop_signal;
    // With raw() in effect the terminal does not turn Ctrl-C into SIGINT, so these handlers see
    // only signals sent from outside.
    for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) sigaction(sig, &sa, nullptr);
    sa.sa_handler = on_resize_signal;
    sigaction(SIGWINCH, &sa, nullptr);
}

double seconds_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class TerminalBackend : public ConsoleBackend {
public:
    // raw, noecho and nonl pass every byte through unchanged, and keypad is off so curses does not
    // translate escape sequences; decode_key sees the raw bytes.
    TerminalBackend(SCREEN* term) : term_(term) {
        raw();
        noecho();
        nonl();
        keypad(stdscr, FALSE);
        meta(stdscr, TRUE);
        intrflush(stdscr, FALSE);
        set_escdelay(kEscWaitMs);
        if (has_colors()) {
            start_color();
            // Pair 0 shows white on black, the DOS default.
            assume_default_colors(COLOR_WHITE, COLOR_BLACK);
            // 16, 8 or 0 usable colours; this selects the mapping used in cell_attrs.
            colours_ = COLORS >= 16 ? 16 : (COLORS >= 8 ? 8 : 0);
        }
        // Ss and Se are the terminfo strings that set and reset the cursor style; tigetstr gives
        // null when absent and (char*)-1 when the name is not a string capability, and both leave
        // the string empty.
        const char* ss = tigetstr("Ss");
        if (ss != nullptr && ss != reinterpret_cast<char*>(-1)) ss_ = ss;
        const char* se = tigetstr("Se");
        if (se != nullptr && se != reinterpret_cast<char*>(-1)) se_ = se;
        g_active = this;
        // at_exit runs close_terminal through g_active if exit() is called while the backend still
        // lives.
        std::atexit(&TerminalBackend::at_exit);
        full_redraw_ = true;
        install_signal_handlers();
    }

    ~TerminalBackend() override { close_terminal(); }

    // The screen is kept; it is drawn now only when the last drawing is a while ago (work that
    // lasts shows its progress), otherwise before the next wait for a key.
    void present(const Screen& screen) override {
        if (closed_) return;
        pending_screen_ = screen;
        // last_draw_ starts at -1e9, so the first present draws at once.
        if (seconds_now() - last_draw_ >= kDrawEvery) draw_pending();
    }

    int read_key(int timeout_ms) override {
        // Once closed it returns Esc for an unlimited wait and 0 (no key) for a timed one, so
        // callers do not block on a gone terminal.
        if (closed_) return timeout_ms < 0 ? key::kEsc : 0;
        using Clock = std::chrono::steady_clock;
        // The deadline is fixed once, so time spent decoding and drawing counts against
        // timeout_ms.
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
        for (;;) {
            // Each turn first turns a stop signal into Terminated, applies a resize and draws any
            // kept screen, so the screen is current while the loop waits.
            check_stop();
            if (g_resized) resized();
            draw_pending();
            if (!pending_.empty()) {
                // Bytes left from an earlier read are decoded first without final; consumed 0
                // means a sequence is still open and more bytes are awaited.
                const DecodedKey k = decode_key(pending_, false);
                if (k.consumed > 0) {
                    pending_.erase(0, k.consumed);
                    if (k.code != 0) return delivered(k.code);
                    continue;
                }
            }
            int wait_ms;
            if (!pending_.empty()) {
                // While bytes are pending the wait is short: a lone byte (normally ESC) waits
                // kEscWaitMs, a longer partial sequence kSequenceWaitMs.
                wait_ms = pending_.size() == 1 ? kEscWaitMs : kSequenceWaitMs;
            } else if (timeout_ms < 0) {
                wait_ms = -1;
            } else {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
                wait_ms = left > 0 ? static_cast<int>(left) : 0;
            }
            const int got = wait_input(wait_ms);
            // A signal or an interrupted read: the loop goes round so check_stop and the resize
            // check see it.
            if (got < 0) continue;   // a signal: looked at above
            if (got == 0) {
                if (!pending_.empty()) {
                    // Nothing more came in time, so the pending bytes are decided with final; that
                    // always consumes at least one byte, so each timeout shrinks pending_.
                    const DecodedKey k = decode_key(pending_, true);
                    pending_.erase(0, k.consumed > 0 ? k.consumed : pending_.size());
                    if (k.code != 0) return delivered(k.code);
                    continue;
                }
                // Reached only with no pending bytes; an unlimited wait never returns 0 here.
                if (timeout_ms >= 0 && Clock::now() >= deadline) return 0;
            }
        }
    }

    void bell() override {
        if (!closed_) beep();
    }

    void suspend() override {
        if (closed_ || suspended_) return;
        // The cursor style is reset with Se before endwin so the shell gets its normal cursor
        // back.
        if (!se_.empty()) putp(se_.c_str());
        endwin();
        std::fflush(stdout);
        suspended_ = true;
    }

    void resume() override {
        if (closed_ || !suspended_) return;
        suspended_ = false;
        // reset_prog_mode restores the terminal modes curses had before endwin; clearok and
        // full_redraw_ make the next draw repaint every cell, and shape_shown_ -1 forces the
        // cursor shape to be sent again.
        reset_prog_mode();
        refresh();
        clearok(curscr, TRUE);
        full_redraw_ = true;
        shape_shown_ = -1;
        // The last drawn screen is drawn again at once, as the shell may have overwritten the
        // terminal meanwhile.
        if (last_.has_value()) {
            pending_screen_ = *last_;
            draw_pending();
        }
    }

    bool has_colour() const override { return colours_ > 0; }
    bool live() const override { return !suspended_; }

    void finish(const Screen& screen) override {
        if (closed_) return;
        // Curses is shut down first, then the final screen is printed as plain UTF-8 lines with
        // trailing blanks cut, so it stays visible in the shell.
        close_terminal();
        for (int r = 0; r < kScreenRows; ++r) {
            std::string line = render_row(screen, r);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            std::fputs(line.c_str(), stdout);
            std::fputc('\n', stdout);
        }
        std::fflush(stdout);
    }

private:
    void check_stop() {
        // Called at each wait, so a stop signal unwinds the program out of the read with its
        // signal number.
        if (g_stop != 0) throw Terminated(g_stop);
    }

    int delivered(int code) {
        last_draw_ = seconds_now();   // the screens the key leads to are drawn at the next wait
        return code;
    }

    void draw_pending() {
        if (!pending_screen_.has_value() || suspended_) return;
        // wait_for_size may block until the window is big enough, before anything is drawn.
        wait_for_size();
        draw(*pending_screen_);
        pending_screen_.reset();
        last_draw_ = seconds_now();
    }

    // Waits up to wait_ms (-1: without limit) for input and appends what is there, in one read.
    // > 0 bytes read, 0 nothing came, -1 a signal came. A terminal that is gone ends the program
    // as a closed terminal does.
    int wait_input(int wait_ms) {
        struct pollfd p;
        p.fd = 0;
        p.events = POLLIN;
        p.revents = 0;
        const int r = ::poll(&p, 1, wait_ms);
        if (r < 0) {
            if (errno == EINTR) return -1;
            // Any poll error other than an interruption is treated as a lost terminal.
            throw Terminated(SIGHUP);
        }
        if (r == 0) return 0;
        char buf[256];
        // Only one read of up to 256 bytes; a longer burst is picked up on the next turn.
        const ssize_t n = ::read(0, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return -1;
        if (n <= 0) {
            // End of file or a read error records SIGHUP as the stop signal unless one is already
            // set, so terminal_stop_signal reports it.
            if (g_stop == 0) g_stop = SIGHUP;
            throw Terminated(SIGHUP);
        }
        pending_.append(buf, static_cast<size_t>(n));
        return static_cast<int>(n);
    }

    // The window changed size: the terminal's new size for curses, and everything drawn again.
    void resized() {
        // The flag is cleared before the size is queried, so a resize arriving meanwhile sets it
        // again and is handled next turn.
        g_resized = 0;
        struct winsize ws;
        // The size of fd 1's terminal goes to resizeterm; a failed query or a zero size leaves
        // curses' size unchanged.
        if (::ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) resizeterm(ws.ws_row, ws.ws_col);
        full_redraw_ = true;
        // A full redraw needs a screen: the last drawn one is used unless a newer one is already
        // waiting.
        if (!pending_screen_.has_value() && last_.has_value()) pending_screen_ = *last_;
    }

    static void at_exit() {
        if (g_active != nullptr) g_active->close_terminal();
    }

    void close_terminal() {
        // closed_ makes this run once, whether from finish, the destructor or the atexit hook.
        if (closed_) return;
        closed_ = true;
        // When suspended, endwin has already run and the cursor style was reset, so only the
        // curses screen is released.
        if (!suspended_) {
            if (!se_.empty()) putp(se_.c_str());
            curs_set(1);
            endwin();
        }
        std::fflush(stdout);
        if (g_active == this) g_active = nullptr;
        delscreen(term_);
        term_ = nullptr;
    }

    bool big_enough() const { return LINES >= kScreenRows && COLS >= kScreenCols; }

    // Shows the notice and reads (dropping keys) until the terminal is large
    // enough.
    void wait_for_size() {
        if (g_resized) resized();
        if (big_enough()) return;
        // Keys typed while the window is too small are discarded, and the size is checked again
        // after each SIGWINCH; a stop signal still ends the wait through check_stop.
        while (!big_enough()) {
            wattrset(stdscr, A_NORMAL);
            werase(stdscr);
            const std::string line1 = cp850_to_utf8(kTooSmallNotice);
            const std::string line2 = cp850_to_utf8(kTooSmallHint);
            mvwaddnstr(stdscr, 0, 0, line1.c_str(), -1);
            if (LINES > 1) mvwaddnstr(stdscr, 1, 0, line2.c_str(), -1);
            curs_set(0);
            wrefresh(stdscr);
            while (!g_resized) {
                check_stop();
                if (wait_input(-1) > 0) pending_.clear();
            }
            g_resized = 0;
            struct winsize ws;
            if (::ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) resizeterm(ws.ws_row, ws.ws_col);
        }
        // Bytes left from before are dropped too, and the next draw repaints everything and
        // resends the cursor shape.
        pending_.clear();
        full_redraw_ = true;
        shape_shown_ = -1;
    }

    attr_t cell_attrs(unsigned char a, int* pair) {
        // The low nibble is the foreground, the high one the background, bit 3 of each the bright
        // bit. Example: 0x1E gives fg 14, bg 1; with 16 colours that is pair_for(COLOR_YELLOW + 8,
        // COLOR_BLUE).
        const int fg = a & 0x0F;
        const int bg = (a >> 4) & 0x0F;
        attr_t attrs = A_NORMAL;
        *pair = 0;
        if (colours_ == 16) {
            const int cf = kDosToCurses[fg & 7] + ((fg & 8) ? 8 : 0);
            const int cb = kDosToCurses[bg & 7] + ((bg & 8) ? 8 : 0);
            *pair = pair_for(cf, cb);
        } else if (colours_ == 8) {
            *pair = pair_for(kDosToCurses[fg & 7], kDosToCurses[bg & 7]);
            // With 8 colours a bright foreground becomes bold, and the background's bright bit is
            // not shown.
            if (fg & 8) attrs |= A_BOLD;
        } else {
            // Without colour any non-black background shows as reverse video.
            if ((bg & 7) != 0) attrs |= A_REVERSE;
            if (fg & 8) attrs |= A_BOLD;
        }
        return attrs;
    }

    int pair_for(int fg, int bg) {
        // White on black is pair 0, set as the default colours in the constructor, so it needs no
        // allocation.
        if (fg == COLOR_WHITE && bg == COLOR_BLACK) return 0;
        const int p = alloc_pair(fg, bg);
        // alloc_pair gives -1 when no pair can be had; the cell then falls back to pair 0.
        return p < 0 ? 0 : p;
    }

    void draw(const Screen& screen) {
        if (suspended_) return;
        // A full draw erases and repaints all cells; otherwise only cells that differ from last_
        // are sent.
        const bool full = full_redraw_ || !last_.has_value();
        if (full) {
            wattrset(stdscr, A_NORMAL);
            werase(stdscr);
        }
        for (int r = 0; r < kScreenRows; ++r) {
            for (int c = 0; c < kScreenCols; ++c) {
                const Cell& cell = screen.at(r, c);
                if (!full && last_->at(r, c) == cell) continue;
                int pair = 0;
                const attr_t attrs = cell_attrs(cell.attr, &pair);
                // Each cell byte is mapped to its Unicode glyph and sent as one wide character
                // with its attributes and pair.
                wchar_t w[2] = {static_cast<wchar_t>(cp850_glyph(cell.ch)), 0};
                cchar_t cc;
                setcchar(&cc, w, attrs, 0, &pair);
                mvwadd_wch(stdscr, r, c, &cc);
            }
        }
        const int shape = screen.cursor_shape();
        if (shape != shape_shown_) {
            // The block shape uses curses' very visible cursor, the other visible shapes the
            // normal one.
            curs_set(shape == kCursorNone ? 0 : (shape == kCursorBlock ? 2 : 1));
        }
        wmove(stdscr, screen.row(), screen.col() < kScreenCols ? screen.col() : kScreenCols - 1);
        if (full) clearok(curscr, TRUE);
        wrefresh(stdscr);
        // The Ss style is sent after wrefresh, so it reaches the terminal after curses' own output
        // for this draw.
        if (shape != shape_shown_) {
            if (!ss_.empty() && shape != kCursorNone) {
                putp(tiparm(ss_.c_str(), shape == kCursorUnderline ? 3 : 1));
                std::fflush(stdout);
            }
            shape_shown_ = shape;
        }
        // last_ is the base that the next partial draw compares against.
        last_ = screen;
        full_redraw_ = false;
    }

    SCREEN* term_;
    int colours_ = 0;
    std::string ss_, se_;
    // Bytes read but not yet decoded into a key.
    std::string pending_;
    std::optional<Screen> last_;
    std::optional<Screen> pending_screen_;   // to be drawn
    double last_draw_ = -1e9;
    bool full_redraw_ = true;
    bool suspended_ = false;
    bool closed_ = false;
    // -1 means unknown, forcing the shape to be sent on the next draw.
    int shape_shown_ = -1;
};

}  // namespace

// The first stop signal recorded, or 0 when none came.
int terminal_stop_signal() { return g_stop; }

std::unique_ptr<ConsoleBackend> make_terminal_backend(std::string* error) {
    // The locale comes from the environment; if its code set is not UTF-8, C.UTF-8 is tried, since
    // decoding and drawing work in UTF-8.
    setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) {
        if (setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
            if (error) *error = "no hay un entorno UTF-8 disponible para el terminal";
            return nullptr;
        }
    }
    // Input is polled and read on fd 0 and the window size is read on fd 1, so both must be
    // terminals.
    if (!isatty(0) || !isatty(1)) {
        if (error) *error = "la entrada y la salida deben ser un terminal";
        return nullptr;
    }
    SCREEN* term = newterm(nullptr, stdout, stdin);
    if (term == nullptr) {
        if (error) *error = "no se puede abrir el terminal (revise la variable TERM)";
        return nullptr;
    }
    // set_term makes the new screen current, which the backend's stdscr calls rely on.
    set_term(term);
    return std::make_unique<TerminalBackend>(term);
}

}  // namespace tlv
