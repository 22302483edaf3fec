// The check of a Spanish bank account given as an IBAN ("ES", two check digits, then the twenty
// digits of the account: bank 4, branch 4, two control digits, account number 10), as the tax
// agency checks the account of a direct debit or refund:
//   - the two control digits of the account: the first over "00" + bank + branch, the second over
//     the account number, each 11 - (sum of digit x weight mod 11) with the weights
//     1, 2, 4, 8, 5, 10, 9, 7, 3, 6 (11 gives 0, 10 gives 1);
//   - the IBAN check digits: the account digits, then "ES" as 14 28, then the check digits, read as
//     one number, leave 1 when divided by 97.
// The final-data screen, the filing file and the sample generator all check and make accounts here.
#pragma once
#include <string>
#include <string_view>

namespace tlv::model {

enum class AccountCheck {
    Blank,            // no account at all (allowed: payment in cash or no direct debit)
    Valid,
    Incomplete,       // some digits typed, not all 22
    NotDigits,        // a character other than a digit
    BankBranch,       // the first control digit of the account is wrong
    AccountNumber,    // the second control digit of the account is wrong
    IbanDigits,       // the IBAN check digits do not match the account
};

// `check` holds the two IBAN check digits, `account` the twenty digits of the account (blanks
// where nothing was typed).
AccountCheck check_spanish_account(std::string_view check, std::string_view account);
// The IBAN check digits of a Spanish account of twenty digits ("" when it is not twenty digits).
std::string spanish_iban_digits(std::string_view account);
// The control digit over up to ten digits (fewer count as led by zeros: bank and branch).
int account_control_digit(std::string_view digits);
// A whole IBAN as the filing file carries it: "ES", two check digits and twenty digits, whose
// IBAN check holds (the account's own control digits are not looked at).
bool valid_iban(std::string_view iban);

}  // namespace tlv::model
