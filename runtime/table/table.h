// Work areas over DBF tables and their indexes: the table store the whole program is written
// against. Semantics, locks and the sharing rules are described at the top of table.cpp.
//
// A Workspace holds the work areas (1..kAreas), the current area, the program-wide switch that
// hides deleted rows, and the two lock helpers RECLOCK and ADDREC. An Area holds at most one open
// table with at most one active index, its position, its locks and its record buffer.
//
// Errors: operations return false (or a blank value) and leave the reason in Workspace::error()
// and Workspace::message(); a successful operation that returns bool clears it. Nothing throws.
// Every write reaches its caller's result: a positioning, lock change, commit or close that had to
// write a pending row returns false when that write failed.
//
// SAVES OF SEVERAL ROWS. Between begin_save() and end_save() an area keeps the rows it writes
// (field writes of existing rows, appends with their fill) back from the file; end_save() writes
// them all as one step through the table's journal (journal.cpp): after a kill at any moment the
// table holds either every row of the save or none. The area reads its own kept rows while the save
// lasts. The rows written stay locked until the save ends (a lock_record() or unlock() meanwhile
// releases only the other rows), and an append keeps the table's append lock until then, so other
// workstations wait for a save to end before they append. A save is a short step of code: never
// wait for the user inside one, and lock the existing rows it changes before its first append
// (after an append it holds the append lock, and a wait for another workstation's row could then
// wait for a workstation that waits to append). Typical use, for the rows of one record:
//
//     table::SaveScope save(a);          // begin_save()
//     ... seek, RECLOCK / ADDREC, put_num ..., skip ...
//     if (!save.commit()) ...            // end_save(): false when nothing was written
//
// Without begin_save() every row is its own save, written the same way when the area moves on.
//
// Values: numbers are doubles, texts are code page 850 bytes exactly as stored (character fields
// keep their trailing blanks), dates are Julian day numbers (0 = empty). Fields are named in any
// case or given by their 1-based position in the table's field list.
#pragma once
#include "runtime/table/dbf.h"
#include "runtime/table/ndx.h"
#include "runtime/table/os.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tlv::table {

enum class OpenMode { Shared, Exclusive };

using Condition = std::function<bool()>;
using Action = std::function<void()>;

// Read access to one row buffer (a source row of append_from, or an area's current row).
class RowView {
public:
    RowView(const Dbf* dbf, const char* row) : dbf_(dbf), row_(row) {}
    int field_pos(std::string_view name) const;   // 1-based; 0 when there is none
    std::string text(int pos) const;
    std::string text(std::string_view name) const;
    double num(int pos) const;
    double num(std::string_view name) const;
    long date(int pos) const;
    long date(std::string_view name) const;
    bool deleted() const { return row_ && row_[0] == '*'; }

private:
    const Dbf* dbf_;
    const char* row_;
};

class Workspace;

class Area {
public:
    Area(Workspace* ws, int number);
    ~Area();
    Area(const Area&) = delete;
    Area& operator=(const Area&) = delete;

    int number() const { return number_; }
    const std::string& alias() const { return alias_; }
    bool is_open() const { return dbf_ != nullptr; }
    bool exclusive() const { return exclusive_; }

    // ---- opening and closing ----
    // Opens a table in this area (closing what was open). The alias defaults to the file's base
    // name in upper case and must not be in use in another area. Shared opening fails while another
    // open holds the table exclusively; exclusive opening fails while anybody else has it open.
    // Positions on the first row.
    // Opening for writing first finishes a save that a workstation killed in the middle left behind,
    // and a table whose header counts rows the file does not hold is opened with the whole rows it
    // has (missing_rows() tells how many were lost; the header is corrected when it can be).
    bool use(const std::string& path, std::string alias = "", OpenMode mode = OpenMode::Shared);
    // Writes the pending row, abandons a save not ended (its rows are not written), closes table and
    // index. False when the pending write or the closing of a file failed.
    [[nodiscard]] bool close();
    // Rows the table's header counted beyond the end of its file when this area opened it.
    long missing_rows() const { return missing_at_open_; }

    // ---- the index ----
    // Closes the active index (positions stay; order becomes record-number order). False when the
    // pending row could not be written or the index file's closing reported an error.
    [[nodiscard]] bool index_clear();
    // Opens an existing index file as the active order, replacing the active one. With
    // `expected_expr`, a file that is missing, foreign, of another expression, stale or damaged is
    // rebuilt; without, its header must name a key expression of this table. Goes to the top.
    [[nodiscard]] bool index_add(const std::string& path, const std::string& expected_expr = "");
    // Builds the index file from all rows (replacing any file of that name) and makes it active.
    [[nodiscard]] bool index_create(const std::string& path, const std::string& key_expr);
    bool has_index() const { return ndx_ != nullptr; }
    std::string index_expr() const { return ndx_ ? ndx_->expr().text : std::string(); }

