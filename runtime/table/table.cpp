// Work areas, positioning, record buffer, locks, saves.
//
// LOCKS. Open-file-description byte-range locks on the table file (see os.h and the offsets in
// dbf.h, lock_bytes), the same for every instance. The offsets lie far beyond any real table size,
// so they never cover data:
//     999,998,001 to 999,998,999  claims 1 to 999 (exclusive), held as long as their holder likes:
//                                 the program's reservation of a declarant is claim n, n being the
//                                 declarant's number; a mark whose claim nobody holds was left by
//                                 a workstation that stopped
//     999,999,997                 session byte (network shares only, see Dbf::revalidate)
//     999,999,998                 journal lock (journal.cpp), held for the length of one save
//     999,999,999                 open mode: every shared opener holds it shared, an exclusive
//                                 opener holds it exclusively; both are tried once, without waiting,
//                                 so a shared open fails while the table is held exclusively and an
//                                 exclusive open fails while anybody has it open.
//     1,000,000,000               append lock, held from an append until its row is written
//     1,000,000,000 + n           lock of row n (exclusive)
//     1,000,000,001 to the end    file lock (exclusive): conflicts with every row lock, so an
//                                 append, which locks its new row first, waits for it
//   Row and file locks are tried once (no waiting); waiting is the business of RECLOCK and ADDREC.
//   An index has its own lock inside the index file (ndx.cpp), held only for the length of one
//   operation. Locks belong to the area's open file: closing the area, or the death of the process,
//   releases them. Waits happen only in the order append lock, index lock, journal lock.
//
// RECORD BUFFER. Each area reads the current row into a buffer when it positions. Field writes
// change the buffer; the buffer reaches the file before the area positions again, changes or
// releases a lock, appends, commits or closes: as one save through the journal, together with the
// index change when the row's key moved, inside one exclusive index session, so index and table
// never disagree for another instance, and a later skip moves from the row's new place.
//
// COHERENCE. A read session (seek, go top/bottom, a skip that cannot continue the last session)
// reads the index header under the index lock: a moved change counter drops the cached blocks and
// reads the table's row count again; on a network share the table's cache is revalidated too. The
// skips after a positioning continue its session while this area has not changed the index and the
// blocks they need are cached; rows are read in runs of consecutive record numbers, a leaf's rows
// together, in record order a chunk at a time. So an instance sees the rows and key changes that
// other instances completed before its last session began; a scan never sees a half-written save.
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

constexpr off_t kOpenByte = lock_bytes::kOpen;
constexpr off_t kAppendByte = lock_bytes::kAppend;
constexpr off_t kFileLockStart = lock_bytes::kFileStart;
inline off_t record_byte(long r) { return lock_bytes::row(r); }
constexpr long kBatch = 1024;              // rows per write in bulk copies
constexpr size_t kChunkBytes = 64 << 10;   // rows read at a time in record order
constexpr int kMaxAhead = 64;              // index entries looked at ahead for reading rows together

std::string upper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

bool contention() { return errno == EAGAIN || errno == EACCES; }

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

// An area still open when the program lets go of it has no one left to tell: the program closes
// its tables itself (close_all) where a failure can be reported.
Area::~Area() { (void)close(); }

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
    appending_ = false;
    if (dbf_) dbf_->blank_row(row_.data());
    orig_ = row_;
    dirty_ = false;
    pos_key_.clear();
    kept_view_ = 0;
}

void Area::land(long r) {
    recno_ = r;
    eof_ = false;
    appending_ = false;
    orig_ = row_;
    dirty_ = false;
    pos_key_ = row_key(row_.data());
    kept_view_ = 0;
}

// Lands on row r reached through an index entry whose key is `key`. A row whose own key is not the
// entry's was changed by another workstation after the index blocks in hand were read: noted, so
// that a positioning made without the lock is made again under it.
void Area::land_entry(long r, const char* key) {
    land(r);
    const std::string entry(key, static_cast<size_t>(ndx_->expr().length));
    if (pos_key_ != entry) stale_entry_ = true;
    pos_key_ = entry;
}

