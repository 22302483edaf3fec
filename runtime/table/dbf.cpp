// DBF table files.
//
// FILE FORMAT (dBase III). All integers little-endian.
//
//   Header, 32 bytes:
//     0      1  version: 0x03 written by this store. Other writers' values are read too (0x83 and
//               0xF5 with memo files, 0x30-0x32 and others); memo fields then read as their text
//               (the block number). Refused: 0x02 (an older layout) and versions whose low three
//               bits are 4 (48-byte field descriptors).
//     1      3  date of the last update: year - 1900, month, day
//     4      4  number of rows (the "record count")
//     8      2  header length: bytes before the first row
//     10     2  record length: bytes per row, the deletion flag included
//     12    17  reserved, written as zeros
//     29     1  code page mark: 0x02 (code page 850) written by this store; ignored on reading
//     30     2  reserved, zeros
//   Field descriptors, 32 bytes each, from offset 32, in row order:
//     0     11  name, ASCII, NUL-padded (upper case)
//     11     1  type: 'C' character, 'N' numeric, 'D' date ('L' logical and any other type are
//               read as text)
//     12     4  reserved (some writers keep the field's offset here), zeros
//     16     1  width in bytes
//     17     1  decimals (numeric fields)
//     18    14  reserved, zeros
//   Terminator 0x0D after the last descriptor. Writers may leave more bytes before the first row
//   (the header length says where rows begin); they are skipped.
//   Rows: `count` rows of `record length` bytes from offset `header length`:
//     0      1  deletion flag: ' ' live, '*' deleted
//     1..       the fields' bytes, back to back in descriptor order, no separators
//   End of file: one byte 0x1A after the last counted row (some writers omit it).
//
//   Field contents:
//     C  text in code page 850, left-aligned, blank-padded.
//     N  the number as text, right-aligned, blank-padded on the left: optional "-", digits,
//        "." and exactly `decimals` digits when decimals > 0. Blanks read as 0.
//     D  "YYYYMMDD"; eight blanks for the empty date.
//
// NUMBERS THAT DO NOT FIT. A value that needs more characters than the field's width is refused:
// put_number() returns Err::Overflow and leaves the row as it was. Nothing is truncated, nothing
// spills into the next field and no asterisks are written as data.
//
// CRASH SAFETY. A row is written by one pwrite of its bytes, but the system may stop a write at a
// page boundary when the process is killed: every change of rows therefore goes through the
// journal (journal.cpp), which makes the rows of one save reach the table all or none, whatever
// the moment of a kill. An append writes the row and the end byte first and raises the count in
// the header afterwards (set_count), so a counted row is always whole; a row written past the count
// is ignored by readers and overwritten by the next append. A header that counts more rows than
// the file holds (a power cut, a network client that died) is opened with the whole rows there
// are; repair_count() writes that count back.
#include "runtime/table/dbf.h"

#include "runtime/format/format.h"

#include "runtime/table/os.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace tlv::table {

const char* err_name(Err e) {
    switch (e) {
    case Err::None: return "none";
    case Err::Io: return "i/o error";
    case Err::Missing: return "file not found";
    case Err::BadHeader: return "not a readable table";
    case Err::Truncated: return "table shorter than its record count";
    case Err::InUse: return "table in use";
    case Err::ReadOnly: return "read-only";
    case Err::NoIndex: return "no active index";
    case Err::BadIndex: return "unusable index";
    case Err::BadKey: return "bad key expression or key type";
    case Err::NoField: return "no such field";
    case Err::Type: return "wrong value type for the field";
    case Err::Overflow: return "number does not fit the field";
    case Err::AtEof: return "at end of table";
    case Err::NotLocked: return "row not locked";
    case Err::NotExclusive: return "table not opened exclusively";
    case Err::NotOpen: return "no table open";
    case Err::BadArea: return "no such work area";
    case Err::BadArgument: return "bad argument";
    }
    return "?";
}

// ---- numbers ----------------------------------------------------------------------------

