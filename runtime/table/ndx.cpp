// Index files (.NDX).
//
// FILE FORMAT. A sequence of 512-byte blocks; block n starts at byte n * 512. Integers little-endian.
//
//   Block 0, the header:
//     0     4  root block number
//     4     4  number of blocks in the file (the next block to allocate)
//     8     4  reserved, 0
//     12    2  key length in bytes (8 for a numeric key)
//     14    2  entries per block (M = (512 - 4) / entry size)
//     16    2  key type: 0 character, 1 numeric (keys are IEEE doubles)
//     18    2  entry size: 8 + key length rounded up to a multiple of 4
//     20    3  reserved, 0
//     23    1  unique flag, 0 (equal keys are allowed)
//     24  448  key expression text, NUL-terminated (blanks removed)
//   The rest of block 0 is ignored by other readers of the layout; this store keeps there:
//     472   8  magic "TLVNDX1\0": a header without it is a foreign index, always rebuilt
//     480   8  change counter: raised by every completed change (see SHARING)
//     488   4  number of entries (= rows of the table when the index is current)
//     492   4  head of the list of free blocks (0: none); a free block has n = 0, the next free
//              block at byte 4 and the mark "TLVFREE\0" at byte 8
//     496   4  state: 0 complete; 1 being changed or rebuilt. A process that dies in the middle of
//              a change leaves 1 behind, and the next session rebuilds the index.
//     500   4  record length of the table the index was built for
//     504   8  verified mark: 0, or the hash of the tree as it was when last known sound (walked and
//              checked, or built by a rebuild): the XOR over blocks 1.. of a hash of each block
//              and its number, XOR a hash of the root, block count, free list head and entry
//              count. Every change the store completes keeps it up to date.
//
//   Blocks 1..: B-tree nodes.
//     0     4  n, the number of keys in the node
//     4  ...  entries of `entry size` bytes:
//               0  4  child block (0 in a leaf)
//               4  4  record number (0 in an inner node)
//               8  .  key (character keys blank-padded to the key length; numeric keys a double)
//     A leaf holds n entries (key, record number), in order. An inner node holds n keys and n + 1
//     children: entry i (i < n) is child i with key i, which is not below any key in child i's
//     subtree; entry n holds only the last child. The root may be a leaf with n = 0 (empty table).
//
// ORDER. Entries are sorted by key bytes (numeric keys by value), equal keys by record number.
// Every row of the table has exactly one entry, deleted rows included.
//
// SHARING. All instances update the same file in place. A byte-range lock on byte 1,000,000,000 of
// the index file guards it: readers hold it shared for one positioning operation, writers hold it
// exclusively for one change (an append, a row whose key changed, a rebuild) and mark the header
// "being changed" before touching the table or the index. Completing a change writes the changed
// blocks, then the header with the state cleared and the change counter raised. Each instance
// keeps the blocks it read in a cache that is valid while the counter it saw does not move: at the
// start of every session the header is read again, and a moved counter drops the cache (and has
// the table's row count read again: rows are added to table and index in one change).
// The lock, rather than a lock-free read checked against the counter, is what makes a network
// file system show the other machines' writes: taking a lock revalidates its cached pages.
//
// TRUST. At every session the header is checked: ours (magic), complete (state 0), built for this
// key expression and this record length, and holding as many entries as the table has rows. If
// not, the index is rebuilt in place before use, under the exclusive lock; a rebuild starts by
// setting the state to 1, so a rebuild cut short is itself rebuilt by the next session, and never
// leaves a file that looks complete. A rebuild first replays the table's journal (journal.cpp), so
// that it never reads rows a save left half written. When a file is opened, its whole tree is
// walked once and checked (block structure, order, counts, record numbers) unless its blocks hash
// to the verified mark: then nothing but the store's own completed changes touched it since it
// was last known sound, and reading it once is enough. A damaged block, a foreign writer (no magic,
// no mark), a writer that predates the mark (it writes 0 there) all lead to the walk, and what
// does not hold up is rebuilt; an interrupted change leaves the state at 1 (rebuilt). A traversal that meets a block that
// cannot be right marks the index damaged and the caller repairs it (rebuild) and retries.
// The store never replaces an index file by another inode: instances that hold it open keep
// seeing the same file, except the previous-year import, which replaces the tables and indexes
// while it holds them exclusively.
//
// NETWORK SHARES. Each read session begins with the table's revalidation (Dbf::revalidate), so a
// network client that sees a new index header also sees the rows it points at; an appender syncs
// its rows (Dbf::publish) before it writes the header that makes them reachable.
#include "runtime/table/ndx.h"

#include "runtime/table/os.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/mman.h>
#include <numeric>

namespace tlv::table {

namespace {

constexpr char kMagic[8] = {'T', 'L', 'V', 'N', 'D', 'X', '1', '\0'};
constexpr char kFreeMark[8] = {'T', 'L', 'V', 'F', 'R', 'E', 'E', '\0'};
constexpr off_t kIndexLock = 1000000000;
constexpr size_t kRebuildChunk = 256 << 10;   // bytes of rows read at a time when no mapping is had
constexpr int kMaxDepth = 40;
constexpr uint32_t kMaxBlocks = 1u << 24;   // 8 GB of index: anything above is a damaged header

uint32_t rd32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void wr32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint64_t rd64(const unsigned char* p) { return rd32(p) | (static_cast<uint64_t>(rd32(p + 4)) << 32); }
void wr64(unsigned char* p, uint64_t v) {
    wr32(p, static_cast<uint32_t>(v));
    wr32(p + 4, static_cast<uint32_t>(v >> 32));
}
unsigned rd16(const unsigned char* p) { return p[0] | (p[1] << 8); }

// The hash of block b's bytes for the verified mark: four independent lanes over the block's
// words (so that the multiplications overlap), folded together with the block number.
uint64_t block_hash(uint32_t b, const unsigned char* data) {
    constexpr uint64_t kMul = 0xFF51AFD7ED558CCDull;
    uint64_t h0 = 0x9E3779B97F4A7C15ull * (static_cast<uint64_t>(b) + 1), h1 = 0xC2B2AE3D27D4EB4Full,
             h2 = 0x165667B19E3779F9ull, h3 = 0x27D4EB2F165667C5ull;
    auto round = [](uint64_t h, const unsigned char* p) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * kMul;
        return h ^ (h >> 32);
    };
    for (int i = 0; i < 512; i += 32) {
        h0 = round(h0, data + i);
        h1 = round(h1, data + i + 8);
        h2 = round(h2, data + i + 16);
        h3 = round(h3, data + i + 24);
    }
    uint64_t r = ((h0 ^ h1) * 0xC4CEB9FE1A85EC53ull + 1) ^ h2;
    r = (r * 0xC4CEB9FE1A85EC53ull + 2) ^ h3;
    r ^= r >> 29;
    r *= 0xC4CEB9FE1A85EC53ull;
    return r ^ (r >> 32);
}

uint64_t header_hash(uint32_t root, uint32_t total, uint32_t free_head, uint32_t entries) {
    unsigned char b[512] = {};
    wr32(b, root);
    wr32(b + 4, total);
    wr32(b + 8, free_head);
    wr32(b + 12, entries);
    return block_hash(0, b);
}
void wr16(unsigned char* p, unsigned v) {
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
}

// ---- key expressions ----

struct Tok {
    char kind;   // 'I' identifier, 'N' number, or the punctuation character; 0 at the end
    std::string text;
};

std::vector<Tok> tokenize(std::string_view s, bool& ok) {
    std::vector<Tok> out;
    ok = true;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
            size_t j = i;
            while (j < s.size() && ((s[j] >= 'A' && s[j] <= 'Z') || (s[j] >= 'a' && s[j] <= 'z') ||
                                    (s[j] >= '0' && s[j] <= '9') || s[j] == '_'))
                ++j;
            std::string t(s.substr(i, j - i));
            for (char& ch : t)
                if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
            out.push_back({'I', t});
            i = j;
        } else if (c >= '0' && c <= '9') {
            size_t j = i;
            while (j < s.size() && s[j] >= '0' && s[j] <= '9' && j - i < 4) ++j;
            if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
                ok = false;
                return out;
            }
            out.push_back({'N', std::string(s.substr(i, j - i))});
            i = j;
        } else if (c == '(' || c == ')' || c == ',' || c == '+') {
            out.push_back({c, std::string(1, c)});
            ++i;
        } else {
            ok = false;
            return out;
        }
    }
    out.push_back({0, ""});
    return out;
}

