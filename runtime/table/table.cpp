// Work areas, positioning, record buffer, locks.
//
// LOCKS. Open-file-description byte-range locks on the table file (see os.h), the same for every
// instance. The offsets lie far beyond any real table size, so they never cover data:
//     999,999,999                 open mode: every shared opener holds it shared, an exclusive
//                                 opener holds it exclusively; both are tried once, without waiting,
//                                 so a shared open fails while the table is held exclusively and an
//                                 exclusive open fails while anybody has it open.
//     1,000,000,000               append lock, held while a row is being added
//     1,000,000,000 + n           lock of row n (exclusive)
//     1,000,000,001 to the end    file lock (exclusive): conflicts with every row lock
//   Row and file locks are tried once (no waiting); waiting is the business of RECLOCK and ADDREC.
//   An index has its own lock inside the index file (ndx.cpp), held only for the length of one
//   operation. Locks belong to the area's open file: closing the area, or the death of the process,
//   releases them.
//
// RECORD BUFFER. Each area reads the current row into a buffer when it positions. Field writes
// change the buffer; the buffer reaches the file as one write of the whole row before the area
// positions again, changes or releases a lock, appends, commits or closes. A write whose key
// differs from the row's key in the index moves the entry within the same exclusive index session
// as the row write, so index and table never disagree for another instance, and a later skip moves
// from the row's new place.
//
// COHERENCE. Every positioning reads the row it lands on (and every row it passes over) from the
// file. With an index it also reads the index header under the index lock: a moved change counter
// drops the cached blocks and reads the table's row count again. In record-number order the row
// count is read again when the position goes past the last row known (rows are only ever added
// while a table is shared). So an instance sees the rows and key changes that other instances
// completed before its positioning.
//
// DELETED ROWS. While the workspace hides them, positioning, seek, locate, eval and copy_to pass
// over rows flagged deleted; go_to still lands on them. They always stay in the index.
//
// END-OF-TABLE. One past the last row of the active order: the record buffer is blank (text
// fields blanks, numbers 0, dates empty) and writes are refused.
#include "runtime/table/table.h"

#include "runtime/table/os.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tlv::table {

namespace {

constexpr off_t kLockBase = 1000000000;
constexpr off_t kOpenByte = kLockBase - 1;
constexpr off_t kAppendByte = kLockBase;
constexpr off_t kFileLockStart = kLockBase + 1;
inline off_t record_byte(long r) { return kLockBase + r; }
constexpr long kBatch = 1024;   // rows per write in bulk copies

std::string upper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

}  // namespace

// ---- RowView ----

int RowView::field_pos(std::string_view name) const { return dbf_ ? dbf_->field_index(name) + 1 : 0; }

std::string RowView::text(int pos) const {
    if (!dbf_ || pos < 1 || pos > static_cast<int>(dbf_->fields().size())) return std::string();
    return std::string(dbf_->text(row_, pos - 1));
}
std::string RowView::text(std::string_view name) const { return text(field_pos(name)); }

double RowView::num(int pos) const {
    if (!dbf_ || pos < 1 || pos > static_cast<int>(dbf_->fields().size())) return 0;
    char t = dbf_->fields()[pos - 1].type;
    return t == 'N' || t == 'F' ? dbf_->number(row_, pos - 1) : 0;
}
double RowView::num(std::string_view name) const { return num(field_pos(name)); }

long RowView::date(int pos) const {
    if (!dbf_ || pos < 1 || pos > static_cast<int>(dbf_->fields().size())) return 0;
    return dbf_->fields()[pos - 1].type == 'D' ? dbf_->date(row_, pos - 1) : 0;
}
long RowView::date(std::string_view name) const { return date(field_pos(name)); }

// ---- Area: basics ----

Area::Area(Workspace* ws, int number) : ws_(ws), number_(number) {}

Area::~Area() { close(); }

bool Area::ok() {
    ws_->err_ = Err::None;
    ws_->msg_.clear();
    return true;
}

bool Area::fail(Err e, std::string msg) {
    ws_->err_ = e;
    ws_->msg_ = msg.empty() ? std::string(err_name(e)) : std::move(msg);
    return false;
}

bool Area::must_be_open() { return dbf_ ? true : fail(Err::NotOpen); }

bool Area::hidden() const { return ws_->deleted_hidden_; }

std::string Area::row_key(const char* row) const {
    if (!ndx_) return std::string();
    std::string k(static_cast<size_t>(ndx_->expr().length), ' ');
    ndx_->expr().eval(*dbf_, row, k.data());
    return k;
}

void Area::set_eof() {
    eof_ = true;
    recno_ = 0;
    if (dbf_) dbf_->blank_row(row_.data());
    orig_ = row_;
    dirty_ = false;
    pos_key_.clear();
    kept_view_ = 0;
}