// The image a save of this area keeps for row r, or nullptr.
const std::vector<char>* Area::kept_row(long r) const {
    for (auto it = kept_rows_.rbegin(); it != kept_rows_.rend(); ++it)
        if (it->recno == r) return &it->image;
    return nullptr;
}

void Area::drop_rows() {
    cache_n_ = 0;
    session_live_ = false;
    ahead_ = 4;
}

// Reads row r into the record buffer: from the rows read ahead when it is among them, otherwise
// rows r..span_end in one read (span_end >= r, within the count). A row kept by a save of this
// area is seen as kept.
bool Area::fetch_row(long r, long span_end, bool& visible) {
    if (r < 1 || r > dbf_->count()) {
        if (const std::vector<char>* k = kept_row(r)) {
            row_ = *k;
            visible = !hidden() || row_[0] != '*';
            return true;
        }
        if (ndx_) ndx_->note_damage();
        return false;
    }
    const size_t rl = row_.size();
    if (cache_n_ == 0 || r < cache_first_ || r >= cache_first_ + cache_n_) {
        span_end = std::clamp(span_end, r, dbf_->count());
        const long n = span_end - r + 1;
        if (n == 1) {
            cache_n_ = 0;
            if (!dbf_->read_row(r, row_.data())) return fail(Err::Io, dbf_->path() + ": " + os::last_error_text());
        } else {
            cache_.resize(static_cast<size_t>(n) * rl);
            if (!dbf_->read_rows(r, n, cache_.data())) {
                cache_n_ = 0;
                return fail(Err::Io, dbf_->path() + ": " + os::last_error_text());
            }
            cache_first_ = r;
            cache_n_ = n;
        }
    }
    if (cache_n_ > 0 && r >= cache_first_ && r < cache_first_ + cache_n_)
        std::memcpy(row_.data(), cache_.data() + static_cast<size_t>(r - cache_first_) * rl, rl);
    if (saving_)
        if (const std::vector<char>* k = kept_row(r)) row_ = *k;
    visible = !hidden() || row_[0] != '*';
    return true;
}

bool Area::read_candidate(long r, bool& visible) { return fetch_row(r, r, visible); }

long Area::recno() const {
    if (!dbf_) return 0;
    return eof_ ? dbf_->count() + 1 : recno_;
}

long Area::reccount() {
    if (!must_be_open()) return 0;
    if (!dbf_->refresh_count()) fail(Err::Io, os::last_error_text());
    long n = dbf_->count();
    if (append_held_ && next_append_ - 1 > n) n = next_append_ - 1;
    return n;
}

// ---- opening and closing ----