namespace {

// Writes the decimal text of m / 10^have with `decimals` places (rounding halves away from zero
// when decimals < have), right-aligned in `width`. False when it does not fit.
bool put_scaled(unsigned long long m, int have, bool neg, int width, int decimals, char* out) {
    static const unsigned long long kPow[] = {1, 10, 100, 1000, 10000, 100000};
    if (decimals < have) {
        unsigned long long unit = kPow[have - decimals];
        unsigned long long q = m / unit, rem = m % unit;
        if (rem * 2 >= unit) ++q;
        m = q;
        have = decimals;
    }
    char digits[40];
    int nd = 0;
    do {
        digits[nd++] = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m);
    // digits holds the value's digits reversed; `have` of them are decimals.
    while (nd <= have) digits[nd++] = '0';   // a leading zero before the point
    const bool zero = [&] {
        for (int i = 0; i < nd; ++i)
            if (digits[i] != '0') return false;
        return true;
    }();
    char text[48];
    int len = 0;
    if (neg && !zero) text[len++] = '-';
    for (int i = nd - 1; i >= have; --i) text[len++] = digits[i];
    if (decimals > 0) {
        text[len++] = '.';
        for (int i = have - 1; i >= 0; --i) text[len++] = digits[i];
        for (int i = have; i < decimals; ++i) text[len++] = '0';
    }
    if (len > width) return false;
    std::memset(out, ' ', width - len);
    std::memcpy(out + (width - len), text, len);
    return true;
}

}  // namespace

bool encode_number(double v, int width, int decimals, char* out) {
    if (!std::isfinite(v) || width <= 0 || decimals < 0 || decimals > 15) return false;
    // A whole number of hundredths: v is the double nearest to k / 100 for an integer k of at
    // most 15 digits. Its 15 significant digits are then exactly those of k / 100 (the double is
    // within 2^-53 of it, far less than half a unit of the 15th digit), which is what the general
    // routine would round. k / 100.0 is the correctly rounded quotient, so the test is exact.
    const double a = std::fabs(v);
    if (a < 1e13) {
        const double k = std::nearbyint(a * 100.0);
        if (k / 100.0 == a) return put_scaled(static_cast<unsigned long long>(k), 2, v < 0, width, decimals, out);
    }
    return encode_number_general(v, width, decimals, out);
}

bool encode_number_general(double v, int width, int decimals, char* out) {
    if (!std::isfinite(v) || width <= 0 || decimals < 0 || decimals > 15) return false;
    // The 15 significant digits of |v| (exact for every value a field of up to 15 digits holds):
    // d.dddddddddddddde+XX. Rounding happens on these decimal digits, halves away from zero.
    char sci[40];
    std::snprintf(sci, sizeof sci, "%.14e", std::fabs(v));
    char digits[16];
    int nd = 0;
    const char* p = sci;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits[nd++] = *p;
    int exp10 = (*p == 'e') ? std::atoi(p + 1) : 0;
    // keep = how many leading digits form round(|v| * 10^decimals).
    int keep = exp10 + 1 + decimals;
    std::string n;   // round(|v| * 10^decimals) as decimal digits
    if (keep < 0) {
        n = "0";
    } else if (keep == 0) {
        n = digits[0] >= '5' ? "1" : "0";
    } else {
        for (int i = 0; i < keep; ++i) n += i < nd ? digits[i] : '0';
        if (keep < nd && digits[keep] >= '5') {
            int i = static_cast<int>(n.size()) - 1;
            while (i >= 0 && n[i] == '9') n[i--] = '0';
            if (i < 0) n.insert(n.begin(), '1');
            else ++n[i];
        }
    }
    size_t first = n.find_first_not_of('0');
    bool zero = first == std::string::npos;
    n = zero ? "0" : n.substr(first);
    if (static_cast<int>(n.size()) <= decimals) n.insert(0, decimals + 1 - n.size(), '0');
    std::string text;
    if (v < 0 && !zero) text += '-';
    text.append(n, 0, n.size() - decimals);
    if (decimals > 0) {
        text += '.';
        text.append(n, n.size() - decimals, decimals);
    }
    if (static_cast<int>(text.size()) > width) return false;
    std::memset(out, ' ', width - text.size());
    std::memcpy(out + (width - text.size()), text.data(), text.size());
    return true;
}

