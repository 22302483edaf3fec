// Settings store and ".MEM" file format; the layout is documented in memfile.h.
#include "runtime/memfile/memfile.h"

#include "runtime/platform/platform.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>

namespace tlv {
namespace {

constexpr std::size_t kHeader = 32;
constexpr std::size_t kNameLen = 10;
// Capped at 65534 so that the text plus its terminating zero byte (65535) still fits the 16-bit
// length in header bytes 16 and 17.
constexpr std::size_t kMaxText = 65534;
constexpr char kEndByte = 0x1A;
constexpr double kMaxJulianDay = 5373484.0;   // 31-12-9999

// Writes the double's bit pattern low byte first, so the file is little-endian whatever the host's
// byte order; get_double rebuilds it from byte 7 down and needs at least 8 bytes, which every
// caller checks first.
void put_double(std::string& out, double v) {
    auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
}

double get_double(std::string_view b) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(b[static_cast<std::size_t>(i)]);
    return std::bit_cast<double>(bits);
}

unsigned char u8(char c) { return static_cast<unsigned char>(c); }

void put_record(std::string& out, const std::string& key, const MemValue& v) {
    // The header starts all zero, so name padding, byte 10 and the reserved bytes need no separate
    // writes; a key longer than 10 bytes is cut.
    std::string h(kHeader, '\0');
    std::copy_n(key.begin(), std::min(key.size(), kNameLen), h.begin());
    // The type letter with its high bit set, e.g. 'C' (0x43) becomes 0xC3.
    h[11] = static_cast<char>(static_cast<unsigned char>(v.type) | 0x80);
    std::string data;
    switch (v.type) {
    case MemValue::Type::Character: {
        // n counts the terminating zero: a 5-byte text gives n = 6, stored as 6 and 0.
        std::size_t n = std::min(v.text.size(), kMaxText) + 1;
        h[16] = static_cast<char>(n & 0xFF);
        h[17] = static_cast<char>(n >> 8);
        data.assign(v.text, 0, n - 1);
        data += '\0';
        break;
    }
    case MemValue::Type::Numeric: {
        int dec = std::clamp(v.decimals, 0, 200);
        int width = v.width >= 1 ? v.width : 10;
        // The stored width includes the point and decimals: width 10 with 2 decimals gives 13,
        // with none 10; both values are clamped to fit one byte.
        int total = std::clamp(width + (dec > 0 ? dec + 1 : 0), 1, 255);
        h[16] = static_cast<char>(total);
        h[17] = static_cast<char>(dec);
        put_double(data, v.number);
        break;
    }
    case MemValue::Type::Date:
    case MemValue::Type::DateTime:
        // The length byte is 1 even though dates carry 8 data bytes; the reader does not use it
        // for these types.
        h[16] = 1;
        put_double(data, v.number);
        break;
    case MemValue::Type::Logical:
        h[16] = 1;
        data += static_cast<char>(v.logical ? 1 : 0);
        break;
    }
    out += h;
    out += data;
}

}  // namespace

MemValue MemValue::character(std::string s) {
    MemValue v;
    v.type = Type::Character;
    v.text = std::move(s);
    return v;
}

MemValue MemValue::numeric(double x, int decimals, int width) {
    MemValue v;
    v.type = Type::Numeric;
    v.number = x;
    v.decimals = decimals;
    v.width = width;
    return v;
}

MemValue MemValue::date(long julian_day) {
    MemValue v;
    v.type = Type::Date;
    v.number = static_cast<double>(julian_day);
    return v;
}

MemValue MemValue::boolean(bool b) {
    MemValue v;
    v.type = Type::Logical;
    v.logical = b;
    return v;
}

MemValue MemValue::datetime(double jd) {
    MemValue v;
    v.type = Type::DateTime;
    v.number = jd;
    return v;
}

// The name is cut to 10 bytes before upper-casing, and only ASCII a-z change, so code page 850
// letters keep their bytes.
std::string MemStore::key(std::string_view name) {
    std::string k(name.substr(0, kNameLen));
    for (char& c : k)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return k;
}

void MemStore::set(std::string_view name, MemValue v) {
    std::string k = key(name);
    if (!k.empty()) vars_[k] = std::move(v);
}

// The pointer refers to the map's element and stays valid until that key is erased or the store
// cleared.
const MemValue* MemStore::find(std::string_view name) const {
    auto it = vars_.find(key(name));
    return it == vars_.end() ? nullptr : &it->second;
}

std::string MemStore::text(std::string_view name, const std::string& fallback) const {
    const MemValue* v = find(name);
    return v && v->type == MemValue::Type::Character ? v->text : fallback;
}