int find_field(const std::vector<Field>& fields, const std::string& upper_name) {
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == upper_name) return static_cast<int>(i);
    return -1;
}

// Fast str() for integers: the common key part "str(EMPRESA,3)".
void format_str(double v, int width, int decimals, char* out) {
    if (decimals == 0 && std::fabs(v) < 1e15 && v == std::floor(v)) {
        long long n = static_cast<long long>(v);
        bool neg = n < 0;
        unsigned long long u = neg ? static_cast<unsigned long long>(-n) : static_cast<unsigned long long>(n);
        char buf[24];
        int len = 0;
        do {
            buf[len++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u);
        if (neg) buf[len++] = '-';
        if (len > width) {
            std::memset(out, '*', width);
            return;
        }
        std::memset(out, ' ', width - len);
        for (int i = 0; i < len; ++i) out[width - 1 - i] = buf[i];
        return;
    }
    if (!encode_number(v, width, decimals, out)) std::memset(out, '*', width);
}

// str() of an integer field already stored as str() would write it (right-aligned digits, no
// leading zeros, optional "-"): the stored bytes are the result.
inline bool canonical_integer(const char* src, int fwidth, int width, int decimals, char* out) {
    if (decimals != 0 || fwidth != width) return false;
    int i = 0;
    while (i < fwidth && src[i] == ' ') ++i;
    if (i == fwidth) return false;   // blank: str() gives "0"
    if (src[i] == '-') ++i;
    if (i == fwidth || src[i] < '0' || src[i] > '9' || (src[i] == '0' && i + 1 < fwidth)) return false;
    for (int j = i; j < fwidth; ++j)
        if (src[j] < '0' || src[j] > '9') return false;
    if (src[i] == '0' && i > 0 && src[i - 1] == '-') return false;   // "-0"
    std::memcpy(out, src, width);
    return true;
}

}  // namespace

bool parse_key_expr(std::string_view text, const std::vector<Field>& fields, KeyExpr& out,
                    std::string& why) {
    out = KeyExpr{};
    for (char c : text)
        if (c != ' ' && c != '\t') out.text += c;
    bool ok;
    std::vector<Tok> t = tokenize(text, ok);
    if (!ok) {
        why = "unexpected character in key expression";
        return false;
    }
    size_t i = 0;
    auto field_of = [&](const std::string& name, int& idx) {
        idx = find_field(fields, name);
        if (idx < 0) why = "no field " + name + " for the key";
        return idx >= 0;
    };
    while (true) {
        if (t[i].kind != 'I') {
            why = "key expression: a field or function expected";
            return false;
        }
        std::string name = t[i++].text;
        KeyExpr::Part p{};
        if (t[i].kind == '(') {
            ++i;
            if (t[i].kind != 'I') {
                why = "key expression: a field name expected in " + name + "()";
                return false;
            }
            int idx;
            if (!field_of(t[i++].text, idx)) return false;
            const Field& f = fields[idx];
            if (name == "STR") {
                if (f.type != 'N' && f.type != 'F') {
                    why = "str() of a field that is not numeric";
                    return false;
                }
                int width = f.width, dec = f.decimals;
                if (t[i].kind == ',') {
                    ++i;
                    if (t[i].kind != 'N') {
                        why = "str(): width expected";
                        return false;
                    }
                    width = std::atoi(t[i++].text.c_str());
                    dec = 0;
                    if (t[i].kind == ',') {
                        ++i;
                        if (t[i].kind != 'N') {
                            why = "str(): decimals expected";
                            return false;
                        }
                        dec = std::atoi(t[i++].text.c_str());
                    }
                }
                if (width < 1 || width > 20 || dec < 0 || dec > 15 || (dec > 0 && dec > width - 2)) {
                    why = "str(): bad width or decimals";
                    return false;
                }
                p = {'S', idx, width, dec};
            } else if (name == "DTOS") {
                if (f.type != 'D') {
                    why = "dtos() of a field that is not a date";
                    return false;
                }
                p = {'T', idx, 8, 0};
            } else {
                why = "unknown function " + name + "() in key expression";
                return false;
            }
            if (t[i].kind != ')') {
                why = "key expression: ')' expected";
                return false;
            }
            ++i;
        } else {
            int idx;
            if (!field_of(name, idx)) return false;
            const Field& f = fields[idx];
            if (f.type == 'N' || f.type == 'F') p = {'N', idx, 8, 0};
            else if (f.type == 'D') p = {'J', idx, 8, 0};
            else p = {'C', idx, f.width, 0};
        }
        out.parts.push_back(p);
        if (t[i].kind == 0) break;
        if (t[i].kind != '+') {
            why = "key expression: '+' expected";
            return false;
        }
        ++i;
    }
    if (out.parts.size() == 1 && (out.parts[0].kind == 'N' || out.parts[0].kind == 'J')) {
        out.numeric = true;
        out.length = 8;
        return true;
    }
    for (const auto& p : out.parts) {
        if (p.kind == 'N' || p.kind == 'J') {
            why = "key expression mixes a number or date with text (use str() or dtos())";
            return false;
        }
        out.length += p.width;
    }
    if (out.length < 1 || out.length > Ndx::kMaxKey) {
        why = "key longer than 100 bytes";
        return false;
    }
    return true;
}

bool KeyExpr::same_as(const KeyExpr& o) const {
    if (numeric != o.numeric || length != o.length || parts.size() != o.parts.size()) return false;
    for (size_t i = 0; i < parts.size(); ++i) {
        const Part& a = parts[i];
        const Part& b = o.parts[i];
        if (a.kind != b.kind || a.field != b.field || a.width != b.width || a.decimals != b.decimals)
            return false;
    }
    return true;
}

void KeyExpr::eval(const Dbf& dbf, const char* row, char* out) const {
    const auto& fields = dbf.fields();
    for (const Part& p : parts) {
        const Field& f = fields[p.field];
        const char* src = row + f.offset;
        switch (p.kind) {
        case 'C': std::memcpy(out, src, p.width); break;
        case 'S':
            if (!canonical_integer(src, f.width, p.width, p.decimals, out))
                format_str(decode_number(src, f.width), p.width, p.decimals, out);
            break;
        case 'T':
            if (!encode_date(decode_date(src), out)) std::memset(out, ' ', 8);
            break;
        case 'N': {
            double v = decode_number(src, f.width);
            std::memcpy(out, &v, 8);
            break;
        }
        case 'J': {
            double v = static_cast<double>(decode_date(src));
            std::memcpy(out, &v, 8);
            break;
        }
        }
        out += p.width;
    }
}

