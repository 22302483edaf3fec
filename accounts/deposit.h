// The digital deposit of the annual accounts at the Mercantile Registry, reached from the accounts
// view with the answers "S" (storage medium) and "T" (electronic submission), MDEPODIGI set first.
#pragma once

namespace tlv {

bool DEPOSDIG();

}  // namespace tlv
