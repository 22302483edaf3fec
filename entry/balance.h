// The balance sheet and the profit and loss account with the distribution of results.
#pragma once

namespace tlv {
bool ENTRABAL();
bool ENTRAPER();
}  // namespace tlv