void Area::land(long r) {
    recno_ = r;
    eof_ = false;
    orig_ = row_;
    dirty_ = false;
    pos_key_ = row_key(row_.data());
    kept_view_ = 0;
}

bool Area::read_candidate(long r, bool& visible) {
    if (r < 1 || r > dbf_->count()) {
        if (ndx_) ndx_->note_damage();
        return false;
    }
    if (!dbf_->read_row(r, row_.data())) return fail(Err::Io, dbf_->path() + ": " + os::last_error_text());
    visible = !hidden() || row_[0] != '*';
    return true;
}

long Area::recno() const {
    if (!dbf_) return 0;
    return eof_ ? dbf_->count() + 1 : recno_;
}

long Area::reccount() {
    if (!must_be_open()) return 0;
    if (!dbf_->refresh_count()) {
        fail(Err::Io, os::last_error_text());
        return dbf_->count();
    }
    return dbf_->count();
}

// ---- opening and closing ----

bool Area::use(const std::string& path, std::string alias, OpenMode mode) {
    close();
    if (alias.empty()) {
        size_t slash = path.find_last_of('/');
        alias = path.substr(slash == std::string::npos ? 0 : slash + 1);
        size_t dot = alias.find('.');
        if (dot != std::string::npos) alias.resize(dot);
    }
    alias = upper(alias);
    if (Area* other = ws_->find(alias); other && other != this)
        return fail(Err::InUse, "alias " + alias + " already in use");
    Err e;
    std::string m;
    std::unique_ptr<Dbf> d = Dbf::open(path, true, e, m);
    if (!d) return fail(e, m);
    bool excl = mode == OpenMode::Exclusive;
    if (os::ops().lock(d->fd(), kOpenByte, 1, excl ? os::LockKind::Write : os::LockKind::Read, false) != 0) {
        if (errno == EBADF) return fail(Err::ReadOnly, path + ": cannot be opened exclusively (read-only)");
        return fail(Err::InUse, path + (excl ? ": open elsewhere" : ": held exclusively elsewhere"));
    }
    dbf_ = std::move(d);
    alias_ = alias;
    exclusive_ = excl;
    row_.assign(static_cast<size_t>(dbf_->record_length()), ' ');
    orig_ = row_;
    eof_ = true;
    found_ = false;
    return go_top();
}

void Area::close() {
    if (!dbf_) return;
    flush();
    ndx_.reset();
    dbf_.reset();   // closing the file releases its locks
    alias_.clear();
    exclusive_ = false;
    locks_.clear();
    file_lock_ = false;
    row_.clear();
    orig_.clear();
    dirty_ = false;
    eof_ = true;
    bof_ = found_ = neterr_ = false;
    recno_ = 0;
    pos_key_.clear();
    loc_for_ = nullptr;
    loc_while_ = nullptr;
}

// ---- the index ----

void Area::index_clear() {
    if (!dbf_) return;
    flush();
    ndx_.reset();
    pos_key_.clear();
    kept_view_ = 0;
}

bool Area::index_add(const std::string& path, const std::string& expected_expr) {
    if (!must_be_open() || !flush()) return false;
    Err e;
    std::string m;
    std::unique_ptr<Ndx> x = Ndx::open(path, *dbf_, expected_expr.empty() ? nullptr : &expected_expr, false, e, m);
    if (!x) return fail(e, m);
    ndx_ = std::move(x);
    return go_top();
}

bool Area::index_create(const std::string& path, const std::string& key_expr) {
    if (!must_be_open() || !flush()) return false;
    Err e;
    std::string m;
    std::unique_ptr<Ndx> x = Ndx::open(path, *dbf_, &key_expr, true, e, m);
    if (!x) return fail(e, m);
    ndx_ = std::move(x);
    return go_top();
}

// ---- the record buffer ----

bool Area::flush() {
    if (!dirty_ || !dbf_) return true;
    dirty_ = false;
    if (ndx_) {
        std::string nk = row_key(row_.data());
        if (nk != row_key(orig_.data())) {
            if (!ndx_->begin_write()) return fail(Err::Io, ndx_->path() + ": " + os::last_error_text());
            std::vector<char> disk(row_.size());
            bool good = dbf_->read_row(recno_, disk.data());
            std::string dk = good ? row_key(disk.data()) : std::string();
            good = good && dbf_->write_row(recno_, row_.data());
            if (good && !(ndx_->erase(dk.data(), static_cast<uint32_t>(recno_)) &&
                          ndx_->insert(nk.data(), static_cast<uint32_t>(recno_))))
                good = ndx_->rebuild();   // the index did not hold this row as expected
            if (!good || !ndx_->end_write()) {
                ndx_->abandon_write();
                return fail(Err::Io, dbf_->path() + ": " + os::last_error_text());
            }
            orig_ = row_;
            pos_key_ = nk;
            return true;
        }
    }
    if (!dbf_->write_row(recno_, row_.data())) return fail(Err::Io, dbf_->path() + ": " + os::last_error_text());
    orig_ = row_;
    return true;
}

