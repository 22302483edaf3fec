// The output of the views of the return and of the accounts: where page lines go (the screen, the
// printer, the print file), the row reached (MLIN), the caption lines of the screen-text table,
// the screenful pauses, and the frame of a print job (page headers, separators, the viewer).
//
// Targets. Screen: every caption is written whole from column 1 and a page stops at the end of
// each screenful (F_CORTAR). Printer: captions without their trailing blanks, figures placed by
// moving the head (overprinting a caption where a figure lies on it), no pauses. Print file: the
// same rows as the printer, but each caption is written in the parts between its figures, so the
// head never goes back over a row, amounts never start beyond column 66, and every text goes
// through F_ALFAMIN.
//
// Caption lines. The lines of one key of the screen-text table form a block; a page stands
// before the first line of its key and consumes one line per caption. Reading past the end of a
// block gives blank captions.
#pragma once
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pages/page.h"

namespace tlv {

enum class ViewTarget { Screen, Printer, File };

class Captions {
public:
    // Stands before the first line of the key's block.
    void before(const std::string& key);
    // The next line of the block (78 characters; blanks past its end).
    const std::string& next();
    // Moves over n lines (back when negative) without reading them.
    void skip(int n) {
        at_ += n;
        note();
    }
    // The line consumed last (blanks when none).
    const std::string& current() const;
    // Where the block stands, and going back there.
    struct Mark {
        std::string key;
        int at = -1;
    };
    Mark mark() const { return {key_, at_}; }
    void restore(const Mark& m);
    // Lines consumed in the current block, and the block's length.
    int consumed() const { return at_ + 1; }
    int size() const;
    // Forgets the blocks read (the table is read again at the next use).
    void clear() {
        cache_.clear();
        reached_.clear();
    }
    // The key of the current block; the furthest line of a block consumed since the last clear, and
    // a block's length.
    const std::string& key() const { return key_; }
    int reached(const std::string& key) const {
        auto it = reached_.find(key);
        return it == reached_.end() ? 0 : it->second;
    }
    int size_of(const std::string& key) { return static_cast<int>(block(key).size()); }

private:
    void note() {
        int& r = reached_[key_];
        r = std::max(r, at_ + 1);
    }
    std::map<std::string, int> reached_;
    const std::vector<std::string>& block(const std::string& key);
    std::map<std::string, std::vector<std::string>> cache_;
    std::string key_;
    int at_ = -1;   // index of the line consumed last; -1: before the first
};

// The state of the output of a view.
struct ViewOutput {
    ViewTarget target = ViewTarget::Screen;
    double MLIN = 0;          // the row of the line written last
    std::string MNOMBREVIS;   // "Empresa : " + number (3 wide) + " " + name
    Captions captions;
    std::string page;         // the page key answered in the menu ("3": the accounts view's equity)
    bool ended = false;       // the user ended the page at a pause
    int forced_pauses = 0;    // screenfuls ended because the rows ran out (a page longer than a screen)
    // Told of every caption written: its row, its line number in the block (1-based), its text.
    std::function<void(int row, int line, const std::string& caption)> on_caption;
    bool in_view = false;     // a view's page loop is running (its target set by the menu)
    int pages_headed = 0;     // pages headed in the running print job
};
ViewOutput& view_output();

// A screenful: output starts at row 2 (MLIN), so its lines take rows 3 to 21.
inline constexpr int kScreenStartRow = 2;
inline constexpr int kScreenLastRow = 21;

// The single output primitive of the pages: MLIN += advance; with skip > 0 the caption skip lines
// on (in a print file only its part [from, from + length) when from > 0), with skip 0 and from > 0
// that part of the current caption (print file only); then the value at the column (a number in
// the page picture, nothing for zero; a text as it is, nothing when blank).
bool F_VISSO(int skip, int advance, int column, const pages::Value& value, int from = 0, int length = 0);
// End of a screenful: on the screen clears the rows after the last one written, waits for a key
// and returns "SI" for End (the page ends) or "NO" (output restarts at row 2); on paper "NO".
std::string F_CORTAR();
// A text for the print file: trailing blanks removed; the letters of code page 850 that Spanish
// texts use (ñ Ñ ç Ç á é í ó ú Á É Í Ó Ú ü Ü º ª ¿ ¡) kept as they are; every other byte outside
// the printable characters of 32-93, 95 and 97-122 (so "^", "`", braces, "|", "~", control bytes,
// box drawing) becomes a blank.
std::string F_ALFAMIN(const std::string& text);

// Positions the captions before the page's key (each page routine's first step).
void page_key(const std::string& key);
// Writes a page of lines through F_VISSO and F_CORTAR; false when the user ended it.
bool show_lines(const pages::DevicePage& page);

// The output of the page lines on the current view (pages::LineOutput over F_VISSO).
class ViewLines : public pages::LineOutput {
public:
    void put(int labels, int advance, int col, const pages::Value& v, int from, int length) override;
    bool pause() override;
    void pass(int labels, int rows) override;
    bool file() const override;
};

// ---- the print-job frame of the views

// Starts a view on the target: the screen (output from row 2), or a print job (the printer with
// its page-length command, or the print file created anew), head at row 0. A printer job with a
// sheets file sends the printer's bytes to that file (created anew) in place of the port.
bool view_begin(ViewTarget target, const std::string& print_file, const std::string& sheets_file = {});
// The line that heads a page on paper: MNOMBREVIS, two blanks and the page label; on the printer
// at the top of the sheet.
void view_page_header(const std::string& label);
// Between two pages on paper: the sheet ejected, or a line of 79 "-" in the print file.
void view_page_break();
// Ends the view: the last sheet ejected (or the separator line), output back to the screen, the
// print file shown in the viewer.
void view_end(const std::string& print_file);
// When a page routine is called outside a view (the deposit documents): takes the target from the
// program's state (MOPCION "3" is printing; a printer target that is a file is the print file) and
// the row from the printer head. True when it started one (the caller ends nothing: the device
// belongs to whoever set it).
bool view_adopt();
void view_release(bool adopted);

// ---- the menu of a view

struct ViewEntry {
    std::string key;                 // as typed ("1 ", "M")
    std::string text;                // menu text (code page 850); "»" first when always offered
    int row = 0;
    std::function<bool()> offered;   // empty: always
    std::function<bool()> page;      // the page routine; false when the user ended it
    std::string label;               // page label; empty: "PAGINA " + key
};

struct ViewMenu {
    std::vector<ViewEntry> pages;
    struct Text {
        int row, col;
        std::string text;   // code page 850
    };
    std::vector<Text> texts;          // further lines of the menu
    std::string title_screen, title_printer;
    std::string prompt_screen, prompt_printer;   // code page 850
    int answer_col = 18;
    std::string all_key;              // every offered page, in printer mode
    bool all_headed_by_key = false;   // with all_key each page headed "PAGINA " + key, else with the run's label
    std::string special_keys;         // answers handled by `special` (each as wide as a key)
    std::function<void(const std::string&)> special;      // then the menu is left
    std::function<bool(const std::string&)> before_pages; // false: back to the menu
    std::string print_file;
    std::string pdf_prefix;           // the PDF's name before the declarant's number
};
// The menu and the page loop (the return view and the accounts view).
void run_view_menu(const ViewMenu& m);

}  // namespace tlv
