// Index files (.NDX): one B-tree of (key, record number) per file, in the classic 512-byte block
// layout, shared by every instance that has the table open. The byte-by-byte description and the
// sharing protocol are at the top of ndx.cpp.
//
// Order: ascending by key bytes (numeric keys by value); equal keys in ascending record number.
// Every row of the table, deleted or not, has exactly one entry.
#pragma once
#include "runtime/table/dbf.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tlv::table {

// A key expression: a field ("CLAVE", "NUMERO"), or a concatenation of character fields,
// str(numeric field[, width[, decimals]]) and dtos(date field) joined by "+"
// ("str(EMPRESA,3)+APARTADO"). Names and functions in any case. A single numeric field (or a
// single date field, as its Julian day) gives a numeric key; everything else a character key of at
// most 100 bytes. str() without a width uses the field's own width and decimals, so for a field
// N3 "str(EMPRESA)" and "str(EMPRESA,3)" give the same five-character key with APARTADO.
struct KeyExpr {
    struct Part {
        char kind;      // 'C' raw field bytes, 'S' str(), 'T' dtos(), 'N' numeric key, 'J' date key
        int field;      // 0-based field index
        int width;      // bytes this part adds to the key
        int decimals;   // for 'S'
    };
    std::string text;   // as given, without blanks
    bool numeric = false;
    int length = 0;     // key bytes (8 for a numeric key: an IEEE double, little-endian)
    std::vector<Part> parts;

    // True when both give the same key for every row (same parts), whatever the spelling.
    bool same_as(const KeyExpr& o) const;
    // The key of a row buffer into `out` (length bytes).
    void eval(const Dbf& dbf, const char* row, char* out) const;
    // Three-way comparison of two keys of this expression.
    int compare(const char* a, const char* b) const;
};
bool parse_key_expr(std::string_view text, const std::vector<Field>& fields, KeyExpr& out,
                    std::string& why);

// A position in the index: the path of (block, slot) from the root to a leaf. At the leaf the
// slot may equal the entry count only at the very end of the index.
struct Cursor {
    std::vector<std::pair<uint32_t, int>> path;
};

class Ndx {
public:
    static constexpr int kBlock = 512;
    static constexpr int kMaxKey = 100;

    ~Ndx();
    Ndx(const Ndx&) = delete;
    Ndx& operator=(const Ndx&) = delete;

    // Opens an index of `dbf` (which must outlive it). `expected` null: the key expression is read
    // from the file's header, and a file whose header cannot be read is refused (Err::BadIndex).
    // With an expected expression, a file that is missing, foreign, of another expression, stale,
    // interrupted or damaged is rebuilt in place. create = true always rebuilds (creating the file).
    static std::unique_ptr<Ndx> open(const std::string& path, Dbf& dbf, const std::string* expected,
                                     bool create, Err& err, std::string& msg);
    // Builds a new index of a table whose rows the caller holds in memory (dbf.count() rows from
    // `rows`; the file's row p is rows' row order[p], or row p when order is null): the same as
    // open(create) without reading them again.
    static std::unique_ptr<Ndx> build(const std::string& path, Dbf& dbf, const std::string& expr, const char* rows,
                                      const long* order, Err& err, std::string& msg);

    const KeyExpr& expr() const { return expr_; }
    const std::string& path() const { return path_; }
    int entry_size() const { return esize_; }
    int max_keys() const { return maxk_; }

    // ---- sessions (see the protocol in ndx.cpp) ----
    // Shared lock, header and table count read, cache checked; an index that cannot be trusted
    // is rebuilt first. False on a system error or when the index can be neither used nor rebuilt.
    [[nodiscard]] bool begin_read();
    void end_read();
    // Exclusive lock and the "being changed" mark.
    [[nodiscard]] bool begin_write();
    // Writes the changed blocks, then the header (mark cleared, change counter raised); unlocks.
    [[nodiscard]] bool end_write();
    // Unlocks leaving the mark set: the next session rebuilds the index.
    void abandon_write();
    // Closes the file; false when the system reported an error on closing.
    [[nodiscard]] bool close();
    // Inside a write session: rebuilds every entry from the table.
    [[nodiscard]] bool rebuild();
    // Outside any session: takes the exclusive lock and rebuilds (after damage was found).
    [[nodiscard]] bool repair();

    // Set when a traversal met a block that cannot be right; the caller ends its session and
    // calls repair().
    bool damaged() const { return damaged_; }
    // For callers that found the index pointing at a row the table does not have.
    void note_damage() { mark_damaged(); }
    [[nodiscard]] bool sync();

    // ---- traversal inside a session ----
    bool first(Cursor& c);
    bool end(Cursor& c);   // one past the last entry
    // First entry >= (key, recno).
    bool lower_bound(const char* key, uint32_t recno, Cursor& c);
    // First entry whose key begins with / is not below the `n` bytes of prefix (character keys).
    bool lower_bound_prefix(const char* prefix, size_t n, Cursor& c);
    bool at_end(const Cursor& c);
    // Moves one entry forward (false on damage; at the end it stays at the end).
    bool next(Cursor& c);
    // Moves one entry back; false with `before_first` set when already on the first entry.
    bool prev(Cursor& c, bool& before_first);
    const char* key(const Cursor& c);
    uint32_t recno(const Cursor& c);
    // The record numbers of up to `max` entries from the cursor's on, within its leaf.
    int leaf_recnos(const Cursor& c, uint32_t* out, int max);