bool Area::reread_current() {
    if (eof_) return true;
    if (!dbf_->read_row(recno_, row_.data())) return fail(Err::Io, dbf_->path() + ": " + os::last_error_text());
    orig_ = row_;
    pos_key_ = row_key(row_.data());
    return true;
}

// ---- positioning ----

template <class F>
bool Area::with_read(F&& f) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!ndx_->begin_read()) return fail(Err::BadIndex, ndx_->path() + ": " + os::last_error_text());
        bool r = f();
        ndx_->end_read();
        if (r) return true;
        if (!ndx_->damaged()) return false;
        if (!ndx_->repair()) return fail(Err::BadIndex, ndx_->path() + ": damaged and not rebuilt");
    }
    return fail(Err::BadIndex, ndx_->path() + ": damaged");
}

void Area::keep_cursor(const Cursor& c) {
    if (&c != &kept_) kept_.path = c.path;
    kept_view_ = ndx_->view();
}

// Inside a read session: the kept cursor still stands on the current row's entry, so moving from
// it is the same as finding (pos_key_, recno_) again from the root. The view check comes first:
// only then are the cursor's blocks still the ones it was taken on.
bool Area::kept_cursor_usable() {
    if (kept_view_ == 0 || eof_ || kept_view_ != ndx_->view() || kept_.path.empty()) return false;
    const KeyExpr& ex = ndx_->expr();
    if (pos_key_.size() != static_cast<size_t>(ex.length) || ndx_->at_end(kept_)) return false;
    return ex.compare(ndx_->key(kept_), pos_key_.data()) == 0 && static_cast<long>(ndx_->recno(kept_)) == recno_;
}

bool Area::scan_forward(Cursor& c, long n, bool skip_current) {
    if (skip_current && !ndx_->at_end(c) && !ndx_->next(c)) return false;
    while (!ndx_->at_end(c)) {
        long r = ndx_->recno(c);
        bool vis;
        if (!read_candidate(r, vis)) return false;
        if (vis && --n == 0) {
            land(r);
            pos_key_.assign(ndx_->key(c), ndx_->expr().length);
            keep_cursor(c);
            return true;
        }
        if (!ndx_->next(c)) return false;
    }
    set_eof();
    return true;
}

bool Area::scan_back(Cursor& c, long n) {
    while (true) {
        bool before;
        if (!ndx_->prev(c, before)) return false;
        if (before) {
            Cursor f;
            if (!ndx_->first(f) || !scan_forward(f, 1, false)) return false;
            bof_ = true;
            return true;
        }
        long r = ndx_->recno(c);
        bool vis;
        if (!read_candidate(r, vis)) return false;
        if (vis && --n == 0) {
            land(r);
            pos_key_.assign(ndx_->key(c), ndx_->expr().length);
            keep_cursor(c);
            return true;
        }
    }
}

// Record-number order. The row count is read again only on reaching the last row known: rows
// are never removed while the table is shared, so the count read last is a lower bound.
bool Area::natural_forward(long from, long n) {
    bool refreshed = false;
    for (long r = from + 1;; ++r) {
        if (r > dbf_->count()) {
            if (refreshed) break;
            if (!dbf_->refresh_count()) return fail(Err::Io, os::last_error_text());
            refreshed = true;
            if (r > dbf_->count()) break;
        }
        bool vis;
        if (!read_candidate(r, vis)) return false;
        if (vis && --n == 0) {
            land(r);
            return true;
        }
    }
    set_eof();
    return true;
}

bool Area::first_visible_natural() { return natural_forward(0, 1); }

bool Area::natural_back(long from, long n) {
    for (long r = from - 1; r >= 1; --r) {
        bool vis;
        if (!read_candidate(r, vis)) return false;
        if (vis && --n == 0) {
            land(r);
            return true;
        }
    }
    if (!first_visible_natural()) return false;
    bof_ = true;
    return true;
}

bool Area::seek_key(const char* key, size_t n, bool prefix) {
    found_ = false;
    bof_ = false;
    bool got = false;
    const KeyExpr& ex = ndx_->expr();
    bool good = with_read([&] {
        got = false;
        Cursor c;
        if (prefix ? !ndx_->lower_bound_prefix(key, n, c) : !ndx_->lower_bound(key, 0, c)) return false;
        while (!ndx_->at_end(c)) {
            const char* k = ndx_->key(c);
            if (prefix ? std::memcmp(k, key, n) != 0 : ex.compare(k, key) != 0) break;
            long r = ndx_->recno(c);
            bool vis;
            if (!read_candidate(r, vis)) return false;
            if (vis) {
                land(r);
                pos_key_.assign(k, ex.length);
                keep_cursor(c);
                got = true;
                return true;
            }
            if (!ndx_->next(c)) return false;
        }
        set_eof();
        return true;
    });
    if (!good) {
        set_eof();
        return false;
    }
    found_ = got;
    ok();
    return got;
}