int KeyExpr::compare(const char* a, const char* b) const {
    if (numeric) {
        double x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return std::memcmp(a, b, length);
}

// ---- the index file ----

// The owning area closes the index with close() where an error can be told; here nobody is left.
Ndx::~Ndx() { (void)close(); }

bool Ndx::close() {
    unlock();
    if (header_map_) ::munmap(const_cast<unsigned char*>(header_map_), kBlock);
    header_map_ = nullptr;
    header_map_tried_ = false;
    bool good = fd_ < 0 || os::ops().close(fd_) == 0;
    fd_ = -1;
    return good;
}

void Ndx::setup_geometry() {
    esize_ = 8 + ((expr_.length + 3) & ~3);
    maxk_ = (kBlock - 4) / esize_;
}

std::unique_ptr<Ndx> Ndx::open(const std::string& path, Dbf& dbf, const std::string* expected, bool create,
                               Err& err, std::string& msg) {
    std::unique_ptr<Ndx> x(new Ndx);
    x->path_ = path;
    x->dbf_ = &dbf;
    bool may_create = create || expected != nullptr;
    int fd = os::ops().open(path.c_str(), O_RDWR | (may_create ? O_CREAT : 0), 0666);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM) && !create)
        fd = os::ops().open(path.c_str(), O_RDONLY, 0);
    if (fd < 0) {
        err = errno == ENOENT ? Err::Missing : Err::Io;
        msg = path + ": " + os::last_error_text();
        return nullptr;
    }
    x->fd_ = fd;
    std::string why;
    if (expected) {
        if (!parse_key_expr(*expected, dbf.fields(), x->expr_, why)) {
            err = Err::BadKey;
            msg = why;
            return nullptr;
        }
    } else {
        // Take the expression from the file's header.
        unsigned char h[kBlock];
        if (!x->lock(false)) {
            err = Err::Io;
            msg = path + ": " + os::last_error_text();
            return nullptr;
        }
        ssize_t got = os::read_some_at(fd, h, kBlock, 0);
        x->unlock();
        if (got < 0) {
            err = Err::Io;
            msg = path + ": " + os::last_error_text();
            return nullptr;
        }
        std::string text;
        if (got == kBlock)
            for (int i = 24; i < 472 && h[i] != 0; ++i) text += static_cast<char>(h[i]);
        if (got != kBlock || text.empty() || !parse_key_expr(text, dbf.fields(), x->expr_, why)) {
            err = Err::BadIndex;
            msg = path + ": not an index of this table" + (why.empty() ? "" : " (" + why + ")");
            return nullptr;
        }
    }
    x->setup_geometry();
    if (create) {
        x->force_rebuild_ = true;
        if (!x->repair()) {
            err = Err::Io;
            msg = path + ": index could not be built: " + os::last_error_text();
            return nullptr;
        }
        err = Err::None;
        return x;
    }
    // Check the whole tree once, unless this open just built it or its header says it is known
    // sound; a tree that does not hold up is rebuilt. A tree found sound gets the mark, when the
    // file can be written.
    for (int attempt = 0; attempt < 2; ++attempt) {
        x->built_ = false;
        if (!x->begin_read()) {
            err = Err::BadIndex;
            msg = path + ": index unusable and not rebuilt: " + os::last_error_text();
            return nullptr;
        }
        uint64_t now = 0;
        bool loaded = !x->built_ && x->hash_blocks(now);
        x->take_mark();
        bool known = x->built_ || (loaded && x->known_ && now == x->blocks_hash_);
        bool sound = known || x->verify(why);
        x->end_read();
        if (sound) {
            if (!known && loaded) x->mark_verified(now);
            err = Err::None;
            return x;
        }
        x->force_rebuild_ = true;
        if (!x->repair()) break;
    }
    err = Err::BadIndex;
    msg = path + ": index damaged and not rebuilt";
    return nullptr;
}

std::unique_ptr<Ndx> Ndx::build(const std::string& path, Dbf& dbf, const std::string& expr, const char* rows,
                                const long* order, Err& err, std::string& msg) {
    std::unique_ptr<Ndx> x(new Ndx);
    x->path_ = path;
    x->dbf_ = &dbf;
    std::string why;
    if (!parse_key_expr(expr, dbf.fields(), x->expr_, why)) {
        err = Err::BadKey;
        msg = why;
        return nullptr;
    }
    x->fd_ = os::ops().open(path.c_str(), O_RDWR | O_CREAT, 0666);
    if (x->fd_ < 0) {
        err = Err::Io;
        msg = path + ": " + os::last_error_text();
        return nullptr;
    }
    x->setup_geometry();
    x->force_rebuild_ = true;
    x->given_rows_ = rows;
    x->given_order_ = order;
    const bool built = x->repair();
    x->given_rows_ = nullptr;
    x->given_order_ = nullptr;
    if (!built) {
        err = Err::Io;
        msg = path + ": index could not be built: " + os::last_error_text();
        return nullptr;
    }
    err = Err::None;
    return x;
}

bool Ndx::lock(bool exclusive) {
    if (!os::wait_lock(fd_, kIndexLock, 1, exclusive ? os::LockKind::Write : os::LockKind::Read,
                       "ESPERANDO A OTRO PUESTO: " + os::base_name(path_) + " EN USO . . ."))
        return false;
    locked_ = true;
    return true;
}

// Sets the verified mark for the blocks walked, under the exclusive lock, when nothing changed
// since. Only an optimisation of later openings: a failure is of no consequence.
void Ndx::mark_verified(uint64_t blocks_hash) {
    const uint64_t seen = counter_;
    if (os::ops().lock(fd_, kIndexLock, 1, os::LockKind::Write, false) != 0) return;
    locked_ = true;
    bool usable = false;
    std::string why;
    if (read_header(usable, why, true) && usable && counter_ == seen) {
        known_ = true;
        blocks_hash_ = blocks_hash;
        write_header(0);
    }
    unlock();
}

uint64_t Ndx::mark() const { return known_ ? blocks_hash_ ^ header_hash(root_, total_, free_, nentries_) : 0; }

void Ndx::take_mark() {
    known_ = mark_raw_ != 0;
    blocks_hash_ = known_ ? mark_raw_ ^ header_hash(root_, total_, free_, nentries_) : 0;
}

void Ndx::unlock() {
    if (locked_) os::unlock(fd_, kIndexLock, 1);
    locked_ = false;
}

bool Ndx::read_header(bool& usable, std::string& why, bool count_always) {
    unsigned char h[kBlock];
    usable = false;
    ssize_t got = os::read_some_at(fd_, h, kBlock, 0);
    if (got < 0) return false;
    if (got < kBlock || std::memcmp(h + 472, kMagic, 8) != 0) {
        why = got < kBlock ? "no header" : "foreign layout";
        counter_ = 0;
        return dbf_->refresh_count();
    }
    root_ = rd32(h);
    total_ = rd32(h + 4);
    counter_ = rd64(h + 480);
    nentries_ = rd32(h + 488);
    free_ = rd32(h + 492);
    state_ = rd32(h + 496);
    mark_raw_ = rd64(h + 504);   // turned into blocks_hash_ only where it is needed
    // The table's row count matters when the index moved: rows are added to both under the
    // exclusive lock, so an unchanged counter means the count read last time still holds.
    if ((count_always || counter_ != cache_counter_) && !dbf_->refresh_count()) return false;
    // The key expression text: parsed again only when its bytes differ from the last ones checked
    // (the table's fields, the other input of the parse, do not change while it is open).
    size_t tlen = 0;
    while (24 + tlen < 472 && h[24 + tlen] != 0) ++tlen;
    std::string_view text(reinterpret_cast<const char*>(h + 24), tlen);
    if (!header_text_checked_ || text != header_text_) {
        KeyExpr e;
        std::string ewhy;
        header_text_.assign(text);
        header_text_same_ = parse_key_expr(text, dbf_->fields(), e, ewhy) && e.same_as(expr_);
        header_text_checked_ = true;
    }
    if (state_ != 0) why = "interrupted change";
    else if (!header_text_same_) why = "other key expression";
    else if (static_cast<int>(rd16(h + 12)) != expr_.length || rd16(h + 16) != (expr_.numeric ? 1u : 0u) ||
             static_cast<int>(rd16(h + 18)) != esize_ || static_cast<int>(rd16(h + 14)) != maxk_)
        why = "key geometry differs";
    else if (static_cast<int>(rd32(h + 500)) != dbf_->record_length()) why = "built for another table";
    else if (total_ < 2 || total_ > kMaxBlocks || root_ < 1 || root_ >= total_ || free_ >= total_)
        why = "block numbers out of range";
    else if (static_cast<long>(nentries_) != dbf_->count()) why = "stale: entry count differs from the table";
    else usable = true;
    return true;
}