    // ---- continuing a session without the lock ----
    // While set, traversals use only blocks already cached (all read under one change counter):
    // a block not in the cache ends the traversal with missed() set instead of reading it. The
    // caller then starts a real session. Damage is still noted as damage.
    void set_cache_only(bool on) {
        cache_only_ = on;
        missed_ = false;
    }
    bool missed() const { return missed_; }
    // Without the lock: true when the header shows no change completed or under way since the
    // blocks were cached (a read of its counter and state). Never on a network share, whose
    // client may show a stale header: there every positioning takes the lock.
    bool unchanged();

    // ---- changes inside a write session ----
    [[nodiscard]] bool insert(const char* key, uint32_t recno);
    // False when the entry is not there (the index does not match the table: repair it).
    [[nodiscard]] bool erase(const char* key, uint32_t recno);

    // ---- checks (tests, and the open-time verification) ----
    // All entries in order; false on damage.
    bool entries(std::vector<std::pair<std::string, uint32_t>>& out);
    // Structure, order and entry count; true when sound.
    bool verify(std::string& why);
    uint64_t change_counter() const { return counter_; }
    // A stamp that changes whenever a cursor taken earlier may no longer point where it did: the
    // cached blocks were dropped or a write session began. Stamps are unique across all indexes,
    // so a cursor kept with its stamp is usable exactly while view() still returns that stamp.
    uint64_t view() const { return view_; }

private:
    Ndx() { new_view(); }
    struct Block {
        unsigned char data[kBlock];
        bool leaf = true;
        int count = 0;
        bool dirty = false;
        bool on_disk = false;     // disk_hash is the hash of the block as the file holds it
        uint64_t disk_hash = 0;
    };
    struct Node {
        bool leaf = true;
        std::vector<std::string> keys;
        std::vector<uint32_t> ptrs;   // leaf: record numbers; interior: children (keys + 1)
    };

    bool lock(bool exclusive);
    void unlock();
    void mark_verified(uint64_t blocks_hash);
    // Reads every block into the cache (one read) and gives the hash of the blocks as the file
    // holds them; false when the file does not hold them all.
    bool load_all(uint64_t& blocks_hash);
    // The same hash from a pass that leaves the cache as it is; false as load_all.
    bool hash_blocks(uint64_t& blocks_hash);
    uint64_t mark() const;
    void take_mark();
    bool read_header(bool& usable, std::string& why, bool count_always);
    bool write_header(uint32_t state);
    void setup_geometry();
    Block* get(uint32_t b);
    bool check_block(uint32_t b, Block& blk);
    Node decode(const Block& blk) const;
    void encode(const Node& n, Block& blk) const;
    uint32_t alloc_block();
    void free_block(uint32_t b);
    Block* fresh(uint32_t b);
    bool descend_first(uint32_t b, Cursor& c);
    bool descend_last(uint32_t b, Cursor& c);
    bool next_leaf(Cursor& c, bool& end);
    bool mark_damaged();
    template <class Below> bool settle(Cursor& c, Below&& below);
    void drop_cache();
    void new_view();

    int fd_ = -1;
    std::string path_;
    Dbf* dbf_ = nullptr;
    KeyExpr expr_;
    int esize_ = 0;     // bytes per entry
    int maxk_ = 0;      // entries per block
    // header fields
    uint32_t root_ = 0, total_ = 0, free_ = 0, nentries_ = 0, state_ = 0;
    uint64_t counter_ = 0;
    // The verified mark: the hash of every block (known_ when the header held a mark), kept up to
    // date through the store's own changes; session_total_ is the block count when the write
    // session began (blocks below it were in the file).
    bool known_ = false;
    uint64_t blocks_hash_ = 0;
    uint64_t mark_raw_ = 0;
    uint32_t session_total_ = 0;
    bool cache_only_ = false;
    const unsigned char* header_map_ = nullptr;   // the header block, mapped (local files)
    bool header_map_tried_ = false;
    const char* given_rows_ = nullptr;   // rows held in memory by the caller of build()
    const long* given_order_ = nullptr;  // and their order in the file (null: as they are)
    bool missed_ = false;
    bool locked_ = false;
    bool damaged_ = false;
    bool force_rebuild_ = false;   // rebuild whatever the header says
    bool built_ = false;           // rebuild() ran (since open() cleared it)
    bool suspect_ = false;         // a traversal found damage at counter suspect_counter_
    uint64_t suspect_counter_ = 0;
    uint64_t cache_counter_ = ~0ull;
    // Blocks read or changed, by block number (numbers are dense: a vector is the fastest map).
    class BlockCache {
    public:
        Block* find(uint32_t b) const { return b < v_.size() ? v_[b].get() : nullptr; }
        std::unique_ptr<Block>& slot(uint32_t b) {
            if (b >= v_.size()) v_.resize(static_cast<size_t>(b) + 1);
            return v_[b];
        }
        void clear() { v_.clear(); }
        template <class F> void each(F&& f) {
            for (size_t b = 0; b < v_.size(); ++b)
                if (v_[b]) f(static_cast<uint32_t>(b), *v_[b]);
        }

    private:
        std::vector<std::unique_ptr<Block>> v_;
    };
    BlockCache cache_;
    uint64_t view_ = 0;
    // The key-expression bytes of the header as last checked, and whether they named this
    // index's expression: an unchanged text needs no new parse.
    std::string header_text_;
    bool header_text_checked_ = false;
    bool header_text_same_ = false;
};

}  // namespace tlv::table