bool Area::seek(std::string_view value) {
    if (!must_be_open() || !flush()) return false;
    found_ = false;
    if (!ndx_) {
        set_eof();
        return fail(Err::NoIndex);
    }
    if (ndx_->expr().numeric) {
        set_eof();
        return fail(Err::BadKey, "text sought on a numeric key");
    }
    if (value.size() > static_cast<size_t>(ndx_->expr().length)) {
        // No key of this length can begin with a longer value.
        set_eof();
        bof_ = false;
        ok();
        return false;
    }
    return seek_key(value.data(), value.size(), true);
}

bool Area::seek(double value) {
    if (!must_be_open() || !flush()) return false;
    found_ = false;
    if (!ndx_) {
        set_eof();
        return fail(Err::NoIndex);
    }
    if (!ndx_->expr().numeric) {
        set_eof();
        return fail(Err::BadKey, "number sought on a character key");
    }
    char k[8];
    std::memcpy(k, &value, 8);
    return seek_key(k, 8, false);
}

bool Area::skip(long n) {
    if (!must_be_open() || !flush()) return false;
    bof_ = false;
    if (n == 0) return reread_current() && ok();
    bool good;
    if (ndx_) {
        good = with_read([&] {
            Cursor fresh;
            if (eof_) {
                if (n > 0) {
                    set_eof();
                    return true;
                }
                return ndx_->end(fresh) && scan_back(fresh, -n);
            }
            // Move on from the cursor the last positioning left when the index has not changed
            // since; otherwise find the current entry again from the root.
            bool reuse = kept_cursor_usable();
            kept_view_ = 0;   // kept_ is moved in place, or stale
            Cursor& c = reuse ? kept_ : fresh;
            bool exact = true;
            if (!reuse) {
                if (!ndx_->lower_bound(pos_key_.data(), static_cast<uint32_t>(recno_), c)) return false;
                exact = !ndx_->at_end(c) && ndx_->expr().compare(ndx_->key(c), pos_key_.data()) == 0 &&
                        static_cast<long>(ndx_->recno(c)) == recno_;
            }
            return n > 0 ? scan_forward(c, n, exact) : scan_back(c, -n);
        });
    } else {
        if (n > 0) {
            if (eof_) {   // stays at the end
                if (!dbf_->refresh_count()) return fail(Err::Io, os::last_error_text());
                set_eof();
                good = true;
            } else {
                good = natural_forward(recno_, n);
            }
        } else {
            if (eof_ && !dbf_->refresh_count()) return fail(Err::Io, os::last_error_text());
            good = natural_back(eof_ ? dbf_->count() + 1 : recno_, -n);
        }
    }
    if (!good) {
        set_eof();
        return false;
    }
    return ok();
}

bool Area::go_top() {
    if (!must_be_open() || !flush()) return false;
    bof_ = false;
    bool good;
    if (ndx_) {
        good = with_read([&] {
            Cursor c;
            return ndx_->first(c) && scan_forward(c, 1, false);
        });
    } else {
        good = first_visible_natural();
    }
    if (!good) {
        set_eof();
        return false;
    }
    if (eof_) bof_ = true;   // an empty order: both ends at once
    return ok();
}

bool Area::go_bottom() {
    if (!must_be_open() || !flush()) return false;
    bof_ = false;
    bool good;
    if (ndx_) {
        good = with_read([&] {
            Cursor c;
            return ndx_->end(c) && scan_back(c, 1);
        });
    } else {
        good = dbf_->refresh_count() ? natural_back(dbf_->count() + 1, 1) : fail(Err::Io, os::last_error_text());
    }
    if (!good) {
        set_eof();
        return false;
    }
    bof_ = eof_;
    return ok();
}

bool Area::go_to(long r) {
    if (!must_be_open() || !flush()) return false;
    bof_ = false;
    if (r > dbf_->count() && !dbf_->refresh_count()) return fail(Err::Io, os::last_error_text());
    if (r < 1 || r > dbf_->count()) {
        set_eof();
        return ok();
    }
    if (!dbf_->read_row(r, row_.data())) {
        set_eof();
        return fail(Err::Io, os::last_error_text());
    }
    land(r);
    return ok();
}

// ---- fields ----

int Area::field_count() const { return dbf_ ? static_cast<int>(dbf_->fields().size()) : 0; }

const Field* Area::field(int pos) const {
    if (pos < 1 || pos > field_count()) return nullptr;
    return &dbf_->fields()[pos - 1];
}

int Area::field_pos(std::string_view name) const { return dbf_ ? dbf_->field_index(name) + 1 : 0; }

int Area::pos_of(std::string_view name) const { return field_pos(name); }

