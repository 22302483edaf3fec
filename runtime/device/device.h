// The output device: where DEVPOS / DEVOUT / DEVOUTPICT go (the screen or the printer), the
// printer target (the port "LPT1" or a disk file) and the printer head position.
//
// Printer bytes. Positioning to (r, c) with the head at (R, C), c' = c + margin:
//   - same row, same column: nothing;
//   - same row, smaller column: CR (0D), C = 0 (the head goes back to overprint);
//   - another row: R = R + 1; if r < R now, FF CR (0C 0D) and R = 0, else CR LF (0D 0A); then one
//     CR LF per row while R < r; C = 0;
//   - then blanks until C = c'. So a field shorter than its width is completed with blanks by the
//     next positioning, a smaller row ejects the page, a smaller column overprints.
// DEVOUT writes the bytes of the text unchanged and adds their count to C; nothing is appended.
//
// Printer target. Setting a target closes the open handle without writing anything. The empty
// name restores "LPT1", which is opened only when printer output first happens (and, when it
// cannot be reached, its output is dropped without a message until the target is set again).
// Any other name is a file opened at once, created anew or appended to. A file created anew takes
// the place of the earlier one when the target is set again (or the program ends) with every byte
// written; one whose writing failed leaves the earlier file whole (file_write_failed()). When the
// file cannot be created the file-error handler is asked: Retry tries again, GiveUp leaves the
// target at "LPT1"; without a handler the target falls back to "LPT1" at once. The file is never
// written elsewhere.
//
// The screen side does not know the console: the application installs two hooks, "move the
// cursor" and "write text at the cursor" (in the current colour).
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "runtime/format/format.h"
#include "runtime/platform/platform.h"

namespace tlv {

enum class OutDevice { Screen, Printer };

// The application's answer when a printer target file cannot be created.
enum class FileErrorChoice { Retry, GiveUp };

class OutputDevice {
public:
    OutputDevice() = default;
    OutputDevice(const OutputDevice&) = delete;
    OutputDevice& operator=(const OutputDevice&) = delete;
    ~OutputDevice();

    void set_screen_hooks(std::function<void(int row, int col)> move,
                          std::function<void(const std::string& text)> write);
    // Called with the target name each time its file cannot be created.
    void set_file_error_handler(std::function<FileErrorChoice(const std::string& name)> handler);

    void set_device(OutDevice d) { device_ = d; }
    bool set_device(const std::string& name);   // "SCREEN" / "PRINTER", any case; false otherwise
    OutDevice device() const { return device_; }

    // Returns false when a file target could not be created and was given up (target "LPT1").
    bool set_printer(const std::string& name, bool append = false);
    const std::string& printer_target() const { return target_; }
    // Whether a write to the file target set last failed (a full disk), or its completion: a new
    // file is then not put in place, an appended one is cut short.
    bool file_write_failed() const { return file_write_failed_; }
    bool printer_open() const { return sink_ != nullptr; }

    void devpos(int row, int col);
    void devout(const std::string& text);
    void devout(Date d) { devout(DTOC(d)); }
    void devoutpict(double v, const std::string& picture) { devout(TRANSFORM(v, picture)); }
    void devoutpict(const std::string& s, const std::string& picture) { devout(TRANSFORM(s, picture)); }

    int prow() const { return row_; }
    int pcol() const { return col_; }
    void setprc(int row, int col);
    // Form feed and carriage return to the printer target whatever the device; row, column 0.
    void eject();
    int margin() const { return margin_; }
    void set_margin(int m) { margin_ = m; }

private:
    void send(const std::string& bytes);

    OutDevice device_ = OutDevice::Screen;
    std::string target_ = "LPT1";
    std::unique_ptr<platform::ByteSink> sink_;
    bool port_unreachable_ = false;   // "LPT1" tried and not reached since the target was set
    bool file_write_failed_ = false;  // a write to the file target set last failed
    int row_ = 0, col_ = 0, margin_ = 0;
    std::function<void(int, int)> move_;
    std::function<void(const std::string&)> write_;
    std::function<FileErrorChoice(const std::string&)> on_file_error_;
};

// The program's one output device, and the xBase names working on it.
OutputDevice& output();

inline void SET_DEVICE(OutDevice d) { output().set_device(d); }
inline bool SET_PRINTER_TO(const std::string& name, bool append = false) { return output().set_printer(name, append); }
inline void DEVPOS(int row, int col) { output().devpos(row, col); }
inline void DEVOUT(const std::string& text) { output().devout(text); }
inline void DEVOUT(Date d) { output().devout(d); }
inline void DEVOUTPICT(double v, const std::string& picture) { output().devoutpict(v, picture); }
inline void DEVOUTPICT(const std::string& s, const std::string& picture) { output().devoutpict(s, picture); }
inline int PROW() { return output().prow(); }
inline int PCOL() { return output().pcol(); }
inline void SETPRC(int row, int col) { output().setprc(row, col); }
inline void EJECT() { output().eject(); }   // the page eject; "__EJECT" is a reserved name in C++
inline bool ISPRINTER() { return platform::printer_ready(); }

}  // namespace tlv
