// DBF table files (dBase III layout): header, field descriptors, fixed-length rows, value codecs.
// The byte-by-byte description of the file is at the top of dbf.cpp.
//
// This is the file layer under the work areas (table.h): it knows one file, its rows and how a
// value is stored in a field; it knows nothing of indexes, positions or locks.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tlv::table {

// What went wrong in the last operation of the store.
enum class Err {
    None,
    Io,            // a system call failed (message has the system's text)
    Missing,       // the file does not exist
    BadHeader,     // not a table this store can read: header or field descriptors inconsistent
    Truncated,     // the header counts more rows than the file holds
    InUse,         // opened exclusively elsewhere, or (for an exclusive open) open elsewhere
    ReadOnly,      // the table or index was opened without write access
    NoIndex,       // a seek without an active index
    BadIndex,      // an index file that cannot be used and cannot be rebuilt
    BadKey,        // a key expression this store does not understand, or a key of the wrong type
    NoField,       // no field of that name or position
    Type,          // a value of the wrong kind for the field (text into N, number into C ...)
    Overflow,      // a number that does not fit its field; the row is unchanged
    AtEof,         // a write or lock at end-of-table
    NotLocked,     // a write to a shared table without the row lock or the file lock
    NotExclusive,  // clearing a table opened shared
    NotOpen,       // no table open in the area
    BadArea,       // no such work area or alias
    BadArgument,   // an invalid field list or other argument
};
const char* err_name(Err e);

// A field as given to create(): name (1-10 letters, digits, "_", starting with a letter),
// type 'C' (width 1-254), 'N' (width 1-20, decimals 0-15, at most width-2 when not 0),
// 'D' (width 8) or 'L' (width 1).
struct FieldDef {
    std::string name;
    char type = 'C';
    int width = 0;
    int decimals = 0;
};

// A field of an open table. Fields of types other than C, N and D (L, M, F, ...) are read and
// written as text. `offset` counts from the start of the row, whose byte 0 is the deletion flag.
struct Field {
    std::string name;   // upper case as stored, without the NUL padding
    char type = 'C';
    int width = 0;
    int decimals = 0;
    int offset = 0;
};

// ---- value codecs -------------------------------------------------------------------------

// Writes v into `out` (exactly `width` bytes): rounded to `decimals` places, halves away from
// zero on the decimal value (1.005 -> "1.01"), right-aligned, "." as the point, "-" for negatives.
// Returns false and leaves `out` untouched when the number does not fit or is not finite.
bool encode_number(double v, int width, int decimals, char* out);
// Reads a numeric field's bytes: blanks -> 0; digits with an optional sign and point; a field
// that holds no number (such as the asterisks some writers leave for an overflow) reads as 0.
double decode_number(const char* p, int width);

// Dates are Julian day numbers (2000-01-01 = 2451545); 0 is the empty date.
long jd_from_ymd(int y, int m, int d);            // 0 when the date does not exist
void ymd_from_jd(long jd, int& y, int& m, int& d);  // 0,0,0 for 0
long decode_date(const char* p8);                 // "YYYYMMDD" -> jd; blanks or invalid -> 0
bool encode_date(long jd, char* out8);            // 0 -> eight blanks; false for years outside 1-9999

// ---- the header -------------------------------------------------------------------------

struct Header {
    unsigned char version = 0x03;
    int year = 0, month = 0, day = 0;  // last update
    long count = 0;                     // rows
    int header_length = 0;
    int record_length = 0;
    std::vector<Field> fields;
};

// Parses a header from its first bytes (`n` of them, at least the header length when the caller
// could read it). `file_size` < 0 skips the size checks. Never reads past `n`. False with a reason
// in `why` and the error kind in `err` (BadHeader or Truncated).
bool parse_header(const unsigned char* data, size_t n, long long file_size, Header& h, Err& err,
                  std::string& why);

// ---- the file -----------------------------------------------------------------------------

class Dbf {
public:
    ~Dbf();
    Dbf(const Dbf&) = delete;
    Dbf& operator=(const Dbf&) = delete;

    // Opens an existing table. writable = false opens it read-only; writable = true falls back to
    // read-only (and read_only() true) when the file cannot be written.
    static std::unique_ptr<Dbf> open(const std::string& path, bool writable, Err& err, std::string& msg);
    // Writes a new empty table (version 0x03, today's date, code page 850 mark) under a temporary
    // name and renames it over `path`.
    static bool create(const std::string& path, const std::vector<FieldDef>& fields, Err& err,
                       std::string& msg);

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    bool read_only() const { return read_only_; }
    const Header& header() const { return h_; }
    const std::vector<Field>& fields() const { return h_.fields; }
    int record_length() const { return h_.record_length; }
    // 0-based index of the field with that name (any case), -1 when there is none.
    int field_index(std::string_view name) const;

    // Row count as last read; refresh_count() reads it again from the file (other instances append).
    long count() const { return h_.count; }
    bool refresh_count();

    void blank_row(char* row) const;   // a live row of blanks
    bool read_row(long recno, char* row) const;
    // Reads rows first..first+n-1 into buf (n * record_length bytes).
    bool read_rows(long first, long n, char* buf) const;
    // One pwrite of the whole row.
    bool write_row(long recno, const char* row);
    // Writes `row` at position recno followed by the end-of-file byte, in one pwrite, without
    // counting it: the caller raises the count afterwards with set_count().
    bool write_row_at_end(long recno, const char* row);
    // Writes several rows from `first` on, then the end byte (bulk append; not counted).
    bool write_rows_at_end(long first, long n, const char* rows);
    // Writes the last-update date (today) and the record count, bytes 1-7, in one pwrite.
    bool set_count(long n);
    // Removes every row: count 0, file cut to the header and the end byte.
    bool zap();
    bool sync();

    // Field codecs on a row buffer.
    std::string_view text(const char* row, int field) const;
    double number(const char* row, int field) const;
    long date(const char* row, int field) const;
    // Puts return Err::None on success; Overflow / Type leave the row unchanged.
    // Text longer than the field is cut at the field width; shorter text is padded with blanks.
    Err put_text(char* row, int field, std::string_view s) const;
    Err put_number(char* row, int field, double v) const;
    Err put_date(char* row, int field, long jd) const;

private:
    Dbf() = default;
    int fd_ = -1;
    bool read_only_ = false;
    std::string path_;
    Header h_;
};

}  // namespace tlv::table