bool Ndx::write_header(uint32_t state) {
    unsigned char h[kBlock];
    std::memset(h, 0, sizeof h);
    wr32(h, root_);
    wr32(h + 4, total_);
    wr16(h + 12, static_cast<unsigned>(expr_.length));
    wr16(h + 14, static_cast<unsigned>(maxk_));
    wr16(h + 16, expr_.numeric ? 1 : 0);
    wr16(h + 18, static_cast<unsigned>(esize_));
    size_t n = std::min<size_t>(expr_.text.size(), 447);
    std::memcpy(h + 24, expr_.text.data(), n);
    std::memcpy(h + 472, kMagic, 8);
    wr64(h + 480, counter_);
    wr32(h + 488, nentries_);
    wr32(h + 492, free_);
    wr32(h + 496, state);
    wr32(h + 500, static_cast<uint32_t>(dbf_->record_length()));
    wr64(h + 504, mark());
    if (!os::write_at(fd_, h, kBlock, 0)) return false;
    state_ = state;
    return true;
}

bool Ndx::begin_read() {
    damaged_ = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!lock(false)) return false;
        if (!dbf_->revalidate()) {
            unlock();
            return false;
        }
        bool usable = false;
        std::string why;
        if (!read_header(usable, why, false)) {
            unlock();
            return false;
        }
        if (usable && !force_rebuild_ && !suspect_) {
            if (counter_ != cache_counter_) {
                drop_cache();
                cache_counter_ = counter_;
            }
            return true;
        }
        unlock();
        if (!repair()) return false;
    }
    return false;
}

void Ndx::end_read() { unlock(); }

namespace {

// A load from a mapped header whose file another program cut short raises SIGBUS. The load is made
// with a way back set: the handler returns there, and the header is read with a system call
// instead. A SIGBUS anywhere else goes to what handled it before.
thread_local sigjmp_buf* t_mapped_load = nullptr;
struct sigaction g_bus_before;

void on_bus(int sig, siginfo_t* info, void* context) {
    if (sigjmp_buf* back = t_mapped_load) {
        t_mapped_load = nullptr;
        siglongjmp(*back, 1);
    }
    if (g_bus_before.sa_flags & SA_SIGINFO) {
        if (g_bus_before.sa_sigaction) {
            g_bus_before.sa_sigaction(sig, info, context);
            return;
        }
    } else if (g_bus_before.sa_handler != SIG_DFL && g_bus_before.sa_handler != SIG_IGN) {
        g_bus_before.sa_handler(sig);
        return;
    }
    ::sigaction(SIGBUS, &g_bus_before, nullptr);
    ::raise(sig);
}

bool guard_mapped_loads() {
    static const bool installed = [] {
        struct sigaction sa {};
        sa.sa_sigaction = on_bus;
        sa.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&sa.sa_mask);
        return ::sigaction(SIGBUS, &sa, &g_bus_before) == 0;
    }();
    return installed;
}

// The header's counter and state through the mapping; false when the file no longer has them.
bool load_mapped_header(const unsigned char* map, uint64_t& counter, uint32_t& state) {
    sigjmp_buf back;
    if (sigsetjmp(back, 0) != 0) return false;
    t_mapped_load = &back;
    __atomic_load(reinterpret_cast<const uint64_t*>(map + 480), &counter, __ATOMIC_ACQUIRE);
    __atomic_load(reinterpret_cast<const uint32_t*>(map + 496), &state, __ATOMIC_ACQUIRE);
    t_mapped_load = nullptr;
    return true;
}

}  // namespace

bool Ndx::unchanged() {
    if (dbf_->network() || cache_counter_ == ~0ull || force_rebuild_ || suspect_) return false;
    // The header is looked at through a shared mapping of its block where the file is local (the
    // system's one copy of the file: every workstation's writes are in it at once), so that a step
    // along the order costs no system call; a file on a network share is read under the lock
    // instead. The store never makes an index file shorter than two blocks; an outside program
    // that cuts it shorter sends the look back to the system call.
    if (!header_map_tried_) {
        header_map_tried_ = true;
        off_t size = 0;
        if (guard_mapped_loads() && os::ops().fsize(fd_, &size) == 0 && size >= 2 * kBlock) {
            void* m = ::mmap(nullptr, kBlock, PROT_READ, MAP_SHARED, fd_, 0);
            if (m != MAP_FAILED) header_map_ = static_cast<const unsigned char*>(m);
        }
    }
    unsigned char h[20];
    uint64_t counter = 0;
    uint32_t state = 0;
    if (header_map_ && load_mapped_header(header_map_, counter, state)) {
        std::memcpy(h, &counter, 8);
        std::memcpy(h + 16, &state, 4);
    } else if (!os::read_at(fd_, h, sizeof h, 480)) {
        return false;
    }
    return rd64(h) == cache_counter_ && rd32(h + 16) == 0;
}

bool Ndx::sync() { return os::ops().fsync(fd_) == 0; }

bool Ndx::repair() {
    if (!lock(true)) return false;
    bool usable = false;
    std::string why;
    if (!read_header(usable, why, true)) {
        unlock();
        return false;
    }
    // Damage seen by a traversal may have been repaired by another instance meanwhile: a complete
    // header whose counter moved since.
    if (usable && !force_rebuild_ && (!suspect_ || counter_ != suspect_counter_)) {
        suspect_ = false;
        damaged_ = false;
        if (counter_ != cache_counter_) {
            drop_cache();
            cache_counter_ = counter_;
        }
        unlock();
        return true;
    }
    if (!rebuild() || !end_write()) {
        abandon_write();
        return false;
    }
    return true;
}

bool Ndx::begin_write() {
    damaged_ = false;
    if (!lock(true)) return false;
    new_view();   // blocks are about to change under any cursor taken before
    bool usable = false;
    std::string why;
    if (!read_header(usable, why, true)) {
        unlock();
        return false;
    }
    if (!usable || force_rebuild_ || suspect_) {
        if (!rebuild()) {
            abandon_write();
            return false;
        }
        return true;
    }
    if (counter_ != cache_counter_) {
        drop_cache();
        cache_counter_ = counter_;
    }
    session_total_ = total_;
    take_mark();
    if (!write_header(1)) {
        abandon_write();
        return false;
    }
    return true;
}

bool Ndx::end_write() {
    // Rows reach the file (the server, on a network share) before the index that points at them.
    if (!dbf_->publish()) return false;
    std::vector<uint32_t> dirty;
    cache_.each([&](uint32_t b, Block& blk) {
        if (blk.dirty) dirty.push_back(b);
    });
    std::sort(dirty.begin(), dirty.end());
    // The verified mark follows the blocks: each changed block's old hash out, its new hash in.
    if (known_) {
        for (uint32_t b : dirty) {
            Block& blk = *cache_.find(b);
            uint64_t old = 0;
            if (blk.on_disk) {
                old = blk.disk_hash;
            } else if (b < session_total_) {
                unsigned char raw[kBlock];
                if (!os::read_at(fd_, raw, kBlock, static_cast<off_t>(b) * kBlock)) return false;
                old = block_hash(b, raw);
            }
            blk.disk_hash = block_hash(b, blk.data);
            blk.on_disk = true;
            blocks_hash_ ^= old ^ blk.disk_hash;
        }
    }
    std::vector<unsigned char> run;
    for (size_t i = 0; i < dirty.size();) {
        size_t j = i;
        run.clear();
        while (j < dirty.size() && dirty[j] == dirty[i] + (j - i)) {
            const Block& blk = *cache_.find(dirty[j]);
            run.insert(run.end(), blk.data, blk.data + kBlock);
            ++j;
        }
        if (!os::write_at(fd_, run.data(), run.size(), static_cast<off_t>(dirty[i]) * kBlock)) return false;
        for (size_t k = i; k < j; ++k) cache_.find(dirty[k])->dirty = false;
        i = j;
    }
    ++counter_;
    if (!write_header(0)) return false;
    cache_counter_ = counter_;
    new_view();
    force_rebuild_ = false;
    suspect_ = false;
    damaged_ = false;
    unlock();
    return true;
}

