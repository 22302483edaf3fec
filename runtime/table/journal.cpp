// The journal of a table: the rows of one save reach the table all or none.
//
// WHY. The system writes a row with one pwrite, but a process killed while the write is under way
// (SIGKILL, or a closed terminal before handlers were installed) may stop it at a page boundary:
// the row is then half new, half old. And a save of several rows (the four balance rows of a
// declarant) is several writes. The journal holds the new images of a save before any of them is
// written to the table; whoever finds a journal left by a writer that is gone writes its rows again.
//
// FILE FORMAT. X.JNL beside X.DBF (journal_path()), one per table, shared by every instance.
// Integers little-endian.
//   Header, 32 bytes:
//     0   8  magic "TLVJNL1\0"
//     8   4  state: 0 done (nothing to replay), 1 hot (the rows below may not have reached the table)
//     12  4  number of rows n
//     16  4  record length of the table
//     20  4  header length of the table
//     24  8  checksum: FNV-1a (64 bits) of bytes 12-23 and of every row entry
//   Row entries from byte 32, n times:
//     0   4  record number
//     4   1  1 when the row is appended (past the table's count), else 0
//     5   3  zeros
//     8   .  the row's image, record length bytes
//   Bytes after the last entry are left from earlier saves and ignored.
//
// PROTOCOL. A save, under the exclusive journal lock (lock_bytes::kJournal of the table file):
//   1. a journal left hot by a writer that is gone is replayed (recover_locked);
//   2. the header and the entries are written with state 1, in one pwrite (journal_rows);
//   3. the rows are written to the table, appended rows with the end byte, then the count
//      (apply_rows);
//   4. the state word is set to 0 (journal_done); the lock is released.
// The writer holds the lock from 1 to 4, and the lock dies with the process: so a journal found
// hot while its lock can be had was left by a writer that is gone, and a journal of a live writer
// is never replayed. A journal write cut short fails its checksum and is dropped: the table still
// holds the rows as they were, none of the save. A kill after step 2 leaves the rows to the next
// instance that takes the lock: it writes them all again (writing a row twice is harmless).
//
// WHO REPLAYS. Every opening of the table for writing, every row lock, file lock and append
// (before the row is read for a change or a record number is chosen), every save, and every
// index rebuild (before it reads the rows) looks at the state word and, when it is hot, takes the
// lock and recovers. An index that a save had begun to change carries its "being changed" mark
// until then, so it is rebuilt from the replayed rows.
//
// DURABILITY. The journal protects against a process that dies; against a power cut it protects
// as far as the system's cache reached the disk (commit, when the settings ask for it, syncs the
// table and its journal).
#include "runtime/table/dbf.h"

#include "runtime/table/os.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace tlv::table {