double decode_number(const char* p, int width) {
    static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    int i = 0;
    while (i < width && p[i] == ' ') ++i;
    if (i == width) return 0;
    // Fast path for the usual layout: [-]digits[.digits] then blanks. The mantissa, an integer
    // below 2^53, and the power of ten are exact doubles, so one division gives the correctly
    // rounded value, the same as strtod would.
    int j = i;
    bool neg = false;
    if (p[j] == '-' || p[j] == '+') neg = p[j++] == '-';
    uint64_t m = 0;
    int ndig = 0, frac = 0;
    bool point = false, ok = true;
    for (; j < width; ++j) {
        char c = p[j];
        if (c >= '0' && c <= '9') {
            m = m * 10 + static_cast<uint64_t>(c - '0');
            if (++ndig > 15) { ok = false; break; }
            if (point) ++frac;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    for (int k = j; ok && k < width; ++k)
        if (p[k] != ' ') ok = false;
    if (ok && ndig > 0) {
        double r = static_cast<double>(m) / kPow10[frac];
        return neg ? -r : r;
    }
    // Anything else (exponents, a decimal comma, leading zeros with blanks inside, garbage).
    char buf[64];
    int len = width - i < 63 ? width - i : 63;
    std::memcpy(buf, p + i, len);
    buf[len] = 0;
    for (char* q = buf; *q; ++q)
        if (*q == ',') *q = '.';
    char* end = nullptr;
    double r = std::strtod(buf, &end);
    if (end == buf || !std::isfinite(r)) return 0;
    return r;
}

// ---- dates ------------------------------------------------------------------------------

// Dates are the runtime's calendar dates (Julian day numbers, 0 the empty date).
long jd_from_ymd(int y, int m, int d) { return Date::from_ymd(y, m, d).jd; }

void ymd_from_jd(long jd, int& y, int& m, int& d) {
    if (jd <= 0) {
        y = m = d = 0;
        return;
    }
    Date{jd}.ymd(y, m, d);
}

long decode_date(const char* p) {
    int v[8];
    for (int i = 0; i < 8; ++i) {
        if (p[i] < '0' || p[i] > '9') return 0;
        v[i] = p[i] - '0';
    }
    int y = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
    int m = v[4] * 10 + v[5];
    int d = v[6] * 10 + v[7];
    return jd_from_ymd(y, m, d);
}

bool encode_date(long jd, char* out) {
    if (jd == 0) {
        std::memset(out, ' ', 8);
        return true;
    }
    int y, m, d;
    ymd_from_jd(jd, y, m, d);
    if (y < 1 || y > 9999) return false;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    std::memcpy(out, buf, 8);
    return true;
}

// ---- header -----------------------------------------------------------------------------

namespace {

unsigned u16(const unsigned char* p) { return p[0] | (p[1] << 8); }
unsigned long u32(const unsigned char* p) {
    return static_cast<unsigned long>(p[0]) | (static_cast<unsigned long>(p[1]) << 8) |
           (static_cast<unsigned long>(p[2]) << 16) | (static_cast<unsigned long>(p[3]) << 24);
}
void put16(unsigned char* p, unsigned v) {
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
}
void put32(unsigned char* p, unsigned long v) {
    for (int i = 0; i < 4; ++i) p[i] = (v >> (8 * i)) & 0xFF;
}

bool fail(Err& err, std::string& why, Err e, std::string text) {
    err = e;
    why = std::move(text);
    return false;
}

void today(int& y, int& m, int& d) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    y = tm.tm_year + 1900;
    m = tm.tm_mon + 1;
    d = tm.tm_mday;
}

std::string upper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

}  // namespace

bool parse_header(const unsigned char* data, size_t n, long long file_size, Header& h, Err& err,
                  std::string& why) {
    h = Header{};
    if (n < 32) return fail(err, why, Err::BadHeader, "header shorter than 32 bytes");
    h.version = data[0];
    if (h.version == 0x02 || (h.version & 0x07) == 0x04)
        return fail(err, why, Err::BadHeader, "unsupported version byte");
    h.year = 1900 + data[1];
    h.month = data[2];
    h.day = data[3];
    unsigned long count = u32(data + 4);
    h.header_length = static_cast<int>(u16(data + 8));
    h.record_length = static_cast<int>(u16(data + 10));
    if (h.header_length < 32 + 32 + 1) return fail(err, why, Err::BadHeader, "header length too small");
    if (h.record_length < 2) return fail(err, why, Err::BadHeader, "record length too small");
    if (count > 0x7FFFFFFFul) return fail(err, why, Err::BadHeader, "record count out of range");
    h.count = static_cast<long>(count);
    size_t limit = static_cast<size_t>(h.header_length) < n ? static_cast<size_t>(h.header_length) : n;
    int offset = 1;
    for (size_t at = 32;; at += 32) {
        if (at >= limit) {
            if (at >= static_cast<size_t>(h.header_length)) break;   // header ends without 0x0D
            return fail(err, why, Err::BadHeader, "header not fully readable");
        }
        if (data[at] == 0x0D) break;
        if (at + 32 > static_cast<size_t>(h.header_length))
            return fail(err, why, Err::BadHeader, "field descriptor crosses the header end");
        if (at + 32 > n) return fail(err, why, Err::BadHeader, "header not fully readable");
        const unsigned char* d = data + at;
        Field f;
        int len = 0;
        while (len < 11 && d[len] != 0) ++len;
        for (int i = 0; i < len; ++i)
            if (d[i] <= ' ' || d[i] >= 0x7F)
                return fail(err, why, Err::BadHeader, "bad field name");
        if (len == 0) return fail(err, why, Err::BadHeader, "empty field name");
        f.name = upper(std::string_view(reinterpret_cast<const char*>(d), len));
        f.type = static_cast<char>(d[11]);
        if (f.type >= 'a' && f.type <= 'z') f.type = static_cast<char>(f.type - 'a' + 'A');
        if (f.type <= ' ' || static_cast<unsigned char>(f.type) >= 0x7F)
            return fail(err, why, Err::BadHeader, "bad field type");
        f.width = d[16];
        f.decimals = d[17];
        if (f.width == 0) return fail(err, why, Err::BadHeader, "field of width 0");
        if (f.type == 'N' && f.decimals >= f.width)
            return fail(err, why, Err::BadHeader, "numeric field with too many decimals");
        if (f.type != 'N' && f.type != 'F') f.decimals = 0;
        if (f.type == 'D' && f.width != 8) return fail(err, why, Err::BadHeader, "date field not 8 wide");
        f.offset = offset;
        offset += f.width;
        if (offset > h.record_length)
            return fail(err, why, Err::BadHeader, "fields longer than the record length");
        h.fields.push_back(std::move(f));
    }
    if (h.fields.empty()) return fail(err, why, Err::BadHeader, "no fields");
    if (file_size >= 0) {
        if (file_size < h.header_length) return fail(err, why, Err::Truncated, "file shorter than its header");
        long long need = static_cast<long long>(h.header_length) +
                         static_cast<long long>(h.count) * h.record_length;
        if (file_size < need) return fail(err, why, Err::Truncated, "record count larger than the file");
    }
    return true;
}

// ---- the file ---------------------------------------------------------------------------

// A table still open here is closed by a path that has no one to tell (an area's close() reports
// its own): the descriptors go whatever the system says.
Dbf::~Dbf() { (void)close(); }

bool Dbf::close() {
    bool good = true;
    if (jfd_ >= 0 && os::ops().close(jfd_) != 0) good = false;
    jfd_ = -1;
    if (fd_ >= 0 && os::ops().close(fd_) != 0) good = false;
    fd_ = -1;
    return good;
}

std::string Dbf::journal_path(const std::string& table_path) {
    size_t slash = table_path.find_last_of('/');
    size_t dot = table_path.find_last_of('.');
    std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? table_path.substr(0, dot)
                                                                                                : table_path;
    bool lower = false;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        for (size_t i = dot + 1; i < table_path.size(); ++i)
            if (table_path[i] >= 'a' && table_path[i] <= 'z') lower = true;
    return base + (lower ? ".jnl" : ".JNL");
}

std::unique_ptr<Dbf> Dbf::open(const std::string& path, bool writable, Err& err, std::string& msg) {
    std::unique_ptr<Dbf> t(new Dbf);
    t->path_ = path;
    int fd = -1;
    if (writable) {
        fd = os::ops().open(path.c_str(), O_RDWR | O_NOFOLLOW, 0);
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
            fd = os::ops().open(path.c_str(), O_RDONLY, 0);
            t->read_only_ = true;
        }
    } else {
        fd = os::ops().open(path.c_str(), O_RDONLY, 0);
        t->read_only_ = true;
    }
    if (fd < 0) {
        err = errno == ENOENT ? Err::Missing : Err::Io;
        if (errno == ELOOP) msg = path + ": a symbolic link, not opened for writing";
        else msg = path + ": " + os::last_error_text();
        return nullptr;
    }
    t->fd_ = fd;
    unsigned char first[32];
    ssize_t got = os::read_some_at(fd, first, sizeof first, 0);
    if (got < 0) {
        err = Err::Io;
        msg = path + ": " + os::last_error_text();
        return nullptr;
    }
    if (got < 32) {
        err = Err::BadHeader;
        msg = path + ": header shorter than 32 bytes";
        return nullptr;
    }
    size_t hlen = u16(first + 8);
    if (hlen < 32) hlen = 32;
    std::vector<unsigned char> hdr(hlen);
    got = os::read_some_at(fd, hdr.data(), hlen, 0);
    if (got < 0) {
        err = Err::Io;
        msg = path + ": " + os::last_error_text();
        return nullptr;
    }
    // The size after the count: other instances write a row before they count it, so a size
    // taken later always covers the rows counted.
    off_t size = 0;
    if (os::ops().fsize(fd, &size) != 0) {
        err = Err::Io;
        msg = path + ": " + os::last_error_text();
        return nullptr;
    }
    std::string why;
    if (!parse_header(hdr.data(), static_cast<size_t>(got), -1, t->h_, err, why)) {
        msg = path + ": " + why;
        return nullptr;
    }
    if (size < t->h_.header_length) {
        err = Err::Truncated;
        msg = path + ": file shorter than its header";
        return nullptr;
    }
    const long whole = static_cast<long>((static_cast<long long>(size) - t->h_.header_length) / t->h_.record_length);
    if (whole < t->h_.count) {
        t->missing_ = t->h_.count - whole;
        t->h_.count = whole;
    }
    t->network_ = os::ops().is_network(fd);
    if (!t->read_only_ && !t->open_journal()) {
        err = Err::Io;
        msg = t->jpath_ + ": " + os::last_error_text();
        return nullptr;
    }
    err = Err::None;
    return t;
}

