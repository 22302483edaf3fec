// The listings of the main menu's option 2: for a range of declarant numbers, the declarations
// whose tax return, annual accounts or notes are unfinished ("1"), finished and pending printing
// ("2"), printed ("3"), or every declarant ("4"), with the status of the three documents of each.
//
// The listing goes to the print file LISTLVIE.TXT, shown afterwards by the viewer (MMEMIMPWIN
// "+"), or straight to the printer. ENTRALIS runs the range dialog and the
// listing; LISTAUTI prints one line, starting a page first when needed.
//
// A page (printer): a six-row header (the date, the listing's title, the column captions and a
// rule), then MLONG - 18 lines; each further page is ejected and starts with the header again. In
// the print file the header is written once and the lines follow without page breaks. After the
// lines, one totals line: how many declarations were listed and, for options 1-3, how many
// documents each column marked.
#pragma once
#include <array>
#include <string>

#include "ui/range.h"

namespace tlv {

struct Listing {
    const char* title;       // centred in row 3 and printed in the header
    const char* selection;   // the selection's name in the messages
    bool every;              // every declarant in the range is listed and nothing is counted
    // The column text of one document's status (ESTADO, CUENTA or MEMORIA): nine characters,
    // blanks when the listing does not mark that status.
    std::string (*column)(const std::string& status);
};
// The listing of option "1" to "4"; nullptr for any other option.
const Listing* listing_of(const std::string& option);

// The three column texts of a declarant's ESTADO, CUENTA and MEMORIA, and whether the listing
// selects it (some column marked, or every declarant).
struct ListingLine {
    std::array<std::string, 3> columns;
    bool selected = false;
};
ListingLine listing_line(const Listing& l, const std::string& estado, const std::string& cuenta,
                         const std::string& memoria);

// What a listing printed: MCANTIDAD and the three column counts.
struct ListingTotals {
    int listed = 0;
    std::array<int, 3> columns = {0, 0, 0};
};

// The page state of one listing run.
struct ListingPage {
    std::string MTITULO;   // the listing's title
    int MPAGINA = 0;       // pages started
    int MCONTALINEA = 0;   // rows used on the page (the header counts six)
    int capacity = 0;      // MLONG - 12
    bool first = true;     // no page started yet
    bool printer = false;  // straight to the printer (a header on every page, pages ejected)
};
// Prints one line of the listing on the output device, starting a page first when it is the
// first line or the page is full.
void LISTAUTI(ListingPage& page, int numero, const std::string& nombre, const std::array<std::string, 3>& columns);

// Whether some EMPRE row numbered from..to is selected by the listing.
bool listing_has_rows(const Listing& l, int from, int to);

// The whole print job of a listing over EMPRE rows numbered from..to: the output opened (the file
// LISTLVIE.TXT, replaced, or the printer with the page-length command), the lines, the totals
// line, the last printer page ejected, the output closed and given back to the screen. False,
// with nothing printed, when the print file could not be created. A printer job with a sheets file
// sends the printer's bytes to that file (created anew) in place of the port.
bool print_listing(const Listing& l, int from, int to, bool to_file, ListingTotals* totals = nullptr,
                   const std::string& sheets_file = {});


// Main menu 2: the range dialog and the listing chosen ("1" to "4").
void ENTRALIS(const std::string& option);

}  // namespace tlv
