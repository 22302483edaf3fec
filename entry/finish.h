// Finishing a declaration (option 7 of the declaration menu, ACABAR in entry/options.h): the
// summary of the tax liquidation and the two questions of the tax return (ESTADO), the final data
// of the return (F_PREPABAN), then the summary of the annual accounts and the questions of the
// accounts (CUENTA, MEMORIA).
//
// Status transitions of the declarant's EMPRE row, each written under the row's lock (held from the
// first question to the write after the last one) and committed when MMEMDOS is "-", whatever the
// answer:
//   return    ¿ACABAR? "-"  ESTADO "  "       ¿ACABAR? "+"  ESTADO "- ", or "+ " when printed
//   accounts  ¿ACABAR? "-"  CUENTA, MEMORIA "  "
//             ¿ACABAR? "+"  CUENTA, MEMORIA "- ", each "+ " when printed
// The step needs a confirmed liquidation (ESTADO "L ", "- " or "+ "). A write that fails is
// reported on the message line and ends the step.
#pragma once

namespace tlv {

// The final data of the return: the bank account (IBAN of a Spanish account, checked before it is
// stored), the cash-payment flag (offered when a result of the return is positive), the refund
// waiver (when one is negative) and the receipt of the earlier return (for a complementary or new
// return), stored as the "BA" row of declarant MNUMERO, which is deleted when everything is blank.
// The status is not touched. Always true.
bool F_PREPABAN();

}  // namespace tlv
