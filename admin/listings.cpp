/*
 * Prints the declarant listings. Each Listing pairs a title with a function that turns a document
 * status code into a nine-character column text. walk_selected goes through the EMPRE rows of the
 * range with walk_range, builds each row's columns with listing_line, and passes on only the
 * selected rows. ENTRALIS first checks with listing_has_rows that some row would print.
 * print_listing then opens the output and hands each selected row to LISTAUTI, which keeps the
 * page state in a ListingPage, and adds a totals line when rows were listed.
 */
#include "admin/listings.h"

#include <functional>

#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/pdf_output.h"
#include "ui/range.h"
#include "ui/tables.h"
#include "model/layouts.h"
#include "model/record_types.h"
#include "runtime/console/console.h"
#include "runtime/device/device.h"
#include "runtime/format/format.h"
#include "runtime/format/trim.h"
#include "runtime/platform/platform.h"

namespace tlv {

namespace {

// The status texts of the columns.
const std::string kUnfinished = "INACABADA";
const std::string kPending = "PTE.IMPR.";
const std::string kPrinted = "IMPRESA  ";
// Nine blanks, the same width as the three status texts, so an unmarked column keeps the
// alignment; listing_line treats any other text as a mark.
const std::string kNoText(9, ' ');

// Status codes of a document: two blanks unfinished, "L " unfinished after the liquidation (the
// tax return only), "- " finished and pending printing, "+ " printed.
bool unfinished(const std::string& s) { return s == "  " || s == "L "; }

std::string column_unfinished(const std::string& s) { return unfinished(s) ? kUnfinished : kNoText; }
std::string column_pending(const std::string& s) { return s == "- " ? kPending : kNoText; }
std::string column_printed(const std::string& s) { return s == "+ " ? kPrinted : kNoText; }
std::string column_any(const std::string& s) {
    return unfinished(s) ? kUnfinished : s == "- " ? kPending : s == "+ " ? kPrinted : kNoText;
}

// listing_of indexes this table by the option digit minus '1', so the order must stay "1" to "4";
// only the last lists every row.
const Listing kListings[4] = {
    {" 2.1.- LISTADO DE DECLARACIONES INACABADAS ", "INACABADAS", false, column_unfinished},
    {" 2.2.- LISTADO DE DECLARACIONES PENDIENTES DE IMPRIMIR ", "PENDIENTES DE IMPRIMIR", false, column_pending},
    {" 2.3.- LISTADO DE DECLARACIONES IMPRESAS ", "IMPRESAS", false, column_printed},
    {" 2.4.- LISTADO TOTAL DE DECLARANTES ", "", true, column_any},
};

// The EMPRE fields a listing reads.
struct EmpreLine {
    int numero = 0;
    std::string nombre, estado, cuenta, memoria;
};

// Walks the EMPRE rows numbered from..to in number order; `each` is given every row the listing
// selects, with its line, and returns false to stop. EMPRE is left current.
void walk_selected(const Listing& l, int from, int to, const std::function<bool(const EmpreLine&, const ListingLine&)>& each) {
    EmpreLine e;
    walk_range(from, to, [&](int n, table::Area& a) {
        e.numero = n;
        e.estado = a.text(model::empre::ESTADO.name);
        e.cuenta = a.text(model::empre::CUENTA.name);
        e.memoria = a.text(model::empre::MEMORIA.name);
        const ListingLine line = listing_line(l, e.estado, e.cuenta, e.memoria);
        if (!line.selected) return true;
        // NOMBRE is read only for selected rows; for others e.nombre keeps the previous row's
        // value, which is never passed on.
        e.nombre = a.text(model::empre::NOMBRE.name);
        return each(e, line);
    });
}

// Prints at n rows below the print row, column c (n = 0: on the same row).
void print_at(int down, int col, const std::string& text) {
    // Relative to the current print row, so down 0 continues the same row and each 1 starts a new
    // one.
    DEVPOS(PROW() + down, col);
    DEVOUT(text);
}

}  // namespace

const Listing* listing_of(const std::string& option) {
    // Anything but one digit 1-4 gives nullptr, for example "5", "12" or "".
    if (option.size() != 1 || option[0] < '1' || option[0] > '4') return nullptr;
    return &kListings[option[0] - '1'];
}

ListingLine listing_line(const Listing& l, const std::string& estado, const std::string& cuenta,
                         const std::string& memoria) {
    ListingLine line;
    line.columns = {l.column(estado), l.column(cuenta), l.column(memoria)};
    line.selected = l.every;
    // Option "2" with statuses "  ", "- " and "+ " gives blank, "PTE.IMPR." and blank, so the row
    // is selected.
    for (const std::string& c : line.columns) line.selected = line.selected || c != kNoText;
    return line;
}

void LISTAUTI(ListingPage& page, int numero, const std::string& nombre, const std::array<std::string, 3>& columns) {
    // MCONTALINEA starts at 6 and a page is full at MLONG - 12, which leaves MLONG - 18 lines;
    // with MLONG 66 that is capacity 54 and 48 lines.
    if (page.first || page.MCONTALINEA >= page.capacity) {
        // No eject before the first page, so the job does not start with a blank sheet.
        if (page.printer && page.MPAGINA > 0) EJECT();
        ++page.MPAGINA;
        page.MCONTALINEA = 6;
        // In the print file, later pages only reset the counters, so the header appears once and
        // the lines run on without breaks.
        if (page.first || page.printer) {
            SETPRC(0, 0);
            print_at(1, 5, "Fecha : " + DTOC(prog().MFECHA));
            print_at(2, 13, page.MTITULO);
            print_at(2, 5, "NUMERO  NOMBRE ");
            print_at(0, 50, "I.SOCIED. BAL./PER. MEM./I.G.");
            print_at(1, 5, std::string(74, '-'));
        }
        page.first = false;
    }
    print_at(1, 8, STR(numero, 3));
    print_at(0, 13, nombre);
    print_at(0, 50, columns[0] + " " + columns[1] + " " + columns[2]);
    ++page.MCONTALINEA;
}

bool listing_has_rows(const Listing& l, int from, int to) {
    bool found = false;
    // Returning false stops the walk at the first selected row.
    walk_selected(l, from, to, [&found](const EmpreLine&, const ListingLine&) {
        found = true;
        return false;
    });
    return found;
}

bool print_listing(const Listing& l, int from, int to, bool to_file, ListingTotals* totals,
                   const std::string& sheets_file) {
    Program& p = prog();
    if (!open_listing_output(to_file, sheets_file)) return false;
    ListingPage page;
    page.MTITULO = l.title;
    page.capacity = static_cast<int>(p.MLONG) - 12;
    page.printer = !to_file;
    ListingTotals t;
    walk_selected(l, from, to, [&](const EmpreLine& e, const ListingLine& line) {
        // For options 1-3 each marked column adds 1 to its count (the comparison gives 0 or 1).
        if (!l.every)
            for (int i = 0; i < 3; ++i) t.columns[i] += line.columns[i] != kNoText;
        LISTAUTI(page, e.numero, e.nombre, line.columns);
        ++t.listed;
        return true;
    });
    if (t.listed > 0) {
        print_at(1, 8, STR(t.listed, 3));
        print_at(0, 13, "DECLARACIONES LISTADAS");
        // Columns 56, 66 and 76 make each three-digit count end where its nine-character column
        // text ends.
        for (int i = 0; i < 3; ++i) print_at(0, 56 + 10 * i, STR(t.columns[i], 3));
    }
    close_listing_output(to_file);
    if (totals) *totals = t;
    return true;
}

void ENTRALIS(const std::string& option) {
    Program& p = prog();
    const Listing* l = listing_of(option);
    if (!l) return;
    p.MMEM.set_text("MMEMLASER", "-");
    int from = 0, to = 999;
    if (!range_of_run(l->title, from, to)) return;
    p.MMENSAJE = l->selection;
    // Checked before any output is opened, so an empty selection only shows a notice and creates
    // no file.
    if (!listing_has_rows(*l, from, to)) {
        notice(cp("¡ NO HAY DECLARACIONES ") + p.MMENSAJE + " ! ");
        return;
    }
    if (pdf_chosen()) {
        const std::string pdf = pdf_name(kListingPdfPrefix);
        // A printer job whose bytes go to the PDF's sheets file; pdf_finish then builds the PDF
        // titled with the trimmed title.
        if (!print_listing(*l, from, to, false, nullptr, pdf_sheets_file(pdf))) {
            notice(cp("¡ NO SE PUEDE CREAR ") + pdf_sheets_file(pdf) + " ! ... ");
            return;
        }
        pdf_finish(pdf, ALLTRIM(l->title));
        return;
    }
    const bool to_file = p.mem("MMEMIMPWIN") == "+";
    // Only a direct printer job with MMEMIMPRE "+" waits on the printer; a false answer ends
    // without printing.
    if (!to_file && p.mem("MMEMIMPRE") == "+" && !printer_ready_or_given_up()) return;
    if (!print_listing(*l, from, to, to_file)) {
        notice(cp("¡ NO SE PUEDE CREAR ") + kListingFile + " ! ... ");
        return;
    }
    if (to_file) show_listing_file();
}

}  // namespace tlv
