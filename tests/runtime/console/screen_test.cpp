/*
 * Tests Screen, the 25 by 80 grid of character and colour cells with a cursor. It covers line
 * output with scrolling and bell bytes, positioned writes with clipping, colour pairs, clearing,
 * box drawing, saving and restoring rectangles, cursor shape and position, and rendering as text.
 * Most cases build a screen, act on it, and compare cells against an untouched copy.
 */
#include "runtime/console/screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/console/cp850.h"

namespace tlv {
namespace {

// A screen whose every cell differs from its neighbours in character and
// colour, so a misplaced or missing cell shows.
Screen patterned() {
    Screen s;
    for (int r = 0; r < kScreenRows; ++r)
        for (int c = 0; c < kScreenCols; ++c)
            s.at(r, c) = Cell{static_cast<unsigned char>('A' + (r * 7 + c) % 26), static_cast<unsigned char>((r * 3 + c) % 256)};
    return s;
}

std::string line79(int i) {
    // Padded with letters shifted by i up to 79 characters, one short of a row, so each line is
    // distinct and fits without wrapping.
    std::string s = "line " + std::to_string(i) + " ";
    while (s.size() < 79) s += static_cast<char>('a' + (s.size() + i) % 26);
    return s;
}

TEST(ScreenLineOutput, TwentyThreeLinesFromTheLastRowPutTheFirstOnRowTwo) {
    Screen s;
    s.write_at(23, 0, "was row 23");
    s.write_at(24, 0, "was row 24");
    s.set_colour("N/W");
    s.set_pos(24, 10);
    // Each call with true starts a new line first, and from row 24 that scrolls the screen up one
    // row; 0 means no bell bytes were met.
    for (int i = 1; i <= 23; ++i) EXPECT_EQ(s.console_out(line79(i), true), 0);
    for (int i = 1; i <= 23; ++i) EXPECT_EQ(s.row_text(i + 1), line79(i) + " ") << "line " << i;
    EXPECT_EQ(s.text_at(0, 0, 10), "was row 23");
    EXPECT_EQ(s.text_at(1, 0, 10), "was row 24");
    // The rows brought in by scrolling are blanked in the standard colour.
    EXPECT_EQ(s.at(24, 79), (Cell{' ', 0x70}));
    EXPECT_EQ(s.at(0, 50), (Cell{' ', 0x07}));
    EXPECT_EQ(s.row(), 24);
    EXPECT_EQ(s.col(), 79);
}

TEST(ScreenLineOutput, BreaksLineFirstAndSkipsBellBytes) {
    Screen s;
    s.set_pos(5, 30);
    // The return value counts the bell bytes, which take no cell. The line break moves "ABC" from
    // 5,30 to the start of row 6.
    EXPECT_EQ(s.console_out("AB\aC\a", true), 2);
    EXPECT_EQ(s.text_at(6, 0, 4), "ABC ");
    EXPECT_EQ(s.row(), 6);
    EXPECT_EQ(s.col(), 3);
    // Without the line break, a lone bell neither writes nor moves the cursor.
    EXPECT_EQ(s.console_out("\a", false), 1);
    EXPECT_EQ(s.col(), 3);
    EXPECT_EQ(s.console_out("D", false), 0);
    EXPECT_EQ(s.text_at(6, 0, 5), "ABCD ");
    EXPECT_EQ(s.text_at(5, 30, 1), " ");
}

TEST(ScreenWrite, PositionsClipsAndMovesTheCursor) {
    struct Case {
        int row, col;
        std::string text;
        int cursor_row, cursor_col;
        std::vector<std::pair<int, std::string>> rows;  // expected (row, text from column 0) after the write
    };
    const std::string blank(80, ' ');
    // The cursor may end at column 80, one past the last, and a negative column drops the cells
    // left of 0. Row 25 writes nothing, but the cursor is put on row 24 and still advances by the
    // text length. A bell byte is stored as a cell here, unlike in console_out.
    const Case cases[] = {
        {5, 10, "hola", 5, 14, {{5, std::string(10, ' ') + "hola" + std::string(66, ' ')}}},
        {3, 75, "ABCDEFGH", 3, 80, {{3, std::string(75, ' ') + "ABCDE"}, {4, blank}}},
        {3, -2, "XYZ", 3, 1, {{3, "Z" + std::string(79, ' ')}}},
        {25, 0, "out", 24, 3, {{24, blank}}},
        {0, 0, std::string(85, 'x'), 0, 80, {{0, std::string(80, 'x')}, {1, blank}}},
        {7, 1, std::string("a\ab", 3), 7, 4, {{7, std::string(" a\ab") + std::string(76, ' ')}}},
    };
    for (const auto& c : cases) {
        Screen s;
        s.write_at(c.row, c.col, c.text);
        EXPECT_EQ(s.row(), c.cursor_row) << c.text;
        EXPECT_EQ(s.col(), c.cursor_col) << c.text;
        for (const auto& [r, text] : c.rows) EXPECT_EQ(s.row_text(r), text) << c.text;
    }
}

TEST(ScreenWrite, UsesTheColourPairAsked) {
    Screen s;
    s.write_at(1, 0, "e", ColourPair::Enhanced);  // default: black on white
    EXPECT_EQ(s.at(1, 0).attr, 0x70);
    s.write_at(1, 1, "s");
    EXPECT_EQ(s.at(1, 1).attr, 0x07);
    // By default standard is 0x07 and enhanced is 0x70. After this call the standard, enhanced and
    // unselected writes take the first, second and fifth pairs, and write_attr uses the byte it is
    // given.
    s.set_colour("N/W,GR+/B+,,,W/B");
    s.write_at(2, 0, "e", ColourPair::Enhanced);
    s.write_at(2, 1, "u", ColourPair::Unselected);
    s.write_at(2, 2, "s");
    s.write_attr(2, 3, "x", 0x4F);
    EXPECT_EQ(s.at(2, 0).attr, 0x9E);  // bright yellow (0x0E) on bright blue (0x90)
    EXPECT_EQ(s.at(2, 1).attr, 0x17);
    EXPECT_EQ(s.at(2, 2).attr, 0x70);
    EXPECT_EQ(s.at(2, 3).attr, 0x4F);
}

TEST(ScreenClear, ClearScreenAndRegionUseStandardColourAndTouchNothingElse) {
    Screen s = patterned();
    const Screen before = s;
    s.set_colour("GR+/B+");
    s.set_pos(10, 10);
    // The region includes both corners and is filled with blanks in the standard colour, GR+/B+
    // being 0x9E.
    s.clear_region(2, 3, 4, 5);
    for (int r = 0; r < kScreenRows; ++r)
        for (int c = 0; c < kScreenCols; ++c) {
            const bool inside = r >= 2 && r <= 4 && c >= 3 && c <= 5;
            EXPECT_EQ(s.at(r, c), (inside ? Cell{' ', 0x9E} : before.at(r, c))) << r << "," << c;
        }
    // Bounds past row 24 or column 79 are cut to the screen.
    s.clear_region(23, 77, 30, 90);  // clipped at the edges
    EXPECT_EQ(s.at(24, 79), (Cell{' ', 0x9E}));
    EXPECT_EQ(s.at(22, 79), before.at(22, 79));
    // clear fills every cell and also puts the cursor at 0,0.
    s.clear();
    for (int r = 0; r < kScreenRows; ++r)
        for (int c = 0; c < kScreenCols; ++c) ASSERT_EQ(s.at(r, c), (Cell{' ', 0x9E}));
    EXPECT_EQ(s.row(), 0);
    EXPECT_EQ(s.col(), 0);
}

TEST(ScreenBox, DrawsFramesFillsAndDegenerateBoxes) {
    struct Case {
        const char* name;
        int top, left, bottom, right;
        std::string frame;
        std::vector<std::string> rows;  // rows 1..5, columns 1..6 afterwards
    };
    // Frame letters: A top-left, B top, C top-right, D right, E bottom-right,
    // F bottom, G bottom-left, H left, I fill. The screen starts as dots.
    const Case cases[] = {
        {"frame", 1, 1, 4, 5, "ABCDEFGH", {"ABBBC.", "H...D.", "H...D.", "GFFFE.", "......"}},
        {"filled", 1, 1, 3, 4, "ABCDEFGHI", {"ABBC..", "HIID..", "GFFE..", "......", "......"}},
        {"one row", 2, 2, 2, 5, "ABCDEFGH", {"......", ".ABBC.", "......", "......", "......"}},
        {"one column", 1, 3, 4, 3, "ABCDEFGH", {"..A...", "..H...", "..H...", "..G...", "......"}},
        {"one cell", 2, 2, 2, 2, "ABCDEFGH", {"......", ".A....", "......", "......", "......"}},
        {"nine blanks", 1, 2, 3, 4, "         ", {".   ..", ".   ..", ".   ..", "......", "......"}},
        {"short frame padded", 1, 1, 2, 3, "AB", {"AB ...", "   ...", "......", "......", "......"}},
        {"inverted", 4, 1, 1, 5, "ABCDEFGH", {"......", "......", "......", "......", "......"}},
    };
    // Boxes of one row, one column or one cell use only the corners and edges that fit, with the
    // top-left letter taking a single cell. Missing frame letters are blanks. A box whose top is
    // below its bottom draws nothing, so its corner keeps the default 0x07 rather than B/W's 0x71.
    for (const auto& c : cases) {
        Screen s;
        for (int r = 0; r < kScreenRows; ++r) s.write_at(r, 0, std::string(80, '.'));
        s.set_colour("B/W");
        s.draw_box(c.top, c.left, c.bottom, c.right, c.frame);
        for (int r = 1; r <= 5; ++r) EXPECT_EQ(s.text_at(r, 1, 6), c.rows[r - 1]) << c.name << " row " << r;
        EXPECT_EQ(s.at(c.top, c.left).attr, c.top <= c.bottom ? 0x71 : 0x07) << c.name;
    }
}

TEST(ScreenBox, FullScreenFrameWithShadingFill) {
    Screen s;
    s.draw_box(0, 0, 24, 79, utf8_to_cp850("╔═╗║╝═╚║░"));
    EXPECT_EQ(cp850_to_utf8(s.text_at(0, 0, 3)), "╔══");
    EXPECT_EQ(cp850_to_utf8(s.text_at(24, 77, 3)), "══╝");
    EXPECT_EQ(cp850_to_utf8(s.text_at(12, 0, 2)), "║░");
    EXPECT_EQ(cp850_to_utf8(s.text_at(12, 78, 2)), "░║");
    // After drawing, the cursor sits just inside the top-left corner, at top+1, left+1.
    EXPECT_EQ(s.row(), 1);
    EXPECT_EQ(s.col(), 1);
}

TEST(ScreenRegion, RestoreBringsBackCharactersAndColoursOfThatRectangleOnly) {
    Screen s = patterned();
    const Screen original = s;
    const SavedRegion saved = s.save_region(5, 10, 7, 20);
    s.set_colour("W+/R");
    s.draw_box(0, 0, 24, 79, "*********");
    const Screen drawn = s;
    // Only the saved 3 by 11 rectangle comes back; everything else keeps the box drawn over it.
    s.restore_region(5, 10, 7, 20, saved);
    for (int r = 0; r < kScreenRows; ++r)
        for (int c = 0; c < kScreenCols; ++c) {
            const bool inside = r >= 5 && r <= 7 && c >= 10 && c <= 20;
            EXPECT_EQ(s.at(r, c), inside ? original.at(r, c) : drawn.at(r, c)) << r << "," << c;
        }
}

TEST(ScreenRegion, WholeScreenSaveAndSmallerRestore) {
    Screen s = patterned();
    const Screen original = s;
    const SavedRegion all = s.save_region(0, 0, 24, 79);
    s.clear();
    s.restore_region(0, 0, 24, 79, all);
    EXPECT_TRUE(s == original);
    // A smaller target rectangle takes the top-left part of the saved cells.
    s.clear();
    // The saved cells are read row after row with the saved width of 80. The 2 by 3 target
    // therefore takes saved row 0, columns 0 to 2, and then saved row 1, columns 0 to 2, while the
    // cells around it stay cleared.
    s.restore_region(3, 4, 4, 6, all);
    EXPECT_EQ(s.at(3, 4), original.at(0, 0));
    EXPECT_EQ(s.at(3, 6), original.at(0, 2));
    EXPECT_EQ(s.at(4, 4), original.at(1, 0));  // rows follow the saved width
    EXPECT_EQ(s.at(4, 6), original.at(1, 2));
    EXPECT_EQ(s.at(3, 7), (Cell{' ', 0x07}));
    EXPECT_EQ(s.at(5, 4), (Cell{' ', 0x07}));
}

TEST(ScreenCursor, ShapeAndPosition) {
    Screen s;
    // set_cursor_shape returns the shape in force before the call, which starts as
    // kCursorUnderline.
    EXPECT_EQ(s.set_cursor_shape(3), kCursorUnderline);
    EXPECT_EQ(s.set_cursor_shape(7), 3);  // out of range: ignored
    EXPECT_EQ(s.cursor_shape(), 3);
    // set_pos clamps the row to 0..24 and the column to 0..79.
    s.set_pos(30, -4);
    EXPECT_EQ(s.row(), 24);
    EXPECT_EQ(s.col(), 0);
    EXPECT_EQ(Screen::max_row(), 24);
    EXPECT_EQ(Screen::max_col(), 79);
}

// Counts UTF-8 characters.
size_t chars(const std::string& s) {
    size_t n = 0;
    // UTF-8 continuation bytes have 10 as their top bits, so counting the other bytes counts
    // characters.
    for (unsigned char b : s) n += (b & 0xC0) != 0x80;
    return n;
}

TEST(ScreenRender, TwentyFiveLinesOfEightyCharactersThenSeparator) {
    Screen s;
    // Starting at column 76, only four of the five characters fit.
    s.write_at(0, 76, utf8_to_cp850("╔═ñ¿X"));        // clipped after four
    s.write_at(12, 0, utf8_to_cp850("Año ÁÉÍÓÚ ░▄█▀┌│"));
    // Control bytes are cells like any other and render as glyphs: 0x00 as a space, the bell as a
    // bullet.
    s.write_at(13, 0, std::string("\0\a", 2));        // control bytes as cells
    const std::string out = render_screen(s);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(out.substr(start, nl - start));
    // The output ends with a newline, after the "----" line that closes each screen.
    EXPECT_EQ(start, out.size());  // ends with a line end
    ASSERT_EQ(lines.size(), 26u);
    for (int r = 0; r < 25; ++r) EXPECT_EQ(chars(lines[r]), 80u) << r;
    EXPECT_EQ(lines[25], "----");
    EXPECT_EQ(lines[0], std::string(76, ' ') + "╔═ñ¿");
    EXPECT_EQ(lines[12], "Año ÁÉÍÓÚ ░▄█▀┌│" + std::string(64, ' '));
    EXPECT_EQ(lines[13], " •" + std::string(78, ' '));
    EXPECT_EQ(lines[24], std::string(80, ' '));
}

}  // namespace
}  // namespace tlv
