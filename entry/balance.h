// The balance sheet, and the profit and loss account with the distribution of results: two-year
// amount screens over the working arrays of the current declarant (MNUMERO), stored as the four
// "B " rows and the two "PE" rows of DATOS.
#pragma once
#include <string>

namespace tlv {

// Option 2 of the declaration menu: the seven balance-sheet screens (three of assets, four of
// equity and liabilities), current and previous year. Stores A_ACTI1, A_PASI1, A_ACTI2, A_PASI2
// as the four "B " rows when a screen was accepted after editing (also when a later screen was
// abandoned) and then resets the status of the declaration. False when a screen was abandoned.
bool ENTRABAL();
// Option 3: the six profit and loss screens and the distribution of results. Keeps the result of
// the year equal in A_RESU, element 10 of A_PASI and element 1 of A_DIST; derives element 12 of
// A_DIST. Stores the two "PE" rows and slot 10 of the second and fourth "B " rows when something
// was accepted after editing, then resets the status. False when a screen was abandoned.
bool ENTRAPER();

// One balance-sheet screen, 1 to 7 (text key "B " for the first, "NO" for the next ones). True when
// accepted, with or without changes; false on Esc or discard. M_GRABA is set when the screen was
// accepted after editing (its sequence then stores).
bool F_BALA(const std::string& key, int screen, bool& M_GRABA);
// One profit and loss screen, 1 to 6 (text key "PE" for the first, "NO" for the next ones).
bool F_PERD(const std::string& key, int screen, bool& M_GRABA);
// The distribution of results (the text block after the sixth profit and loss screen).
bool F_DISTR(const std::string& key, bool& M_GRABA);

}  // namespace tlv
