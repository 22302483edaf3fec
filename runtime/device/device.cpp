// The output device; the printer byte rules are documented in device.h.
#include "runtime/device/device.h"

#include <algorithm>

#include "runtime/format/trim.h"

namespace tlv {
namespace {

bool iequals(const std::string& a, const char* b) {
    std::string u;
    for (char c : a) u += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return u == b;
}


}  // namespace

// The program's last output is completed here; there is nobody left to tell about it.
OutputDevice::~OutputDevice() {
    if (sink_) (void)sink_->close();
}

void OutputDevice::set_screen_hooks(std::function<void(int, int)> move, std::function<void(const std::string&)> write) {
    move_ = std::move(move);
    write_ = std::move(write);
}

void OutputDevice::set_file_error_handler(std::function<FileErrorChoice(const std::string&)> handler) {
    on_file_error_ = std::move(handler);
}

bool OutputDevice::set_device(const std::string& name) {
    std::string n = ALLTRIM(name);
    if (iequals(n, "SCREEN")) device_ = OutDevice::Screen;
    else if (iequals(n, "PRINTER")) device_ = OutDevice::Printer;
    else return false;
    return true;
}

bool OutputDevice::set_printer(const std::string& name, bool append) {
    if (sink_) {
        // A file that could not be completed is known until the next file is set.
        if (!sink_->close() && target_ != "LPT1") file_write_failed_ = true;
        sink_.reset();
    }
    port_unreachable_ = false;
    std::string n = ALLTRIM(name);
    if (n.empty() || iequals(n, "LPT1")) {
        target_ = "LPT1";
        return true;
    }
    target_ = n;
    file_write_failed_ = false;
    for (;;) {
        sink_ = platform::open_printer_target(n, append);
        if (sink_) return true;
        if (!on_file_error_ || on_file_error_(n) != FileErrorChoice::Retry) break;
    }
    target_ = "LPT1";
    return false;
}

void OutputDevice::send(const std::string& bytes) {
    if (bytes.empty()) return;
    if (!sink_) {
        // Only the port is opened lazily; a file target is open from the moment it is set.
        if (target_ != "LPT1" || port_unreachable_) return;
        sink_ = platform::open_printer_target(target_, false);
        if (!sink_) {
            port_unreachable_ = true;   // output to an unreachable port is lost without a message
            return;
        }
    }
    if (!sink_->write(bytes.data(), bytes.size()) && target_ != "LPT1") file_write_failed_ = true;
}

void OutputDevice::devpos(int row, int col) {
    row = std::max(row, 0);
    col = std::max(col, 0);
    if (device_ == OutDevice::Screen) {
        if (move_) move_(row, col);
        return;
    }
    const int target_col = std::max(col + margin_, 0);
    std::string bytes;
    if (row == row_) {
        if (target_col < col_) {
            bytes += '\r';
            col_ = 0;
        }
    } else {
        ++row_;
        if (row < row_) {
            bytes += "\f\r";
            row_ = 0;
        } else {
            bytes += "\r\n";
        }
        for (; row_ < row; ++row_) bytes += "\r\n";
        col_ = 0;
    }
    if (target_col > col_) {
        bytes.append(static_cast<std::size_t>(target_col - col_), ' ');
        col_ = target_col;
    }
    send(bytes);
}

void OutputDevice::devout(const std::string& text) {
    if (device_ == OutDevice::Screen) {
        if (write_) write_(text);
        return;
    }
    send(text);
    col_ += static_cast<int>(text.size());
}

void OutputDevice::setprc(int row, int col) {
    row_ = std::max(row, 0);
    col_ = std::max(col, 0);
}

void OutputDevice::eject() {
    send("\f\r");
    row_ = 0;
    col_ = 0;
}

OutputDevice& output() {
    static OutputDevice device;
    return device;
}

}  // namespace tlv
