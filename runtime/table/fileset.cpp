// Several files replaced as one step; the protocol and the marker's layout are in fileset.h.
#include "runtime/table/fileset.h"

#include "runtime/table/os.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>

namespace tlv::table {

namespace {

// Lists a set of renames in a checksummed marker file, puts the marker in place, carries out the
// renames and then deletes the marker; finish_replacement() does the same from a marker left
// behind by a kill. replace_files() builds the bytes with put_name() and fnv1a(), writes them
// under ".tmp" with write_whole() and renames that onto the marker. complete() is shared by both
// paths. parse() checks the magic, the checksum and every name before any leftover marker is acted
// on.
constexpr char kMagic[8] = {'T', 'L', 'V', 'S', 'W', 'A', 'P', '1'};

// 64-bit FNV-1a with the standard offset basis and prime; parse() recomputes it over every byte
// before the trailing eight.
uint64_t fnv1a(const std::string& s) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string folder_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    // "T.DBF" gives ".", "/T.DBF" gives "/", "w/T.DBF" gives "w".
    return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
}

std::string in(const std::string& folder, const std::string& name) { return folder + "/" + name; }

bool sync_folder(const std::string& folder) {
    int fd = os::ops().open(folder.c_str(), O_RDONLY | O_DIRECTORY, 0);
    if (fd < 0) return false;
    bool good = os::ops().fsync(fd) == 0;
    return os::ops().close(fd) == 0 && good;
}

bool write_whole(const std::string& path, const std::string& bytes) {
    // Removes a file left by an earlier attempt, so the O_EXCL create can succeed; O_NOFOLLOW
    // refuses a symbolic link as the last part of the path.
    os::remove_temporary(path.c_str());
    int fd = os::ops().open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd < 0) return false;
    bool good = os::write_at(fd, bytes.data(), bytes.size(), 0) && os::ops().fsync(fd) == 0;
    return os::ops().close(fd) == 0 && good;
}

bool read_whole(const std::string& path, std::string& out, bool& exists) {
    exists = false;
    int fd = os::ops().open(path.c_str(), O_RDONLY, 0);
    // No marker is a success with `exists` false; any other open failure is an error.
    if (fd < 0) return errno == ENOENT;
    exists = true;
    out.clear();
    char buf[4096];
    bool good = true;
    for (off_t off = 0;;) {
        ssize_t r = os::read_some_at(fd, buf, sizeof buf, off);
        if (r < 0) {
            good = false;
            break;
        }
        if (r == 0) break;
        out.append(buf, static_cast<size_t>(r));
        off += r;
        // Reading stops past 1 MiB, and a marker cut short there then fails the checksum in
        // parse().
        if (out.size() > (1u << 20)) break;   // no marker is that long
    }
    os::ops().close(fd);
    return good;
}

void put_name(std::string& out, const std::string& s) {
    // Two-byte little-endian length: a 300-byte name is written as 0x2C, 0x01, then its bytes.
    out += static_cast<char>(s.size() & 0xFF);
    out += static_cast<char>((s.size() >> 8) & 0xFF);
    out += s;
}

// The moves of a marker's bytes; false when they do not check out.
bool parse(const std::string& b, std::vector<Move>& moves) {
    moves.clear();
    // Sixteen bytes is the magic plus the checksum with no moves.
    if (b.size() < 16 || std::memcmp(b.data(), kMagic, 8) != 0) return false;
    const std::string body = b.substr(0, b.size() - 8);
    uint64_t sum = 0;
    for (int i = 0; i < 8; ++i) sum |= static_cast<uint64_t>(static_cast<unsigned char>(b[b.size() - 8 + i])) << (8 * i);
    if (fnv1a(body) != sum) return false;
    size_t at = 8;
    auto name = [&](std::string& out) {
        if (at + 2 > body.size()) return false;
        size_t n = static_cast<unsigned char>(body[at]) | (static_cast<size_t>(static_cast<unsigned char>(body[at + 1])) << 8);
        at += 2;
        if (n == 0 || at + n > body.size()) return false;
        out = body.substr(at, n);
        at += n;
        // A name containing ".." or starting with "/" fails the whole marker, so every move stays
        // inside the marker's folder.
        return out.find("..") == std::string::npos && out[0] != '/';
    };
    while (at < body.size()) {
        Move m;
        if (!name(m.from) || !name(m.to)) return false;
        moves.push_back(std::move(m));
    }
    return !moves.empty();
}

// The renames of a marker in place; then the marker goes.
bool complete(const std::string& marker, const std::vector<Move>& moves, std::string& why) {
    const std::string folder = folder_of(marker);
    bool good = true;
    std::vector<std::string> folders{folder};
    for (const Move& m : moves) {
        const std::string from = in(folder, m.from), to = in(folder, m.to);
        // A missing source means that rename was done before a kill, which lets a replay run over
        // a half-finished step.
        if (!os::ops().exists(from.c_str())) continue;   // moved before the kill
        if (os::ops().rename(from.c_str(), to.c_str()) != 0) {
            if (good) why = m.to + ": " + os::last_error_text();
            good = false;
        }
        folders.push_back(folder_of(from));
    }
    // After a failed rename the marker stays, so a later finish_replacement() can retry the moves.
    if (!good) return false;
    for (const std::string& f : folders) sync_folder(f);
    // ENOENT is accepted here, so a marker that is already gone does not count as a failure.
    if (os::ops().unlink(marker.c_str()) != 0 && errno != ENOENT) {
        why = marker + ": " + os::last_error_text();
        return false;
    }
    sync_folder(folder);
    return true;
}

}  // namespace

bool replace_files(const std::string& marker, const std::vector<Move>& moves, std::string& why) {
    std::string b(kMagic, 8);
    for (const Move& m : moves) {
        put_name(b, m.from);
        put_name(b, m.to);
    }
    uint64_t sum = fnv1a(b);
    // The checksum is appended little-endian, the order in which parse() reads it back.
    for (int i = 0; i < 8; ++i) b += static_cast<char>((sum >> (8 * i)) & 0xFF);
    const std::string tmp = marker + ".tmp";
    if (!write_whole(tmp, b)) {
        why = tmp + ": " + os::last_error_text();
        os::remove_temporary(tmp.c_str());
        return false;
    }
    if (os::ops().rename(tmp.c_str(), marker.c_str()) != 0) {
        why = marker + ": " + os::last_error_text();
        os::remove_temporary(tmp.c_str());
        return false;
    }
    // Syncing the folder makes the marker's name durable before the first rename.
    sync_folder(folder_of(marker));
    return complete(marker, moves, why);
}

bool finish_replacement(const std::string& marker, std::string& why) {
    std::string b;
    bool there = false;
    if (!read_whole(marker, b, there)) {
        why = marker + ": " + os::last_error_text();
        return false;
    }
    // A ".tmp" left by a kill during step one is never a valid marker, so it is removed either
    // way.
    os::remove_temporary((marker + ".tmp").c_str());   // a marker never put in place
    if (!there) return true;
    std::vector<Move> moves;
    // A marker that does not check out is deleted without moving anything, and the call still
    // succeeds.
    if (!parse(b, moves)) {
        if (os::ops().unlink(marker.c_str()) != 0) {
            why = marker + ": " + os::last_error_text();
            return false;
        }
        return true;
    }
    return complete(marker, moves, why);
}

}  // namespace tlv::table