bool Dbf::create(const std::string& path, const std::vector<FieldDef>& defs, Err& err, std::string& msg) {
    auto bad = [&](std::string text) {
        err = Err::BadArgument;
        msg = std::move(text);
        return false;
    };
    if (defs.empty() || defs.size() > 255) return bad("a table needs 1 to 255 fields");
    std::vector<unsigned char> hdr(32 + 32 * defs.size() + 1, 0);
    long reclen = 1;
    for (size_t i = 0; i < defs.size(); ++i) {
        const FieldDef& f = defs[i];
        std::string name = upper(f.name);
        if (name.empty() || name.size() > 10 || !(name[0] >= 'A' && name[0] <= 'Z'))
            return bad("bad field name '" + f.name + "'");
        for (char c : name)
            if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
                return bad("bad field name '" + f.name + "'");
        for (size_t j = 0; j < i; ++j)
            if (upper(defs[j].name) == name) return bad("field '" + name + "' given twice");
        char type = f.type >= 'a' && f.type <= 'z' ? static_cast<char>(f.type - 'a' + 'A') : f.type;
        int width = f.width, dec = 0;
        switch (type) {
        case 'C':
            if (width < 1 || width > 254) return bad("bad width for '" + name + "'");
            break;
        case 'N':
            dec = f.decimals;
            if (width < 1 || width > 20 || dec < 0 || dec > 15 || (dec > 0 && dec > width - 2))
                return bad("bad width or decimals for '" + name + "'");
            break;
        case 'D': width = 8; break;
        case 'L': width = 1; break;
        default: return bad("bad type for '" + name + "'");
        }
        unsigned char* d = hdr.data() + 32 + 32 * i;
        std::memcpy(d, name.data(), name.size());
        d[11] = static_cast<unsigned char>(type);
        d[16] = static_cast<unsigned char>(width);
        d[17] = static_cast<unsigned char>(dec);
        reclen += width;
    }
    if (reclen > 65535) return bad("record longer than 65535 bytes");
    hdr[hdr.size() - 1] = 0x0D;
    int y, m, d;
    today(y, m, d);
    hdr[0] = 0x03;
    hdr[1] = static_cast<unsigned char>(y - 1900);
    hdr[2] = static_cast<unsigned char>(m);
    hdr[3] = static_cast<unsigned char>(d);
    put32(hdr.data() + 4, 0);
    put16(hdr.data() + 8, static_cast<unsigned>(hdr.size()));
    put16(hdr.data() + 10, static_cast<unsigned>(reclen));
    hdr[29] = 0x02;
    hdr.push_back(0x1A);

    std::string tmp = path + ".tmp" + std::to_string(::getpid());
    os::remove_temporary(tmp.c_str());
    int fd = os::ops().open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd < 0) {
        err = Err::Io;
        msg = tmp + ": " + os::last_error_text();
        return false;
    }
    bool ok = os::write_at(fd, hdr.data(), hdr.size(), 0);
    std::string why = ok ? "" : os::last_error_text();
    if (os::ops().close(fd) != 0 && ok) {
        ok = false;
        why = os::last_error_text();
    }
    if (ok && os::ops().rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        why = os::last_error_text();
    }
    if (!ok) {
        os::remove_temporary(tmp.c_str());
        err = Err::Io;
        msg = path + ": " + why;
        return false;
    }
    // A journal of an earlier table of this name must never be replayed into this one.
    if (os::ops().unlink(journal_path(path).c_str()) != 0 && errno != ENOENT) {
        err = Err::Io;
        msg = journal_path(path) + ": " + os::last_error_text();
        return false;
    }
    err = Err::None;
    return true;
}

