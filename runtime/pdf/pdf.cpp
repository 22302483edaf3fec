/*
 * Turns a printer byte stream into a PDF. sheets_of feeds the bytes through a Feeder that keeps a
 * character grid for the current page and closes it into a Sheet at a form feed or when the form
 * length is reached; ESC C changes that length. render draws each sheet as one A4 page in a
 * monospace font scaled to fit, using cairo functions looked up once per process through dlopen,
 * and collects the output in a string. write_file renders first and only then replaces the target
 * file.
 */
#include "runtime/pdf/pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <dlfcn.h>

#include <algorithm>
#include <type_traits>

#include "runtime/console/cp850.h"
#include "runtime/platform/platform.h"

namespace tlv::pdf {

// The longest line in bytes, which is also its column count, as code page 850 uses one byte per
// character.
int Sheet::width() const {
    size_t w = 0;
    for (const std::string& l : lines) w = std::max(w, l.size());
    return static_cast<int>(w);
}

// ---------------------------------------------------------------- sheets

namespace {

void rtrim(std::string& s) {
    const size_t b = s.find_last_not_of(' ');
    s.erase(b == std::string::npos ? 0 : b + 1);
}

class Feeder {
public:
    // A form length of 0 or less means 66 lines.
    explicit Feeder(int form_length) : form_(form_length > 0 ? form_length : 66) {}

    void put(char ch) {
        // The grid grows on demand; a blank still pads the line but does not mark the page
        // printed, so a page of only blanks and line feeds is never emitted.
        if (row_ >= static_cast<int>(cur_.size())) cur_.resize(static_cast<size_t>(row_) + 1);
        std::string& line = cur_[static_cast<size_t>(row_)];
        // A later character at the same place overstrikes an earlier one; a blank never erases,
        // since only non-blanks are written.
        if (col_ >= static_cast<int>(line.size())) line.resize(static_cast<size_t>(col_) + 1, ' ');
        if (ch != ' ') {
            line[static_cast<size_t>(col_)] = ch;
            printed_ = true;
        }
        ++col_;
    }
    void carriage_return() { col_ = 0; }
    void line_feed() {
        col_ = 0;   // the printer's CR LF; a lone LF is taken the same way
        // With form 66, the 66th line feed brings row to 66 and closes the page, so the next text
        // starts a new page at row 0.
        if (++row_ >= form_) eject();
    }
    // A page with nothing printed is dropped, so a form feed right after an automatic eject adds
    // no blank sheet.
    void eject() {
        if (printed_) {
            Sheet s;
            s.form_length = form_;
            s.lines = std::move(cur_);
            for (std::string& l : s.lines) rtrim(l);
            while (!s.lines.empty() && s.lines.back().empty()) s.lines.pop_back();
            sheets_.push_back(std::move(s));
        }
        cur_.clear();
        printed_ = false;
        row_ = col_ = 0;
    }
    void set_form(int n) {
        // The new length applies to the current page too; if the row is already past it, the next
        // line feed ejects.
        if (n > 0) form_ = n;
    }
    // Flushes the last page and moves the sheets out, so it is meant to be called once.
    std::vector<Sheet> done() {
        eject();
        return std::move(sheets_);
    }

private:
    int form_;
    int row_ = 0, col_ = 0;
    bool printed_ = false;
    std::vector<std::string> cur_;
    std::vector<Sheet> sheets_;
};

}  // namespace

std::vector<Sheet> sheets_of(std::string_view bytes, int form_length) {
    Feeder f(form_length);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        switch (b) {
            case 0x0d: f.carriage_return(); break;
            case 0x0a: f.line_feed(); break;
            case 0x0c: f.eject(); break;
            // ESC C n sets the form length to n lines (0 is ignored by set_form); any other escape
            // drops only the byte after ESC, and an ESC C at the very end drops just the C.
            case 0x1b:
                if (i + 2 < bytes.size() && bytes[i + 1] == 'C') {
                    f.set_form(static_cast<unsigned char>(bytes[i + 2]));
                    i += 2;
                } else {
                    ++i;
                }
                break;
            default:
                // Other bytes below 32 and DEL are dropped; bytes 128-255 are kept as code page
                // 850 characters.
                if (b >= 32 && b != 0x7f) f.put(static_cast<char>(b));
                break;
        }
    }
    return f.done();
}

// ---------------------------------------------------------------- the PDF library