// The position of a field read by name; 0, with the reason recorded, when there is none.
int Area::read_pos(std::string_view name) const {
    int p = pos_of(name);
    if (!p) const_cast<Area*>(this)->fail(dbf_ ? Err::NoField : Err::NotOpen, "no field " + std::string(name));
    return p;
}

std::string Area::text(int pos) const {
    if (!field(pos)) {
        const_cast<Area*>(this)->fail(dbf_ ? Err::NoField : Err::NotOpen);
        return std::string();
    }
    return std::string(dbf_->text(row_.data(), pos - 1));
}
std::string Area::text(std::string_view name) const {
    int p = read_pos(name);
    return p ? text(p) : std::string();
}

double Area::num(int pos) const {
    const Field* f = field(pos);
    if (!f) {
        const_cast<Area*>(this)->fail(dbf_ ? Err::NoField : Err::NotOpen);
        return 0;
    }
    if (f->type != 'N' && f->type != 'F') {
        const_cast<Area*>(this)->fail(Err::Type, f->name + " is not numeric");
        return 0;
    }
    return dbf_->number(row_.data(), pos - 1);
}
double Area::num(std::string_view name) const {
    int p = read_pos(name);
    return p ? num(p) : 0;
}

long Area::date(int pos) const {
    const Field* f = field(pos);
    if (!f) {
        const_cast<Area*>(this)->fail(dbf_ ? Err::NoField : Err::NotOpen);
        return 0;
    }
    if (f->type != 'D') {
        const_cast<Area*>(this)->fail(Err::Type, f->name + " is not a date");
        return 0;
    }
    return dbf_->date(row_.data(), pos - 1);
}
long Area::date(std::string_view name) const {
    int p = read_pos(name);
    return p ? date(p) : 0;
}

bool Area::writable_row() {
    if (!must_be_open()) return false;
    if (dbf_->read_only()) return fail(Err::ReadOnly);
    if (eof_) return fail(Err::AtEof);
    if (!exclusive_ && !file_lock_ && !locks_.count(recno_)) return fail(Err::NotLocked);
    return true;
}

// One field write into the record buffer: refused at end-of-table, without the lock, for a field
// that does not exist, or when the value does not fit (the row is then unchanged).
template <class Encode>
bool Area::put_field(int pos, Encode&& encode) {
    if (!writable_row()) return false;
    if (!field(pos)) return fail(Err::NoField);
    Err e = encode(row_.data(), pos - 1);
    if (e != Err::None) return fail(e, field(pos)->name + ": " + err_name(e));
    dirty_ = true;
    return ok();
}

template <class Put>
bool Area::put_named(std::string_view name, Put&& put) {
    int p = pos_of(name);
    return p ? put(p) : (must_be_open() && fail(Err::NoField, "no field " + std::string(name)));
}

bool Area::put_text(int pos, std::string_view s) {
    return put_field(pos, [&](char* row, int f) { return dbf_->put_text(row, f, s); });
}
bool Area::put_text(std::string_view name, std::string_view s) {
    return put_named(name, [&](int p) { return put_text(p, s); });
}

bool Area::put_num(int pos, double v) {
    return put_field(pos, [&](char* row, int f) { return dbf_->put_number(row, f, v); });
}
bool Area::put_num(std::string_view name, double v) {
    return put_named(name, [&](int p) { return put_num(p, v); });
}

bool Area::put_date(int pos, long jd) {
    return put_field(pos, [&](char* row, int f) { return dbf_->put_date(row, f, jd); });
}
bool Area::put_date(std::string_view name, long jd) {
    return put_named(name, [&](int p) { return put_date(p, jd); });
}

std::string Area::key() const {
    if (!ndx_ || ndx_->expr().numeric || row_.empty() || eof_) return std::string();
    return row_key(row_.data());
}

bool Area::delete_row() {
    if (!writable_row()) return false;
    row_[0] = '*';
    dirty_ = true;
    return ok();
}

bool Area::recall() {
    if (!writable_row()) return false;
    row_[0] = ' ';
    dirty_ = true;
    return ok();
}

// ---- searches ----

bool Area::locate_from_here() {
    found_ = false;
    while (!eof_) {
        if (loc_while_ && !loc_while_()) return ok() && false;
        if (!loc_for_ || loc_for_()) {
            found_ = true;
            return ok();
        }
        if (!skip(1)) return false;
    }
    return ok() && false;
}

bool Area::locate(Condition for_cond, Condition while_cond) {
    if (!must_be_open()) return false;
    loc_for_ = std::move(for_cond);
    loc_while_ = std::move(while_cond);
    found_ = false;
    if (!loc_while_ && !go_top()) return false;
    if (loc_while_ && !flush()) return false;
    return locate_from_here();
}

bool Area::continue_locate() {
    if (!must_be_open()) return false;
    found_ = false;
    if (!loc_for_) return ok() && false;
    if (!skip(1)) return false;
    return locate_from_here();
}

