/*
 * Maps each failing result of the bank account check to the message shown to the user on the
 * final-data screen, passed through cp.
 */
#include "entry/bankaccount.h"

#include "ui/dialogs.h"

namespace tlv {

std::string account_message(AccountCheck c) {
    switch (c) {
        case AccountCheck::Incomplete: return cp("¡ CUENTA INCOMPLETA: TECLEE LOS 2 DIGITOS IBAN Y LOS 20 DE LA CUENTA !");
        case AccountCheck::NotDigits: return cp("¡ CUENTA ERRONEA: EL IBAN SOLO LLEVA DIGITOS DESPUES DE ES !");
        case AccountCheck::BankBranch: return cp("¡ CUENTA ERRONEA: DIGITO DE CONTROL DE ENTIDAD Y OFICINA INCORRECTO !");
        case AccountCheck::AccountNumber: return cp("¡ CUENTA ERRONEA: DIGITO DE CONTROL DEL NUMERO DE CUENTA INCORRECTO !");
        case AccountCheck::IbanDigits: return cp("¡ IBAN ERRONEO: LOS DIGITOS DE CONTROL NO CORRESPONDEN A LA CUENTA !");
        // Every result not named above yields an empty message.
        default: return {};
    }
}

}  // namespace tlv
