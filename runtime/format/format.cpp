// Numbers and texts: ROUND, STR, PADL, PADR, VAL and TRANSFORM.
//
// STR works on the decimal expansion of the number: the shortest decimal text that reads back as
// the same double, cut to 16 significant digits when longer; that digit string is rounded half
// away from zero at the requested decimal place. So 0.565 (stored as 0.56499999999999995...) shows
// as 0.57, as ROUND gives it, and no more than 16 significant digits ever appear. TRANSFORM of a
// number is STR of the picture's width and decimals, laid out over the picture. Nothing here
// allocates beyond the returned or appended text.
#include "runtime/format/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tlv {

// ROUND steps through the 80-bit extended type: its relative step of 2^-52 nudges values whose
// decimal half is stored just below .5 over the half.
static_assert(std::numeric_limits<long double>::digits == 64,
              "ROUND needs the 80-bit extended floating-point type");

namespace {

constexpr int kMaxDecimals = 100;     // more decimals than any width can show
constexpr int kBodyCap = 512;         // sign + 309 integer digits + point + kMaxDecimals

int g_decimals = 2;

long double pow10l_exact(int d) {
    static constexpr long double kPow[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                           1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                           1e14L, 1e15L, 1e16L, 1e17L, 1e18L};
    if (d >= 0 && d <= 18) return kPow[d];
    return std::pow(10.0L, static_cast<long double>(d));
}

// The decimal expansion of a magnitude a (finite, > 0): its shortest text that reads back as the
// same double (the decimal that was typed or meant), cut to 16 significant digits, correctly
// rounded, when that text is longer. a ~ 0.d[0]d[1]..d[15] x 10^point, d[0] never '0', the places
// after the expansion's last digit hold '0'.
struct Sig16 {
    char d[16];
    int point;
};

// Reads "d[.ddd]e[+-]xx" into g; returns the number of significant digits.
int read_scientific(const char* p, const char* end, Sig16& g) {
    int n = 0;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.') continue;
        if (n < 16) g.d[n] = *p;
        ++n;
    }
    ++p;  // 'e'
    const bool neg = *p == '-';
    int exp = 0;
    std::from_chars(p + 1, end, exp);
    g.point = (neg ? -exp : exp) + 1;
    return n;
}

Sig16 sig16(double a) {
    char buf[40];
    Sig16 g;
    auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
    int n = read_scientific(buf, res.ptr, g);
    if (n > 16) {
        res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 15);
        n = read_scientific(buf, res.ptr, g);
    }
    for (int i = n; i < 16; ++i) g.d[i] = '0';
    return g;
}

// Fast path for ordinary amounts. The decimal expansion differs from the binary value a by at most
// 5e-16 a, and y = a x 10^decimals carries one more rounding of 1.1e-16 y; when y is below 2^53
// and further than 1e-15 y from a half, the expansion and y round to the same integer, which is
// then the value times 10^decimals rounded half away from zero. Near halves (and for huge values or many
// decimals) the digit string decides.
bool scaled_fast(double a, int decimals, std::uint64_t& scaled) {
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    if (decimals > 18) return false;
    const double y = a * kPow10[decimals];
    if (!(y < 0x1p53)) return false;
    const auto whole = static_cast<std::uint64_t>(y);   // truncation: the floor, y >= 0
    const double frac = y - static_cast<double>(whole);  // exact
    if (std::fabs(frac - 0.5) <= y * 1e-15 + 1e-15) return false;
    scaled = whole + (frac > 0.5 ? 1 : 0);
    return true;
}

