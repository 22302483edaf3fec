// The bank account of the final data: the Spanish control digits of the account and the IBAN check
// digits, as a table of accounts and what the check makes of them.
#include <gtest/gtest.h>

#include <string>

#include "entry/bankaccount.h"

using namespace tlv;

TEST(BankAccount, TableOfAccounts) {
    struct Case {
        const char* check;
        const char* account;
        AccountCheck want;
    };
    const Case cases[] = {
        {"  ", "                    ", AccountCheck::Blank},
        // Published examples of Spanish IBANs.
        {"91", "21000418450200051332", AccountCheck::Valid},
        {"76", "20770024003102575766", AccountCheck::Valid},
        {"60", "00491500051234567892", AccountCheck::Valid},   // first control digit 0
        // Something missing.
        {"91", "2100041845020005133 ", AccountCheck::Incomplete},
        {"  ", "21000418450200051332", AccountCheck::Incomplete},
        {"9 ", "21000418450200051332", AccountCheck::Incomplete},
        {"91", "                    ", AccountCheck::Incomplete},
        // A sign or a point typed in a field that takes them.
        {"91", "2100-418450200051332", AccountCheck::NotDigits},
        {"91", "2100 418.50200051332", AccountCheck::NotDigits},
        // A wrong digit of the bank, the branch or the first control digit.
        {"91", "21000418550200051332", AccountCheck::BankBranch},
        {"91", "21010418450200051332", AccountCheck::BankBranch},
        {"91", "21000419450200051332", AccountCheck::BankBranch},
        // IBAN check digits right for twenty digits whose account control digits are wrong.
        {"35", "01821234561234567890", AccountCheck::BankBranch},
        // A wrong digit of the account number or the second control digit; two digits swapped.
        {"91", "21000418440200051332", AccountCheck::AccountNumber},
        {"91", "21000418450200051333", AccountCheck::AccountNumber},
        {"91", "21000418450200053132", AccountCheck::AccountNumber},
        // The account is right, the IBAN check digits are not (or belong to another account).
        {"92", "21000418450200051332", AccountCheck::IbanDigits},
        {"19", "21000418450200051332", AccountCheck::IbanDigits},
        {"76", "21000418450200051332", AccountCheck::IbanDigits},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check_spanish_account(c.check, c.account), c.want) << c.check << " " << c.account;
}

TEST(BankAccount, IbanDigitsOfAnAccountAndTheMessages) {
    EXPECT_EQ(spanish_iban_digits("21000418450200051332"), "91");
    EXPECT_EQ(spanish_iban_digits("00491500051234567892"), "60");
    EXPECT_EQ(spanish_iban_digits("2100041845020005133"), "");
    // Every refusal has its own message, short enough for the message line (from column 4).
    for (AccountCheck c : {AccountCheck::Incomplete, AccountCheck::NotDigits, AccountCheck::BankBranch,
                           AccountCheck::AccountNumber, AccountCheck::IbanDigits}) {
        const std::string m = account_message(c);
        EXPECT_FALSE(m.empty());
        EXPECT_LE(m.size(), 75u) << m;
    }
    EXPECT_TRUE(account_message(AccountCheck::Valid).empty());
    EXPECT_TRUE(account_message(AccountCheck::Blank).empty());
}

// The whole IBAN the filing file carries: only "ES", 22 digits and a check that holds pass; the
// account's own control digits are the final-data screen's business.
TEST(BankAccount, AWholeIbanForTheFilingFile) {
    const struct {
        const char* iban;
        bool valid;
    } cases[] = {
        {"ES9121000418450200051332", true},
        {"ES6000491500051234567892", true},
        {"ES9221000418450200051332", false},    // check digits of another account
        {"ES912100041845020005133", false},     // 21 digits
        {"ES91210004184502000513321", false},   // 23 digits
        {"FR9121000418450200051332", false},
        {"ES91210004184502000513X2", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(model::valid_iban(c.iban), c.valid) << c.iban;
}
