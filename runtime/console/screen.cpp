/*
 * Implements the 25x80 cell grid that drawing targets, with cursor position, cursor shape and
 * colour setting. Writes, boxes, clears and scrolls clip against the grid; write and console_out
 * go through write_at and write_attr, so every text path shares one clipping rule. A colour pair
 * is turned into an attribute through the current ColourSetting when it is written, so a later
 * set_colour does not recolour cells already on the screen. render_row and render_screen map each
 * cell byte through cp850_glyph to UTF-8 text.
 */
#include "runtime/console/screen.h"

#include <algorithm>

#include "runtime/console/cp850.h"

namespace tlv {
namespace {

bool row_on_screen(int row) { return row >= 0 && row < kScreenRows; }

}  // namespace

Screen::Screen() { clear(); }

std::string Screen::row_text(int row) const { return text_at(row, 0, kScreenCols); }

std::string Screen::text_at(int row, int col, int n) const {
    std::string out;
    if (!row_on_screen(row)) return out;
    // Columns are clipped to 0..79, so text_at(0, 75, 10) gives 5 characters, and an off-screen
    // row gives an empty string.
    for (int c = std::max(col, 0); c < std::min(col + n, kScreenCols); ++c) out += static_cast<char>(cells_[row][c].ch);
    return out;
}

void Screen::clear() {
    // Blank cells take the attribute the current setting gives to the standard pair.
    const Cell blank{' ', colours_[ColourPair::Standard]};
    for (auto& r : cells_) r.fill(blank);
    row_ = 0;
    col_ = 0;
}

void Screen::clear_region(int top, int left, int bottom, int right) {
    const Cell blank{' ', colours_[ColourPair::Standard]};
    for (int r = std::max(top, 0); r <= std::min(bottom, kScreenRows - 1); ++r)
        for (int c = std::max(left, 0); c <= std::min(right, kScreenCols - 1); ++c) cells_[r][c] = blank;
}

void Screen::set_pos(int row, int col) {
    row_ = std::clamp(row, 0, kScreenRows - 1);
    col_ = std::clamp(col, 0, kScreenCols - 1);
}

void Screen::write_attr(int row, int col, std::string_view text, unsigned char attr) {
    if (row_on_screen(row)) {
        for (size_t i = 0; i < text.size(); ++i) {
            // The column is computed in long so col plus a long text cannot overflow int;
            // characters left of column 0 are skipped, not shifted.
            const long c = col + static_cast<long>(i);
            if (c >= kScreenCols) break;
            if (c >= 0) cells_[row][c] = Cell{static_cast<unsigned char>(text[i]), attr};
        }
    }
    // The cursor moves even when the row is off screen, and its column may reach kScreenCols.
    // Example: "abc" at column 78 stores 'a' and 'b' at 78 and 79 and leaves the cursor at 80.
    row_ = std::clamp(row, 0, kScreenRows - 1);
    col_ = static_cast<int>(std::clamp<long>(col + static_cast<long>(text.size()), 0, kScreenCols));
}

void Screen::write_at(int row, int col, std::string_view text, ColourPair pair) {
    write_attr(row, col, text, colours_[pair]);
}

// With the cursor at column 80 every character falls past the edge, so nothing is stored and the
// cursor stays at 80.
void Screen::write(std::string_view text, ColourPair pair) { write_at(row_, col_, text, pair); }

void Screen::draw_box(int top, int left, int bottom, int right, std::string_view frame) {
    if (bottom < top || right < left) return;
    auto f = [&](size_t i) { return i < frame.size() ? static_cast<unsigned char>(frame[i]) : ' '; };
    const unsigned char tl = f(0), t = f(1), tr = f(2), r = f(3), br = f(4), b = f(5), bl = f(6), l = f(7);
    // Without a ninth character the inside cells keep what they held.
    const bool fill = frame.size() >= 9;
    const unsigned char inside = f(8);
    const unsigned char attr = colours_[ColourPair::Standard];
    auto put = [&](int row, int col, unsigned char ch) {
        if (row_on_screen(row) && col >= 0 && col < kScreenCols) cells_[row][col] = Cell{ch, attr};
    };
    for (int row = top; row <= bottom; ++row) {
        for (int col = left; col <= right; ++col) {
            unsigned char ch;
            // Row tests come before column tests, which is what gives one-row and one-column boxes
            // their top-left/top-right and top-left/bottom-left ends.
            const bool first_row = row == top, last_row = row == bottom;
            const bool first_col = col == left, last_col = col == right;
            if (first_row) {
                ch = first_col ? tl : last_col ? tr : t;
            } else if (last_row) {
                ch = first_col ? bl : last_col ? br : b;
            } else if (first_col) {
                ch = l;
            } else if (last_col) {
                ch = r;
            } else {
                if (!fill) continue;
                ch = inside;
            }
            put(row, col, ch);
        }
    }
    row_ = std::clamp(top + 1, 0, kScreenRows - 1);
    col_ = std::clamp(left + 1, 0, kScreenCols - 1);
}

SavedRegion Screen::save_region(int top, int left, int bottom, int right) const {
    SavedRegion s{top, left, bottom, right, {}};
    if (bottom < top || right < left) return s;
    s.cells.reserve(static_cast<size_t>(bottom - top + 1) * (right - left + 1));
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            s.cells.push_back(row_on_screen(r) && c >= 0 && c < kScreenCols ? cells_[r][c] : Cell{});
    return s;
}

void Screen::restore_region(int top, int left, int bottom, int right, const SavedRegion& saved) {
    const int saved_width = saved.right - saved.left + 1;
    const int saved_height = saved.bottom - saved.top + 1;
    // Width and height come from the saved bounds, which index the cells; the target rectangle
    // only limits how much is copied. Example: a 3x4 saved region restored into a 2x10 rectangle
    // copies 2 rows of 4 cells.
    if (saved_width <= 0 || saved_height <= 0) return;
    const int height = std::min(bottom - top + 1, saved_height);
    const int width = std::min(right - left + 1, saved_width);
    for (int dr = 0; dr < height; ++dr) {
        const int r = top + dr;
        if (!row_on_screen(r)) continue;
        for (int dc = 0; dc < width; ++dc) {
            const int c = left + dc;
            if (c < 0 || c >= kScreenCols) continue;
            // The index uses the saved width, so each target row takes its matching saved row even
            // when fewer columns are copied.
            cells_[r][c] = saved.cells[static_cast<size_t>(dr) * saved_width + dc];
        }
    }
}

void Screen::scroll_up(int top, int left, int bottom, int right, int n) {
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, kScreenRows - 1);
    right = std::min(right, kScreenCols - 1);
    if (bottom < top || right < left || n <= 0) return;
    const Cell blank{' ', colours_[ColourPair::Standard]};
    for (int r = top; r <= bottom; ++r) {
        // Rows are filled top to bottom, each from the row n below, so every source is read before
        // it is overwritten; rows whose source lies past the bottom turn blank, and an n larger
        // than the height blanks the whole rectangle.
        const int from = r + n;
        for (int c = left; c <= right; ++c) cells_[r][c] = from <= bottom ? cells_[from][c] : blank;
    }
}