// The text of STR without padding: an optional "-", the integer digits (at least "0"), and when
// decimals > 0 the point and the decimals. Returns its length, or -1 for infinities and NaN.
int str_body(char* dst, double v, int decimals) {
    if (!std::isfinite(v)) return -1;
    bool neg = std::signbit(v);
    double a = std::fabs(v);

    // r[1..n] (or r[0..n-1] after a carry) holds the value times 10^decimals as a digit string.
    char r[kBodyCap];
    char* digits = r + 1;
    int n = 0;
    std::uint64_t scaled = 0;
    if (a != 0 && scaled_fast(a, decimals, scaled)) {
        char tmp[20];
        char* t = tmp + sizeof tmp;
        for (; scaled != 0; scaled /= 10) *--t = static_cast<char>('0' + scaled % 10);
        n = static_cast<int>(tmp + sizeof tmp - t);
        std::memcpy(digits, t, static_cast<size_t>(n));
    } else if (a != 0) {
        Sig16 g = sig16(a);
        int keep = g.point + decimals;
        if (keep >= 0) {
            int take = std::min(keep, 16);
            std::memcpy(digits, g.d, static_cast<size_t>(take));
            for (int i = 16; i < keep; ++i) digits[i] = '0';
            n = keep;
            if (keep < 16 && g.d[keep] >= '5') {
                int i = n - 1;
                while (i >= 0 && digits[i] == '9') digits[i--] = '0';
                if (i >= 0) {
                    ++digits[i];
                } else {
                    *--digits = '1';
                    ++n;
                }
            }
        }
    }
    // A value that rounds to zero has no significant digit left: no minus sign then.
    bool zero = true;
    for (int i = 0; i < n; ++i)
        if (digits[i] != '0') { zero = false; break; }

    char* out = dst;
    if (neg && !zero) *out++ = '-';
    int int_digits = n - decimals;
    if (int_digits <= 0) {
        *out++ = '0';
    } else {
        std::memcpy(out, digits, static_cast<size_t>(int_digits));
        out += int_digits;
    }
    if (decimals > 0) {
        *out++ = '.';
        for (int i = int_digits; i < 0; ++i) *out++ = '0';
        int from = std::max(int_digits, 0);
        std::memcpy(out, digits + from, static_cast<size_t>(n - from));
        out += n - from;
    }
    return static_cast<int>(out - dst);
}

inline char upper_ascii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Splits "@fn template" into its function letters and its template.
void split_functions(std::string_view& pic, std::string_view& functions) {
    functions = {};
    if (pic.empty() || pic[0] != '@') return;
    size_t sp = pic.find(' ');
    functions = pic.substr(1, sp == std::string_view::npos ? std::string_view::npos : sp - 1);
    pic = sp == std::string_view::npos ? std::string_view{} : pic.substr(sp + 1);
}

}  // namespace

double ROUND(double x, int decimals) {
    if (!std::isfinite(x)) return x;
    const long double p = pow10l_exact(decimals);
    long double y = static_cast<long double>(x) * p;
    y = y * 10.0L;
    y = x >= 0 ? y + 5.0L : y - 5.0L;
    y = y / 10.0L;
    y = y * (1.0L + 0x1p-52L);
    const long double t = std::trunc(y);
    if (t == 0) return 0.0;  // never a negative zero
    // Divide in double when the integer is exact there, so the result is the double nearest to
    // the decimal value (2.68, not a neighbour of it).
    if (decimals >= 0 && decimals <= 22 && std::fabs(t) < 0x1p53L) {
        static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        return static_cast<double>(t) / kPow10[decimals];
    }
    return static_cast<double>(t / p);
}

void STR_APPEND(std::string& out, double v, int width, int decimals) {
    if (width < 1) width = 10;
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    char body[kBodyCap];
    int len = str_body(body, v, decimals);
    if (len < 0 || len > width) {
        out.append(static_cast<size_t>(width), '*');
        return;
    }
    out.append(static_cast<size_t>(width - len), ' ');
    out.append(body, static_cast<size_t>(len));
}

std::string STR(double v, int width, int decimals) {
    std::string s;
    STR_APPEND(s, v, width, decimals);
    return s;
}

std::string PADL(const std::string& s, int n, char fill) {
    if (n <= 0) return {};
    size_t un = static_cast<size_t>(n);
    if (s.size() >= un) return s.substr(0, un);
    std::string r(un - s.size(), fill);
    r += s;
    return r;
}

std::string PADR(const std::string& s, int n, char fill) {
    if (n <= 0) return {};
    size_t un = static_cast<size_t>(n);
    if (s.size() >= un) return s.substr(0, un);
    std::string r = s;
    r.append(un - s.size(), fill);
    return r;
}

double VAL(const std::string& s) {
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end && *p == ' ') ++p;
    bool neg = false;
    if (p < end && (*p == '-' || *p == '+')) neg = *p++ == '-';
    const char* start = p;
    bool any_digit = false, point = false;
    for (; p < end; ++p) {
        if (is_digit(*p)) {
            any_digit = true;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any_digit) return 0.0;
    double v = 0.0;
    std::from_chars(start, p, v, std::chars_format::fixed);
    if (v == 0) return 0.0;
    return neg ? -v : v;
}

