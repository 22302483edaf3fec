/*
 * Fixes the program directory and headless mode, then wires the platform's suspend and resume
 * hooks and the output device's screen hooks to the console. It then runs TLV and finishes the
 * console, returning TLV's status.
 */
#include "app/run.h"

#include <filesystem>

#include "app/tlv.h"
#include "runtime/console/console.h"
#include "runtime/device/device.h"
#include "runtime/platform/platform.h"

namespace tlv {

int run_program_in(const std::string& dir, bool headless) {
    std::error_code ec;
    std::string abs = std::filesystem::absolute(dir, ec).lexically_normal().string();
    while (abs.size() > 1 && abs.back() == '/') abs.pop_back();
    platform::set_program_dir(abs);
    platform::set_headless(headless);
    platform::set_console_hooks([] { console().suspend(); }, [] { console().resume(); });
    output().set_screen_hooks([](int row, int col) { console().set_pos(row, col); },
                              [](const std::string& text) { console().write(text); });
    int status = TLV();
    console().finish();
    return status;
}

}  // namespace tlv
