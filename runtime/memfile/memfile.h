// Settings store and its file format (".MEM": saved program variables).
//
// File layout (all numbers little-endian): a sequence of records, then one end byte 0x1A.
// Each record is a 32-byte header followed by the value's data.
//
//   header offset  size  content
//    0             11    name, upper case, at most 10 characters, zero padded (byte 10 is 0)
//   11              1    type letter + 128: 0xC3 "C" character, 0xCE "N" numeric, 0xC4 "D" date,
//                        0xCC "L" logical, 0xD4 "T" date-and-time
//   12              4    zero
//   16              1    character: low byte of the data length; numeric: total display width;
//                        date, logical, date-and-time: 1
//   17              1    character: high byte of the data length; numeric: decimals; others: 0
//   18             14    zero
//
//   data: character  "data length" bytes = the text and one zero byte (text cut to 65534 bytes)
//         numeric    8 bytes, IEEE-754 double
//         date       8 bytes, double holding the Julian day number (0 = empty date)
//         logical    1 byte, 1 true / 0 false
//         date-time  8 bytes, double: Julian day number plus the fraction of the day
//
// Numeric display width: the integer-part width (sign included) plus, when there are decimals,
// the decimals and one for the point. A value the program sets is written with integer width 10
// ("66" -> 10/0, "1.5" with 2 decimals -> 13/2); a value read from a file keeps the width it had.
//
// Records are written in ascending byte order of their names. Saving writes the variables whose
// name matches a pattern ("*" any rest, "?" any one character, case-insensitive). Reading stops at
// the first header or data that comes up short (so the end byte ends it); a record with an unknown
// type code is skipped as a bare 32-byte header (its data length cannot be known); a record with an
// empty name is read and dropped. A damaged file never fails: what could be read is kept. A date
// (or date-and-time) whose day number is not a day of the years 0-9999 reads as the empty date.
//
// Saving never rewrites the file in place: the new image goes to a temporary file beside it,
// synced, and is renamed over the old one, so a kill at any moment leaves either the old file or
// the new one, whole (platform::replace_file).
//
// The store keeps every variable it was given or read, whatever its type, and writes each back in
// its own type, so a variable from a file that the program does not know round-trips unchanged.
// The program itself only creates character and numeric settings, so its files hold only those
// two types unless a foreign file brought others.
#pragma once
#include <map>
#include <string>
#include <string_view>

namespace tlv {

struct MemValue {
    enum class Type : unsigned char { Character = 'C', Numeric = 'N', Date = 'D', Logical = 'L', DateTime = 'T' };
    Type type = Type::Character;
    std::string text;        // Character: code page 850 bytes
    double number = 0;       // Numeric value; Date: Julian day (0 empty); DateTime: day + fraction
    int width = 10;          // Numeric: integer-part display width (sign included)
    int decimals = 0;        // Numeric: decimals
    bool logical = false;    // Logical

    static MemValue character(std::string s);
    static MemValue numeric(double v, int decimals = 0, int width = 10);
    static MemValue date(long julian_day);
    static MemValue boolean(bool b);
    static MemValue datetime(double julian_day_and_fraction);
    friend bool operator==(const MemValue&, const MemValue&) = default;
};

// Named variables in ascending order of their keys. A key is the name upper-cased (a-z only) and
// cut to its first 10 characters, as names are significant to 10 characters.
class MemStore {
public:
    static std::string key(std::string_view name);

    void set(std::string_view name, MemValue v);
    void set_text(std::string_view name, std::string s) { set(name, MemValue::character(std::move(s))); }
    void set_number(std::string_view name, double v, int decimals = 0) { set(name, MemValue::numeric(v, decimals)); }
    const MemValue* find(std::string_view name) const;
    bool has(std::string_view name) const { return find(name) != nullptr; }
    // Text of a character variable / value of a numeric one; the fallback otherwise.
    std::string text(std::string_view name, const std::string& fallback = {}) const;
    double number(std::string_view name, double fallback = 0) const;
    bool erase(std::string_view name);
    void clear() { vars_.clear(); }
    const std::map<std::string, MemValue>& all() const { return vars_; }

private:
    std::map<std::string, MemValue> vars_;
};

// Case-insensitive name pattern: "*" stands for any rest, "?" for any one character.
bool mem_name_matches(std::string_view name, std::string_view pattern);

// The file image of the variables matching the pattern, end byte included.
std::string mem_encode(const MemStore& store, std::string_view pattern = "MMEM*");
// Reads a file image into the store additively (existing variables get the file's value,
// others are created). Returns the number of records taken.
int mem_decode(MemStore& store, std::string_view bytes);

// A DOS file name with ".MEM" added when its last component has no extension.
std::string mem_file_name(const std::string& dos_name);

// Saving and restoring by DOS file name (resolved by the platform layer; ".MEM" added when there
// is no extension). False when the file cannot be created / opened (or its folder is a link that
// leads out of the drive root); nothing is changed then.
[[nodiscard]] bool mem_save(const MemStore& store, const std::string& dos_name, std::string_view pattern = "MMEM*");
[[nodiscard]] bool mem_restore(MemStore& store, const std::string& dos_name);

}  // namespace tlv
