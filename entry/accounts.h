// The texts of the annual accounts (option 6 of the declaration menu): the notes tables, the
// management report, the certificate of the general meeting and the presenter who files the
// accounts at the Mercantile Registry.
#pragma once
#include <string_view>

namespace tlv {

// Row 3: the title band shaded again (no longer title left behind) and the title centred on it.
void draw_title_band(std::string_view cp850);

// The menu of option 6 (ENTRACUE, declared in entry/options.h): [1] the six notes tables in turn,
// [2] the management report, [3] the certificate, [4] the presenter.

// The management report: eight lines of 60 characters (four paragraphs of two lines), mixed case
// kept, stored as the eight "IG" rows of declarant MNUMERO, blank lines included; MEMORIA is reset.
// True when stored.
bool F_CUEINFOR();

// The presenter of the accounts: the MMEMPRE* settings, saved to the settings file at once when an
// edited pass is accepted with a change. No status changes.
void F_CUEPRESE();

}  // namespace tlv