void SET_DECIMALS(int decimals) { g_decimals = std::clamp(decimals, 0, kMaxDecimals); }
int DECIMALS() { return g_decimals; }

void TRANSFORM_APPEND(std::string& out, double v, std::string_view pic) {
    std::string_view functions;
    split_functions(pic, functions);
    if (pic.empty()) {
        STR_APPEND(out, v, g_decimals ? 11 + g_decimals : 10, g_decimals);
        return;
    }

    // Width and decimals of the picture: digit places before the point, and the point with the
    // digit places after it when there are any; "," takes no place of the number.
    int before = 0, after = 0;
    bool point = false;
    for (char c : pic) {
        if (c == '9' || c == '#') {
            (point ? after : before)++;
        } else if (c == '.' && !point) {
            point = true;
        }
    }
    const int width = before + (after ? after + 1 : 0);

    char body[kBodyCap];
    const int len = width > 0 ? str_body(body, v, after) : 0;

    // Every picture character gives exactly one character of the text.
    const size_t base = out.size();
    out.resize(base + pic.size());
    char* const dst = out.data() + base;
    const size_t size = pic.size();

    if (len < 0 || len > width) {
        // Overflow: every digit and comma place shows "*", the point stays.
        bool seen_point = false;
        for (size_t k = 0; k < size; ++k) {
            const char c = pic[k];
            if (c == '9' || c == '#' || c == ',') {
                dst[k] = '*';
            } else if (c == '.' && !seen_point) {
                seen_point = true;
                dst[k] = '.';
            } else {
                dst[k] = c;
            }
        }
        return;
    }

    // S = STR(v, width, after), read through an index; places past its end read as blanks.
    const int pad = width - len;
    int idx = 0;
    auto next = [&]() -> char {
        const int i = idx++;
        if (i < pad) return ' ';
        if (i < width) return body[i - pad];
        return ' ';
    };
    bool seen_point = false;
    for (size_t k = 0; k < size; ++k) {
        const char c = pic[k];
        switch (c) {
            case '9':
            case '#':
                dst[k] = next();
                break;
            case '.':
                if (seen_point) {
                    dst[k] = c;
                } else {
                    seen_point = true;
                    next();
                    dst[k] = '.';
                }
                break;
            case ',': {
                const char prev = k > 0 ? dst[k - 1] : ' ';
                if (is_digit(prev)) {
                    dst[k] = ',';
                } else if (prev == '-') {
                    // The minus moves onto the comma's place; the place before it takes the
                    // character two places back (a blank).
                    dst[k - 1] = k > 1 ? dst[k - 2] : ' ';
                    dst[k] = '-';
                } else {
                    dst[k] = prev;
                }
                break;
            }
            default:
                dst[k] = c;
                break;
        }
    }
}

std::string TRANSFORM(double v, const std::string& picture) {
    std::string s;
    TRANSFORM_APPEND(s, v, picture);
    return s;
}

std::string TRANSFORM(const std::string& s, const std::string& picture) {
    std::string_view pic = picture;
    std::string_view functions;
    split_functions(pic, functions);
    const bool upper_all = functions.find('!') != std::string_view::npos;

    std::string r;
    if (pic.empty()) {
        r = s;
        if (upper_all)
            for (char& c : r) c = upper_ascii(c);
        return r;
    }
    // Template: "!" upper-cases the next character, "X", "9", "#", "A", "N" take it unchanged,
    // anything else is shown as written. The text ends with the template or the value.
    r.reserve(std::min(pic.size(), s.size()));
    size_t i = 0;
    for (char c : pic) {
        if (i >= s.size()) break;
        switch (c) {
            case '!':
                r += upper_ascii(s[i++]);
                break;
            case 'X':
            case '9':
            case '#':
            case 'A':
            case 'N':
                r += upper_all ? upper_ascii(s[i]) : s[i];
                ++i;
                break;
            default:
                r += c;
                break;
        }
    }
    return r;
}

double sum_r2(const std::vector<double>& a, int first, int last) {
    double s = 0;
    for (int i = first; i <= last; ++i)
        if (i >= 1 && i <= static_cast<int>(a.size())) s += r2(a[i - 1]);
    return r2(s);
}

}  // namespace tlv