void Ndx::abandon_write() {
    drop_cache();
    cache_counter_ = ~0ull;
    unlock();
}

namespace {

// An entry being sorted by a rebuild: the first 8 key bytes packed into an integer that orders as
// the bytes do (numeric keys: the double's bits mapped to an order-preserving integer), and the
// 0-based row.
struct Sortee {
    uint64_t prefix;
    uint32_t row;
};

uint64_t pack_key(const unsigned char* k, int klen, bool numeric) {
    uint64_t v = 0;
    if (numeric) {
        double d;
        std::memcpy(&d, k, 8);
        if (d == 0) d = 0;   // -0 and +0 are equal keys
        std::memcpy(&v, &d, 8);
        return (v & 0x8000000000000000ull) ? ~v : (v | 0x8000000000000000ull);
    }
    std::memcpy(&v, k, 8);   // key buffers hold at least eight bytes
    v = __builtin_bswap64(v);
    return klen >= 8 ? v : v & (~0ull << (8 * (8 - klen)));
}

void unpack_key(uint64_t v, int klen, bool numeric, unsigned char* out) {
    if (numeric) {
        v = (v & 0x8000000000000000ull) ? (v & ~0x8000000000000000ull) : ~v;
        std::memcpy(out, &v, 8);
        return;
    }
    v = __builtin_bswap64(v);
    std::memcpy(out, &v, static_cast<size_t>(std::min(klen, 8)));
}

// A stable radix sort of items by the bytes first_byte..7 of word(item), least significant first,
// the counts of every byte taken in one pass. Items already in order are left as they are (rows
// are mostly appended in key order); a byte that is the same in every item costs no pass.
template <class T, class Word>
void radix_sort(std::vector<T>& items, std::vector<T>& tmp, int first_byte, Word word) {
    bool in_order = true;
    for (size_t i = 1; in_order && i < items.size(); ++i) in_order = word(items[i - 1]) <= word(items[i]);
    if (in_order) return;
    tmp.resize(items.size());
    std::vector<std::array<size_t, 257>> counts(8);
    for (auto& c : counts) c.fill(0);
    for (const T& it : items) {
        const uint64_t v = word(it);
        for (int byte = first_byte; byte < 8; ++byte) ++counts[byte][((v >> (8 * byte)) & 0xFF) + 1];
    }
    for (int byte = first_byte; byte < 8; ++byte) {
        std::array<size_t, 257>& count = counts[byte];
        const int shift = 8 * byte;
        bool one_bucket = false;
        for (int b = 1; b <= 256; ++b)
            if (count[b] == items.size()) one_bucket = true;
        if (one_bucket) continue;
        for (int b = 0; b < 256; ++b) count[b + 1] += count[b];
        for (const T& it : items) tmp[count[(word(it) >> shift) & 0xFF]++] = it;
        items.swap(tmp);
    }
}

// Working memory of rebuilds, kept between them: fresh pages cost more than the work.
struct RebuildScratch {
    std::vector<char> rows;
    std::vector<char> keys;   // whole keys, only for keys longer than 8 bytes
    std::vector<Sortee> items, tmp;
    std::vector<uint64_t> words, tmp_words;   // key and record number in one word
    std::vector<unsigned char> blocks;
};
thread_local RebuildScratch t_scratch;

}  // namespace

bool Ndx::rebuild() {
    // The mark first: a rebuild cut short must never look complete.
    uint64_t base = counter_;
    if (base == 0) base = static_cast<uint64_t>(std::time(nullptr)) << 20;
    counter_ = base;
    if (!write_header(1)) return false;
    drop_cache();
    built_ = true;
    // Rows a save left half written are written again first, and the count read after that.
    bool replayed = false;
    if (!dbf_->recover(replayed) || !dbf_->refresh_count()) return false;

    RebuildScratch& w = t_scratch;
    const long n = dbf_->count();
    const int klen = expr_.length;
    const bool numeric = expr_.numeric;
    const bool tail = !numeric && klen > 8;
    const int reclen = dbf_->record_length();
    // Keys of up to seven bytes share one 64-bit word with the record number below them (when the
    // number fits): half the bytes to move, and the word alone orders (key, record number).
    const int row_bits = 8 * (8 - klen);
    const bool packed = !numeric && klen <= 7 && static_cast<uint64_t>(n) < (1ull << row_bits);
    const uint64_t row_mask = packed ? (1ull << row_bits) - 1 : 0;
    if (packed) w.words.resize(static_cast<size_t>(n));
    else w.items.resize(static_cast<size_t>(n));
    if (tail) w.keys.resize(static_cast<size_t>(n) * klen);
    {
        unsigned char key[Ndx::kMaxKey];
        auto take = [&](long row, const char* bytes) {
            unsigned char* kb = tail ? reinterpret_cast<unsigned char*>(w.keys.data()) + static_cast<size_t>(row) * klen : key;
            expr_.eval(*dbf_, bytes, reinterpret_cast<char*>(kb));
            if (packed) w.words[static_cast<size_t>(row)] = pack_key(kb, klen, false) | static_cast<uint64_t>(row);
            else w.items[static_cast<size_t>(row)] = {pack_key(kb, klen, numeric), static_cast<uint32_t>(row)};
        };
        // The rows are read in chunks that stay in the processor's cache while their keys are
        // taken. (A mapping of the file was measured slower: on the virtual machines we run on,
        // faulting the pages in costs three times the copy.)
        if (given_rows_) {
            for (long i = 0; i < n; ++i)
                take(i, given_rows_ + static_cast<size_t>(given_order_ ? given_order_[i] : i) * reclen);
        }
        long chunk = std::max<long>(1, static_cast<long>(kRebuildChunk) / reclen);
        if (!given_rows_) w.rows.resize(static_cast<size_t>(chunk) * reclen);
        for (long first = 1; !given_rows_ && first <= n; first += chunk) {
            long k = std::min(chunk, n - first + 1);
            if (!dbf_->read_rows(first, k, w.rows.data())) return false;
            for (long i = 0; i < k; ++i) take(first - 1 + i, w.rows.data() + static_cast<size_t>(i) * reclen);
        }
    }
    // Sort by (key, record number). Rows enter in record order, so a radix sort (stable) over the
    // key's bytes alone keeps equal keys in record order.
    if (packed) radix_sort(w.words, w.tmp_words, 8 - klen, [](uint64_t v) { return v; });
    else if (!tail) radix_sort(w.items, w.tmp, 0, [](const Sortee& it) { return it.prefix; });
    else {
        const char* kp = w.keys.data();
        std::sort(w.items.begin(), w.items.end(), [&](const Sortee& a, const Sortee& b) {
            if (a.prefix != b.prefix) return a.prefix < b.prefix;
            int c = std::memcmp(kp + static_cast<size_t>(a.row) * klen + 8, kp + static_cast<size_t>(b.row) * klen + 8,
                                klen - 8);
            if (c != 0) return c < 0;
            return a.row < b.row;
        });
    }
    // The record number (from 0) and the key bytes of the i-th entry in order.
    auto row_of = [&](size_t i) {
        return packed ? static_cast<uint32_t>(w.words[i] & row_mask) : w.items[i].row;
    };
    auto key_of = [&](size_t i, unsigned char* out) {
        if (packed) unpack_key(w.words[i] & ~row_mask, klen, false, out);
        else if (tail) std::memcpy(out, w.keys.data() + static_cast<size_t>(w.items[i].row) * klen, klen);
        else unpack_key(w.items[i].prefix, klen, numeric, out);
    };

    // Leaves packed full, then inner levels until one root remains.
    struct Node {
        uint32_t block;
        size_t last;   // position in the sorted entries of the subtree's last entry
    };
    w.blocks.clear();
    uint32_t next_block = 1;
    auto new_block = [&]() {
        w.blocks.resize(w.blocks.size() + kBlock);
        std::memset(w.blocks.data() + w.blocks.size() - kBlock, 0, kBlock);
        return next_block++;
    };
    auto at = [&](uint32_t b) { return w.blocks.data() + static_cast<size_t>(b - 1) * kBlock; };
    std::vector<Node> level;
    if (n == 0) level.push_back({new_block(), 0});
    for (size_t i = 0; i < static_cast<size_t>(n);) {
        size_t m = std::min<size_t>(static_cast<size_t>(maxk_), static_cast<size_t>(n) - i);
        uint32_t b = new_block();
        unsigned char* d = at(b);
        wr32(d, static_cast<uint32_t>(m));
        for (size_t j = 0; j < m; ++j) {
            unsigned char* e = d + 4 + j * esize_;
            wr32(e + 4, row_of(i + j) + 1);
            key_of(i + j, e + 8);
        }
        level.push_back({b, i + m - 1});
        i += m;
    }
    while (level.size() > 1) {
        std::vector<size_t> sizes;
        size_t left = level.size();
        while (left > 0) {
            size_t sz = std::min<size_t>(static_cast<size_t>(maxk_), left);
            sizes.push_back(sz);
            left -= sz;
        }
        if (sizes.size() > 1 && sizes.back() == 1) {   // an inner node needs two children
            --sizes[sizes.size() - 2];
            ++sizes.back();
        }
        std::vector<Node> up;
        size_t pos = 0;
        for (size_t sz : sizes) {
            uint32_t b = new_block();
            unsigned char* d = at(b);
            wr32(d, static_cast<uint32_t>(sz - 1));
            for (size_t j = 0; j < sz; ++j) {
                unsigned char* e = d + 4 + j * esize_;
                wr32(e, level[pos + j].block);
                if (j + 1 < sz) key_of(level[pos + j].last, e + 8);
            }
            up.push_back({b, level[pos + sz - 1].last});
            pos += sz;
        }
        level.swap(up);
    }
    if (!w.blocks.empty() && !os::write_at(fd_, w.blocks.data(), w.blocks.size(), kBlock)) return false;
    off_t want = static_cast<off_t>(next_block) * kBlock;
    if (os::ops().ftruncate(fd_, want) != 0) return false;
    root_ = level[0].block;
    total_ = next_block;
    free_ = 0;
    nentries_ = static_cast<uint32_t>(n);
    // The file now holds exactly these blocks: a block allocated later in the session is new, and
    // is never read back for the verified mark (the count from before the rebuild may be larger
    // than the file).
    session_total_ = total_;
    // Built here: sound by construction.
    known_ = true;
    blocks_hash_ = 0;
    for (uint32_t b = 1; b < next_block; ++b) blocks_hash_ ^= block_hash(b, at(b));
    // Scratch memory beyond what an ordinary table needs is given back.
    if (w.items.capacity() > (1u << 20) || w.words.capacity() > (1u << 21)) w = RebuildScratch{};
    return true;   // blocks are read again when used
}

