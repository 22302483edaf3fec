// Edit templates and the edit buffer of one input field.
//
// A field's picture is compiled into an edit template: one slot per screen
// position, each either editable (with the kind of character it accepts) or
// fixed (a grouping separator, the decimal point, the "-" of a date, or any
// other literal of the picture). The FieldEditor holds the buffer being
// typed and applies the editing keys to it; it knows nothing of the screen,
// the keyboard or the target, so every editing rule can be tested on its own.
//
// Pictures:
//   character  "!"  takes anything, letters upper-cased (code page 850: a-z and the
//                   Spanish and other accented letters, ñ -> Ñ, á -> Á, ü -> Ü ...)
//              "X"  takes anything
//              "9"  a digit                              "#"  digit, blank, ".", "+", "-"
//              "A"  a letter                             "N"  a letter or a digit
//              "@!" as a function (alone or before a template): everything upper-cased;
//              no template: the variable's length, any character.
//   numeric    "9" (or "#") a digit place, "," a fixed grouping separator, "." the decimal
//              point; without a picture ten digits, and the decimals in use when any.
//   date       the current date format ("dd-mm-yy"): digits in its fields, the rest fixed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/format/format.h"

namespace tlv {

enum class FieldType { Character, Numeric, Date };

// The value of a field's target.
using FieldValue = std::variant<std::string, double, Date>;

FieldType type_of(const FieldValue& v);

class EditTemplate {
public:
    enum Slot : char {
        Any = 'X',        // any character
        Upper = '!',      // any character, upper-cased
        Digit = '9',      // a digit (numeric fields: also a sign on the integer places)
        DigitSign = '#',  // digit, blank, ".", "+", "-"
        Letter = 'A',
        Alnum = 'N',
        Fixed = 0,        // not editable
    };

    // Compiles a picture for a target of this type; var_length is the length of
    // a character variable (used when the picture gives no template).
    static EditTemplate compile(FieldType type, std::string_view picture, int var_length);

    FieldType type() const { return type_; }
    int width() const { return static_cast<int>(slots_.size()); }
    bool editable(int pos) const { return pos >= 0 && pos < width() && slots_[pos] != Fixed; }
    // The character a fixed position shows ("," "." "-" or a literal).
    char literal(int pos) const { return literals_[pos]; }
    // Numeric: position of the decimal point, -1 when the picture has no decimals.
    int decimal_point() const { return decimal_point_; }
    // The numeric picture given to TRANSFORM for display.
    const std::string& display_picture() const { return display_picture_; }

    // First and last editable positions (-1 when none); next/previous editable
    // position after/before pos (-1 when none).
    int first() const;
    int last() const;
    int next(int pos) const;
    int prev(int pos) const;
    // The editable positions of pos's segment: a numeric field with decimals
    // has two (integer and decimal places); every other field one.
    std::vector<int> segment(int pos) const;

    // The character written at pos for a typed character, or nothing when the
    // position does not accept it.
    std::optional<char> accept(int pos, unsigned char ch) const;

    // The display text of a value (also the buffer at entry into the field).
    std::string text(const FieldValue& v) const;
    // A buffer with every editable position blank (the fixed ones kept).
    std::string blank() const;

    // Reads a buffer back into a value. Character: the buffer followed by the
    // part of the old value beyond the field's width. Numeric: the digits of
    // the integer places (blanks and separators skipped) and of the decimal
    // places (a blank counts as 0), negative when a "-" was typed. Date: the
    // empty date when every digit place is blank; nothing when the text is not
    // a day of the calendar.
    std::optional<FieldValue> value(const std::string& buffer, const FieldValue& old) const;

private:
    FieldType type_ = FieldType::Character;
    std::vector<Slot> slots_;
    std::string literals_;
    bool upper_all_ = false;
    int decimal_point_ = -1;
    std::string display_picture_;
};

// The buffer of the field being edited, its cursor and its changed mark.
class FieldEditor {
public:
    enum class Typed {
        Ignored,  // the character is not accepted here
        Moved,    // "." or "," moved the cursor to the decimal places
        Written,  // written; the cursor moved on
        Filled,   // written at the last editable position
    };

    FieldEditor() = default;
    explicit FieldEditor(EditTemplate tpl) : tpl_(std::move(tpl)) {}

    const EditTemplate& tpl() const { return tpl_; }
    const std::string& buffer() const { return buf_; }
    int pos() const { return pos_; }
    bool changed() const { return changed_; }
    void set_changed(bool c) { changed_ = c; }

    // Loads a buffer as at entry into the field: cursor on the first position,
    // not changed; a numeric field is cleared by the first character typed on
    // its first position.
    void load(std::string text);
    // Keeps the buffer, puts the cursor back on the first position (and
    // re-arms the clearing of a numeric field): a refused field.
    void rewind();

    Typed type(unsigned char ch, bool insert);

    void home();
    void end();
    void left();
    void right();
    void word_left();
    void word_right();
    void backspace();
    void del();
    void delete_word_right();
    void delete_to_end();

private:
    void delete_at(int pos);

    EditTemplate tpl_;
    std::string buf_;
    int pos_ = 0;
    bool changed_ = false;
    bool clear_armed_ = false;
};

}  // namespace tlv
