// The one page writer of the outputs. A page is a table of fields; each field has a kind, a
// width, a place on the printed page (row and column) and a source that gives its value. One
// routine walks the table into either output:
//   - a fixed-position record (the tax agency's filing file): each field appends exactly `width`
//     characters at the running column, whatever its value;
//   - the output device (return and accounts pages on screen, printer or print file): each field
//     is written with DEVPOS/DEVOUT at its row and column; a zero amount or an empty text writes
//     nothing.
//
// Encodings in the record:
//   Amount     the value in cents, rounded, zero-padded to the width; a negative value is "N" and
//              the absolute value padded to width - 1 (17 positions in the filing file);
//   Number     the value (already scaled) rounded to a whole number, the same padding and sign;
//   Text       the text as the page's text filter gives it (the filing file's character set), with
//              leading and trailing blanks removed, left-aligned, padded with blanks or cut;
//   Date       "ddmmyyyy" by default, or the field's date format; blanks for the empty date;
//   Constant   the field's constant text, padded or cut;
//   Zeros, Blanks  `width` zeros or blanks;
//   Indicator  a one-character mark ("0"/"1", a type letter, a code) written exactly as given,
//              blank when there is none;
//   ZeroPadded a text with every blank removed, through the text filter, padded on the left with
//              "0" to the field's padding length (its first characters when longer), then with
//              blanks on the right to the width; blanks when it is empty. The padding length is
//              the width unless the field says otherwise.
// A number that does not fit its width is written as nines (never longer than its width); the
// record writer can report where that happened.
// On the device an Amount is drawn with its picture ("99,999,999.99", the wider "999999,999.99"
// when it does not fit), a Number with its picture, a Text or Constant as it is, a Date in the
// standing format.
#pragma once
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "runtime/format/format.h"

namespace tlv::pages {

using Value = std::variant<std::monostate, double, std::string, Date>;

enum class Kind { Amount, Number, Text, Date, Constant, Zeros, Blanks, Indicator, ZeroPadded };

struct Field {
    Kind kind = Kind::Text;
    int width = 0;                  // record positions
    int row = -1, col = -1;         // page placement; row -1: the field is not printed
    std::function<Value()> source;  // Amount, Number, Text, Date
    std::string constant;           // Constant; Date: the date format ("ddmmyyyy" when empty)
    const char* picture = nullptr;  // device picture of an Amount or Number
    int pad = 0;                    // ZeroPadded: the length padded with zeros (0: the width)
};

// Table builders.
Field amount(int width, std::function<Value()> source, int row = -1, int col = -1);
Field number(int width, std::function<Value()> source, int row = -1, int col = -1, const char* picture = nullptr);
Field text(int width, std::function<Value()> source, int row = -1, int col = -1);
Field date(int width, std::function<Value()> source, std::string format = "ddmmyyyy", int row = -1, int col = -1);
Field constant(std::string text, int width = 0, int row = -1, int col = -1);
Field zeros(int width);
Field blanks(int width);
Field indicator(std::function<Value()> source, int width = 1);
Field zero_padded(int width, std::function<Value()> source, int pad = 0);

// The text of a field in the record: exactly `width` characters. `filter` converts texts to the
// record's character set (the identity when not given).
// `fits`, when given, is set to false when a number did not fit the width.
std::string record_text(const Field& f, const Value& v, const std::function<std::string(const std::string&)>& filter = {},
                        bool* fits = nullptr);
// The text of an amount on a page: "99,999,999.99", or "999999,999.99" above 99,999,999.99 or
// below -9,999,999.99.
std::string page_amount(double v);

// A field whose number did not fit its width: where it starts in the record (0-based).
struct Overflow {
    size_t offset;
    const Field* field;
};

// Appends the page's fields to the record at its running end; fields whose numbers did not fit
// are added to `overflows` when it is given.
void write_record(const std::vector<Field>& page, std::string& record,
                  const std::function<std::string(const std::string&)>& filter = {},
                  std::vector<Overflow>* overflows = nullptr);
// Writes the page's placed fields to the output device, `row0` rows down; zero amounts and
// numbers and empty texts write nothing.
void write_device(const std::vector<Field>& page, int row0 = 0,
                  const std::function<std::string(const std::string&)>& filter = {});
// The total width of the page's fields in the record.
int record_width(const std::vector<Field>& page);

}  // namespace tlv::pages