int Dbf::field_index(std::string_view name) const {
    for (size_t i = 0; i < h_.fields.size(); ++i) {
        const std::string& f = h_.fields[i].name;
        if (f.size() != name.size()) continue;
        bool eq = true;
        for (size_t k = 0; k < f.size() && eq; ++k) {
            char c = name[k];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            eq = c == f[k];
        }
        if (eq) return static_cast<int>(i);
    }
    return -1;
}

bool Dbf::refresh_count() {
    unsigned char b[4];
    if (!os::read_at(fd_, b, 4, 4)) return false;
    unsigned long c = u32(b);
    if (c > 0x7FFFFFFFul) {
        errno = EIO;
        return false;
    }
    h_.count = static_cast<long>(c);
    if (missing_ > 0) {   // a header known to over-count: the whole rows there are
        off_t size = 0;
        if (os::ops().fsize(fd_, &size) != 0) return false;
        long whole = static_cast<long>((static_cast<long long>(size) - h_.header_length) / h_.record_length);
        if (whole < h_.count) h_.count = whole;
        else missing_ = 0;
    }
    return true;
}

bool Dbf::repair_count() {
    if (read_only_) {
        errno = EBADF;
        return false;
    }
    off_t size = 0;
    unsigned char b[4];
    if (!os::read_at(fd_, b, 4, 4) || os::ops().fsize(fd_, &size) != 0) return false;
    const long counted = static_cast<long>(u32(b) & 0x7FFFFFFFul);
    const long whole = static_cast<long>((static_cast<long long>(size) - h_.header_length) / h_.record_length);
    if (whole >= counted) {   // someone else repaired it, or the rows arrived
        h_.count = counted;
        missing_ = 0;
        return true;
    }
    const off_t end = h_.header_length + static_cast<off_t>(whole) * h_.record_length;
    unsigned char eof = 0x1A;
    if (!os::write_at(fd_, &eof, 1, end) || os::ops().ftruncate(fd_, end + 1) != 0 || !set_count(whole)) return false;
    missing_ = 0;
    return true;
}

