/*
 * Each function finds the first and/or last non-blank position with string_view searches and
 * copies the span between them; a text of blanks only, or an empty text, yields an empty string.
 */
#include "runtime/format/trim.h"

namespace tlv {

std::string RTRIM(std::string_view s) {
    const size_t b = s.find_last_not_of(' ');
    return b == std::string_view::npos ? std::string() : std::string(s.substr(0, b + 1));
}

std::string LTRIM(std::string_view s) {
    const size_t a = s.find_first_not_of(' ');
    return a == std::string_view::npos ? std::string() : std::string(s.substr(a));
}

std::string ALLTRIM(std::string_view s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return std::string();
    return std::string(s.substr(a, s.find_last_not_of(' ') - a + 1));
}

}  // namespace tlv
