#include "start/run.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "ui/tables.h"
#include "start/tlv.h"
#include "runtime/console/console.h"
#include "runtime/console/cp850.h"
#include "runtime/console/terminal.h"
#include "runtime/device/device.h"
#include "runtime/platform/platform.h"
#include "runtime/table/os.h"

namespace tlv {

namespace {

// After the program was stopped: its tables closed in order (a save under way is either whole or
// not made; the journal sees to that), the terminal given back, and a line that says what happened.
int stopped(const std::string& utf8_line, int status) {
    close_tables();
    console().finish();
    std::fprintf(stderr, "tlv19: %s\n", utf8_line.c_str());
    return status;
}

}  // namespace

int run_program_in(const std::string& dir, bool headless) {
    std::error_code ec;
    std::string abs = std::filesystem::absolute(dir, ec).lexically_normal().string();
    while (abs.size() > 1 && abs.back() == '/') abs.pop_back();
    platform::set_program_dir(abs);
    platform::set_headless(headless);
    platform::set_console_hooks([] { console().suspend(); }, [] { console().resume(); });
    output().set_screen_hooks([](int row, int col) { console().set_pos(row, col); },
                              [](const std::string& text) { console().write(text); });
    // A wait for another workstation gives up once a signal asked the program to end.
    table::os::set_stop_check([] { return terminal_stop_signal() != 0; });
    int status;
    try {
        status = TLV();
    } catch (const Terminated& t) {
        return stopped("terminado por la señal " + std::to_string(t.signal) + "; los ficheros se han cerrado en orden",
                       128 + t.signal);
    } catch (const std::exception& e) {
        return stopped(std::string("error interno: ") + e.what() + "; los ficheros se han cerrado", 70);
    } catch (...) {
        return stopped("error interno; los ficheros se han cerrado", 70);
    }
    console().finish();
    return status;
}

}  // namespace tlv