bool Area::use(const std::string& path, std::string alias, OpenMode mode) {
    if (!close()) return false;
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
    // A save that a workstation killed in the middle left behind is finished before anything is
    // read; then a header that over-counts is corrected to the whole rows (under the append lock,
    // when nobody else is appending; otherwise the rows there are are used as they are).
    if (!d->read_only()) {
        bool replayed = false;
        if (!d->recover(replayed)) return fail(Err::Io, path + ": " + os::last_error_text());
        if (replayed && !d->refresh_count()) return fail(Err::Io, path + ": " + os::last_error_text());
    }
    missing_at_open_ = d->missing_rows();
    if (missing_at_open_ > 0 && !d->read_only() &&
        os::ops().lock(d->fd(), kAppendByte, 1, os::LockKind::Write, false) == 0) {
        bool repaired = d->repair_count();
        os::unlock(d->fd(), kAppendByte, 1);
        if (!repaired) return fail(Err::Io, path + ": " + os::last_error_text());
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

bool Area::close() {
    if (!dbf_) return true;
    if (saving_) cancel_save();
    bool good = flush();
    release_append();
    if (ndx_ && !ndx_->close() && good) good = fail(Err::Io, ndx_->path() + ": " + os::last_error_text());
    ndx_.reset();
    if (!dbf_->close() && good) good = fail(Err::Io, dbf_->path() + ": " + os::last_error_text());
    dbf_.reset();   // closing the file released its locks
    alias_.clear();
    exclusive_ = false;
    locks_.clear();
    file_lock_ = false;
    claims_.clear();
    all_claims_ = false;
    row_.clear();
    orig_.clear();
    dirty_ = false;
    eof_ = true;
    bof_ = found_ = neterr_ = false;
    recno_ = 0;
    pos_key_.clear();
    loc_for_ = nullptr;
    loc_while_ = nullptr;
    missing_at_open_ = 0;
    appending_ = false;
    kept_rows_.clear();
    drop_rows();
    return good;
}

// ---- the index ----

bool Area::index_clear() {
    if (!dbf_) return true;
    bool good = flush();
    if (ndx_ && !ndx_->close() && good) good = fail(Err::Io, ndx_->path() + ": " + os::last_error_text());
    ndx_.reset();
    pos_key_.clear();
    kept_view_ = 0;
    drop_rows();
    return good;
}

bool Area::index_add(const std::string& path, const std::string& expected_expr) {
    if (!must_be_open() || !flush()) return false;
    Err e;
    std::string m;
    std::unique_ptr<Ndx> x = Ndx::open(path, *dbf_, expected_expr.empty() ? nullptr : &expected_expr, false, e, m);
    if (!x) return fail(e, m);
    ndx_ = std::move(x);
    drop_rows();
    return go_top();
}

bool Area::index_create(const std::string& path, const std::string& key_expr) {
    if (!must_be_open() || !flush()) return false;
    Err e;
    std::string m;
    std::unique_ptr<Ndx> x = Ndx::open(path, *dbf_, &key_expr, true, e, m);
    if (!x) return fail(e, m);
    ndx_ = std::move(x);
    drop_rows();
    return go_top();
}

// ---- writing rows ----

// A journal that a workstation killed in the middle of a save left behind is replayed before a
// row is read for a change or a record number chosen.
bool Area::recover_if_hot() {
    if (!dbf_->journal_hot()) return true;
    bool replayed = false;
    if (!dbf_->recover(replayed)) return fail(Err::Io, dbf_->path() + ": " + os::last_error_text());
    if (replayed) drop_rows();
    return true;
}

void Area::release_append() {
    if (append_held_ && dbf_) os::unlock(dbf_->fd(), kAppendByte, 1);
    append_held_ = false;
}

// Writes rows as one save (journal.cpp). When rows are appended or a key may move
// (`index_change`), the index changes they make are made inside one exclusive index session: the
// index is marked "being changed" before the journal is written, so a kill anywhere leaves it to
// be rebuilt from the rows, which the journal makes whole first. Appended rows come in ascending
// order from the table's count + 1.
bool Area::write_rows(std::vector<RowImage>& rows, bool index_change) {
    drop_rows();
    if (rows.empty()) return true;
    if (dbf_->read_only()) return fail(Err::ReadOnly);
    Ndx* const x = index_change ? ndx_.get() : nullptr;
    auto failed = [&](const std::string& file) {
        std::string why = os::last_error_text();
        if (x) x->abandon_write();
        dbf_->unlock_journal();
        return fail(Err::Io, file + ": " + why);
    };
    if (x && !x->begin_write()) return fail(Err::Io, x->path() + ": " + os::last_error_text());
    if (!dbf_->lock_journal()) {
        std::string why = os::last_error_text();
        if (x) x->abandon_write();
        return fail(Err::Io, dbf_->path() + ": " + why);
    }
    bool replayed = false;
    if (!dbf_->recover_locked(replayed)) return failed(dbf_->path());
    // Appends continue the count as it is now.
    long first_append = 0;
    for (const RowImage& r : rows)
        if (r.append && (first_append == 0 || r.recno < first_append)) first_append = r.recno;
    if (first_append > 0) {
        if (!dbf_->refresh_count()) return failed(dbf_->path());
        if (first_append != dbf_->count() + 1) {
            errno = EIO;
            return failed(dbf_->path() + " (record number taken meanwhile)");
        }
    }
    // The index entries the rows have in the file before the save.
    std::vector<std::string> before(rows.size());
    if (x) {
        std::vector<char> disk(row_.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].append) continue;
            if (!dbf_->read_row(rows[i].recno, disk.data())) return failed(dbf_->path());
            before[i] = row_key(disk.data());
        }
    }
    if (!dbf_->journal_rows(rows) || !dbf_->apply_rows(rows)) return failed(dbf_->path());
    if (x) {
        bool matched = true;
        for (size_t i = 0; i < rows.size() && matched; ++i) {
            std::string k = row_key(rows[i].image);
            const uint32_t r = static_cast<uint32_t>(rows[i].recno);
            if (rows[i].append) matched = x->insert(k.data(), r);
            else if (k != before[i]) matched = x->erase(before[i].data(), r) && x->insert(k.data(), r);
        }
        if (!matched && !x->rebuild()) return failed(x->path());   // the index did not hold the rows as expected
    }
    if (!dbf_->publish() || !dbf_->journal_done()) return failed(dbf_->path());
    if (x && !x->end_write()) return failed(x->path());
    dbf_->unlock_journal();
    return true;
}