void Dbf::blank_row(char* row) const { std::memset(row, ' ', h_.record_length); }

bool Dbf::read_row(long recno, char* row) const {
    off_t off = h_.header_length + static_cast<off_t>(recno - 1) * h_.record_length;
    return os::read_at(fd_, row, h_.record_length, off);
}

bool Dbf::read_rows(long first, long n, char* buf) const {
    off_t off = h_.header_length + static_cast<off_t>(first - 1) * h_.record_length;
    return os::read_at(fd_, buf, static_cast<size_t>(n) * h_.record_length, off);
}

bool Dbf::write_row(long recno, const char* row) {
    if (read_only_) {
        errno = EBADF;
        return false;
    }
    off_t off = h_.header_length + static_cast<off_t>(recno - 1) * h_.record_length;
    return os::write_at(fd_, row, h_.record_length, off);
}

bool Dbf::write_row_at_end(long recno, const char* row) { return write_rows_at_end(recno, 1, row); }

bool Dbf::write_rows_at_end(long first, long n, const char* rows) {
    if (read_only_) {
        errno = EBADF;
        return false;
    }
    const size_t bytes = static_cast<size_t>(n) * h_.record_length;
    const off_t off = h_.header_length + static_cast<off_t>(first - 1) * h_.record_length;
    // A few rows and the end byte go out in one write; a bulk of rows (not counted yet, so never
    // seen half written) in one write and the end byte after it, without copying them.
    if (bytes > (64u << 10)) {
        const char eof = 0x1A;
        return os::write_at(fd_, rows, bytes, off) && os::write_at(fd_, &eof, 1, off + static_cast<off_t>(bytes));
    }
    std::vector<char> buf(bytes + 1);
    std::memcpy(buf.data(), rows, bytes);
    buf.back() = 0x1A;
    return os::write_at(fd_, buf.data(), buf.size(), off);
}

