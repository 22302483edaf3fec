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
// A value that is a whole number of hundredths (every amount rounded to two decimals) takes an
// exact integer path; any other value the general routine below, with the same result.
bool encode_number(double v, int width, int decimals, char* out);
// The general routine: the 15 significant digits of the value, rounded on those decimal digits.
bool encode_number_general(double v, int width, int decimals, char* out);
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

// ---- locks in the table file ----
// Byte-range locks on the table file (open-file-description locks, see os.h), far beyond any real
// table size so that they never cover data. The same for every instance of the program.
namespace lock_bytes {
// Claims (Area::claim): claim n, 1 <= n <= kClaimCount, is the exclusive lock of byte kClaims + n,
// held for as long as its holder likes (a declarant's reservation lasts the whole editing).
inline constexpr long long kClaims = 999998000;
inline constexpr long kClaimCount = 999;
inline long long claim(long n) { return kClaims + n; }
inline constexpr long long kSession = 999999997;   // network shares: taken and dropped shared at the
                                                   // start of a read session (revalidates the cache)
inline constexpr long long kJournal = 999999998;   // the journal lock (journal.cpp), exclusive
inline constexpr long long kOpen = 999999999;      // open mode: shared by every shared opener,
                                                   // exclusive for an exclusive one
inline constexpr long long kAppend = 1000000000;   // append lock: held while rows are being added
inline long long row(long recno) { return kAppend + recno; }   // lock of row n (exclusive)
inline constexpr long long kFileStart = 1000000001;   // file lock: from here to the end (exclusive)
}  // namespace lock_bytes

// ---- the file ----------------------------------------------------------------------------

// A row image for Dbf::write_rows(): the row `recno` gets `image`; `append` marks a row past the
// count, which the write counts.
struct RowImage {
    long recno = 0;
    bool append = false;
    const char* image = nullptr;
};

class Dbf {
public:
    ~Dbf();
    Dbf(const Dbf&) = delete;
    Dbf& operator=(const Dbf&) = delete;

    // Opens an existing table. writable = false opens it read-only; writable = true falls back to
    // read-only (and read_only() true) when the file cannot be written. A writable open does not
    // follow a symbolic link as the last part of the path, and opens (creating it when missing)
    // the table's journal. A header that counts more rows than the file holds is read with the
    // whole rows the file has: missing_rows() tells how many were lost.
    static std::unique_ptr<Dbf> open(const std::string& path, bool writable, Err& err, std::string& msg);
    // Writes a new empty table (version 0x03, today's date, code page 850 mark) under a temporary
    // name and renames it over `path`; a journal left by an earlier table of that name is removed.
    [[nodiscard]] static bool create(const std::string& path, const std::vector<FieldDef>& fields, Err& err,
                       std::string& msg);
    // The journal file of a table: its name with the extension ".JNL" (".jnl" when the table's own
    // extension is in lower case).
    static std::string journal_path(const std::string& table_path);

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    bool read_only() const { return read_only_; }
    bool network() const { return network_; }
    const Header& header() const { return h_; }
    const std::vector<Field>& fields() const { return h_.fields; }
    int record_length() const { return h_.record_length; }
    // 0-based index of the field with that name (any case), -1 when there is none.
    int field_index(std::string_view name) const;

    // Row count as last read; refresh_count() reads it again from the file (other instances append).
    long count() const { return h_.count; }
    bool refresh_count();
    // Rows the header counted beyond the end of the file when it was opened (0 normally).
    long missing_rows() const { return missing_; }
    // Lowers the header's count to the whole rows the file holds and cuts a partial row off (the
    // caller holds the append lock). False on a write error.
    [[nodiscard]] bool repair_count();

    void blank_row(char* row) const;   // a live row of blanks
    bool read_row(long recno, char* row) const;
    // Reads rows first..first+n-1 into buf (n * record_length bytes).
    bool read_rows(long first, long n, char* buf) const;
    // One pwrite of the whole row (not journaled: see write_rows()).
    [[nodiscard]] bool write_row(long recno, const char* row);
    // Writes `row` at position recno followed by the end-of-file byte, in one pwrite, without
    // counting it: the caller raises the count afterwards with set_count().
    [[nodiscard]] bool write_row_at_end(long recno, const char* row);
    // Writes several rows from `first` on, then the end byte (bulk append; not counted).
    [[nodiscard]] bool write_rows_at_end(long first, long n, const char* rows);
    // Writes the last-update date (today) and the record count, bytes 1-7, in one pwrite.
    [[nodiscard]] bool set_count(long n);
    // Removes every row: count 0, file cut to the header and the end byte.
    [[nodiscard]] bool zap();
    [[nodiscard]] bool sync();
    // Closes the file (and the journal); false when the system reported an error on closing (a
    // network file system reports there a write it could not make).
    [[nodiscard]] bool close();

    // ---- network shares ----
    // At the start of a read session: on a network share, a shared lock taken and dropped on the
    // table file, which makes the client drop what it cached of the file. Nothing elsewhere.
    [[nodiscard]] bool revalidate();
    // Before an index that points at new rows is published: on a network share the rows are
    // synced to the server first. Nothing elsewhere.
    [[nodiscard]] bool publish();

    // ---- the journal (journal.cpp) ----
    // Writes rows as one step that survives a kill at any byte: the images go to the journal
    // first, then to their rows (appended rows with the end byte and the new count). The caller
    // holds the journal lock (lock_journal) and has recovered any journal left before
    // (recover_locked). The journal stays hot until journal_done().
    [[nodiscard]] bool journal_rows(const std::vector<RowImage>& rows);
    [[nodiscard]] bool apply_rows(const std::vector<RowImage>& rows);
    [[nodiscard]] bool journal_done();
    // The journal lock, waited for (a commit holds it for the length of a few writes).
    [[nodiscard]] bool lock_journal();
    void unlock_journal();
    // True when the journal holds rows not known to have reached the table (a cheap read of its
    // state word). A live writer's journal is hot too; only recover_locked() can tell them apart.
    bool journal_hot() const;
    // Under the journal lock: a hot journal whose writer has gone (nobody else can hold the lock
    // while a writer lives) is replayed: rows written, the count raised for appended rows, the
    // journal marked done. `replayed` tells whether rows were written. A journal that does not
    // check out (cut short, another table's) is dropped.
    [[nodiscard]] bool recover_locked(bool& replayed);
    // lock_journal + recover_locked + unlock_journal.
    [[nodiscard]] bool recover(bool& replayed);
    bool has_journal() const { return jfd_ >= 0; }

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
    bool open_journal();
    int fd_ = -1;
    int jfd_ = -1;
    bool read_only_ = false;
    bool network_ = false;
    long missing_ = 0;
    std::string path_, jpath_;
    Header h_;
};

}  // namespace tlv::table
