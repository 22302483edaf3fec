// The rows of the lists kept in CARAC (officers, partners, holdings ...): a row whose first 78
// characters are blank is no row of the list. The list screens pass it over and the return pages
// leave it out.
#pragma once
#include <cstddef>
#include <string_view>

namespace tlv::model {

inline constexpr std::size_t kListRowChars = 78;

inline bool list_row_empty(std::string_view text) {
    return text.substr(0, kListRowChars).find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace tlv::model