bool Dbf::set_count(long n) {
    if (read_only_) {
        errno = EBADF;
        return false;
    }
    int y, m, d;
    today(y, m, d);
    unsigned char b[7];
    b[0] = static_cast<unsigned char>(y - 1900);
    b[1] = static_cast<unsigned char>(m);
    b[2] = static_cast<unsigned char>(d);
    put32(b + 3, static_cast<unsigned long>(n));
    if (!os::write_at(fd_, b, sizeof b, 1)) return false;
    h_.count = n;
    return true;
}

bool Dbf::zap() {
    if (!set_count(0)) return false;
    unsigned char eof = 0x1A;
    if (!os::write_at(fd_, &eof, 1, h_.header_length)) return false;
    return os::ops().ftruncate(fd_, h_.header_length + 1) == 0;
}

bool Dbf::sync() { return os::ops().fsync(fd_) == 0 && (jfd_ < 0 || os::ops().fsync(jfd_) == 0); }

bool Dbf::revalidate() {
    if (!network_) return true;
    if (os::ops().lock(fd_, lock_bytes::kSession, 1, os::LockKind::Read, true) != 0) return false;
    os::unlock(fd_, lock_bytes::kSession, 1);
    return true;
}

bool Dbf::publish() { return !network_ || os::ops().fsync(fd_) == 0; }

std::string_view Dbf::text(const char* row, int field) const {
    const Field& f = h_.fields[field];
    return std::string_view(row + f.offset, f.width);
}

double Dbf::number(const char* row, int field) const {
    const Field& f = h_.fields[field];
    return decode_number(row + f.offset, f.width);
}

long Dbf::date(const char* row, int field) const {
    const Field& f = h_.fields[field];
    return decode_date(row + f.offset);
}

Err Dbf::put_text(char* row, int field, std::string_view s) const {
    const Field& f = h_.fields[field];
    if (f.type == 'N' || f.type == 'D') {
        // A number or a date given as text is accepted only in the field's own stored form.
        if (f.type == 'D') {
            std::string_view t = s;
            bool blank = t.find_first_not_of(' ') == std::string_view::npos;
            if (!blank && (t.size() != 8 || decode_date(t.data()) == 0)) return Err::Type;
            if (blank) std::memset(row + f.offset, ' ', 8);
            else std::memcpy(row + f.offset, t.data(), 8);
            return Err::None;
        }
        return Err::Type;
    }
    size_t n = s.size() < static_cast<size_t>(f.width) ? s.size() : static_cast<size_t>(f.width);
    std::memcpy(row + f.offset, s.data(), n);
    std::memset(row + f.offset + n, ' ', f.width - n);
    return Err::None;
}

Err Dbf::put_number(char* row, int field, double v) const {
    const Field& f = h_.fields[field];
    if (f.type != 'N' && f.type != 'F') return Err::Type;
    char buf[32];
    if (!encode_number(v, f.width, f.decimals, buf)) return Err::Overflow;
    std::memcpy(row + f.offset, buf, f.width);
    return Err::None;
}

Err Dbf::put_date(char* row, int field, long jd) const {
    const Field& f = h_.fields[field];
    if (f.type != 'D') return Err::Type;
    char buf[8];
    if (!encode_date(jd, buf)) return Err::Overflow;
    std::memcpy(row + f.offset, buf, 8);
    return Err::None;
}

}  // namespace tlv::table
