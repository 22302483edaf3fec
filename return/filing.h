// The Internet filing file of the return: the generation dialog reached from the return view
// with the page answers "P " and "E " (the answer is the variant).
#pragma once
#include <string>

namespace tlv {

void INTDIREC(const std::string& variant);

}  // namespace tlv
