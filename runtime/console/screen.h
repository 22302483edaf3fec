// The in-memory console screen: the one truth everything draws into.
//
// 25 rows x 80 columns; each cell holds a code page 850 byte and a colour
// attribute (see colour.h). The screen also holds the cursor (position and
// shape) and the current colour setting. Backends only show it.
//
// Clipping: text is clipped at the screen edges; after a write the cursor
// stands after the last character written, which at the right edge is
// column 80 (one past the last column: nothing more can be written on that
// row; a backend shows the cursor on column 79). Rows and columns outside the
// screen given to set_pos are clamped to it.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/console/colour.h"

namespace tlv {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;
inline constexpr unsigned char kBell = 0x07;

struct Cell {
    unsigned char ch = ' ';
    unsigned char attr = 0x07;
    bool operator==(const Cell&) const = default;
};

// Characters and colours of a rectangle, restorable to the same rectangle.
struct SavedRegion {
    int top = 0, left = 0, bottom = -1, right = -1;
    std::vector<Cell> cells;  // row by row; cells outside the screen are kept blank
};

// Cursor shapes: 0 none, 1 underline, 2 lower half block, 3 full block,
// 4 upper half block.
enum CursorShape { kCursorNone = 0, kCursorUnderline = 1, kCursorLowerHalf = 2, kCursorBlock = 3, kCursorUpperHalf = 4 };

class Screen {
public:
    Screen();

    const Cell& at(int row, int col) const { return cells_[row][col]; }
    Cell& at(int row, int col) { return cells_[row][col]; }
    // The characters of one row as code page 850 bytes.
    std::string row_text(int row) const;
    // The characters of one row from a column, n characters.
    std::string text_at(int row, int col, int n) const;

    // Blank all cells in the standard colour; cursor to (0, 0).
    void clear();
    // Blank a rectangle (inclusive bounds) in the standard colour.
    void clear_region(int top, int left, int bottom, int right);

    void set_pos(int row, int col);
    int row() const { return row_; }
    int col() const { return col_; }
    static constexpr int max_row() { return kScreenRows - 1; }
    static constexpr int max_col() { return kScreenCols - 1; }

    // Writes the bytes unchanged (a bell byte is written as a character)
    // at (row, col) in a colour pair of the current setting, or in an
    // explicit attribute; the cursor ends after the last character.
    void write_at(int row, int col, std::string_view text, ColourPair pair = ColourPair::Standard);
    void write_attr(int row, int col, std::string_view text, unsigned char attr);
    // Same at the cursor.
    void write(std::string_view text, ColourPair pair = ColourPair::Standard);

    // Draws a box with the frame characters top-left, top, top-right, right,
    // bottom-right, bottom, bottom-left, left and an optional ninth that fills
    // the inside (a frame shorter than eight characters is padded with
    // blanks). A box one row high draws only that row (top-left, top ...,
    // top-right); one column wide: top-left, left ..., bottom-left. A box
    // with bottom < top or right < left draws nothing. The cursor ends at
    // (top + 1, left + 1), clamped to the screen.
    void draw_box(int top, int left, int bottom, int right, std::string_view frame);

    SavedRegion save_region(int top, int left, int bottom, int right) const;
    // Puts the saved cells back into the rectangle given, row by row; the
    // rectangle is normally the one saved: a smaller one takes the top-left
    // part of the saved cells, the rest of a larger one is left unchanged.
    void restore_region(int top, int left, int bottom, int right, const SavedRegion& saved);

    // Scrolls a rectangle up by n rows, blanking the rows brought in with the
    // standard colour.
    void scroll_up(int top, int left, int bottom, int right, int n = 1);

    // Console output: with line_break, first a line break (next row,
    // column 0; on the last row the whole screen scrolls up one row and the
    // cursor stays on it). Then the text at the cursor in the standard colour;
    // bell bytes write nothing. Returns the number of bell bytes met, which
    // the caller sounds.
    int console_out(std::string_view text, bool line_break);

    // Current colour setting.
    const ColourSetting& colours() const { return colours_; }
    // Makes a setting current (see colour.h); returns the previous one as
    // canonical text.
    std::string set_colour(std::string_view setting);
    void set_colours(const ColourSetting& s) { colours_ = s; }

    int cursor_shape() const { return cursor_shape_; }
    // Sets the shape (0-4; other values are ignored); returns the previous.
    int set_cursor_shape(int shape);

    bool operator==(const Screen&) const = default;

private:
    std::array<std::array<Cell, kScreenCols>, kScreenRows> cells_;
    int row_ = 0;
    int col_ = 0;
    int cursor_shape_ = kCursorUnderline;
    ColourSetting colours_;
};

// The screen as 25 lines of exactly 80 UTF-8 characters (trailing blanks
// kept, each line ending in "\n"), then the footer (whole lines, each ending
// in "\n"), then the line "----".
std::string render_screen(const Screen& screen, std::string_view footer = {});

// One row as 80 UTF-8 characters (no line end).
std::string render_row(const Screen& screen, int row);

}  // namespace tlv
