/*
 * Turns tables of fields into either fixed-width record text or output-device writes. The builders
 * fill in Fields. record_text encodes one value per kind into exactly `width` characters, and
 * write_record concatenates these and reports where numbers overflowed. device_value and
 * device_text decide what a field shows on the device, and write_device places each field with
 * DEVPOS/DEVOUT. write_lines walks the blocks of a DevicePage through a LineOutput, consuming
 * captions of hidden blocks, splitting captions around figures in print files, and keeping
 * screenful pauses.
 */
#include "pages/page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "runtime/device/device.h"
#include "runtime/format/trim.h"

namespace tlv::pages {

namespace {

Field make(Kind k, int width, std::function<Value()> source, int row, int col) {
    Field f;
    f.kind = k;
    f.width = width;
    f.source = std::move(source);
    f.row = row;
    f.col = col;
    return f;
}

double as_number(const Value& v) {
    if (const double* d = std::get_if<double>(&v)) return *d;
    // A string is parsed with VAL; an empty value or a Date counts as 0.
    if (const std::string* s = std::get_if<std::string>(&v)) return VAL(*s);
    return 0.0;
}

std::string as_text(const Value& v) {
    if (const std::string* s = std::get_if<std::string>(&v)) return *s;
    if (const double* d = std::get_if<double>(&v)) return STR(*d);
    return std::string();
}

// A whole number zero-padded to the width; a negative one as "N" and width - 1 digits.
std::string padded(long long n, int width, bool* fits = nullptr) {
    const bool negative = n < 0;
    // Negating n + 1 and then adding 1 avoids overflow at the most negative value; for n = -5 this
    // gives 4 + 1 = 5.
    const unsigned long long a = negative ? static_cast<unsigned long long>(-(n + 1)) + 1 : static_cast<unsigned long long>(n);
    std::string digits = std::to_string(a);
    const int room = negative ? width - 1 : width;
    if (static_cast<int>(digits.size()) > room) {
        // For example, 123456 in width 5 gives "99999", and -1234 in width 4 (room 3) gives
        // "N999"; fits is then false.
        digits = std::string(room, '9');   // never longer than its width
        if (fits) *fits = false;
    }
    std::string out = negative ? "N" : "";
    // For example, 42 in width 6 gives "000042", and -42 gives "N00042".
    out += std::string(room - digits.size(), '0');
    return out + digits;
}

std::string fitted(std::string s, int width) {
    // resize pads with blanks or cuts: "ab" in width 4 gives "ab  ".
    s.resize(static_cast<size_t>(width), ' ');
    return s;
}

std::string date_in(Date d, const std::string& format) {
    if (d.empty()) return std::string(format.size(), ' ');
    int y, m, dd;
    d.ymd(y, m, dd);
    std::string out;
    for (size_t i = 0; i < format.size();) {
        auto run = [&](char c) {
            size_t j = i;
            while (j < format.size() && (format[j] | 0x20) == c) ++j;
            return j - i;
        };
        const char c = static_cast<char>(format[i] | 0x20);
        char buf[8];
        // Only runs of exactly two d or m and four or two y are codes; anything else is copied one
        // character at a time, so "ddd" gives "d" and then the day.
        if (c == 'd' && run('d') == 2) {
            std::snprintf(buf, sizeof buf, "%02d", dd);
            out += buf, i += 2;
        } else if (c == 'm' && run('m') == 2) {
            std::snprintf(buf, sizeof buf, "%02d", m);
            out += buf, i += 2;
        } else if (c == 'y' && run('y') == 4) {
            std::snprintf(buf, sizeof buf, "%04d", y);
            out += buf, i += 4;
        } else if (c == 'y' && run('y') == 2) {
            std::snprintf(buf, sizeof buf, "%02d", y % 100);
            out += buf, i += 2;
        } else {
            out += format[i++];
        }
    }
    return out;
}

}  // namespace

Field amount(int width, std::function<Value()> source, int row, int col) {
    return make(Kind::Amount, width, std::move(source), row, col);
}
Field number(int width, std::function<Value()> source, int row, int col, const char* picture) {
    Field f = make(Kind::Number, width, std::move(source), row, col);
    f.picture = picture;
    return f;
}
Field text(int width, std::function<Value()> source, int row, int col) {
    return make(Kind::Text, width, std::move(source), row, col);
}
Field date(int width, std::function<Value()> source, std::string format, int row, int col) {
    Field f = make(Kind::Date, width, std::move(source), row, col);
    f.constant = std::move(format);
    return f;
}
Field constant(std::string text, int width, int row, int col) {
    // A constant given with width 0 takes the length of its text.
    Field f = make(Kind::Constant, width ? width : static_cast<int>(text.size()), {}, row, col);
    f.constant = std::move(text);
    return f;
}
// These kinds get row -1, so write_device skips them and they only fill record positions.
Field zeros(int width) { return make(Kind::Zeros, width, {}, -1, -1); }
Field blanks(int width) { return make(Kind::Blanks, width, {}, -1, -1); }
Field indicator(std::function<Value()> source, int width) { return make(Kind::Indicator, width, std::move(source), -1, -1); }
Field zero_padded(int width, std::function<Value()> source, int pad) {
    Field f = make(Kind::ZeroPadded, width, std::move(source), -1, -1);
    f.pad = pad;
    return f;
}

std::string page_amount(double v) {
    return TRANSFORM(v, v > 99999999.99 || v < -9999999.99 ? "999999,999.99" : "99,999,999.99");
}

std::string record_text(const Field& f, const Value& v, const std::function<std::string(const std::string&)>& filter,
                        bool* fits) {
    switch (f.kind) {
        // The value is rounded to two decimals and then to cents: 12.5 in width 8 gives
        // "00001250", and -3.2 in width 6 gives "N00320".
        case Kind::Amount: return padded(std::llround(r2(as_number(v)) * 100.0), f.width, fits);
        case Kind::Number: return padded(std::llround(as_number(v)), f.width, fits);
        case Kind::Text: {
            const std::string t = filter ? filter(as_text(v)) : as_text(v);
            return fitted(ALLTRIM(t), f.width);
        }
        case Kind::Date: {
            const Date* d = std::get_if<Date>(&v);
            // A value that is not a Date is written as the empty date, that is, blanks.
            return fitted(date_in(d ? *d : Date{}, f.constant.empty() ? "ddmmyyyy" : f.constant), f.width);
        }
        case Kind::Constant: return fitted(f.constant, f.width);
        case Kind::Zeros: return std::string(f.width, '0');
        case Kind::Blanks: return std::string(f.width, ' ');
        case Kind::Indicator: return fitted(as_text(v), f.width);
        case Kind::ZeroPadded: {
            std::string t;
            for (char c : as_text(v))
                if (c != ' ') t += c;
            if (filter) t = filter(t);
            // Blanks are removed again after the filter, since its output may contain them.
            t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
            if (t.empty()) return std::string(f.width, ' ');
            // A pad that is not between 0 and the width means the width. With width 8 and pad 5,
            // "123" gives "00123   " and "1234567" gives "12345   ".
            const int pad = f.pad > 0 && f.pad < f.width ? f.pad : f.width;
            if (static_cast<int>(t.size()) >= pad) return fitted(t.substr(0, static_cast<size_t>(pad)), f.width);
            return fitted(std::string(static_cast<size_t>(pad) - t.size(), '0') + t, f.width);
        }
    }
    return std::string(f.width, ' ');
}

void write_record(const std::vector<Field>& page, std::string& record,
                  const std::function<std::string(const std::string&)>& filter, std::vector<Overflow>* overflows) {
    for (const Field& f : page) {
        bool fits = true;
        // The record length before appending is where this field starts.
        const size_t at = record.size();
        // A field without a source gets an empty value, which reads as zero or blank.
        record += record_text(f, f.source ? f.source() : Value{}, filter, &fits);
        if (!fits && overflows) overflows->push_back({at, &f});
    }
}

int record_width(const std::vector<Field>& page) {
    int w = 0;
    for (const Field& f : page) w += f.width;
    return w;
}

Value device_value(const Field& f) {
    const Value v = f.source ? f.source() : Value{};
    switch (f.kind) {
        case Kind::Amount: {
            const double x = r2(as_number(v));
            if (x != 0) return x;
            // A zero total becomes a non-empty text, so device_text and write_line keep it.
            if (f.shows_zero) return std::string(12, ' ') + "0";
            return Value{};
        }
        case Kind::Number: {
            const double x = as_number(v);
            if (x == 0) return Value{};
            // A zero number shows nothing; otherwise the picture is used, or STR at the field's
            // width.
            return f.picture ? TRANSFORM(x, f.picture) : STR(x, f.width);
        }
        case Kind::Text: {
            const std::string t = as_text(v);
            if (EMPTY(t)) return Value{};
            return t;
        }
        case Kind::Date: {
            if (const Date* d = std::get_if<Date>(&v); d && !d->empty()) return DTOC(*d);
            return Value{};
        }
        case Kind::Constant: return f.constant;
        case Kind::Indicator:
        case Kind::ZeroPadded: {
            const std::string t = as_text(v);
            if (EMPTY(t)) return Value{};
            return t;
        }
        case Kind::Zeros:
        case Kind::Blanks: break;
    }
    return Value{};
}

std::string device_text(const Value& v) {
    // A double is drawn with page_amount; zero draws nothing.
    if (const double* d = std::get_if<double>(&v)) return *d != 0 ? page_amount(*d) : std::string();
    if (const std::string* s = std::get_if<std::string>(&v)) return EMPTY(*s) ? std::string() : *s;
    return std::string();
}

int device_column(const Value& v, int col, bool file) {
    // Example: in a print file an amount at column 70 is written at 66, while a text stays at 70.
    return file && std::holds_alternative<double>(v) && col > kFileAmountColumn ? kFileAmountColumn : col;
}

void write_device(const std::vector<Field>& page, int row0, const std::function<std::string(const std::string&)>& filter) {
    for (const Field& f : page) {
        if (f.row < 0) continue;
        const Value v = device_value(f);
        std::string out = device_text(v);
        if (out.empty()) continue;
        // The filter touches only Text fields, after the empty check.
        if (f.kind == Kind::Text && filter) out = filter(out);
        DEVPOS(row0 + f.row, f.col);
        DEVOUT(out);
    }
}

namespace {

struct Figure {
    int col;
    Value value;
    int width;
};

// Figures whose text is empty are dropped; width is the length of the drawn text, which is used to
// find where the caption resumes.
void write_line(const Line& l, LineOutput& out) {
    std::vector<Figure> figures;
    for (const Field& f : l.fields) {
        Value v = device_value(f);
        const std::string t = device_text(v);
        if (t.empty()) continue;
        figures.push_back({device_column(v, f.col, out.file()), std::move(v), static_cast<int>(t.size())});
    }
    bool first = true;
    // Only the first put carries the labels and advance, so each line consumes its captions and
    // moves down once.
    auto put = [&](int col, const Value& v, int from, int length) {
        out.put(first ? l.labels : 0, first ? l.advance : 0, col, v, from, length);
        first = false;
    };
    if (!out.file() || l.labels == 0) {
        // A line with no figures still makes one put, so its caption and advance happen.
        if (figures.empty()) put(0, Value{}, 0, 0);
        for (const Figure& f : figures) put(f.col, f.value, 0, 0);
        return;
    }
    // A print file: the caption in the parts between the figures, left to right.
    std::stable_sort(figures.begin(), figures.end(), [](const Figure& a, const Figure& b) { return a.col < b.col; });
    int next = 1;
    for (const Figure& f : figures) {
        put(f.col, f.value, next, f.col - next);
        // max keeps overlapping figures from moving the caption start backwards.
        next = std::max(next, f.col + f.width);
    }
    if (first || next <= kCaptionWidth) put(0, Value{}, next, kCaptionWidth + 1 - next);
}

}  // namespace

bool write_lines(const DevicePage& page, LineOutput& out) {
    bool written = false;   // lines written since the last pause
    for (const Block& b : page) {
        // An empty condition means the block is always shown.
        if (b.shown && !b.shown()) {
            int labels = 0, rows = 0;
            bool pause = false;
            for (const Line& l : b.lines) {
                labels += l.labels;
                rows += l.advance;
                pause = pause || l.pause;
            }
            // A hidden block's captions are consumed; its rows are left blank only when keep_place
            // is set.
            out.pass(labels, b.keep_place ? rows : 0);
            // A pause inside a hidden block ends a screenful only when lines were written since
            // the last pause, so no empty screenful appears.
            if (pause && written) {
                if (out.pause()) return false;
                written = false;
            }
            continue;
        }
        for (const Line& l : b.lines) {
            write_line(l, out);
            written = true;
            if (l.pause) {
                if (out.pause()) return false;
                written = false;
            }
        }
    }
    // Lines written after the last pause get a closing pause.
    if (written && out.pause()) return false;
    return true;
}

// The value is captured by the closure; row 0 is used because a Line's fields are placed only by
// column.
Field amount_at(int col, double v) { return amount(0, [v] { return Value{v}; }, 0, col); }
Field total_at(int col, double v) {
    Field f = amount_at(col, v);
    f.shows_zero = true;
    return f;
}
Field text_at(int col, std::string s) { return text(0, [s = std::move(s)] { return Value{s}; }, 0, col); }

}  // namespace tlv::pages
