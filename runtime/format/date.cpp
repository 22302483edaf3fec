// Dates: the Julian day number type, today's date, and the date format state with DTOC / CTOD.
//
// A date format is read as fields and literal characters: "yyyy" (four-digit year), "yy" (last two
// digits of the year), "dd" (day), "mm" (month), in either case; every other character is a
// literal. DTOC writes the fields with leading zeros (blanks for the empty date) and copies the
// literals. CTOD reads the text position by position in the same layout: a field holds digits,
// optionally preceded by blanks; the literal places are not checked; text beyond the layout must be
// blank. A text whose fields are all blank is the empty date; anything else that is not a day of
// the calendar also gives the empty date.
#include "runtime/format/format.h"

#include <ctime>
#include <vector>

namespace tlv {

namespace {

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}

enum class Field : char { Literal, Day, Month, Year2, Year4 };

struct Token {
    Field field;
    char literal;
    int width() const {
        switch (field) {
            case Field::Literal: return 1;
            case Field::Year4: return 4;
            default: return 2;
        }
    }
};

struct DateState {
    std::string format;
    std::vector<Token> tokens;
    bool century = false;
    int epoch = 1930;
};

inline bool starts_with_ci(const std::string& s, size_t i, const char* word) {
    for (size_t k = 0; word[k]; ++k) {
        if (i + k >= s.size()) return false;
        char c = s[i + k];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[k]) return false;
    }
    return true;
}

void compile(DateState& st, const std::string& fmt) {
    st.format = fmt;
    st.tokens.clear();
    for (size_t i = 0; i < fmt.size();) {
        if (starts_with_ci(fmt, i, "yyyy")) {
            st.tokens.push_back({Field::Year4, 0});
            i += 4;
        } else if (starts_with_ci(fmt, i, "yy")) {
            st.tokens.push_back({Field::Year2, 0});
            i += 2;
        } else if (starts_with_ci(fmt, i, "dd")) {
            st.tokens.push_back({Field::Day, 0});
            i += 2;
        } else if (starts_with_ci(fmt, i, "mm")) {
            st.tokens.push_back({Field::Month, 0});
            i += 2;
        } else {
            st.tokens.push_back({Field::Literal, fmt[i]});
            i += 1;
        }
    }
    // The century flag: the first run of "y" has four letters or more.
    st.century = false;
    for (size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] == 'y' || fmt[i] == 'Y') {
            size_t j = i;
            while (j < fmt.size() && (fmt[j] == 'y' || fmt[j] == 'Y')) ++j;
            st.century = j - i >= 4;
            break;
        }
    }
}

DateState& state() {
    static DateState st = [] {
        DateState s;
        compile(s, "dd-mm-yy");
        return s;
    }();
    return st;
}

void put_digits(std::string& out, int value, int width) {
    char buf[4];
    for (int i = width - 1; i >= 0; --i) {
        buf[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(buf, static_cast<size_t>(width));
}

}  // namespace

Date Date::from_ymd(int y, int m, int d) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > days_in_month(y, m)) return Date{};
    // Julian day number of a day of the (proleptic) Gregorian calendar.
    long a = (14 - m) / 12;
    long yy = y + 4800 - a;
    long mm = m + 12 * a - 3;
    Date r;
    r.jd = d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
    return r;
}

void Date::ymd(int& y, int& m, int& d) const {
    if (jd == 0) {
        y = m = d = 0;
        return;
    }
    long a = jd + 32044;
    long b = (4 * a + 3) / 146097;
    long c = a - 146097 * b / 4;
    long dd = (4 * c + 3) / 1461;
    long e = c - 1461 * dd / 4;
    long mm = (5 * e + 2) / 153;
    d = static_cast<int>(e - (153 * mm + 2) / 5 + 1);
    m = static_cast<int>(mm + 3 - 12 * (mm / 10));
    y = static_cast<int>(100 * b + dd - 4800 + mm / 10);
}

Date DATE_TODAY() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return Date::from_ymd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

void SET_DATE_FORMAT(const std::string& fmt) { compile(state(), fmt); }
const std::string& DATE_FORMAT() { return state().format; }
bool CENTURY() { return state().century; }

void RESTORE_STANDING_DATE_FORMAT() {
    SET_DATE_FORMAT("ddmmyy");
    SET_DATE_FORMAT(CENTURY() ? "dd-mm-yyyy" : "dd-mm-yy");
}

void SET_EPOCH(int year) { state().epoch = year; }
int EPOCH() { return state().epoch; }

std::string DTOC(Date date) {
    const DateState& st = state();
    int y = 0, m = 0, d = 0;
    date.ymd(y, m, d);
    std::string out;
    out.reserve(st.format.size());
    for (const Token& t : st.tokens) {
        if (t.field == Field::Literal) {
            out += t.literal;
        } else if (date.empty()) {
            out.append(static_cast<size_t>(t.width()), ' ');
        } else {
            int value = t.field == Field::Day     ? d
                        : t.field == Field::Month ? m
                        : t.field == Field::Year2 ? y % 100
                                                  : y;
            put_digits(out, value, t.width());
        }
    }
    return out;
}

Date CTOD(const std::string& s) {
    const DateState& st = state();
    int y = -1, m = -1, d = -1;
    bool any_blank = false, any_digit = false, bad = false;
    size_t pos = 0;
    auto at = [&](size_t i) { return i < s.size() ? s[i] : ' '; };
    for (const Token& t : st.tokens) {
        const size_t w = static_cast<size_t>(t.width());
        if (t.field == Field::Literal) {
            pos += w;
            continue;
        }
        // A field: optional leading blanks, then digits to its end.
        size_t i = 0;
        while (i < w && at(pos + i) == ' ') ++i;
        int value = 0;
        if (i == w) {
            any_blank = true;
        } else {
            any_digit = true;
            for (; i < w; ++i) {
                char c = at(pos + i);
                if (c < '0' || c > '9') {
                    bad = true;
                    break;
                }
                value = value * 10 + (c - '0');
            }
        }
        pos += w;
        switch (t.field) {
            case Field::Day: d = value; break;
            case Field::Month: m = value; break;
            case Field::Year4: y = value; break;
            case Field::Year2: {
                // The hundred-year window starting at the epoch.
                int year = st.epoch - st.epoch % 100 + value;
                if (year < st.epoch) year += 100;
                y = year;
                break;
            }
            case Field::Literal: break;
        }
    }
    for (size_t i = pos; i < s.size(); ++i)
        if (s[i] != ' ') bad = true;
    if (!any_digit && !bad) return Date{};   // a blank date
    if (bad || any_blank || y < 0 || m < 0 || d < 0) return Date{};
    return Date::from_ymd(y, m, d);
}

}  // namespace tlv
