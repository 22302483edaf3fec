// The messages of the bank account check (model/bankaccount.h) on the final-data screen.
#pragma once
#include <string>

#include "model/bankaccount.h"

namespace tlv {

using model::AccountCheck;
using model::check_spanish_account;
using model::spanish_iban_digits;

// The message (code page 850) that tells the user what is wrong; empty for Blank and Valid.
std::string account_message(AccountCheck c);

}  // namespace tlv
