// Calculator and currency converter: hot keys on amount fields.
#pragma once
#include <string>

namespace tlv {
void F_CALCULA(const std::string& proc, int line, const std::string& var);
void F_CALCEUR(const std::string& proc, int line, const std::string& var);
// Installs the calculator on "+" (the field help of kind 4).
void install_calculator_key();
}  // namespace tlv