    // ---- positioning ----
    // Character key: the first row in key order whose key begins with `value`; numeric key: the
    // first row with that number. When there is none: end-of-table and found() false.
    bool seek(std::string_view value);
    bool seek(double value);
    bool found() const { return found_; }
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    // Moves n visible rows in the active order; past the last row stops at end-of-table; before
    // the first stays on the first and sets bof(). skip(0) reads the current row again.
    bool skip(long n = 1);
    bool go_top();
    bool go_bottom();
    // Positions on that row by record number, whatever the index and the deleted switch;
    // end-of-table when there is no such row.
    [[nodiscard]] bool go_to(long recno);
    // The current row's number; at end-of-table, the row count + 1.
    long recno() const;
    // Number of rows in the file (read again from the header), counting this area's append that has
    // not reached the file yet.
    long reccount();

    // ---- fields of the current row (blank at end-of-table) ----
    int field_count() const;
    const Field* field(int pos) const;             // nullptr when there is no such position
    int field_pos(std::string_view name) const;    // 1-based; 0 when there is none
    std::string text(int pos) const;
    std::string text(std::string_view name) const;
    double num(int pos) const;
    double num(std::string_view name) const;
    long date(int pos) const;
    long date(std::string_view name) const;
    // Writes go to the record buffer and reach the file (one write of the row) before the next
    // positioning, lock change, append, commit or close. Refused at end-of-table (AtEof), on a
    // shared table without the row's lock or the file lock (NotLocked), for a value of the wrong
    // kind (Type) and for a number that does not fit (Overflow): the row is then unchanged.
    // Text is cut at the field's width; a date field also takes "YYYYMMDD" text.
    bool put_text(int pos, std::string_view s);
    bool put_text(std::string_view name, std::string_view s);
    bool put_num(int pos, double v);
    bool put_num(std::string_view name, double v);
    bool put_date(int pos, long jd);
    bool put_date(std::string_view name, long jd);
    // The active index's key of the current row buffer (character keys; "" for numeric keys and
    // at end-of-table).
    std::string key() const;
    RowView row() const { return RowView(dbf_.get(), row_.data()); }

    bool deleted() const { return !eof_ && !row_.empty() && row_[0] == '*'; }
    [[nodiscard]] bool delete_row();   // same locking rule as a field write
    [[nodiscard]] bool recall();

    // ---- searches ----
    // Without `while_cond`: from the first row, to the first row meeting `for_cond`. With it: from
    // the current row, stopping (found false) on the first row where `while_cond` is false.
    // Not found: end-of-table (or that row). Conditions read the area's fields.
    bool locate(Condition for_cond, Condition while_cond = {});
    // Resumes the last locate from the row after the current one.
    bool continue_locate();
    // Runs `action` on every visible row meeting `for_cond`; with `while_cond` from the current
    // row up to the first row where it is false, otherwise over all rows from the first.
    // Returns how many rows the action ran on.
    long eval(Action action, Condition for_cond = {}, Condition while_cond = {});

    // ---- changes ----
    // Releases this area's row locks, adds a blank row at the end, makes it current and leaves it
    // locked. False with neterr() set when another instance holds the append lock or the whole
    // table (its file lock). The row reaches the file together with its fill, as one step, when the
    // area moves on, unlocks or commits (or at end_save()); meanwhile the area holds the append
    // lock, so the record number stays its own.
    [[nodiscard]] bool append_blank();
    bool neterr() const { return neterr_; }
    // Removes every row (exclusive use only).
    [[nodiscard]] bool zap();
    // Appends the rows of another table, copying fields of equal name (of equal type; a number is
    // re-formatted for the target's width and decimals). Deleted source rows are skipped while
    // deleted rows are hidden; otherwise they are copied with their mark. `cond` is tested on the
    // source row. The current position is kept. False with Overflow (the rows are appended, that
    // field left blank) when a number did not fit its target field.
    [[nodiscard]] bool append_from(const std::string& path, std::function<bool(const RowView&)> cond = {});
    // Writes a new table with the listed fields (all when empty) of every visible row, in the
    // active order. Leaves the area at end-of-table.
    [[nodiscard]] bool copy_to(const std::string& path, const std::vector<std::string>& fields = {});

