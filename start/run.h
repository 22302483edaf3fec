#pragma once
#include <string>

namespace tlv {
// Sets up the platform layer and the output device for a program directory and runs the program
// on the console's current backend; shows the final screen. Returns the exit status.
int run_program_in(const std::string& dir, bool headless);
}  // namespace tlv