int Screen::console_out(std::string_view text, bool line_break) {
    if (line_break) {
        if (row_ >= kScreenRows - 1) {
            scroll_up(0, 0, kScreenRows - 1, kScreenCols - 1, 1);
            row_ = kScreenRows - 1;
        } else {
            ++row_;
        }
        col_ = 0;
    }
    int bells = 0;
    size_t start = 0;
    // The text is split at each bell byte and the pieces between are written; bells are only
    // counted. Example: "a\x07\x07b" writes "a", counts 2, writes "b". A text ending in a bell
    // stops with an empty last piece.
    while (start <= text.size()) {
        const size_t bell = text.find(static_cast<char>(kBell), start);
        const auto piece = text.substr(start, bell == std::string_view::npos ? std::string_view::npos : bell - start);
        if (!piece.empty()) write(piece);
        if (bell == std::string_view::npos) break;
        ++bells;
        start = bell + 1;
    }
    return bells;
}

std::string Screen::set_colour(std::string_view setting) {
    // The previous setting is captured as text before parse_colour_setting replaces it.
    std::string previous = colours_.text();
    colours_ = parse_colour_setting(setting);
    return previous;
}

int Screen::set_cursor_shape(int shape) {
    const int previous = cursor_shape_;
    if (shape >= kCursorNone && shape <= kCursorUpperHalf) cursor_shape_ = shape;
    return previous;
}

std::string render_row(const Screen& screen, int row) {
    std::string out;
    out.reserve(kScreenCols * 3);
    for (int c = 0; c < kScreenCols; ++c) append_utf8(out, cp850_glyph(screen.at(row, c).ch));
    return out;
}

std::string render_screen(const Screen& screen, std::string_view footer) {
    std::string out;
    out.reserve(kScreenRows * (kScreenCols * 3 + 1) + footer.size() + 5);
    for (int r = 0; r < kScreenRows; ++r) {
        out += render_row(screen, r);
        out += '\n';
    }
    out += footer;
    // The closing line is appended even when the footer is empty.
    out += "----\n";
    return out;
}

}  // namespace tlv