// ---- blocks ----

bool Ndx::check_block(uint32_t b, Block& blk) {
    uint32_t count = rd32(blk.data);
    if (count > static_cast<uint32_t>(maxk_)) return false;
    blk.count = static_cast<int>(count);
    blk.leaf = count == 0 || rd32(blk.data + 4) == 0;
    if (blk.leaf) {
        for (uint32_t i = 0; i < count; ++i) {
            const unsigned char* e = blk.data + 4 + i * esize_;
            if (rd32(e) != 0 || rd32(e + 4) == 0) return false;
        }
    } else {
        if (count + 1 > static_cast<uint32_t>(maxk_)) return false;
        for (uint32_t i = 0; i <= count; ++i) {
            uint32_t child = rd32(blk.data + 4 + i * esize_);
            if (child == 0 || child >= total_ || child == b) return false;
        }
    }
    return true;
}

namespace {
// Source of view stamps, shared by every index of the process.
std::atomic<uint64_t> g_view_stamp{0};
}  // namespace

void Ndx::new_view() { view_ = ++g_view_stamp; }

void Ndx::drop_cache() {
    cache_.clear();
    new_view();
}

bool Ndx::mark_damaged() {
    new_view();   // no cursor through a damaged tree is reused
    if (!damaged_) suspect_counter_ = counter_;
    damaged_ = true;
    suspect_ = true;
    return false;
}

Ndx::Block* Ndx::get(uint32_t b) {
    if (b == 0 || b >= total_) {
        mark_damaged();
        return nullptr;
    }
    if (Block* hit = cache_.find(b)) return hit;
    if (cache_only_) {
        missed_ = true;
        return nullptr;
    }
    auto blk = std::unique_ptr<Block>(new Block);
    if (!os::read_at(fd_, blk->data, kBlock, static_cast<off_t>(b) * kBlock) || !check_block(b, *blk)) {
        mark_damaged();
        return nullptr;
    }
    blk->on_disk = true;
    blk->disk_hash = block_hash(b, blk->data);
    Block* p = blk.get();
    cache_.slot(b) = std::move(blk);
    return p;
}

Ndx::Block* Ndx::fresh(uint32_t b) {
    auto& slot = cache_.slot(b);
    if (!slot) slot = std::unique_ptr<Block>(new Block);
    std::memset(slot->data, 0, kBlock);
    slot->count = 0;
    slot->leaf = true;
    slot->dirty = true;
    return slot.get();
}

uint32_t Ndx::alloc_block() {
    // A block on the free list carries the mark; a list that leads anywhere else is dropped
    // (it costs the blocks on it, never a live block).
    while (free_ != 0) {
        uint32_t b = free_;
        free_ = 0;
        if (b >= total_ || b == root_) break;
        unsigned char raw[kBlock];
        const unsigned char* d = raw;
        if (Block* hit = cache_.find(b)) d = hit->data;
        else if (!os::read_at(fd_, raw, kBlock, static_cast<off_t>(b) * kBlock)) break;
        if (rd32(d) != 0 || std::memcmp(d + 8, kFreeMark, 8) != 0) break;
        uint32_t next = rd32(d + 4);
        free_ = next < total_ && next != b ? next : 0;
        fresh(b);
        return b;
    }
    uint32_t b = total_++;
    fresh(b);
    return b;
}

void Ndx::free_block(uint32_t b) {
    Block* blk = fresh(b);
    wr32(blk->data + 4, free_);
    std::memcpy(blk->data + 8, kFreeMark, 8);
    free_ = b;
}

Ndx::Node Ndx::decode(const Block& blk) const {
    Node n;
    n.leaf = blk.leaf;
    const int kl = expr_.length;
    for (int i = 0; i < blk.count; ++i) {
        const unsigned char* e = blk.data + 4 + i * esize_;
        n.keys.emplace_back(reinterpret_cast<const char*>(e + 8), kl);
        n.ptrs.push_back(blk.leaf ? rd32(e + 4) : rd32(e));
    }
    if (!blk.leaf) n.ptrs.push_back(rd32(blk.data + 4 + blk.count * esize_));
    return n;
}