long Area::eval(Action action, Condition for_cond, Condition while_cond) {
    if (!must_be_open()) return 0;
    if (!while_cond && !go_top()) return 0;
    long n = 0;
    while (!eof_) {
        if (while_cond && !while_cond()) break;
        if (!for_cond || for_cond()) {
            action();
            ++n;
        }
        if (!skip(1)) break;
    }
    return n;
}

// ---- changes ----

void Area::unlock_rows(long keep) {
    if (!dbf_ || file_lock_) return;
    for (auto it = locks_.begin(); it != locks_.end();) {
        if (*it == keep) {
            ++it;
            continue;
        }
        os::ops().lock(dbf_->fd(), record_byte(*it), 1, os::LockKind::Unlock, false);
        it = locks_.erase(it);
    }
}

bool Area::append_blank() {
    neterr_ = false;
    if (!must_be_open()) return false;
    if (dbf_->read_only()) return fail(Err::ReadOnly);
    if (!flush()) return false;
    unlock_rows();
    const int fd = dbf_->fd();
    if (os::ops().lock(fd, kAppendByte, 1, os::LockKind::Write, false) != 0) {
        neterr_ = true;
        return fail(Err::InUse, "append lock held by another instance");
    }
    std::vector<char> blank(row_.size());
    dbf_->blank_row(blank.data());
    std::string key = row_key(blank.data());
    long r = 0;
    bool good;
    if (ndx_) {
        good = ndx_->begin_write();
        if (good) {
            r = dbf_->count() + 1;
            good = dbf_->write_row_at_end(r, blank.data()) && dbf_->set_count(r);
            if (good && !ndx_->insert(key.data(), static_cast<uint32_t>(r))) good = ndx_->rebuild();
            if (good) good = ndx_->end_write();
            if (!good) ndx_->abandon_write();
        }
    } else {
        good = dbf_->refresh_count();
        r = dbf_->count() + 1;
        good = good && dbf_->write_row_at_end(r, blank.data()) && dbf_->set_count(r);
    }
    std::string why = good ? "" : os::last_error_text();
    if (good && !exclusive_ && !file_lock_) {
        if (os::ops().lock(fd, record_byte(r), 1, os::LockKind::Write, false) == 0) locks_.insert(r);
    }
    os::ops().lock(fd, kAppendByte, 1, os::LockKind::Unlock, false);
    if (!good) {
        set_eof();
        return fail(Err::Io, dbf_->path() + ": append failed: " + why);
    }
    row_ = blank;
    land(r);
    bof_ = false;
    return ok();
}

bool Area::zap() {
    if (!must_be_open()) return false;
    if (!exclusive_) return fail(Err::NotExclusive);
    if (!flush()) return false;
    if (!dbf_->zap()) return fail(Err::Io, dbf_->path() + ": " + os::last_error_text());
    if (ndx_) {
        if (!ndx_->begin_write() || !ndx_->rebuild() || !ndx_->end_write()) {
            ndx_->abandon_write();
            return fail(Err::Io, ndx_->path() + ": " + os::last_error_text());
        }
    }
    set_eof();
    bof_ = true;
    return ok();
}

// Appends n prepared rows; the caller holds the append lock.
bool Area::append_rows(const std::vector<char>& rows, long n) {
    if (n == 0) return true;
    const size_t rl = row_.size();
    if (ndx_) {
        if (!ndx_->begin_write()) return false;
        long r0 = dbf_->count() + 1;
        bool good = dbf_->write_rows_at_end(r0, n, rows.data()) && dbf_->set_count(r0 + n - 1);
        for (long i = 0; good && i < n; ++i) {
            std::string k = row_key(rows.data() + static_cast<size_t>(i) * rl);
            if (!ndx_->insert(k.data(), static_cast<uint32_t>(r0 + i))) {
                good = ndx_->rebuild();
                break;
            }
        }
        if (good) good = ndx_->end_write();
        if (!good) ndx_->abandon_write();
        return good;
    }
    if (!dbf_->refresh_count()) return false;
    long r0 = dbf_->count() + 1;
    return dbf_->write_rows_at_end(r0, n, rows.data()) && dbf_->set_count(r0 + n - 1);
}

