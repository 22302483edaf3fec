// The tax agency's record design of the filing file (model 200, 2019), as the program needs it to
// check a declaration before the file is written: the frame (header, auxiliary block, trailer) and,
// for every page the program writes, each field's position and length in the page record (1-based),
// its type, its box number, the values it allows, its constant and its marks. The tables are
// generated from the published design (return/design_gen.py) and held against it by a test.
//
// Types:
//   An   alphanumeric: A-Z, 0-9, blank, the punctuation : ; & ' , - . _ and the bytes D1 (Ñ) and
//        C7 (Ç) of ISO 8859-1; left-aligned, blank-filled
//   A    alphabetic: A-Z, blank, D1, C7
//   Num  unsigned number: digits only (zeros when empty), never a sign
//   N    signed number: digits, or "N" followed by digits for a negative value
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tlv::design {

enum class Type : unsigned char { An, A, Num, N };

// Marks of a field.
inline constexpr unsigned kBlank = 1;           // reserved for the agency: blanks
inline constexpr unsigned kSheetIndicator = 2;  // position 12: blank, or "C" on a complementary sheet
inline constexpr unsigned kEndTag = 4;          // the record's end tag
inline constexpr unsigned kDate8 = 8;           // a date as "yyyymmdd"

struct Field {
    int n;                  // the field's number in the design
    int pos, len;           // 1-based position in the page record (in the file for the frame)
    Type type;
    const char* box;        // the box number the design gives, or nullptr
    const char* values;     // the allowed values, one character each, or nullptr for any
    const char* constant;   // the constant the field holds, or nullptr
    unsigned marks;
    int end() const { return pos + len - 1; }
};

struct Frame {
    const char* header;    // "<T200020190A0000>"
    const char* trailer;   // "</T200020190A0000>"
    int pages_start;       // file position of the first page record
    const Field* fields;   // header and auxiliary block, positions in the file
    int count;
};

struct Page {
    const char* page;       // "01", "14B", "DID"
    const char* code;       // "01000", "14B00", "DID00"
    int length;             // the record's length
    const char* start_tag;  // "<T20001000>"
    const char* end_tag;    // "</T20001000>"
    bool complementary;     // may have complementary sheets
    const Field* fields;
    int count;
    const Field* begin() const { return fields; }
    const Field* end() const { return fields + count; }
};

const Frame& frame();
// The pages this program writes, in the design's order.
const std::vector<Page>& pages();
// The page of a code ("01000"); nullptr when the program does not write it.
const Page* page_of(std::string_view code);
// The field of the page that holds the record position (1-based); nullptr past the record.
const Field* field_at(const Page& p, int pos);

// What is wrong with a field's bytes, for the agency's validation.
enum class Fault {
    None,
    Negative,      // a sign in an unsigned number
    Empty,         // blanks in a number
    NotDigits,     // another character in a number
    NotLetters,    // a digit or sign in an alphabetic field
    BadCharacter,  // a character outside the field's character set
    NotAllowed,    // a value outside the field's list
    NotBlank,      // something in a field reserved for blanks
    NotConstant,   // a constant field that does not hold its constant
};
Fault check_field(const Field& f, std::string_view bytes);

// The first field of a page record that the agency would reject; `record` is the whole record.
// A record of the wrong length is a fault of its last field (NotConstant).
struct Finding {
    const Field* field = nullptr;
    Fault fault = Fault::None;
    explicit operator bool() const { return fault != Fault::None; }
};
Finding check_record(const Page& p, std::string_view record);

// Whether a byte belongs to the character set of an alphanumeric field.
bool alphanumeric(unsigned char c);

}  // namespace tlv::design