void Ndx::encode(const Node& n, Block& blk) const {
    std::memset(blk.data, 0, kBlock);
    const int kl = expr_.length;
    wr32(blk.data, static_cast<uint32_t>(n.keys.size()));
    for (size_t i = 0; i < n.keys.size(); ++i) {
        unsigned char* e = blk.data + 4 + i * esize_;
        if (n.leaf) wr32(e + 4, n.ptrs[i]);
        else wr32(e, n.ptrs[i]);
        std::memcpy(e + 8, n.keys[i].data(), kl);
    }
    if (!n.leaf) wr32(blk.data + 4 + n.keys.size() * esize_, n.ptrs.back());
    blk.count = static_cast<int>(n.keys.size());
    blk.leaf = n.leaf;
    blk.dirty = true;
}

// ---- traversal ----

namespace {
inline const unsigned char* entry_at(const unsigned char* data, int esize, int i) { return data + 4 + i * esize; }
}  // namespace

bool Ndx::descend_first(uint32_t b, Cursor& c) {
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        Block* blk = get(b);
        if (!blk) return false;
        c.path.emplace_back(b, 0);
        if (blk->leaf) return blk->count > 0 || c.path.size() == 1 ? true : mark_damaged();
        b = rd32(entry_at(blk->data, esize_, 0));
    }
    return mark_damaged();
}

bool Ndx::descend_last(uint32_t b, Cursor& c) {
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        Block* blk = get(b);
        if (!blk) return false;
        if (blk->leaf) {
            if (blk->count == 0 && !c.path.empty()) return mark_damaged();
            c.path.emplace_back(b, blk->count > 0 ? blk->count - 1 : 0);
            return true;
        }
        c.path.emplace_back(b, blk->count);
        b = rd32(entry_at(blk->data, esize_, blk->count));
    }
    return mark_damaged();
}

bool Ndx::first(Cursor& c) {
    c.path.clear();
    return descend_first(root_, c);
}

bool Ndx::end(Cursor& c) {
    c.path.clear();
    if (!descend_last(root_, c)) return false;
    Block* leaf = get(c.path.back().first);
    if (!leaf) return false;
    c.path.back().second = leaf->count;
    return true;
}

bool Ndx::at_end(const Cursor& c) {
    if (c.path.empty()) return true;
    Block* leaf = get(c.path.back().first);
    return !leaf || c.path.back().second >= leaf->count;
}

const char* Ndx::key(const Cursor& c) {
    Block* leaf = get(c.path.back().first);
    return reinterpret_cast<const char*>(entry_at(leaf->data, esize_, c.path.back().second) + 8);
}

uint32_t Ndx::recno(const Cursor& c) {
    Block* leaf = get(c.path.back().first);
    return rd32(entry_at(leaf->data, esize_, c.path.back().second) + 4);
}

int Ndx::leaf_recnos(const Cursor& c, uint32_t* out, int max) {
    if (c.path.empty()) return 0;
    Block* leaf = get(c.path.back().first);
    if (!leaf) return 0;
    int n = 0;
    for (int s = c.path.back().second; s < leaf->count && n < max; ++s)
        out[n++] = rd32(entry_at(leaf->data, esize_, s) + 4);
    return n;
}

bool Ndx::next_leaf(Cursor& c, bool& at_the_end) {
    at_the_end = false;
    Cursor saved = c;
    c.path.pop_back();
    while (!c.path.empty()) {
        auto& [b, s] = c.path.back();
        Block* blk = get(b);
        if (!blk) return false;
        if (s < blk->count) {
            ++s;
            uint32_t child = rd32(entry_at(blk->data, esize_, s));
            return descend_first(child, c);
        }
        c.path.pop_back();
    }
    c = saved;
    Block* leaf = get(c.path.back().first);
    if (!leaf) return false;
    c.path.back().second = leaf->count;
    at_the_end = true;
    return true;
}

bool Ndx::next(Cursor& c) {
    Block* leaf = get(c.path.back().first);
    if (!leaf) return false;
    int& s = c.path.back().second;
    if (s >= leaf->count) return true;   // already at the end
    if (++s < leaf->count) return true;
    bool e;
    return next_leaf(c, e);
}

bool Ndx::prev(Cursor& c, bool& before_first) {
    before_first = false;
    int& s = c.path.back().second;
    if (s > 0) {
        --s;
        return true;
    }
    Cursor saved = c;
    c.path.pop_back();
    while (!c.path.empty()) {
        auto& [b, slot] = c.path.back();
        Block* blk = get(b);
        if (!blk) return false;
        if (slot > 0) {
            --slot;
            uint32_t child = rd32(entry_at(blk->data, esize_, slot));
            return descend_last(child, c);
        }
        c.path.pop_back();
    }
    c = saved;
    before_first = true;
    return true;
}

// After a descent: from the leaf position reached, moves on past every entry still below the
// bound. Equal keys may continue from earlier leaves; separators may be above their subtree's keys.
template <class Below>
bool Ndx::settle(Cursor& c, Below&& below) {
    Block* leaf = get(c.path.back().first);
    if (c.path.back().second >= leaf->count) {
        bool e;
        if (!next_leaf(c, e)) return false;
    }
    for (long guard = 0; !at_end(c); ++guard) {
        Block* lf = get(c.path.back().first);
        if (!lf) return false;
        if (!below(entry_at(lf->data, esize_, c.path.back().second))) break;
        if (!next(c)) return false;
        if (guard > static_cast<long>(nentries_) + 1) return mark_damaged();
    }
    return !damaged_;
}

bool Ndx::lower_bound(const char* k, uint32_t r, Cursor& c) {
    c.path.clear();
    uint32_t b = root_;
    auto below = [&](const unsigned char* e) {   // entry < (k, r)
        int cmp = expr_.compare(reinterpret_cast<const char*>(e + 8), k);
        return cmp < 0 || (cmp == 0 && rd32(e + 4) < r);
    };
    for (int depth = 0;; ++depth) {
        if (depth >= kMaxDepth) return mark_damaged();
        Block* blk = get(b);
        if (!blk) return false;
        int lo = 0, hi = blk->count;
        if (blk->leaf) {
            while (lo < hi) {
                int mid = (lo + hi) / 2;
                if (below(entry_at(blk->data, esize_, mid))) lo = mid + 1;
                else hi = mid;
            }
            c.path.emplace_back(b, lo);
            break;
        }
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            if (expr_.compare(reinterpret_cast<const char*>(entry_at(blk->data, esize_, mid) + 8), k) < 0) lo = mid + 1;
            else hi = mid;
        }
        c.path.emplace_back(b, lo);
        b = rd32(entry_at(blk->data, esize_, lo));
    }
    return settle(c, below);
}

bool Ndx::lower_bound_prefix(const char* prefix, size_t n, Cursor& c) {
    c.path.clear();
    if (n > static_cast<size_t>(expr_.length)) n = expr_.length;
    uint32_t b = root_;
    auto below = [&](const unsigned char* e) { return std::memcmp(e + 8, prefix, n) < 0; };
    for (int depth = 0;; ++depth) {
        if (depth >= kMaxDepth) return mark_damaged();
        Block* blk = get(b);
        if (!blk) return false;
        int lo = 0, hi = blk->count;
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            if (below(entry_at(blk->data, esize_, mid))) lo = mid + 1;
            else hi = mid;
        }
        c.path.emplace_back(b, lo);
        if (blk->leaf) break;
        b = rd32(entry_at(blk->data, esize_, lo));
    }
    return settle(c, below);
}

// ---- changes ----