bool Area::append_from(const std::string& path, std::function<bool(const RowView&)> cond) {
    neterr_ = false;
    if (!must_be_open()) return false;
    if (dbf_->read_only()) return fail(Err::ReadOnly);
    Err e;
    std::string m;
    std::unique_ptr<Dbf> src = Dbf::open(path, false, e, m);
    if (!src) return fail(e, m);
    if (!flush()) return false;
    unlock_rows();
    // Target field -> source field of the same name and type (-1: left blank).
    const auto& tf = dbf_->fields();
    const auto& sf = src->fields();
    std::vector<int> map(tf.size(), -1);
    for (size_t j = 0; j < tf.size(); ++j) {
        int i = src->field_index(tf[j].name);
        if (i >= 0 && (sf[i].type == tf[j].type || (sf[i].type == 'F' && tf[j].type == 'N') ||
                       (sf[i].type == 'N' && tf[j].type == 'F')))
            map[j] = i;
    }
    const int fd = dbf_->fd();
    if (os::ops().lock(fd, kAppendByte, 1, os::LockKind::Write, false) != 0) {
        neterr_ = true;
        return fail(Err::InUse, "append lock held by another instance");
    }
    const size_t rl = row_.size();
    const size_t srl = static_cast<size_t>(src->record_length());
    std::vector<char> in(static_cast<size_t>(kBatch) * srl);
    std::vector<char> out;
    out.reserve(static_cast<size_t>(kBatch) * rl);
    long pending = 0;
    bool good = true, overflow = false;
    const long total = src->count();
    for (long first = 1; good && first <= total; first += kBatch) {
        long k = std::min(kBatch, total - first + 1);
        if (!src->read_rows(first, k, in.data())) {
            good = false;
            break;
        }
        for (long i = 0; i < k; ++i) {
            const char* s = in.data() + static_cast<size_t>(i) * srl;
            if (s[0] == '*' && hidden()) continue;
            if (cond && !cond(RowView(src.get(), s))) continue;
            size_t at = out.size();
            out.resize(at + rl);
            char* t = out.data() + at;
            dbf_->blank_row(t);
            t[0] = s[0] == '*' ? '*' : ' ';
            for (size_t j = 0; j < tf.size(); ++j) {
                if (map[j] < 0) continue;
                const Field& a = sf[map[j]];
                const Field& b = tf[j];
                if (b.type == 'N' || b.type == 'F') {
                    if (a.width == b.width && a.decimals == b.decimals) {
                        std::memcpy(t + b.offset, s + a.offset, b.width);
                    } else if (!encode_number(decode_number(s + a.offset, a.width), b.width, b.decimals,
                                              t + b.offset)) {
                        overflow = true;
                    }
                } else {
                    size_t n = std::min(a.width, b.width);
                    std::memcpy(t + b.offset, s + a.offset, n);
                }
            }
            if (++pending == kBatch) {
                good = append_rows(out, pending);
                out.clear();
                pending = 0;
                if (!good) break;
            }
        }
    }
    if (good && pending) good = append_rows(out, pending);
    std::string why = good ? "" : os::last_error_text();
    os::ops().lock(fd, kAppendByte, 1, os::LockKind::Unlock, false);
    if (!good) return fail(Err::Io, dbf_->path() + ": append from " + path + " failed: " + why);
    if (!reread_current()) return false;
    if (overflow) return fail(Err::Overflow, "append from " + path + ": a number did not fit; left blank");
    return ok();
}

bool Area::copy_to(const std::string& path, const std::vector<std::string>& names) {
    if (!must_be_open() || !flush()) return false;
    std::vector<int> cols;
    if (names.empty()) {
        for (int i = 0; i < field_count(); ++i) cols.push_back(i);
    } else {
        for (const auto& n : names) {
            int i = dbf_->field_index(n);
            if (i < 0) return fail(Err::NoField, "no field " + n);
            cols.push_back(i);
        }
    }
    std::vector<FieldDef> defs;
    for (int i : cols) {
        const Field& f = dbf_->fields()[i];
        char t = f.type == 'F' ? 'N' : (f.type == 'C' || f.type == 'N' || f.type == 'D' || f.type == 'L') ? f.type : 'C';
        if (t == 'N' && (f.width > 20 || (f.decimals > 0 && f.decimals > f.width - 2))) t = 'C';
        defs.push_back({f.name, t, f.width, t == 'N' ? f.decimals : 0});
    }
    Err e;
    std::string m;
    if (!Dbf::create(path, defs, e, m)) return fail(e, m);
    std::unique_ptr<Dbf> out = Dbf::open(path, true, e, m);
    if (!out) return fail(e, m);
    const size_t orl = static_cast<size_t>(out->record_length());
    std::vector<char> batch;
    long written = 0, pending = 0;
    auto write_batch = [&] {
        if (!pending) return true;
        if (!out->write_rows_at_end(written + 1, pending, batch.data()) || !out->set_count(written + pending))
            return false;
        written += pending;
        pending = 0;
        batch.clear();
        return true;
    };
    if (!go_top()) return false;
    while (!eof_) {
        size_t at = batch.size();
        batch.resize(at + orl);
        char* t = batch.data() + at;
        t[0] = row_[0];
        for (size_t j = 0; j < cols.size(); ++j) {
            const Field& a = dbf_->fields()[cols[j]];
            std::memcpy(t + out->fields()[j].offset, row_.data() + a.offset, a.width);
        }
        if (++pending == kBatch && !write_batch()) return fail(Err::Io, path + ": " + os::last_error_text());
        if (!skip(1)) return false;
    }
    if (!write_batch()) return fail(Err::Io, path + ": " + os::last_error_text());
    return ok();
}

