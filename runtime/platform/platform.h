// Platform layer: what the program expects of a DOS-like machine, mapped onto Linux.
//  - DOS paths: a path beginning with "\" is taken from the drive root, the parent directory of
//    the program directory; other names are relative to the program directory. Existing files are
//    found whatever the case of their name; new files are created spelled as the program spells them.
//  - The printer port "LPT1": a real printer device or queue where one is reachable.
//  - The external viewer: run without a shell, the file as one argument, and waited for.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tlv::platform {

// Program directory (host path). The drive root is its parent directory.
void set_program_dir(const std::string& host_dir);
const std::string& program_dir();
std::string drive_root();

// Maps a DOS name ("TLVEMPRE.DBF", "\AEAT\200\20019001.TLV", ".\MEMORIAS\MEM19001.TXT",
// "C:\WINDOWS\NOTEPAD") to a host path. Every component that already exists is matched
// case-insensitively; missing components keep the spelling given.
std::string resolve(const std::string& dos_path);

// True for one plain folder name typed by a user: letters, digits, "_" and "-" only,
// not empty, nothing that can climb out of or past the drive root.
bool is_plain_folder_name(const std::string& name);

// Headless mode (the key-script driver): the viewer is not run, a line "VIEWER <path>" is printed
// on standard output instead; printer-port output goes to the file LPT1.OUT in the program directory.
void set_headless(bool on);
bool headless();

// A destination for printer bytes: a file, a printer device or a spooler queue.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    [[nodiscard]] virtual bool write(const char* data, std::size_t n) = 0;
    // Completes the output; no end mark is added. False when the output did not reach its place
    // whole (a print file: a write or the closing failed, and the earlier file was left as it was).
    [[nodiscard]] virtual bool close() = 0;
};

// Opens a printer target: "LPT1" (any case) is the printer port; any other name is a file
// (resolved as a DOS name), created empty or opened for appending, never through a symbolic link
// and never in a folder that a link leads out of the drive root (safe_write_path). Null when it
// cannot be opened.
std::unique_ptr<ByteSink> open_printer_target(const std::string& name, bool append);

// True when the printer port "LPT1" can be opened for writing (opened and closed at once).
bool printer_ready();

// Runs an external program given as a DOS-style command line "PROGRAM ARG" and waits for it.
// The first word is the program, the rest one argument (the file). A program that does not exist on
// this system falls back to a terminal pager on a UTF-8 copy of the file. The console is suspended
// through the hooks while it runs. Returns the exit status (ignored by the program).
int run_program(const std::string& command_line);
void set_console_hooks(std::function<void()> suspend, std::function<void()> resume);


// ---- Additions to the contract above -------------------------------------------------------

// Where the printer port "LPT1" is looked for outside headless mode, in this order: the first
// printer device that can be opened for writing (never created), then the first spooler command
// found on PATH that has a default destination ($LPDEST or $PRINTER set, or `lpstat -d` naming
// one); the spooler is run without a shell ("lp -s -o raw" / "lpr -o raw") and fed through a pipe.
// Tests and unusual installations may replace the lists.
struct PrinterPort {
    std::vector<std::string> devices{"/dev/usb/lp0", "/dev/lp0"};
    std::vector<std::string> spoolers{"lp", "lpr"};
};
void set_printer_port(const PrinterPort& port);
const PrinterPort& printer_port();

// The file that stands for the printer port in headless mode: LPT1.OUT in the program directory.
// Every print job is appended to it (created when missing), like pages coming out of a printer.
std::string headless_printer_file();

// Host path of an executable regular file called `name` in a directory of $PATH; "" when none.
// A name holding "/" is checked as it stands.
std::string find_on_path(const std::string& name);

// How run_program finds the program of a command line: a word holding "\", "/" or a drive letter
// is mapped as a DOS path, a plain word is looked for in the program directory; an executable file
// found there is used when it lies inside the drive root (links followed). A word beginning with
// "/" is then taken as a path of this system from its root, every component found whatever its
// case (the settings field upper-cases "/usr/bin/less"), and used when it lies inside the drive
// root. Otherwise the base name (as given, then lower-cased,
// without a DOS extension such as ".EXE") is looked for on $PATH when it names one of the
// known_viewers(). "" when none is found: the terminal pager is used instead.
std::string find_program(const std::string& program_word);

// The terminal pager used when the configured viewer does not exist: $PAGER (split at blanks)
// when its program is found, else `less`, else `more`. Empty when none is found.
std::vector<std::string> pager_command();

// A print file (code page 850 with printer control bytes) as UTF-8 text for a terminal pager:
// CR returns to the start of the line (later characters overprint, a blank erases nothing),
// LF ends the line, a form feed ends a non-empty line; every other byte is converted.
std::string print_file_to_utf8(std::string_view cp850_bytes);

// Reads a whole regular file (host path) with plain system calls. False, and nothing read, when
// the name is not a readable regular file (missing, a directory, no permission).
bool read_regular_file(const std::string& host_path, std::string& out);

// ---- Where the program writes ----------------------------------------------------------------

// Whether the program may write a file at this host path: the folder it goes in, followed through
// any symbolic links on the way, lies inside the drive root (or the program directory, wherever
// that is). A link that leads out of them is refused. The file itself is always opened without
// following a link (O_NOFOLLOW), so a link planted under its name is never written through.
bool safe_write_path(const std::string& host_path);

// Replaces a whole file as one step: the bytes go to a new temporary file beside it (never through
// a link), synced, then renamed over the old name, the folder synced. A kill at any moment leaves
// the old file or the new one, whole. False, the old file untouched, when any step fails or
// safe_write_path() refuses the place.
[[nodiscard]] bool replace_file(const std::string& host_path, std::string_view bytes);

// The programs that may show a print file when found on $PATH by their base name (a configured
// viewer elsewhere must be an executable inside the drive root): text viewers and editors, PDF
// viewers, never a shell or an interpreter.
const std::vector<std::string>& known_viewers();

}  // namespace tlv::platform
