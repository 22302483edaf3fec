// Blanks removed from a text, as the xBase functions do: ALLTRIM at both ends, RTRIM (TRIM) at
// the end, LTRIM at the start. Only blanks (" ") are removed; a text of blanks gives "".
#pragma once
#include <string>
#include <string_view>

namespace tlv {

std::string ALLTRIM(std::string_view s);
std::string RTRIM(std::string_view s);
std::string LTRIM(std::string_view s);

}  // namespace tlv