// ---- locks ----

bool Area::lock_record() {
    if (!must_be_open()) return false;
    if (eof_) return ok();
    if (!flush()) return false;
    if (exclusive_ || file_lock_) return ok();
    unlock_rows(recno_);
    if (!locks_.count(recno_)) {
        if (os::ops().lock(dbf_->fd(), record_byte(recno_), 1, os::LockKind::Write, false) != 0) {
            if (errno == EAGAIN || errno == EACCES)
                return fail(Err::InUse, "row " + std::to_string(recno_) + " locked by another instance");
            return fail(dbf_->read_only() ? Err::ReadOnly : Err::Io, os::last_error_text());
        }
        locks_.insert(recno_);
    }
    return reread_current() && ok();
}

bool Area::lock_file() {
    if (!must_be_open() || !flush()) return false;
    if (exclusive_ || file_lock_) return ok();
    if (os::ops().lock(dbf_->fd(), kFileLockStart, 0, os::LockKind::Write, false) != 0) {
        if (errno == EAGAIN || errno == EACCES) return fail(Err::InUse, "table locked by another instance");
        return fail(dbf_->read_only() ? Err::ReadOnly : Err::Io, os::last_error_text());
    }
    file_lock_ = true;
    return reread_current() && ok();
}

bool Area::unlock() {
    if (!dbf_) return true;
    // The pending row write is made before the locks go; its failure is the caller's to report.
    const bool written = flush();
    if (file_lock_) {
        os::ops().lock(dbf_->fd(), kFileLockStart, 0, os::LockKind::Unlock, false);
        file_lock_ = false;
        locks_.clear();
        return written;
    }
    unlock_rows();
    return written;
}

bool Area::commit() {
    if (!dbf_) return true;
    if (!flush()) return false;
    if (!dbf_->read_only() && !dbf_->sync()) return fail(Err::Io, dbf_->path() + ": " + os::last_error_text());
    if (ndx_ && !ndx_->sync()) return fail(Err::Io, ndx_->path() + ": " + os::last_error_text());
    return ok();
}

// ---- Workspace ----

Workspace::Workspace() {
    for (int i = 1; i <= kAreas; ++i) areas_.push_back(std::make_unique<Area>(this, i));
    key_wait_ = [](double s) {
        os::ops().sleep(s);
        return 0;
    };
}

Workspace::~Workspace() { close_all(); }

bool Workspace::select(int n) {
    if (n < 1 || n > kAreas) {
        err_ = Err::BadArea;
        msg_ = "no work area " + std::to_string(n);
        return false;
    }
    current_ = n;
    err_ = Err::None;
    msg_.clear();
    return true;
}

bool Workspace::select(std::string_view alias) {
    Area* a = find(alias);
    if (!a) {
        err_ = Err::BadArea;
        msg_ = "no alias " + std::string(alias);
        return false;
    }
    return select(a->number());
}

Area* Workspace::area(int n) { return n >= 1 && n <= kAreas ? areas_[n - 1].get() : nullptr; }

Area* Workspace::find(std::string_view alias) {
    std::string a = upper(alias);
    for (auto& p : areas_)
        if (p->is_open() && p->alias() == a) return p.get();
    return nullptr;
}

void Workspace::close_all() {
    for (auto& a : areas_) a->close();
}

bool Workspace::unlock_all() {
    bool good = true;
    for (auto& a : areas_) good = a->unlock() && good;
    return good;
}

bool Workspace::commit_all() {
    bool good = true;
    for (auto& a : areas_) good = a->commit() && good;
    return good;
}

void Workspace::set_key_wait(KeyWait w) {
    if (w) key_wait_ = std::move(w);
    else key_wait_ = [](double s) {
        os::ops().sleep(s);
        return 0;
    };
}

bool Workspace::RECLOCK(double seconds) {
    Area& a = cur();
    if (a.lock_record()) return true;
    if (err_ != Err::InUse) return false;
    bool forever = seconds == 0;
    while (forever || seconds > 0) {
        key_wait_(0.5);
        seconds -= 0.5;
        if (a.lock_record()) return true;
        if (err_ != Err::InUse) return false;
    }
    return false;
}

bool Workspace::ADDREC(double seconds) {
    Area& a = cur();
    if (a.append_blank()) return true;
    if (!a.neterr()) return false;
    bool forever = seconds == 0;
    while (forever || seconds > 0) {
        key_wait_(0.5);
        seconds -= 0.5;
        if (a.append_blank()) return true;
        if (!a.neterr()) return false;
    }
    return false;
}

}  // namespace tlv::table
