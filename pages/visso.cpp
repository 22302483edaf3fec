/*
 * Keeps the views' output state in one ViewOutput, reached through view_output(). run_view_menu
 * reads the user's choice, opens the target with view_begin, heads and separates the pages and
 * calls each page routine. A page routine positions the captions with page_key and writes its
 * lines through show_lines. ViewLines turns each line into an F_VISSO call, forces an F_CORTAR
 * pause on the screen when the rows run out, and stops writing once the user has ended the page.
 * Captions loads each key's block from the screen-text table on first use and keeps it until
 * clear(), which view_begin and the menu call.
 */
#include "pages/visso.h"

#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/pdf_output.h"
#include "ui/settings.h"
#include "ui/tables.h"
#include "ui/declarant.h"
#include "runtime/console/console.h"
#include "runtime/console/keys.h"
#include "runtime/device/device.h"
#include "runtime/form/form.h"
#include "runtime/format/trim.h"
#include "runtime/platform/platform.h"

namespace tlv {

namespace {

// One shared line of kCaptionWidth blanks, so current() can return a reference even when no
// caption exists.
const std::string& blank_caption() {
    static const std::string b(pages::kCaptionWidth, ' ');
    return b;
}

}  // namespace

// ---------------------------------------------------------------- captions

const std::vector<std::string>& Captions::block(const std::string& key) {
    // A block once read, even an empty one, is served from the cache until clear(); a missing
    // table or key leaves every caption of that key blank.
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    std::vector<std::string> rows;
    if (table::Area* t = db().find(model::kTexto.alias)) {
        const std::string want = RTRIM(key);
        // From the seek position, rows are taken in table order until CLAVE, with trailing blanks
        // removed, differs from the key.
        if (t->seek(key)) {
            for (; !t->eof(); t->skip(1)) {
                if (RTRIM(t->text("CLAVE")) != want) break;
                std::string line = t->text("TEXTO");
                // Each line is cut or padded to kCaptionWidth, so every caption has the same width
                // when sliced by column.
                line.resize(pages::kCaptionWidth, ' ');
                rows.push_back(std::move(line));
            }
        }
    }
    // std::map keeps references to its elements valid across later inserts, so the returned
    // reference stays usable until clear().
    return cache_.emplace(key, std::move(rows)).first->second;
}

void Captions::before(const std::string& key) {
    key_ = key;
    at_ = -1;
    block(key);
}

const std::string& Captions::current() const {
    auto it = cache_.find(key_);
    // Any position outside the block, whether before the first line or after a skip past the end,
    // reads as blanks.
    if (it == cache_.end() || at_ < 0 || at_ >= static_cast<int>(it->second.size())) return blank_caption();
    return it->second[static_cast<size_t>(at_)];
}

const std::string& Captions::next() {
    // next() advances and records the reach even past the block's end, where the caption read is
    // blank.
    ++at_;
    note();
    return current();
}

void Captions::restore(const Mark& m) {
    key_ = m.key;
    at_ = m.at;
    // The block is loaded again if a clear() came between mark and restore.
    block(key_);
}

int Captions::size() const {
    auto it = cache_.find(key_);
    return it == cache_.end() ? 0 : static_cast<int>(it->second.size());
}

// ---------------------------------------------------------------- the output primitive

ViewOutput& view_output() {
    static ViewOutput o;
    return o;
}

std::string F_ALFAMIN(const std::string& text) {
    // Code page 850: ñ Ñ ç Ç á é í ó ú Á É Í Ó Ú ü Ü º ª ¿ ¡
    static const std::string kept = "\xa4\xa5\x87\x80\xa0\x82\xa1\xa2\xa3\xb5\x90\xd6\xe0\xe9\x81\x9a\xa7\xa6\xa8\xad";
    // Trailing blanks go first; every remaining byte keeps its place, so columns computed on the
    // caption still hold.
    std::string out = RTRIM(text);
    for (char& ch : out) {
        const unsigned char b = static_cast<unsigned char>(ch);
        const bool printable = (b >= 32 && b <= 93) || b == 95 || (b >= 97 && b <= 122);
        // A byte outside the printable ranges survives only if it appears in kept.
        if (!printable && kept.find(ch) == std::string::npos) ch = ' ';
    }
    return out;
}

namespace {

void write_caption(ViewOutput& o, int row, const std::string& caption, int from, int length) {
    switch (o.target) {
        case ViewTarget::Screen:
            // The screen gets the whole caption, trailing blanks included, so it covers whatever
            // the row held before.
            DEVPOS(row, 1);
            DEVOUT(caption);
            return;
        case ViewTarget::Printer: {
            const std::string t = RTRIM(caption);
            if (t.empty()) return;
            DEVPOS(row, 1);
            DEVOUT(t);
            return;
        }
        case ViewTarget::File: {
            int col = 1;
            std::string part = caption;
            // Example: from 10 with length 5 writes characters 10 to 14 at column 10; a from
            // beyond the caption's width, or a length of 0, writes nothing.
            if (from > 0) {
                col = from;
                part = length > 0 && from <= static_cast<int>(caption.size())
                           ? caption.substr(static_cast<size_t>(from - 1), static_cast<size_t>(length))
                           : std::string();
            }
            const std::string t = F_ALFAMIN(part);
            if (t.empty()) return;
            DEVPOS(row, col);
            DEVOUT(t);
            return;
        }
    }
}

}  // namespace

bool F_VISSO(int skip, int advance, int column, const pages::Value& value, int from, int length) {
    ViewOutput& o = view_output();
    // MLIN moves before anything is written, so advance 0 writes on the row of the previous line.
    o.MLIN += advance;
    const int row = static_cast<int>(o.MLIN);
    if (skip > 0) {
        // All skip captions are consumed but only the last is written: skip 2 passes one caption
        // and writes the next.
        for (int i = 0; i < skip; ++i) o.captions.next();
        write_caption(o, row, o.captions.current(), from, length);
        // consumed() gives the caption's 1-based line number within its block.
        if (o.on_caption) o.on_caption(row, o.captions.consumed(), o.captions.current());
    } else {
        // A row of the screen without a caption starts blank.
        if (o.target == ViewTarget::Screen && advance > 0) console().clear_region(row, 1, row, pages::kCaptionWidth);
        // In the print file, a line without its own caption can still write a part of the current
        // one, the piece between two figures.
        if (from > 0 && o.target == ViewTarget::File) write_caption(o, row, o.captions.current(), from, length);
    }
    const std::string text = pages::device_text(value);
    // A value whose device text is empty leaves only the caption on the row.
    if (text.empty()) return true;
    DEVPOS(row, pages::device_column(value, column, o.target == ViewTarget::File));
    // Only texts go through F_ALFAMIN in the file; amounts are written as formatted.
    DEVOUT(o.target == ViewTarget::File && std::holds_alternative<std::string>(value) ? F_ALFAMIN(text) : text);
    return true;
}

std::string F_CORTAR() {
    ViewOutput& o = view_output();
    // Paper never pauses and never ends a page.
    if (o.target != ViewTarget::Screen) return "NO";
    // Clears the rows left over from the previous screenful: at MLIN 10, rows 11-21 are cleared;
    // at MLIN 2 or less, clearing starts at row 3.
    const int from = std::max(kScreenStartRow + 1, static_cast<int>(o.MLIN) + 1);
    if (from <= kScreenLastRow) console().clear_region(from, 1, kScreenLastRow, pages::kCaptionWidth);
    if (console().inkey(0) == key::kEnd) {
        o.ended = true;
        return "SI";
    }
    // MLIN returns to 2, so the next line with advance 1 lands on row 3.
    o.MLIN = kScreenStartRow;
    return "NO";
}

void page_key(const std::string& key) {
    ViewOutput& o = view_output();
    o.captions.before(key);
    // Clearing ended lets a new page write after the previous page was ended at a pause.
    o.ended = false;
}

void ViewLines::put(int labels, int advance, int col, const pages::Value& v, int from, int length) {
    ViewOutput& o = view_output();
    // Once the user has ended the page, every further line is dropped.
    if (o.ended) return;
    // Example: at MLIN 21, a line advancing 1 would reach row 22, so the screenful ends first and
    // the line is written at row 3.
    if (o.target == ViewTarget::Screen && advance > 0 && o.MLIN + advance > kScreenLastRow) {
        // The rows of the screen ran out before the page's own pause: a screenful ends here.
        ++o.forced_pauses;
        // If the user ends the page here, the line is not written.
        if (F_CORTAR() == "SI") return;
    }
    F_VISSO(labels, advance, col, v, from, length);
}

bool ViewLines::pause() {
    ViewOutput& o = view_output();
    // true tells the caller the page is ended; a page already ended stays ended without a second
    // wait.
    if (o.ended) return true;
    return F_CORTAR() == "SI";
}

void ViewLines::pass(int labels, int rows) {
    ViewOutput& o = view_output();
    o.captions.skip(labels);
    // On paper, passed-over lines still move MLIN and leave their rows blank; on the screen they
    // take no rows.
    if (o.target != ViewTarget::Screen) o.MLIN += rows;
}

bool ViewLines::file() const { return view_output().target == ViewTarget::File; }

bool show_lines(const pages::DevicePage& page) {
    ViewLines out;
    return pages::write_lines(page, out);
}

// ---------------------------------------------------------------- the print-job frame

namespace {

std::string name_line() {
    const Program& p = prog();
    return "Empresa : " + STR(p.MNUMERO, 3) + " " + p.MNOMBRE;
}

}  // namespace

bool view_begin(ViewTarget target, const std::string& print_file, const std::string& sheets_file) {
    ViewOutput& o = view_output();
    Program& p = prog();
    // Every job starts from a fresh state: no page is headed yet, and the captions are read again
    // from the table.
    o.target = target;
    o.ended = false;
    o.forced_pauses = 0;
    o.page.clear();
    o.captions.clear();
    o.MNOMBREVIS = name_line();
    o.pages_headed = 0;
    if (target == ViewTarget::Screen) {
        SET_DEVICE(OutDevice::Screen);
        o.MLIN = kScreenStartRow;
        return true;
    }
    SET_PRINTER_TO("");
    if (target == ViewTarget::File) {
        if (!SET_PRINTER_TO(print_file)) return false;
        SET_DEVICE(OutDevice::Printer);
    } else {
        // Without a sheets file the printer output keeps its default target; a sheets file that
        // cannot be opened fails the job.
        if (!sheets_file.empty() && !SET_PRINTER_TO(sheets_file)) return false;
        SET_DEVICE(OutDevice::Printer);
        // The page-length command: ESC, "C" and one byte holding MLONG.
        DEVOUT(std::string("\x1b" "C") + static_cast<char>(static_cast<int>(p.MLONG)));
    }
    // The head and MLIN start at row 0, where the first header goes.
    SETPRC(0, 0);
    o.MLIN = 0;
    return true;
}

void view_page_header(const std::string& label) {
    ViewOutput& o = view_output();
    if (o.target == ViewTarget::Screen) {
        o.MLIN = kScreenStartRow;
        return;
    }
    // On the printer each header goes at row 0 of its sheet; in the print file the first header is
    // at row 0 and each later one goes one row below the last line, under the separator.
    const int row = o.target == ViewTarget::File && o.pages_headed > 0 ? static_cast<int>(o.MLIN) + 1 : 0;
    const std::string line = o.MNOMBREVIS + "  " + label;
    DEVPOS(row, 0);
    DEVOUT(o.target == ViewTarget::File ? F_ALFAMIN(line) : line);
    o.MLIN = row;
    ++o.pages_headed;
}

void view_page_break() {
    ViewOutput& o = view_output();
    if (o.target == ViewTarget::Printer) {
        // After an eject, the next sheet starts at row 0.
        EJECT();
        o.MLIN = 0;
    } else if (o.target == ViewTarget::File) {
        // The separator takes its own row below the last line, so the next header follows it.
        o.MLIN += 1;
        DEVPOS(static_cast<int>(o.MLIN), 0);
        DEVOUT(std::string(79, '-'));
    }
}

void view_end(const std::string& print_file) {
    ViewOutput& o = view_output();
    if (o.target == ViewTarget::Screen) return;
    // The last page gets the same break as the others: an eject on the printer, a separator in the
    // file.
    view_page_break();
    SET_PRINTER_TO("");
    SET_DEVICE(OutDevice::Screen);
    if (o.target != ViewTarget::File) return;
    // A print file cut short (a full disk) is told, never shown as if it were whole.
    if (output().file_write_failed()) {
        notice(cp("¡ ERROR AL GRABAR ") + print_file + " ! ... ");
        return;
    }
    // The program named by MMEMDIRWIN is run with the print file as its argument.
    platform::run_program(ALLTRIM(prog().mem("MMEMDIRWIN")) + " " + print_file);
}

bool view_adopt() {
    ViewOutput& o = view_output();
    // Inside a running view the menu's target stands and nothing is adopted, so the caller
    // releases nothing.
    if (o.in_view) return false;
    std::string port = output().printer_target();
    for (char& ch : port) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (prog().MOPCION != "3")
        o.target = ViewTarget::Screen;
    else
        o.target = port == "LPT1" ? ViewTarget::Printer : ViewTarget::File;
    o.ended = false;
    o.MNOMBREVIS = name_line();
    // On paper, the row continues from the printer head's current row, so the lines follow
    // whatever was printed before.
    o.MLIN = o.target == ViewTarget::Screen ? kScreenStartRow : PROW();
    o.in_view = true;
    return true;
}

void view_release(bool adopted) {
    // Only the caller that adopted the view ends it; after a false from view_adopt, the running
    // view's flag stays set.
    if (adopted) view_output().in_view = false;
}

// ---------------------------------------------------------------- the menu of a view

namespace {

bool begins_with_mark(const std::string& text) {
    static const std::string mark = cp("»");
    return text.compare(0, mark.size(), mark) == 0;
}

// Whether the answer is one of the codes of the list, read as codes as wide as the answer.
bool among(const std::string& answer, const std::string& list) {
    // Example: answer "1 " against "1 2 M " is compared with "1 ", "2 " and "M " in turn; a match
    // must start at a multiple of the answer's width, and an empty answer matches nothing.
    const size_t n = answer.size();
    if (n == 0) return false;
    for (size_t i = 0; i + n <= list.size(); i += n)
        if (list.compare(i, n, answer) == 0) return true;
    return false;
}

// Asks until the printer is ready; false when the user gave up printing.
bool printer_ready() {
    const Program& p = prog();
    // No check is made when MMEMIMPWIN is "+" or MMEMIMPRE is not "+".
    if (p.mem("MMEMIMPWIN") == "+" || p.mem("MMEMIMPRE") != "+") return true;
    while (!ISPRINTER()) {
        AVISO();
        message(cp("¡ IMPRESORA NO PREPARADA !  (-) No Imprimir"));
        // Only '-' gives up; any other key checks the printer again.
        if (console().inkey(0) == '-') return false;
    }
    return true;
}

}  // namespace

void run_view_menu(const ViewMenu& m) {
    Program& p = prog();
    Console& c = console();
    // Every key is taken as wide as the first page's key; a width of 2 selects the "!!" mask and
    // the form VISUATLV.
    const size_t width = m.pages.empty() ? 1 : m.pages.front().key.size();
    bool printer = false;
    // Each menu opens in screen mode.
    p.MMEM.set_text("MMEMLASER", "-");
    view_output().captions.clear();
    for (;;) {
        restore_menu_background();
        show_declarant_header();
        F_CENTRA(3, 1, 78, printer ? m.title_printer : m.title_screen);
        std::string menu = printer ? m.all_key : std::string();
        std::vector<const ViewEntry*> offered;
        for (const ViewEntry& e : m.pages) {
            const bool mark = begins_with_mark(e.text);
            c.write_at(e.row, mark ? 16 : 17, e.text);
            // An entry that is not offered still shows its text, but gets no mark and its key
            // stays out of the accepted answers.
            if (e.offered && !e.offered()) continue;
            if (!mark) c.write_at(e.row, 16, cp("»"));
            offered.push_back(&e);
            menu += e.key;
        }
        for (const ViewMenu::Text& t : m.texts) c.write_at(t.row, t.col, t.text);
        menu += m.special_keys;

        std::string answer(width, ' ');
        c.set_hot_key('+', F_SETMENU);
        c.set_hot_key('-', F_SETMENU);
        AVISO();
        message(printer ? m.prompt_printer : m.prompt_screen);
        // F_MENU checks the answer against menu: in printer mode all_key comes first, then the
        // offered keys, then special_keys.
        F_GET(23, m.answer_col, bind_var("MPAGINA", answer), width == 2 ? "!!" : "!", {},
              [&answer, &menu] { return F_MENU(answer, menu); });
        form().read(width == 2 ? "VISUATLV" : "VISUACUE");
        c.release_hot_key('+');
        c.release_hot_key('-');
        // The answer is padded or cut to the key width, so among compares whole codes.
        answer.resize(width, ' ');

        // '-' leaves the menu; '+' toggles printer mode and redraws the menu.
        if (answer[0] == '-') return;
        if (answer[0] == '+') {
            printer = !printer;
            p.MMEM.set_text("MMEMLASER", printer ? "+" : "-");
            continue;
        }
        if (!among(answer, menu)) continue;
        // Special keys run their handler and leave the menu without opening any view.
        if (among(answer, m.special_keys)) {
            if (m.special) m.special(answer);
            return;
        }
        p.MOPCION = printer ? "3" : "2";
        // before_pages can refuse the answer, which sends the user back to the menu.
        if (m.before_pages && !m.before_pages(answer)) continue;
        const bool pdf = printer && pdf_chosen();
        // Giving up on the printer also returns the menu to screen mode.
        if (printer && !pdf && !printer_ready()) {
            printer = false;
            p.MMEM.set_text("MMEMLASER", "-");
            continue;
        }

        std::vector<const ViewEntry*> run;
        std::string label;
        const bool all = answer == m.all_key;
        if (all) {
            run = offered;
            label = "TODAS LAS PAGINAS";
        } else {
            // Every offered entry with the answered key is run, so entries that share a key run
            // together under one label.
            for (const ViewEntry* e : offered)
                if (e->key == answer) run.push_back(e);
            label = run.empty() || run.front()->label.empty() ? "PAGINA " + answer : run.front()->label;
        }
        // A PDF is printed as for the printer, into the PDF's sheets file.
        const ViewTarget target = !printer                             ? ViewTarget::Screen
                                  : !pdf && p.mem("MMEMIMPWIN") == "+" ? ViewTarget::File
                                                                       : ViewTarget::Printer;
        const std::string pdf_file = pdf ? pdf_name(m.pdf_prefix, static_cast<int>(p.MNUMERO)) : std::string();
        if (target == ViewTarget::Screen) {
            c.clear_region(3, 1, 3, 78);
            message("VISUALIZANDO " + label + "  / [Fin] FINALIZA");
        } else {
            message("IMPRIMIENDO " + label);
        }
        if (!view_begin(target, m.print_file, pdf ? pdf_sheets_file(pdf_file) : std::string())) {
            if (pdf) notice(cp("¡ NO SE PUEDE CREAR ") + pdf_sheets_file(pdf_file) + " ! ... ");
            continue;
        }
        // in_view makes any view_adopt inside the page routines leave the target alone.
        view_output().in_view = true;
        for (size_t i = 0; i < run.size(); ++i) {
            const ViewEntry& e = *run[i];
            // On paper each page after the first starts with a break; on the screen the pages
            // follow one another at the pauses.
            if (i > 0 && target != ViewTarget::Screen) view_page_break();
            // With all_key and all_headed_by_key set, each page is headed by its own key;
            // otherwise every page is headed by the run's label.
            view_page_header(all && m.all_headed_by_key ? "PAGINA " + e.key : label);
            view_output().page = e.key;
            // The routine's result is not read: ending one page with End still lets the next page
            // of the run start, since page_key clears ended.
            e.page();
        }
        view_end(m.print_file);
        view_output().in_view = false;
        // The PDF is made from the sheets file after view_end has released the printer target,
        // titled with the company line and the label.
        if (pdf) pdf_finish(pdf_file, view_output().MNOMBREVIS + "  " + label);
    }
}

}  // namespace tlv
