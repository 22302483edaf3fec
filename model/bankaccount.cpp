/*
 * Checks and builds the digits of Spanish bank accounts. It computes the weighted mod-11 control
 * digits of the twenty-digit account and the mod-97 IBAN check digits. check_spanish_account tests
 * for blanks, then length and digits, then the two control digits, and runs the IBAN check last.
 * valid_iban applies the same mod-97 test to a whole "ES" IBAN.
 */
#include "model/bankaccount.h"

namespace tlv::model {

namespace {

bool all_digits(std::string_view s) {
    for (char ch : s)
        if (ch < '0' || ch > '9') return false;
    return true;
}

bool all_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The remainder of a string of digits divided by 97.
int mod97(std::string_view digits) {
    int r = 0;
    // Folding the remainder one digit at a time keeps r below 97, so the 26-digit number never has
    // to fit an int.
    for (char ch : digits) r = (r * 10 + (ch - '0')) % 97;
    return r;
}

// "ES" as digits: E = 14, S = 28.
constexpr std::string_view kSpain = "1428";

// The IBAN check over the twenty digits of the account and the two check digits.
bool iban_check_holds(std::string_view check, std::string_view account) {
    return mod97(std::string(account) + std::string(kSpain) + std::string(check)) == 1;
}

}  // namespace

int account_control_digit(std::string_view digits) {
    static const int kWeights[10] = {1, 2, 4, 8, 5, 10, 9, 7, 3, 6};
    int sum = 0;
    // The weights are right-aligned: eight digits start at weight index 2, so they count as if led
    // by "00".
    for (size_t i = 0; i < digits.size(); ++i) sum += (digits[i] - '0') * kWeights[i + 10 - digits.size()];
    const int d = 11 - sum % 11;
    // For example, a sum of 21 gives 11 - 10 = 1; a sum of 22 gives 11, which becomes 0; a sum of
    // 12 gives 10, which becomes 1.
    return d == 11 ? 0 : d == 10 ? 1 : d;
}

std::string spanish_iban_digits(std::string_view account) {
    if (account.size() != 20 || !all_digits(account)) return {};
    // With "00" in place of the check digits, 98 minus the remainder gives the digits that make
    // the full number leave 1. The result is 2 to 98, so it always has two characters.
    const int d = 98 - mod97(std::string(account) + std::string(kSpain) + "00");
    return {static_cast<char>('0' + d / 10), static_cast<char>('0' + d % 10)};
}

AccountCheck check_spanish_account(std::string_view check, std::string_view account) {
    if (all_blank(check) && all_blank(account)) return AccountCheck::Blank;
    const std::string all = std::string(check) + std::string(account);
    // A character that is neither a blank nor a digit reports NotDigits ahead of Incomplete.
    if (all.size() != 22 || all.find(' ') != std::string::npos) {
        for (char ch : all)
            if (ch != ' ' && (ch < '0' || ch > '9')) return AccountCheck::NotDigits;
        return AccountCheck::Incomplete;
    }
    if (!all_digits(all)) return AccountCheck::NotDigits;
    // The first control digit (position 8) covers bank and branch, and the second (position 9)
    // covers the ten-digit account number. Both are checked before the IBAN digits, so a wrong
    // control digit is reported as such.
    if (account_control_digit(account.substr(0, 8)) != account[8] - '0') return AccountCheck::BankBranch;
    if (account_control_digit(account.substr(10, 10)) != account[9] - '0') return AccountCheck::AccountNumber;
    if (!iban_check_holds(check, account)) return AccountCheck::IbanDigits;
    return AccountCheck::Valid;
}

bool valid_iban(std::string_view iban) {
    // 24 characters are "ES", two check digits and twenty account digits.
    if (iban.size() != 24 || iban.substr(0, 2) != "ES" || !all_digits(iban.substr(2))) return false;
    return iban_check_holds(iban.substr(2, 2), iban.substr(4));
}

}  // namespace tlv::model