    // ---- locks ----
    // Locks the current row after releasing this area's other row locks; false at once when
    // another instance holds the row or the file. The row is read again once locked. At
    // end-of-table there is nothing to lock: true.
    [[nodiscard]] bool lock_record();
    [[nodiscard]] bool lock_file();
    // Every lock of this area. False when the pending row write failed on the way (the row's
    // change did not reach the file; the workspace error says why); the locks are released anyway.
    [[nodiscard]] bool unlock();
    bool file_locked() const { return file_lock_; }
    bool row_locked(long recno) const { return locks_.count(recno) > 0; }

    // ---- claims: locks held for as long as their holder likes ----
    // Claim n (1 to lock_bytes::kClaimCount) says "this instance holds item n" for longer than a
    // row lock lasts (the program's reservation of a declarant, which lasts the whole editing).
    // It belongs to this area's open file: unlock() and unlock_all() leave it alone; release,
    // closing the area or the end of the process (the kernel, or the file server, drops it) ends
    // it. One attempt, no waiting: false with InUse when another open file holds it.
    [[nodiscard]] bool claim(long n);
    void release_claim(long n);
    bool claimed(long n) const { return claims_.count(n) > 0; }
    // Every claim at once, for a step that must know nobody holds any (the rebuild that frees every
    // reservation): false with InUse when another open file holds one. release_claims() ends them all,
    // this area's single claims included.
    [[nodiscard]] bool claim_all();
    void release_claims();

    // Writes the record buffer and flushes table, journal and index to the disk.
    [[nodiscard]] bool commit();

    // ---- saves of several rows (see the top of this file) ----
    bool begin_save();
    // Writes the rows kept since begin_save() as one step and releases this area's locks. False,
    // with the reason in the workspace, when they could not be written: then none of them was.
    [[nodiscard]] bool end_save();
    // Drops the rows kept since begin_save() (none is written) and releases this area's locks.
    void cancel_save();
    bool saving() const { return saving_; }

    // For checks and tools.
    const Dbf* file() const { return dbf_.get(); }
    Ndx* index() { return ndx_.get(); }

private:
    friend class Workspace;
    bool ok();
    bool fail(Err e, std::string msg = "");
    bool must_be_open();
    bool flush();
    bool writable_row();
    void set_eof();
    void land(long r);
    bool read_candidate(long r, bool& visible);
    bool hidden() const;
    void unlock_rows(long keep = 0);
    bool reread_current();
    std::string row_key(const char* row) const;
    void land_entry(long r, const char* key);
    template <class F> bool with_read(F&& f);
    template <class Encode> bool put_field(int pos, Encode&& encode);
    template <class Put> bool put_named(std::string_view name, Put&& put);
    bool seek_key(const char* key, size_t n, bool prefix);
    bool scan_forward(Cursor& c, long n, bool skip_current);
    bool scan_back(Cursor& c, long n);
    void keep_cursor(const Cursor& c);
    bool kept_cursor_usable();
    bool natural_forward(long from, long n);
    bool natural_back(long from, long n);
    bool first_visible_natural();
    bool locate_from_here();
    bool append_rows(const std::vector<char>& rows, long n);
    int pos_of(std::string_view name) const;
    int read_pos(std::string_view name) const;
    bool write_rows(std::vector<RowImage>& rows, bool index_change);
    bool recover_if_hot();
    void release_append();
    bool fetch_row(long r, long span_end, bool& visible);
    long index_span_end(const Cursor& c, long r);
    void drop_rows();
    bool try_continued_skip(long n, bool& done);
    const std::vector<char>* kept_row(long r) const;

