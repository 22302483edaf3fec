// Group and merger data of the participations option.
#pragma once

namespace tlv {
bool F_TLVGRUPO();
bool F_TLVFUSIO();
}  // namespace tlv