// The record buffer reaches the file: kept by a save, or written as a save of its own.
bool Area::flush() {
    if (!dirty_ || !dbf_) return true;
    dirty_ = false;
    if (saving_) {
        if (std::vector<char>* k = const_cast<std::vector<char>*>(kept_row(recno_))) {
            *k = row_;
        } else {
            kept_rows_.push_back({recno_, appending_, row_, row_key(orig_.data())});
        }
        appending_ = false;
        pos_key_ = row_key(row_.data());
        kept_view_ = 0;
        session_live_ = false;
        return true;
    }
    std::vector<RowImage> one{{recno_, appending_, row_.data()}};
    const bool was_append = appending_;
    // The key as the file holds it is the key the row had when it was read or locked.
    bool good = write_rows(one, appending_ || row_key(row_.data()) != row_key(orig_.data()));
    appending_ = false;
    if (was_append) release_append();
    if (!good) {
        if (was_append) {   // the row was not added
            locks_.erase(recno_);
            os::unlock(dbf_->fd(), record_byte(recno_), 1);
            std::string m = ws_->msg_;
            Err e = ws_->err_;
            set_eof();
            return fail(e, m);
        }
        return false;
    }
    orig_ = row_;
    pos_key_ = row_key(row_.data());
    kept_view_ = 0;
    return true;
}

bool Area::reread_current() {
    if (eof_) return true;
    if (saving_) {
        if (const std::vector<char>* k = kept_row(recno_)) {
            row_ = *k;
            orig_ = row_;
            pos_key_ = row_key(row_.data());
            return true;
        }
    }
    if (!dbf_->read_row(recno_, row_.data())) return fail(Err::Io, dbf_->path() + ": " + os::last_error_text());
    orig_ = row_;
    pos_key_ = row_key(row_.data());
    return true;
}

// ---- saves ----

bool Area::begin_save() {
    if (!must_be_open() || !flush()) return false;
    saving_ = true;
    kept_rows_.clear();
    return ok();
}

bool Area::end_save() {
    if (!dbf_) return true;
    if (!saving_) return unlock();
    bool good = flush();   // the current row joins the save
    saving_ = false;
    std::vector<Kept> rows;
    rows.swap(kept_rows_);
    // Appended rows in ascending order after the others; the journal takes them as they come.
    std::stable_sort(rows.begin(), rows.end(), [](const Kept& a, const Kept& b) {
        if (a.append != b.append) return !a.append;
        return a.append && a.recno < b.recno;
    });
    if (good) {
        std::vector<RowImage> images;
        bool index_change = false;
        for (const Kept& k : rows) {
            images.push_back({k.recno, k.append, k.image.data()});
            index_change = index_change || k.append || row_key(k.image.data()) != k.before_key;
        }
        good = write_rows(images, index_change);
    }
    release_append();
    const Err e = ws_->err_;
    const std::string m = ws_->msg_;
    // Whatever happened, the record buffer shows the file again, and every lock goes.
    bool appended_current = false;
    for (const Kept& k : rows)
        if (k.append && k.recno == recno_) appended_current = true;
    if (!good && appended_current) set_eof();
    else if (!eof_) reread_current();
    bool released = unlock();
    if (!good) return fail(e, m);
    return released && ok();
}

