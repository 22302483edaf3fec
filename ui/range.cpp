/*
 * Asks for a range of declarant numbers, walks the EMPRE rows inside it, and opens and closes a
 * listing's output. range_of_run puts the title up and calls range_dialog, which loops over the
 * two limits and the confirmation until they are accepted or left. walk_range then visits the rows
 * in EMPRE's current order. A listing calls open_listing_output before printing and
 * close_listing_output after, and calls show_listing_file only in the file case, once the file is
 * closed.
 */
#include "ui/range.h"

#include "model/layouts.h"
#include "model/record_types.h"
#include "runtime/console/console.h"
#include "runtime/device/device.h"
#include "runtime/format/format.h"
#include "runtime/format/trim.h"
#include "runtime/platform/platform.h"
#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/tables.h"

namespace tlv {

namespace {

// The text shown after a range limit: the declarant's name, or what the limit means.
std::string limit_text(double number, double open_end, const char* open_text, const char* missing_text) {
    // An open end is shown as its text with no lookup; any other number is sought in EMPRE, which
    // is left as the current area.
    if (number == open_end) return open_text;
    select_area(model::kEmpre.alias);
    table::Area& a = db().cur();
    return a.seek(number) ? a.text(model::empre::NOMBRE.name) : missing_text;
}

}  // namespace

void walk_range(int from, int to, const std::function<bool(int numero, table::Area& empre)>& each) {
    select_area(model::kEmpre.alias);
    table::Area& a = db().cur();
    for (bool ok = a.go_top(); ok && !a.eof(); ok = a.skip(1)) {
        const int n = static_cast<int>(a.num(model::empre::NUMERO.name));
        if (n < from) continue;
        // The order is ascending, so the first row past `to` ends the walk, while rows below
        // `from` are passed over.
        if (n > to || !each(n, a)) break;
    }
}

bool range_of_run(const std::string& title, int& from, int& to) {
    F_CENTRA(3, 1, 78, title);
    prog().MMENSAJE.clear();
    blank_message_line();
    double MCLIENINI = 0, MCLIENFIN = 999;
    select_area(model::kEmpre.alias);
    if (!range_dialog(MCLIENINI, MCLIENFIN)) return false;
    from = static_cast<int>(MCLIENINI);
    to = static_cast<int>(MCLIENFIN);
    return true;
}

bool range_dialog(double& MCLIENINI, double& MCLIENFIN) {
    Program& p = prog();
    Console& c = console();
    FormEngine& f = form();
    for (;;) {
        c.write_at(8, 10, "Desde la Empresa : ");
        F_GET(8, 30, bind_var("MCLIENINI", MCLIENINI), "999");
        f.read("ENTRALIS");
        c.clear_region(8, 35, 8, 78);
        c.write_at(8, 35, limit_text(MCLIENINI, 0, "DESDE LA EMPRESA INICIAL", "LIMITE INFERIOR"));
        c.write_at(9, 10, "Hasta \"     \"    : ");
        F_GET(9, 30, bind_var("MCLIENFIN", MCLIENFIN), "999");
        f.read("ENTRALIS");
        c.clear_region(9, 35, 9, 78);
        // Reversed limits, such as 50 and 10, are warned about on row 10 and both are asked again;
        // the warning is cleared only once the limits are in order.
        if (MCLIENINI > MCLIENFIN) {
            AVISO();
            c.write_at(10, 10, cp("¡ LIMITES NO VALIDOS !"));
            continue;
        }
        c.clear_region(10, 10, 10, 78);
        c.write_at(9, 35, limit_text(MCLIENFIN, 999, "HASTA LA EMPRESA FINAL", "LIMITE SUPERIOR"));
        AVISO();
        std::string MCORRECTO = " ";
        message(cp("¿ CORRECTO ?  [ ]  [+] Revisar / [-] Salir  ¡ PREPARE LA IMPRESORA !"));
        // Confirmation is turned off for this one-key answer and is put back from MMEMCONFIR
        // afterwards.
        f.set_confirm(false);
        F_GET(23, 19, bind_var("MCORRECTO", MCORRECTO), "#", {}, [&MCORRECTO] { return F_MENU(MCORRECTO, " +-"); });
        f.read("ENTRALIS");
        f.set_confirm(p.mem("MMEMCONFIR") == "+");
        if (MCORRECTO == "-") return false;
        // An answer of "+" reaches this point and starts the loop again with both limits kept.
        if (MCORRECTO == " ") return true;
    }
}

bool printer_ready_or_given_up() {
    while (!ISPRINTER()) {
        AVISO();
        message(cp("¡ IMPRESORA NO PREPARADA !  [-] Salir / Otra tecla continua"));
        if (console().inkey(0) == '-') return false;
    }
    return true;
}

bool open_listing_output(bool to_file, const std::string& sheets_file) {
    // Any earlier printer target is closed first; with neither the print file nor a sheets file,
    // the printer itself stays the target.
    SET_PRINTER_TO("");
    if (to_file && !SET_PRINTER_TO(kListingFile)) return false;
    if (!to_file && !sheets_file.empty() && !SET_PRINTER_TO(sheets_file)) return false;
    SET_DEVICE(OutDevice::Printer);
    SETPRC(0, 0);
    if (!to_file) {
        // MLONG is sent as a single byte after Esc "C"; the print row is reset again so that these
        // bytes count as no row.
        DEVOUT(std::string("\x1b" "C") + static_cast<char>(static_cast<int>(prog().MLONG)) + "\r");
        SETPRC(0, 0);
    }
    return true;
}

void close_listing_output(bool to_file) {
    // A page is ejected only when something was printed on it; the print file gets no form feed.
    if (!to_file && PROW() > 0) EJECT();
    SET_PRINTER_TO("");
    SET_DEVICE(OutDevice::Screen);
}

void show_listing_file() {
    if (output().file_write_failed()) {
        notice(cp("¡ ERROR AL GRABAR ") + kListingFile + " ! ... ");
        return;
    }
    platform::run_program(ALLTRIM(prog().mem("MMEMDIRWIN")) + " " + kListingFile);
}

}  // namespace tlv