bool Ndx::insert(const char* k, uint32_t r) {
    Cursor c;
    if (!lower_bound(k, r, c)) return false;
    if (!at_end(c) && expr_.compare(key(c), k) == 0 && recno(c) == r) return true;
    const int kl = expr_.length;
    int level = static_cast<int>(c.path.size()) - 1;
    Block* blk = get(c.path[level].first);
    if (!blk) return false;
    Node node = decode(*blk);
    int slot = c.path[level].second;
    node.keys.insert(node.keys.begin() + slot, std::string(k, kl));
    node.ptrs.insert(node.ptrs.begin() + slot, r);
    ++nentries_;
    while (true) {
        uint32_t b = c.path[level].first;
        size_t cap = node.leaf ? static_cast<size_t>(maxk_) : static_cast<size_t>(maxk_ - 1);
        if (node.keys.size() <= cap) {
            encode(node, *get(b));
            return true;
        }
        Node left, right;
        left.leaf = right.leaf = node.leaf;
        std::string sep;
        if (node.leaf) {
            size_t m = node.keys.size() / 2;
            left.keys.assign(node.keys.begin(), node.keys.begin() + m);
            left.ptrs.assign(node.ptrs.begin(), node.ptrs.begin() + m);
            right.keys.assign(node.keys.begin() + m, node.keys.end());
            right.ptrs.assign(node.ptrs.begin() + m, node.ptrs.end());
            sep = left.keys.back();
        } else {
            size_t m = node.keys.size() / 2;
            left.keys.assign(node.keys.begin(), node.keys.begin() + m);
            left.ptrs.assign(node.ptrs.begin(), node.ptrs.begin() + m + 1);
            sep = node.keys[m];
            right.keys.assign(node.keys.begin() + m + 1, node.keys.end());
            right.ptrs.assign(node.ptrs.begin() + m + 1, node.ptrs.end());
        }
        uint32_t rb = alloc_block();
        encode(left, *get(b));
        encode(right, *get(rb));
        if (level == 0) {
            Node top;
            top.leaf = false;
            top.keys.push_back(sep);
            top.ptrs = {b, rb};
            uint32_t nr = alloc_block();
            encode(top, *get(nr));
            root_ = nr;
            return true;
        }
        --level;
        Block* parent = get(c.path[level].first);
        if (!parent) return false;
        node = decode(*parent);
        int i = c.path[level].second;
        node.keys.insert(node.keys.begin() + i, sep);
        node.ptrs.insert(node.ptrs.begin() + i + 1, rb);
    }
}

bool Ndx::erase(const char* k, uint32_t r) {
    Cursor c;
    if (!lower_bound(k, r, c)) return false;
    if (at_end(c) || expr_.compare(key(c), k) != 0 || recno(c) != r) return false;
    int level = static_cast<int>(c.path.size()) - 1;
    Block* blk = get(c.path[level].first);
    Node node = decode(*blk);
    node.keys.erase(node.keys.begin() + c.path[level].second);
    node.ptrs.erase(node.ptrs.begin() + c.path[level].second);
    --nentries_;
    if (!node.keys.empty() || level == 0) {
        encode(node, *blk);
        return true;
    }
    free_block(c.path[level].first);
    int child = c.path[level - 1].second;
    --level;
    Block* pb = get(c.path[level].first);
    if (!pb) return false;
    Node parent = decode(*pb);
    int nk = static_cast<int>(parent.keys.size());
    if (child < nk) parent.keys.erase(parent.keys.begin() + child);
    else parent.keys.erase(parent.keys.begin() + (nk - 1));
    parent.ptrs.erase(parent.ptrs.begin() + child);
    if (!parent.keys.empty()) {
        encode(parent, *pb);
        return true;
    }
    // One child left: the node goes, its child takes its place.
    uint32_t only = parent.ptrs[0];
    uint32_t gone = c.path[level].first;
    if (level == 0) {
        root_ = only;
    } else {
        Block* gb = get(c.path[level - 1].first);
        if (!gb) return false;
        Node grand = decode(*gb);
        grand.ptrs[c.path[level - 1].second] = only;
        encode(grand, *gb);
    }
    free_block(gone);
    return true;
}

// ---- checks ----

bool Ndx::entries(std::vector<std::pair<std::string, uint32_t>>& out) {
    out.clear();
    Cursor c;
    if (!first(c)) return false;
    while (!at_end(c)) {
        out.emplace_back(std::string(key(c), expr_.length), recno(c));
        if (out.size() > nentries_ + 1ul) return mark_damaged();
        if (!next(c)) return false;
    }
    return !damaged_;
}

bool Ndx::hash_blocks(uint64_t& hash) {
    hash = 0;
    off_t size = 0;
    if (os::ops().fsize(fd_, &size) != 0 || static_cast<long long>(size) < static_cast<long long>(total_) * kBlock)
        return false;
    // Read through one small buffer kept for the thread: the blocks are only hashed here, and
    // fresh memory costs more than the reads.
    constexpr uint32_t kChunk = 256;   // blocks per read
    thread_local std::unique_ptr<unsigned char[]> buf(new unsigned char[static_cast<size_t>(kChunk) * kBlock]);
    for (uint32_t b = 1; b < total_;) {
        const uint32_t n = std::min(kChunk, total_ - b);
        if (!os::read_at(fd_, buf.get(), static_cast<size_t>(n) * kBlock, static_cast<off_t>(b) * kBlock)) return false;
        for (uint32_t i = 0; i < n; ++i) hash ^= block_hash(b + i, buf.get() + static_cast<size_t>(i) * kBlock);
        b += n;
    }
    return true;
}

bool Ndx::load_all(uint64_t& hash) {
    hash = 0;
    off_t size = 0;
    if (os::ops().fsize(fd_, &size) != 0 || static_cast<long long>(size) < static_cast<long long>(total_) * kBlock)
        return false;
    if (total_ <= 1) return true;
    const size_t bytes = static_cast<size_t>(total_ - 1) * kBlock;
    std::unique_ptr<unsigned char[]> all(new unsigned char[bytes]);   // filled by the read
    if (!os::read_at(fd_, all.get(), bytes, kBlock)) return false;
    for (uint32_t b = 1; b < total_; ++b) {
        const unsigned char* d = all.get() + static_cast<size_t>(b - 1) * kBlock;
        const uint64_t h = block_hash(b, d);
        hash ^= h;
        if (cache_.find(b)) continue;
        auto blk = std::unique_ptr<Block>(new Block);
        std::memcpy(blk->data, d, kBlock);
        blk->on_disk = true;
        blk->disk_hash = h;
        if (check_block(b, *blk)) cache_.slot(b) = std::move(blk);
    }
    return true;
}

bool Ndx::verify(std::string& why) {
    // The file must hold every block the header counts; one read of them all fills the cache.
    uint64_t ignored;
    if (!load_all(ignored)) {
        why = "file shorter than its blocks";
        return false;
    }
    Cursor c;
    if (!first(c)) {
        why = "bad block";
        return false;
    }
    std::vector<bool> seen(static_cast<size_t>(dbf_->count()) + 1, false);
    std::string prev;
    uint32_t prev_rec = 0;
    uint32_t count = 0;
    while (!at_end(c)) {
        const char* k = key(c);
        uint32_t r = recno(c);
        if (r < 1 || r > static_cast<uint32_t>(dbf_->count()) || seen[r]) {
            why = "record number out of range or twice";
            return false;
        }
        seen[r] = true;
        for (size_t l = 0; l + 1 < c.path.size(); ++l) {
            Block* inner = get(c.path[l].first);
            if (!inner) {
                why = "bad block";
                return false;
            }
            int s = c.path[l].second;
            if (s < inner->count &&
                expr_.compare(k, reinterpret_cast<const char*>(entry_at(inner->data, esize_, s) + 8)) > 0) {
                why = "key above its inner node's bound";
                return false;
            }
        }
        if (count > 0) {
            int cmp = expr_.compare(prev.data(), k);
            if (cmp > 0 || (cmp == 0 && prev_rec > r)) {
                why = "entries out of order";
                return false;
            }
        }
        prev.assign(k, expr_.length);
        prev_rec = r;
        if (++count > nentries_) {
            why = "more entries than counted";
            return false;
        }
        if (!next(c)) {
            why = "bad block";
            return false;
        }
    }
    if (count != nentries_ || static_cast<long>(count) != dbf_->count()) {
        why = "entry count differs";
        return false;
    }
    return true;
}

}  // namespace tlv::table