double MemStore::number(std::string_view name, double fallback) const {
    const MemValue* v = find(name);
    return v && v->type == MemValue::Type::Numeric ? v->number : fallback;
}

bool MemStore::erase(std::string_view name) { return vars_.erase(key(name)) > 0; }

// On a mismatch after a "*", the star absorbs one more name character and matching resumes just
// after it. With "MMEM*" and "MMEMX", the four letters match, "*" records mark 4, 'X' then finds
// the pattern used up, so the star takes it and the loop ends at the pattern's end.
bool mem_name_matches(std::string_view name, std::string_view pattern) {
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    // Iterative wildcard match with backtracking to the last "*".
    std::size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || up(pattern[p]) == up(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::string mem_encode(const MemStore& store, std::string_view pattern) {
    std::string out;
    for (const auto& [k, v] : store.all())   // std::map: ascending byte order of the keys
        if (mem_name_matches(k, pattern)) put_record(out, k, v);
    // The end byte is written even when nothing matches, giving a one-byte image.
    out += kEndByte;
    return out;
}

int mem_decode(MemStore& store, std::string_view b) {
    int taken = 0;
    std::size_t pos = 0;
    // A full header is needed to go on; the final 0x1A is shorter than a header, so it ends the
    // loop.
    while (b.size() - pos >= kHeader) {
        std::string_view h = b.substr(pos, kHeader);
        pos += kHeader;
        std::string name(h.substr(0, kNameLen));
        // The name ends at its first zero byte, or at 10 bytes when there is none.
        name.resize(std::min(name.find('\0'), name.size()));
        const unsigned char lo = u8(h[16]), hi = u8(h[17]);
        MemValue v;
        switch (u8(h[11]) & 0x7F) {
        case 'C': {
            std::size_t n = lo | (static_cast<std::size_t>(hi) << 8);
            // A short data block stops reading; records already taken stay in the store.
            if (b.size() - pos < n) return taken;
            v = MemValue::character(std::string(b.substr(pos, n > 0 ? n - 1 : 0)));
            pos += n;
            break;
        }
        case 'N': {
            if (b.size() - pos < 8) return taken;
            int dec = hi;
            // Reverses the writer's width: 13 with 2 decimals gives 10; a result below 1 (e.g. 3
            // with 2 decimals) becomes 10.
            int width = lo - (dec > 0 ? dec + 1 : 0);
            v = MemValue::numeric(get_double(b.substr(pos, 8)), dec, width >= 1 ? width : 10);
            pos += 8;
            break;
        }
        case 'D':
        case 'T': {
            if (b.size() - pos < 8) return taken;
            double d = get_double(b.substr(pos, 8));
            // A day number outside the calendar (or not a number at all) is the empty date.
            if (!(d >= 0 && d <= kMaxJulianDay)) d = 0;
            // A date keeps only the whole day; the cast drops any fraction.
            v = (u8(h[11]) & 0x7F) == 'D' ? MemValue::date(static_cast<long>(d)) : MemValue::datetime(d);
            pos += 8;
            break;
        }
        case 'L':
            if (b.size() - pos < 1) return taken;
            v = MemValue::boolean(b[pos] != 0);
            pos += 1;
            break;
        default:
            // The next header is read straight after this one.
            continue;   // unknown type: the header alone is skipped
        }
        // A nameless record is consumed but neither stored nor counted.
        if (name.empty()) continue;
        store.set(name, std::move(v));
        ++taken;
    }
    return taken;
}

// "C:\DATA\SET" becomes "C:\DATA\SET.MEM" and "SET.DAT" stays; only the part after the last
// separator is checked, so a dot in a folder name does not count, and "." or ".." get ".MEM"
// added.
std::string mem_file_name(const std::string& dos_name) {
    std::size_t sep = dos_name.find_last_of("\\/:");
    std::string last = dos_name.substr(sep == std::string::npos ? 0 : sep + 1);
    bool has_ext = last.find('.') != std::string::npos && last != "." && last != "..";
    return has_ext ? dos_name : dos_name + ".MEM";
}

bool mem_save(const MemStore& store, const std::string& dos_name, std::string_view pattern) {
    return platform::replace_file(platform::resolve(mem_file_name(dos_name)), mem_encode(store, pattern));
}

bool mem_restore(MemStore& store, const std::string& dos_name) {
    // A name that is not a readable regular file (a directory, a file without read permission) is
    // "cannot be opened", never an exception.
    std::string bytes;
    if (!platform::read_regular_file(platform::resolve(mem_file_name(dos_name)), bytes)) return false;
    // Reading merges into the store without clearing it, and a damaged or partly read file still
    // counts as restored.
    mem_decode(store, bytes);
    return true;
}

}  // namespace tlv
