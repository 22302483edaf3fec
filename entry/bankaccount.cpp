#include "entry/bankaccount.h"

#include "ui/dialogs.h"

namespace tlv {

namespace {

bool all_digits(std::string_view s) {
    for (char ch : s)
        if (ch < '0' || ch > '9') return false;
    return true;
}

bool all_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The control digit of ten digits.
int control_digit(std::string_view ten) {
    static const int kWeights[10] = {1, 2, 4, 8, 5, 10, 9, 7, 3, 6};
    int sum = 0;
    for (int i = 0; i < 10; ++i) sum += (ten[i] - '0') * kWeights[i];
    const int d = 11 - sum % 11;
    return d == 11 ? 0 : d == 10 ? 1 : d;
}

// The remainder of a string of digits divided by 97.
int mod97(std::string_view digits) {
    int r = 0;
    for (char ch : digits) r = (r * 10 + (ch - '0')) % 97;
    return r;
}

// "ES" as digits: E = 14, S = 28.
constexpr std::string_view kSpain = "1428";

}  // namespace

std::string spanish_iban_digits(std::string_view account) {
    if (account.size() != 20 || !all_digits(account)) return {};
    const int d = 98 - mod97(std::string(account) + std::string(kSpain) + "00");
    return {static_cast<char>('0' + d / 10), static_cast<char>('0' + d % 10)};
}

AccountCheck check_spanish_account(std::string_view check, std::string_view account) {
    if (all_blank(check) && all_blank(account)) return AccountCheck::Blank;
    const std::string all = std::string(check) + std::string(account);
    if (all.size() != 22 || all.find(' ') != std::string::npos) {
        for (char ch : all)
            if (ch != ' ' && (ch < '0' || ch > '9')) return AccountCheck::NotDigits;
        return AccountCheck::Incomplete;
    }
    if (!all_digits(all)) return AccountCheck::NotDigits;
    const std::string bank_branch = "00" + std::string(account.substr(0, 8));
    if (control_digit(bank_branch) != account[8] - '0') return AccountCheck::BankBranch;
    if (control_digit(account.substr(10, 10)) != account[9] - '0') return AccountCheck::AccountNumber;
    if (mod97(std::string(account) + std::string(kSpain) + std::string(check)) != 1) return AccountCheck::IbanDigits;
    return AccountCheck::Valid;
}

std::string account_message(AccountCheck c) {
    switch (c) {
        case AccountCheck::Incomplete: return cp("¡ CUENTA INCOMPLETA: TECLEE LOS 2 DIGITOS IBAN Y LOS 20 DE LA CUENTA !");
        case AccountCheck::NotDigits: return cp("¡ CUENTA ERRONEA: EL IBAN SOLO LLEVA DIGITOS DESPUES DE ES !");
        case AccountCheck::BankBranch: return cp("¡ CUENTA ERRONEA: DIGITO DE CONTROL DE ENTIDAD Y OFICINA INCORRECTO !");
        case AccountCheck::AccountNumber: return cp("¡ CUENTA ERRONEA: DIGITO DE CONTROL DEL NUMERO DE CUENTA INCORRECTO !");
        case AccountCheck::IbanDigits: return cp("¡ IBAN ERRONEO: LOS DIGITOS DE CONTROL NO CORRESPONDEN A LA CUENTA !");
        default: return {};
    }
}

}  // namespace tlv