void Area::cancel_save() {
    if (!dbf_ || !saving_) return;
    saving_ = false;
    bool appended_current = appending_;
    for (const Kept& k : kept_rows_)
        if (k.append && k.recno == recno_) appended_current = true;
    kept_rows_.clear();
    appending_ = false;
    dirty_ = false;
    release_append();
    drop_rows();
    if (appended_current) set_eof();
    else if (!eof_) reread_current();
    // Nothing is pending any more (the kept rows are dropped, the buffer is clean): the unlock
    // writes nothing and only releases the locks.
    (void)unlock();
}

// ---- positioning ----

// Runs a positioning in a read session. While the index header (read without the lock) shows no
// change since the blocks were cached, the session needs no lock: it runs on the cached blocks,
// and a block that is not cached sends it to a session under the lock after all.
template <class F>
bool Area::with_read(F&& f) {
    drop_rows();
    if (ndx_->unchanged()) {
        ndx_->set_cache_only(true);
        stale_entry_ = false;
        const bool r = f();
        const bool missed = ndx_->missed();
        ndx_->set_cache_only(false);
        if (r && !stale_entry_) {
            session_live_ = true;
            return true;
        }
        // A row that no longer has its entry's key (another workstation is changing it) is read
        // again under the lock, as is everything the cached blocks could not answer.
        if (!r && !missed && !ndx_->damaged()) return false;
        drop_rows();
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!ndx_->begin_read()) return fail(Err::BadIndex, ndx_->path() + ": " + os::last_error_text());
        bool r = f();
        ndx_->end_read();
        if (r) {
            session_live_ = true;
            return true;
        }
        drop_rows();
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

// The last row worth reading together with row r at cursor c: among the next entries of the leaf,
// those whose rows follow r closely. The look-ahead grows while a scan goes on.
long Area::index_span_end(const Cursor& c, long r) {
    uint32_t next[kMaxAhead];
    int n = ndx_->leaf_recnos(c, next, ahead_);
    long end = r;
    for (int i = 0; i < n; ++i) {
        long x = static_cast<long>(next[i]);
        if (x > end && x < r + ahead_ * 2) end = x;
    }
    if (ahead_ < kMaxAhead) ahead_ *= 2;
    return end;
}

bool Area::scan_forward(Cursor& c, long n, bool skip_current) {
    if (skip_current && !ndx_->at_end(c) && !ndx_->next(c)) return false;
    while (!ndx_->at_end(c)) {
        long r = ndx_->recno(c);
        bool vis;
        bool cached = cache_n_ > 0 && r >= cache_first_ && r < cache_first_ + cache_n_;
        if (!fetch_row(r, cached ? r : index_span_end(c, r), vis)) return false;
        if (vis && --n == 0) {
            land_entry(r, ndx_->key(c));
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
            land_entry(r, ndx_->key(c));
            keep_cursor(c);
            return true;
        }
    }
}

// Record-number order. The row count is read again only on reaching the last row known: rows
// are never removed while the table is shared, so the count read last is a lower bound. Rows are
// read a chunk at a time.
bool Area::natural_forward(long from, long n) {
    bool refreshed = false;
    const long chunk = std::max<long>(1, static_cast<long>(kChunkBytes / row_.size()));
    for (long r = from + 1;; ++r) {
        if (r > dbf_->count()) {
            if (refreshed) break;
            if (!dbf_->refresh_count()) return fail(Err::Io, os::last_error_text());
            refreshed = true;
            if (r > dbf_->count()) break;
        }
        bool vis;
        if (!fetch_row(r, r + chunk - 1, vis)) return false;
        if (vis && --n == 0) {
            land(r);
            return true;
        }
    }
    set_eof();
    return true;
}

bool Area::first_visible_natural() {
    drop_rows();
    if (!dbf_->revalidate()) return fail(Err::Io, dbf_->path() + ": " + os::last_error_text());
    return natural_forward(0, 1);
}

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
            if (!fetch_row(r, index_span_end(c, r), vis)) return false;
            if (vis) {
                land_entry(r, k);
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

// A skip that continues the last read session while the index is unchanged (its header, read
// without the lock, shows no change since): from the kept cursor, on cached blocks and rows read
// ahead. `done` false: it could not (the index changed, a block not cached), and the caller runs
// a session.
bool Area::try_continued_skip(long n, bool& done) {
    done = false;
    if (!session_live_ || eof_ || n <= 0 || !ndx_->unchanged()) return true;
    ndx_->set_cache_only(true);
    bool usable = kept_cursor_usable();
    if (!usable) {
        ndx_->set_cache_only(false);
        return true;
    }
    kept_view_ = 0;   // kept_ is moved in place
    bool r = scan_forward(kept_, n, true);
    const bool missed = ndx_->missed();
    ndx_->set_cache_only(false);
    if (r) {
        done = true;
        return true;
    }
    if (missed || ndx_->damaged()) return true;   // a session will do it (and repair damage)
    done = true;
    return false;
}

bool Area::skip(long n) {
    if (!must_be_open() || !flush()) return false;
    bof_ = false;
    if (n == 0) return reread_current() && ok();
    bool good;
    if (ndx_) {
        bool done = false;
        good = try_continued_skip(n, done);
        if (!done) {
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
        }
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
        drop_rows();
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
    drop_rows();
    if (saving_)
        if (const std::vector<char>* k = kept_row(r)) {
            row_ = *k;
            land(r);
            return ok();
        }
    if (r > dbf_->count() && !dbf_->refresh_count()) return fail(Err::Io, os::last_error_text());
    if (r < 1 || r > dbf_->count()) {
        set_eof();
        return ok();
    }
    if (!dbf_->revalidate() || !dbf_->read_row(r, row_.data())) {
        set_eof();
        return fail(Err::Io, os::last_error_text());
    }
    land(r);
    return ok();
}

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

// Releases this area's row locks but `keep`; during a save, the rows it keeps stay locked.
void Area::unlock_rows(long keep) {
    if (!dbf_ || file_lock_) return;
    for (auto it = locks_.begin(); it != locks_.end();) {
        if (*it == keep || (saving_ && kept_row(*it))) {
            ++it;
            continue;
        }
        os::unlock(dbf_->fd(), record_byte(*it), 1);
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
    if (!append_held_) {
        if (os::ops().lock(fd, kAppendByte, 1, os::LockKind::Write, false) != 0) {
            if (!contention()) return fail(Err::Io, dbf_->path() + ": " + os::last_error_text());
            neterr_ = true;
            return fail(Err::InUse, "append lock held by another instance");
        }
        append_held_ = true;
        // A save left half done by a workstation that is gone is finished before the number is chosen.
        bool replayed = false;
        if (!dbf_->recover(replayed) || !dbf_->refresh_count()) {
            std::string why = os::last_error_text();
            release_append();
            return fail(Err::Io, dbf_->path() + ": " + why);
        }
        next_append_ = dbf_->count() + 1;
    }
    const long r = next_append_;
    // The new row's lock, which another workstation's file lock refuses: the append waits for it.
    if (!exclusive_ && !file_lock_) {
        if (os::ops().lock(fd, record_byte(r), 1, os::LockKind::Write, false) != 0) {
            const bool busy = contention();
            std::string why = os::last_error_text();
            bool kept_appends = false;
            for (const Kept& k : kept_rows_) kept_appends = kept_appends || k.append;
            if (!kept_appends) release_append();
            if (!busy) return fail(Err::Io, dbf_->path() + ": " + why);
            neterr_ = true;
            return fail(Err::InUse, "table locked by another instance");
        }
        locks_.insert(r);
    }
    ++next_append_;
    drop_rows();
    dbf_->blank_row(row_.data());
    land(r);
    appending_ = true;
    dirty_ = true;   // the row is written when the area moves on, blank or filled
    bof_ = false;
    return ok();
}

bool Area::zap() {
    if (!must_be_open()) return false;
    if (!exclusive_) return fail(Err::NotExclusive);
    if (saving_) cancel_save();
    if (!flush()) return false;
    drop_rows();
    if (!dbf_->zap() || (dbf_->has_journal() && !dbf_->journal_done()))
        return fail(Err::Io, dbf_->path() + ": " + os::last_error_text());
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

// Appends n prepared rows; the caller holds the append lock. Rows past the count are not seen by
// anyone until the count is written, and the index is marked "being changed" meanwhile.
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
    drop_rows();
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
        neterr_ = contention();
        return fail(neterr_ ? Err::InUse : Err::Io, "append lock held by another instance");
    }
    auto release = [&] { os::unlock(fd, kAppendByte, 1); };
    bool replayed = false;
    if (!dbf_->recover(replayed) || !dbf_->refresh_count()) {
        std::string why = os::last_error_text();
        release();
        return fail(Err::Io, dbf_->path() + ": " + why);
    }
    // Another workstation's file lock refuses new rows, as it refuses an append.
    if (!exclusive_ && !file_lock_) {
        const off_t probe = record_byte(dbf_->count() + 1);
        if (os::ops().lock(fd, probe, 1, os::LockKind::Write, false) != 0) {
            neterr_ = contention();
            release();
            return fail(neterr_ ? Err::InUse : Err::Io, "table locked by another instance");
        }
        os::unlock(fd, probe, 1);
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
    release();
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
            if (contention()) return fail(Err::InUse, "row " + std::to_string(recno_) + " locked by another instance");
            return fail(dbf_->read_only() ? Err::ReadOnly : Err::Io, os::last_error_text());
        }
        locks_.insert(recno_);
    }
    // The row is read again once locked, after any save a workstation left half done is finished.
    return recover_if_hot() && reread_current() && ok();
}

bool Area::lock_file() {
    if (!must_be_open() || !flush()) return false;
    if (exclusive_ || file_lock_) return ok();
    if (os::ops().lock(dbf_->fd(), kFileLockStart, 0, os::LockKind::Write, false) != 0) {
        if (contention()) return fail(Err::InUse, "table locked by another instance");
        return fail(dbf_->read_only() ? Err::ReadOnly : Err::Io, os::last_error_text());
    }
    file_lock_ = true;
    return recover_if_hot() && reread_current() && ok();
}

bool Area::unlock() {
    if (!dbf_) return true;
    // The pending row write is made before the locks go; its failure is the caller's to report.
    const bool written = flush();
    if (saving_) {   // the rows the save keeps stay locked until it ends
        unlock_rows();
        return written;
    }
    if (file_lock_) {
        os::unlock(dbf_->fd(), kFileLockStart, 0);
        file_lock_ = false;
        locks_.clear();
        return written;
    }
    unlock_rows();
    return written;
}

// ---- claims ----

bool Area::claim(long n) {
    if (!must_be_open()) return false;
    if (n < 1 || n > lock_bytes::kClaimCount) return fail(Err::Io, "claim " + std::to_string(n) + " out of range");
    if (all_claims_ || claims_.count(n)) return ok();
    if (os::ops().lock(dbf_->fd(), lock_bytes::claim(n), 1, os::LockKind::Write, false) != 0) {
        if (contention()) return fail(Err::InUse, "claim " + std::to_string(n) + " held by another instance");
        return fail(dbf_->read_only() ? Err::ReadOnly : Err::Io, os::last_error_text());
    }
    claims_.insert(n);
    return ok();
}

void Area::release_claim(long n) {
    if (!dbf_ || !claims_.count(n)) return;
    claims_.erase(n);
    if (!all_claims_) os::ops().lock(dbf_->fd(), lock_bytes::claim(n), 1, os::LockKind::Unlock, false);
}

bool Area::claim_all() {
    if (!must_be_open()) return false;
    if (all_claims_) return ok();
    if (os::ops().lock(dbf_->fd(), lock_bytes::claim(1), lock_bytes::kClaimCount, os::LockKind::Write, false) != 0) {
        if (contention()) return fail(Err::InUse, "a claim is held by another instance");
        return fail(dbf_->read_only() ? Err::ReadOnly : Err::Io, os::last_error_text());
    }
    all_claims_ = true;
    return ok();
}

void Area::release_claims() {
    if (!dbf_ || (!all_claims_ && claims_.empty())) return;
    os::ops().lock(dbf_->fd(), lock_bytes::claim(1), lock_bytes::kClaimCount, os::LockKind::Unlock, false);
    all_claims_ = false;
    claims_.clear();
}

bool Area::commit() {
    if (!dbf_) return true;
    if (!flush()) return false;
    if (!dbf_->read_only() && !dbf_->sync()) return fail(Err::Io, dbf_->path() + ": " + os::last_error_text());
    if (ndx_ && !ndx_->sync()) return fail(Err::Io, ndx_->path() + ": " + os::last_error_text());
    return ok();
}

bool hold_exclusive(const Dbf& d) { return os::ops().lock(d.fd(), kOpenByte, 1, os::LockKind::Write, false) == 0; }

// The open byte and every lock byte above it (append, rows, file), shared: len 0 reaches the end of
// all offsets.
bool hold_unchanged(const Dbf& d) { return os::ops().lock(d.fd(), kOpenByte, 0, os::LockKind::Read, false) == 0; }

// ---- Workspace ----

Workspace::Workspace() {
    for (int i = 1; i <= kAreas; ++i) areas_.push_back(std::make_unique<Area>(this, i));
    key_wait_ = [](double s) {
        os::ops().sleep(s);
        return 0;
    };
}

// As ~Area: the program closes its tables with close_all() where a failure can be told.
Workspace::~Workspace() { (void)close_all(); }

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

bool Workspace::close_all() {
    bool good = true;
    Err e = Err::None;
    std::string m;
    for (auto& a : areas_)
        if (!a->close() && good) {
            good = false;
            e = err_;
            m = msg_;
        }
    if (!good) {
        err_ = e;
        msg_ = m;
    }
    return good;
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

namespace {

// Retries `attempt` under the lock helpers' rule; a wait that passes about two seconds is told
// through the wait notice (`what()` gives its text) and cleared when it ends.
template <class Attempt, class Busy, class What>
bool retry(Workspace::KeyWait& wait, double seconds, Attempt&& attempt, Busy&& busy, What&& what) {
    if (attempt()) return true;
    if (!busy()) return false;
    const bool forever = seconds == 0;
    double waited = 0;
    bool told = false;
    bool got = false;
    while (forever || seconds > 0) {
        wait(0.5);
        seconds -= 0.5;
        waited += 0.5;
        if (attempt()) {
            got = true;
            break;
        }
        if (!busy()) break;
        if (!told && waited >= os::kNoticeAfter) {
            told = true;
            os::wait_notice(what());
        }
    }
    if (told) os::wait_notice("");
    return got;
}

}  // namespace

bool Workspace::RECLOCK(double seconds) {
    Area& a = cur();
    return retry(
        key_wait_, seconds, [&] { return a.lock_record(); }, [&] { return err_ == Err::InUse; },
        [&] {
            return "ESPERANDO A OTRO PUESTO: REGISTRO " + std::to_string(a.recno()) + " DE " +
                   os::base_name(a.file() ? a.file()->path() : "") + " BLOQUEADO . . .";
        });
}

bool Workspace::ADDREC(double seconds) {
    Area& a = cur();
    return retry(
        key_wait_, seconds, [&] { return a.append_blank(); }, [&] { return a.neterr(); },
        [&] {
            return "ESPERANDO A OTRO PUESTO: " + os::base_name(a.file() ? a.file()->path() : "") +
                   " BLOQUEADO PARA ALTAS . . .";
        });
}

}  // namespace tlv::table