namespace {

// ok is true only when every required function was found; pdf_set_metadata is optional and may
// stay null.
struct Cairo {
    decltype(&cairo_pdf_surface_create_for_stream) pdf_create = nullptr;
    decltype(&cairo_pdf_surface_set_size) pdf_set_size = nullptr;
    decltype(&cairo_pdf_surface_set_metadata) pdf_set_metadata = nullptr;   // optional (cairo 1.16)
    decltype(&cairo_surface_status) surface_status = nullptr;
    decltype(&cairo_surface_finish) surface_finish = nullptr;
    decltype(&cairo_surface_destroy) surface_destroy = nullptr;
    decltype(&cairo_create) create = nullptr;
    decltype(&cairo_destroy) destroy = nullptr;
    decltype(&cairo_status) status = nullptr;
    decltype(&cairo_status_to_string) status_text = nullptr;
    decltype(&cairo_select_font_face) select_font = nullptr;
    decltype(&cairo_set_font_size) set_font_size = nullptr;
    decltype(&cairo_set_source_rgb) set_rgb = nullptr;
    decltype(&cairo_move_to) move_to = nullptr;
    decltype(&cairo_show_text) show_text = nullptr;
    decltype(&cairo_show_page) show_page = nullptr;
    bool ok = false;
};

const Cairo& cairo() {
    // A function-local static, built once on first use; the library handle is never closed, so the
    // pointers stay valid for the process.
    static const Cairo lib = [] {
        Cairo c;
        void* h = nullptr;
        for (const char* name : {"libcairo.so.2", "libcairo.so"})
            if ((h = ::dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
        if (!h) return c;
        auto sym = [h](auto& f, const char* name) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(::dlsym(h, name));
            return f != nullptr;
        };
        // Looked up before the chain so its absence cannot affect ok; the && chain stops at the
        // first missing symbol, leaving the rest null.
        sym(c.pdf_set_metadata, "cairo_pdf_surface_set_metadata");
        c.ok = sym(c.pdf_create, "cairo_pdf_surface_create_for_stream") &&
               sym(c.pdf_set_size, "cairo_pdf_surface_set_size") && sym(c.surface_status, "cairo_surface_status") &&
               sym(c.surface_finish, "cairo_surface_finish") && sym(c.surface_destroy, "cairo_surface_destroy") &&
               sym(c.create, "cairo_create") && sym(c.destroy, "cairo_destroy") && sym(c.status, "cairo_status") &&
               sym(c.status_text, "cairo_status_to_string") && sym(c.select_font, "cairo_select_font_face") &&
               sym(c.set_font_size, "cairo_set_font_size") && sym(c.set_rgb, "cairo_set_source_rgb") &&
               sym(c.move_to, "cairo_move_to") && sym(c.show_text, "cairo_show_text") &&
               sym(c.show_page, "cairo_show_page");
        return c;
    }();
    return lib;
}

constexpr double kA4Short = 595.276;    // points (210 mm)
constexpr double kA4Long = 841.890;     // points (297 mm)
constexpr double kMargin = 36.0;        // points (1.27 cm)
// Column width is kAdvance times the font size: 80 columns at 10 points take 481.7 points, within
// the 523.3 between margins.
constexpr double kAdvance = 0.6021;     // DejaVu Sans Mono: advance of every glyph, in ems
constexpr double kLineSpacing = 1.17;   // line height in ems
constexpr double kMaxFontSize = 10.0;   // points
constexpr const char* kFont = "DejaVu Sans Mono";

// Cairo's write callback: every chunk is appended to the std::string passed as closure, and
// success is always reported.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The characters of a line as UTF-8; the control bytes were left out of the sheet already.
std::string utf8_line(const std::string& cp850) {
    std::string out;
    out.reserve(cp850.size() + 16);
    for (char ch : cp850) append_utf8(out, cp850_to_unicode(static_cast<unsigned char>(ch)));
    return out;
}

}  // namespace

bool available(std::string* why) {
    if (cairo().ok) return true;
    if (why) *why = "no PDF library (libcairo.so.2)";
    return false;
}

bool render(const std::vector<Sheet>& sheets, const std::string& title, std::string& pdf_bytes, std::string* why) {
    const Cairo& c = cairo();
    pdf_bytes.clear();
    if (!available(why)) return false;
    cairo_surface_t* surface = c.pdf_create(append_bytes, &pdf_bytes, kA4Short, kA4Long);
    cairo_t* cr = c.create(surface);
    if (c.pdf_set_metadata && !title.empty())
        c.pdf_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, utf8_line(title).c_str());
    c.select_font(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    c.set_rgb(cr, 0, 0, 0);
    for (const Sheet& s : sheets) {
        // Pages are laid out for at least 80 columns and at least the form length in rows, so
        // short pages of one form get the same font size.
        const int columns = std::max(80, s.width());
        const int rows = std::max({s.form_length, static_cast<int>(s.lines.size()), 1});
        // An 80-by-66 sheet stays portrait at min(10, 10.86, 9.97) = 9.97 points; a 132-column
        // sheet turns landscape at min(10, 9.69, 6.78) = 6.78 points.
        const bool landscape = s.width() > 80;
        const double page_w = landscape ? kA4Long : kA4Short, page_h = landscape ? kA4Short : kA4Long;
        c.pdf_set_size(surface, page_w, page_h);
        const double size = std::min({kMaxFontSize, (page_w - 2 * kMargin) / (columns * kAdvance),
                                      (page_h - 2 * kMargin) / (rows * kLineSpacing)});
        const double line = size * kLineSpacing;
        c.set_font_size(cr, size);
        for (size_t i = 0; i < s.lines.size(); ++i) {
            if (s.lines[i].empty()) continue;
            // The first baseline lies one font size below the top margin; empty lines are skipped
            // but keep their slot, as y comes from the index.
            c.move_to(cr, kMargin, kMargin + size + line * static_cast<double>(i));
            c.show_text(cr, utf8_line(s.lines[i]).c_str());
        }
        c.show_page(cr);
    }
    // Cairo keeps the first error in the context, so one check after drawing covers all drawing
    // calls.
    cairo_status_t st = c.status(cr);
    c.destroy(cr);
    c.surface_finish(surface);
    // Finishing flushes the remaining output through append_bytes, so the surface status is read
    // only after it.
    if (st == CAIRO_STATUS_SUCCESS) st = c.surface_status(surface);
    c.surface_destroy(surface);
    if (st != CAIRO_STATUS_SUCCESS) {
        if (why) *why = c.status_text(st);
        // On failure the bytes are cleared, so a caller never sees a partial PDF.
        pdf_bytes.clear();
        return false;
    }
    return true;
}

bool write_file(const std::string& host_path, const std::vector<Sheet>& sheets, const std::string& title,
                std::string* why) {
    std::string bytes;
    if (!render(sheets, title, bytes, why)) return false;
    // The whole PDF exists before the file is touched; a render failure leaves the target as it
    // was.
    if (platform::replace_file(host_path, bytes)) return true;
    if (why) *why = "cannot write " + host_path;
    return false;
}

}  // namespace tlv::pdf
