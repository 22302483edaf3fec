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
// standing format. An Amount that is a total showing zero (`shows_zero`) is written as twelve
// blanks and "0" when it is zero, so that the zero still shows.
//
// Pages of the output device, line by line (the return and accounts pages). A page is a list of
// blocks of lines; every line is one label line of the screen-text table (its caption) with the
// figures placed at their columns on it:
//   - a line consumes `labels` label lines: the last one is its caption, those before it are
//     passed over unwritten (0: a line without caption);
//   - it moves `advance` rows down first; it may end a screenful (`pause`);
//   - a block whose condition is false is passed over: its label lines are consumed unwritten
//     and, on paper, the rows it would have taken are left blank so that the blocks after it keep
//     their places on the form (`keep_place`; an alternative wording of a text keeps none);
//   - a screenful is never lost: a pause of a block passed over still ends the lines written
//     before it, and the page ends with one when lines were written after the last.
// In a print file the caption is written in the parts that lie between the figures, so that the
// head never goes back over a row (a file has no overprinting).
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
    bool shows_zero = false;        // device: an Amount written as twelve blanks and "0" when zero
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

// ---------------------------------------------------------------- device pages, line by line

struct Line {
    std::vector<Field> fields;   // placed at their column on this line (their row is not used)
    int labels = 1;              // label lines consumed; the last one is the caption
    int advance = 1;             // rows moved down before the line
    bool pause = false;          // a screenful ends after this line
};

struct Block {
    std::vector<Line> lines;
    std::function<bool()> shown;   // empty: always shown
    bool keep_place = true;        // passed over on paper: its rows are left blank
};

using DevicePage = std::vector<Block>;

// Where the lines of a page go: the output primitive of the views (screen, printer, print file).
class LineOutput {
public:
    virtual ~LineOutput() = default;
    // Moves `advance` rows down; consumes `labels` label lines and writes the last as the
    // caption (in a print file with `from` > 0 only its part [from, from + length)); with no
    // label consumed and `from` > 0, that part of the current caption (print file only). Then
    // writes the value at the column: a number in the page picture (nothing for zero), a text as
    // it is (nothing when blank).
    virtual void put(int labels, int advance, int col, const Value& v, int from = 0, int length = 0) = 0;
    // End of a screenful; true when the user ended the page.
    virtual bool pause() = 0;
    // A block passed over: `labels` label lines consumed unwritten, `rows` rows left blank on paper.
    virtual void pass(int labels, int rows) = 0;
    // Writing a print file (the caption in parts between the figures).
    virtual bool file() const = 0;
};

// In a print file an amount placed beyond this column is written at it.
inline constexpr int kFileAmountColumn = 66;
// The width of a caption (a label line of the screen-text table), written from column 1.
inline constexpr int kCaptionWidth = 78;

// What the output primitive receives for a field: an Amount as its rounded number (nothing when
// zero, the zero text of a total that shows zero), a Number in its picture, a Text, a Date in the
// standing format, a Constant; nothing (monostate) when the field shows nothing.
Value device_value(const Field& f);
// The text a value is written as (empty: nothing is written).
std::string device_text(const Value& v);
// The column a value is written at: amounts beyond kFileAmountColumn at it in a print file.
int device_column(const Value& v, int col, bool file);

// Writes the page line by line; false when the user ended it at a pause.
bool write_lines(const DevicePage& page, LineOutput& out);

// Builders of line fields.
Field amount_at(int col, double v);                    // an amount (nothing when zero)
Field total_at(int col, double v);                     // an amount that shows zero as "0"
Field text_at(int col, std::string s);                 // a text (nothing when blank)

}  // namespace tlv::pages