    Workspace* ws_;
    int number_;
    std::string alias_;
    std::unique_ptr<Dbf> dbf_;
    std::unique_ptr<Ndx> ndx_;
    bool exclusive_ = false;
    std::vector<char> row_, orig_;
    bool dirty_ = false;
    long recno_ = 0;
    bool eof_ = true, bof_ = false, found_ = false;
    std::string pos_key_;   // the index entry of the current row
    // The index cursor on the current row's entry as the last positioning left it, usable while
    // the index's view() still equals kept_view_ (0: none kept).
    Cursor kept_;
    uint64_t kept_view_ = 0;
    std::set<long> locks_;
    bool file_lock_ = false;
    std::set<long> claims_;
    bool all_claims_ = false;
    bool neterr_ = false;
    Condition loc_for_, loc_while_;
    long missing_at_open_ = 0;
    // Appends: the current row is an append not yet written; the append lock is held (for it, or
    // for the appends a save keeps); the record number the next append gets while it is held.
    bool appending_ = false;
    bool append_held_ = false;
    long next_append_ = 0;
    // A save: the rows kept back, in the order written (an append marked as such).
    struct Kept {
        long recno;
        bool append;
        std::vector<char> image;
        std::string before_key;   // the row's index key as the file holds it
    };
    bool saving_ = false;
    std::vector<Kept> kept_rows_;
    // Rows read ahead in one read: rows [cache_first_, cache_first_ + cache_n_) of the file as read in
    // this session. Dropped when a new session starts and when this area writes.
    std::vector<char> cache_;
    long cache_first_ = 0, cache_n_ = 0;
    // The last positioning ran a read session whose view of the index this area has not changed
    // since: a skip may continue it on the cached blocks without taking the lock again.
    bool session_live_ = false;
    bool stale_entry_ = false;    // a positioning landed on a row whose key is not its entry's
    // Entries looked at ahead for reading rows together (grows while a scan goes on).
    int ahead_ = 4;
};

// Holds the table open exclusively through this file (the open lock, as an exclusive use() holds
// it): nobody can open it, shared or exclusive, until the file is closed. False when someone has
// it open.
[[nodiscard]] bool hold_exclusive(const Dbf& d);
// Holds the table as a reader that nobody changes meanwhile: the open lock shared (as a shared
// use() holds it) and the append, row and file locks shared as well, so that until the file is
// closed no workstation opens it exclusively, locks a row, appends or locks the whole file. False
// with errno EAGAIN (or EACCES) when another open file holds one of them, with another errno on a
// system error.
[[nodiscard]] bool hold_unchanged(const Dbf& d);

// Begins a save of several rows in the area and cancels it on leaving the scope unless commit()
// ended it (see the top of this file).
class SaveScope {
public:
    explicit SaveScope(Area& a) : a_(a) { a_.begin_save(); }
    ~SaveScope() {
        if (a_.saving()) a_.cancel_save();
    }
    SaveScope(const SaveScope&) = delete;
    SaveScope& operator=(const SaveScope&) = delete;
    [[nodiscard]] bool commit() { return a_.end_save(); }

private:
    Area& a_;
};

class Workspace {
public:
    static constexpr int kAreas = 10;
    using KeyWait = std::function<int(double seconds)>;

    Workspace();
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    bool select(int area);
    bool select(std::string_view alias);
    int selected() const { return current_; }
    Area& cur() { return *areas_[current_ - 1]; }
    Area* area(int n);                   // nullptr outside 1..kAreas
    Area* find(std::string_view alias);  // nullptr when no open area has that alias

    [[nodiscard]] bool close_all();    // false when a pending write or a file's closing failed in any area
    [[nodiscard]] bool unlock_all();   // false when a pending row write of any area failed
    [[nodiscard]] bool commit_all();

    // The program-wide switch: true (the start-up state) hides deleted rows from positioning,
    // searches and bulk copies.
    void set_deleted_hidden(bool hidden) { deleted_hidden_ = hidden; }
    bool deleted_hidden() const { return deleted_hidden_; }

    // The pause of the lock helpers: waits up to `seconds` for a key and returns it (consumed),
    // or 0. The default only sleeps.
    void set_key_wait(KeyWait w);
    // Locks the current row, retrying: after each failed attempt a pause of 0.5 s (ended early by
    // a key) and 0.5 s less to go; true as soon as a lock succeeds, false when the time is used up.
    // 0 = no limit. Only contention is retried: a table that is not open gives false at once.
    // A wait that lasts longer than about two seconds is told through the wait notice (os.h),
    // naming the row and the table, and cleared when it ends.
    [[nodiscard]] bool RECLOCK(double seconds = 2);
    // Appends a row to the current area under the same rule while the network-error flag is set.
    [[nodiscard]] bool ADDREC(double seconds = 2);
    // What the program waits for, shown while a wait lasts (os::set_wait_notice).
    void set_wait_notice(os::WaitNotice n) { os::set_wait_notice(std::move(n)); }

    Err error() const { return err_; }
    const std::string& message() const { return msg_; }

private:
    friend class Area;
    std::vector<std::unique_ptr<Area>> areas_;
    int current_ = 1;
    bool deleted_hidden_ = true;
    KeyWait key_wait_;
    Err err_ = Err::None;
    std::string msg_;
};

}  // namespace tlv::table