namespace {

constexpr char kMagic[8] = {'T', 'L', 'V', 'J', 'N', 'L', '1', '\0'};
constexpr size_t kHeader = 32;
constexpr size_t kEntryHead = 8;

void put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint32_t get32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void put64(unsigned char* p, uint64_t v) {
    put32(p, static_cast<uint32_t>(v));
    put32(p + 4, static_cast<uint32_t>(v >> 32));
}
uint64_t get64(const unsigned char* p) { return get32(p) | (static_cast<uint64_t>(get32(p + 4)) << 32); }

uint64_t fnv1a(const unsigned char* p, size_t n, uint64_t h = 14695981039346656037ull) {
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

bool Dbf::open_journal() {
    jpath_ = journal_path(path_);
    jfd_ = os::ops().open(jpath_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0666);
    return jfd_ >= 0;
}

bool Dbf::lock_journal() {
    if (jfd_ < 0) {
        errno = EBADF;
        return false;
    }
    return os::wait_lock(fd_, lock_bytes::kJournal, 1, os::LockKind::Write,
                         "ESPERANDO A OTRO PUESTO: " + os::base_name(path_) + " EN USO . . .");
}

void Dbf::unlock_journal() { os::unlock(fd_, lock_bytes::kJournal, 1); }

bool Dbf::journal_hot() const {
    if (jfd_ < 0) return false;
    unsigned char h[12];
    ssize_t got = os::read_some_at(jfd_, h, sizeof h, 0);
    return got == static_cast<ssize_t>(sizeof h) && std::memcmp(h, kMagic, 8) == 0 && get32(h + 8) != 0;
}

bool Dbf::journal_rows(const std::vector<RowImage>& rows) {
    if (jfd_ < 0 || read_only_) {
        errno = EBADF;
        return false;
    }
    const size_t rl = static_cast<size_t>(h_.record_length);
    std::vector<unsigned char> buf(kHeader + rows.size() * (kEntryHead + rl), 0);
    unsigned char* h = buf.data();
    std::memcpy(h, kMagic, 8);
    put32(h + 8, 1);
    put32(h + 12, static_cast<uint32_t>(rows.size()));
    put32(h + 16, static_cast<uint32_t>(h_.record_length));
    put32(h + 20, static_cast<uint32_t>(h_.header_length));
    unsigned char* e = h + kHeader;
    for (const RowImage& r : rows) {
        put32(e, static_cast<uint32_t>(r.recno));
        e[4] = r.append ? 1 : 0;
        std::memcpy(e + kEntryHead, r.image, rl);
        e += kEntryHead + rl;
    }
    uint64_t sum = fnv1a(h + 12, 12);
    sum = fnv1a(h + kHeader, buf.size() - kHeader, sum);
    put64(h + 24, sum);
    return os::write_at(jfd_, buf.data(), buf.size(), 0);
}

bool Dbf::apply_rows(const std::vector<RowImage>& rows) {
    if (read_only_) {
        errno = EBADF;
        return false;
    }
    const size_t rl = static_cast<size_t>(h_.record_length);
    long last_append = 0;
    std::vector<char> run;
    // Rows are written one pwrite each, except that consecutive appended rows go out together
    // with the end byte after them.
    for (size_t i = 0; i < rows.size();) {
        const RowImage& r = rows[i];
        if (!r.append) {
            if (!write_row(r.recno, r.image)) return false;
            ++i;
            continue;
        }
        size_t j = i;
        run.clear();
        while (j < rows.size() && rows[j].append && rows[j].recno == r.recno + static_cast<long>(j - i)) {
            run.insert(run.end(), rows[j].image, rows[j].image + rl);
            ++j;
        }
        if (!write_rows_at_end(r.recno, static_cast<long>(j - i), run.data())) return false;
        last_append = std::max(last_append, rows[j - 1].recno);
        i = j;
    }
    if (last_append > 0) {
        unsigned char b[4];
        if (!os::read_at(fd_, b, 4, 4)) return false;
        long counted = static_cast<long>(get32(b) & 0x7FFFFFFFu);
        if (last_append > counted && !set_count(last_append)) return false;
        if (last_append > h_.count) h_.count = last_append;
    }
    return true;
}

bool Dbf::journal_done() {
    unsigned char zero[4] = {0, 0, 0, 0};
    return os::write_at(jfd_, zero, 4, 8);
}

bool Dbf::recover_locked(bool& replayed) {
    replayed = false;
    if (jfd_ < 0) return true;
    unsigned char h[kHeader];
    ssize_t got = os::read_some_at(jfd_, h, kHeader, 0);
    if (got < 0) return false;
    if (got < static_cast<ssize_t>(kHeader) || std::memcmp(h, kMagic, 8) != 0 || get32(h + 8) == 0) return true;
    const size_t n = get32(h + 12);
    const size_t rl = get32(h + 16);
    bool usable = rl == static_cast<size_t>(h_.record_length) && get32(h + 20) == static_cast<uint32_t>(h_.header_length) &&
                  n > 0 && n <= (64u << 20) / (kEntryHead + rl);
    std::vector<unsigned char> body;
    if (usable) {
        body.resize(n * (kEntryHead + rl));
        ssize_t b = os::read_some_at(jfd_, body.data(), body.size(), kHeader);
        if (b < 0) return false;
        usable = static_cast<size_t>(b) == body.size() &&
                 fnv1a(body.data(), body.size(), fnv1a(h + 12, 12)) == get64(h + 24);
    }
    if (usable) {
        std::vector<RowImage> rows(n);
        for (size_t i = 0; i < n; ++i) {
            const unsigned char* e = body.data() + i * (kEntryHead + rl);
            rows[i].recno = static_cast<long>(get32(e));
            rows[i].append = e[4] != 0;
            rows[i].image = reinterpret_cast<const char*>(e + kEntryHead);
            if (rows[i].recno < 1) usable = false;
        }
        if (usable) {
            if (!apply_rows(rows)) return false;
            replayed = true;
        }
    }
    // Replayed, or not usable (cut short, another table's): either way nothing is left to do.
    return journal_done();
}

bool Dbf::recover(bool& replayed) {
    replayed = false;
    if (jfd_ < 0 || !journal_hot()) return true;
    if (!lock_journal()) return false;
    bool good = recover_locked(replayed);
    unlock_journal();
    return good;
}

}  // namespace tlv::table
