// The sample-data generator: a program directory holding the four tables of N declarants with
// realistic rows of every record type, made deterministically from a seed, and their indexes.
//
// What a generated directory holds:
//   TLVTEXTO.DBF   copied from a given file (the shipped screen-text table), else a minimal table
//                  of a few text blocks
//   TLVEMPRE.DBF   one row per declarant: name, NIF (with its control character), tax office,
//                  period, address, registry data and the status fields
//   TLVCARAC.DBF   the text rows of every declarant (characteristics, activities, officers, capital
//                  holders, related operations, partners, group and merger data, bank account,
//                  management report, certificate)
//   TLVDATOS.DBF   the amount rows (balance sheet balanced to the cent in both years, profit and
//                  loss whose sum is the result carried into the balance sheet and the
//                  distribution, adjustments, liquidation, deductions, special regimes, changes in
//                  equity, notes tables)
//   the four .NDX files, built by the table store from the finished tables
//
// Rows lie in the files in the order in which a user would have appended them: work sessions of
// one kind (identification, balance and profit and loss, tax data, changes in equity, accounts,
// finishing) run over the declarants in a shuffled order, so a declarant's rows are scattered
// through the file and the rows of one key sit in ascending record order. A few rows are deleted:
// rows left over at the end of a rewritten list (an officer, a capital holder, a cause line, the
// bank-account row, a special-regime row), as the program leaves them.
//
// Determinism: the same options give byte-identical files, except the last-update date in bytes
// 1-3 of each table header (today's date) and the change counter of each index file (bytes
// 480-487, started from the clock). Each declarant's content depends only on the seed and
// its number, not on how many declarants are generated.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tlv::gen {

struct Options {
    int declarants = 998;        // 1-998
    uint64_t seed = 1;
    std::string texto_source;    // a TLVTEXTO.DBF to copy; empty: write a minimal one
    bool indexes = true;         // build the four index files
};

struct Result {
    std::vector<int> numbers;    // the declarant numbers, ascending (1-N when N is 998)
    // Rows written per table in the order TEXTO, EMPRE, CARAC, DATOS, deleted ones included.
    long rows[4] = {0, 0, 0, 0};
    long deleted[4] = {0, 0, 0, 0};
};

// Writes the tables (and indexes) into `dir`, which must exist; files of the same names are
// replaced. False with a reason in `err`.
bool generate(const std::string& dir, const Options& opt, Result* result, std::string& err);

// The check letter of a personal NIF (the identification screen's rule: the number modulo 23
// names a letter) and the NIF as that screen stores it: the number right-aligned in nine
// characters followed by the letter.
char nif_letter(long number);
std::string personal_nif(long number);
// A company NIF: the letter, seven digits and the control digit of the company-number rule.
std::string company_nif(char letter, long seven_digits);

}  // namespace tlv::gen
