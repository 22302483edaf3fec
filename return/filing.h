// The Internet filing file of the return: \AEAT\200\20019nnn.TLV, one line of fixed-position
// records in the tax agency's published design (model 200, 2019).
//
// File layout (positions counted from 1):
//   1-17     "<T200020190A0000>"
//   18-328   the auxiliary block: "<AUX>", 70 blanks, the program version "2.00", 4 blanks, the
//            developer's tax number "A00000000", 213 blanks, "</AUX>"
//   329-     one record per page of the page list that applies, in list order; a page with
//            complementary sheets is repeated once per sheet
//   last 18  "</T200020190A0000>"; nothing follows it (no line break, no end-of-file mark).
// Page record: "<T200" + page code + ">" (11), the sheet indicator (blank, "C" on a
// complementary sheet), the page's fields, its trailing blanks (198 on page 01, 115 on page 26,
// 200 on the others), "</T200" + page code + ">" (12). Pages are tables of field descriptors
// (return/filing_pages.h) written by the one page writer (pages/page.h).
//
// Before anything is written the whole file is composed in memory and checked against the
// agency's design (return/design.h): a declaration the agency would reject (a result type it
// does not allow, a negative amount in an unsigned field, a blank or a letter where a number is
// due, a value outside a field's list, a number too large for its field) is refused with a
// message naming the page and the box or position, and nothing is written or marked. A file an
// earlier generation left for the declarant is removed then (the user is told), since it no
// longer matches the declaration.
#pragma once
#include <string>
#include <vector>

#include "model/view.h"
#include "pages/page.h"
#include "runtime/format/format.h"

namespace tlv {

// The generation dialog, reached from the return pages' menu with "P " (plain) or "E " (with the
// statement of changes in equity): asks whether to prepare the file, composes and checks it,
// writes it, and only when the file was written asks whether to mark the declaration as filed
// (ESTADO "+ " on "+", "- " on "-").
void INTDIREC(const std::string& variant);

// Text conversion for the file: upper case (a-z only), leading and trailing blanks removed, then
// A-Z, 0-9, ":", ";", blank, "&", "'", ",", "-", ".", "_" kept, ñ and Ñ (code page 850) as the
// byte D1, ç and Ç as C7, every other character a blank.
std::string F_ALFANUM(const std::string& cp850);

// The field writer of the file: the field's text, exactly its width (never longer), texts through
// F_ALFANUM. Amounts are cents over 17 positions ("N" and 16 digits when negative), numbers the
// value rounded and zero-padded ("N" first when negative), dates in the field's format (blanks
// when empty), constants, zeros, blanks and one-character indicators as they are.
std::string F_IMPSO(const pages::Field& f, const pages::Value& v);

namespace filing {

// The page lists: the two-character page keys in file order.
inline constexpr const char* kPlainList = "1 2 3 4 5 6 7 8 1213144B15166B17188B192B2122232426D ";
inline constexpr const char* kEquityList = "1 2 3 4 5 6 7 8 10111213144B15166B17188B192B2122232426D ";

// Everything a file is made from besides the declarant: the variant, the file's DOS name and the
// settings and date the pages read.
struct Options {
    std::string variant = "P";   // "P" or "E"
    std::string disco;           // M_DISCO: "\AEAT\200\20019nnn.TLV"
    bool refer = true;           // MMEMREFER = "+": page 01 carries the file's name
    Date today;                  // MFECHA
};

// The file name of declarant n: "\AEAT\200\20019nnn.TLV".
std::string file_name(int n);

// The result type of page 01 position 13 and the payment matrix of the payment document, from
// the result R (L5 slot 19, negative to be refunded) and the final data (BA record).
struct Result {
    double R = 0;
    char type = ' ';            // 'R', 'D', 'I', 'U', 'N', or blank when the data is missing
    bool account = false;       // an account was given (BA positions 1-22 not blank)
    std::string iban;           // "ES" + BA positions 1-22
    bool cash = false, waiver = false;
};
Result result_of(const model::DeclarantView& v);

// A composed file, or why it cannot be filed.
struct Composed {
    std::string bytes;          // the whole file (empty when refused)
    std::string refusal;        // the message (code page 850) when refused
    std::vector<std::string> pages;   // codes of the page records, in file order (one per sheet)
    bool ok() const { return refusal.empty(); }
};
// Composes and checks the file of the declarant (F_CREAFICH without the writing).
Composed compose(const model::DeclarantView& v, const Options& o);

// Writes the bytes to the file (its folder made when missing), replacing an earlier file as a
// whole. False, with a message (code page 850) in `error`, when the folder or the file cannot be
// made, lies through a link out of the drive root, or a write fails; an earlier file then stays.
bool write_file(const std::string& dos_name, const std::string& bytes, std::string& error);

// Removes the file an earlier generation left under the name (a regular file or a link; a folder,
// or anything in a folder a link leads out of the drive root, is left alone), so that a file that
// no longer matches the declaration is not left ready to be filed. Empty when there was none; otherwise the notice (code page 850) that it was removed, or
// that it could not be.
std::string remove_earlier(const std::string& dos_name);

// The options of declarant n's file as the generation dialog makes them: its own file name,
// MMEMREFER and MFECHA (today when empty); `variant` "P" or "E".
Options options_for(int n, const std::string& variant);

// Composes, checks and writes the declarant's file under o.disco: the work of F_CREAFICH for any
// declarant, shared by the dialog and the run over a range. Same results as F_CREAFICH; when
// `refused` is given it tells whether a false came from the check (not from the writing).
bool create(const model::DeclarantView& v, const Options& o, std::string& message, std::string& removed,
            bool* refused = nullptr);

// The answer of the marking question written to the declarant's EMPRE row (record `recno`):
// ESTADO "+ " on "+", "- " on anything else. False when the write did not reach the table.
[[nodiscard]] bool mark(long recno, const std::string& answer);

}  // namespace filing

// Composes, checks and writes the file of the current declarant (prog().MNUMERO) under M_DISCO.
// True when the file was written; otherwise the message (code page 850) is in `message`. When the
// declaration was refused and M_DISCO is that declarant's own file name, the file an earlier
// generation left there is removed and `removed` holds the notice that says so (empty when there
// was none).
bool F_CREAFICH(const filing::Options& o, std::string& message, std::string& removed);

}  // namespace tlv
