// The readiness listing; the layout is documented in readiness.h.
#include "return/readiness.h"

#include <sys/stat.h>

#include "model/declarant.h"
#include "model/layouts.h"
#include "model/record_types.h"
#include "model/view.h"
#include "return/filing.h"
#include "runtime/console/console.h"
#include "runtime/device/device.h"
#include "runtime/format/format.h"
#include "runtime/format/trim.h"
#include "runtime/platform/platform.h"
#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/pdf_output.h"
#include "ui/range.h"
#include "ui/tables.h"

namespace tlv::readiness {

namespace {

// reason_of strips this only when a refusal ends with exactly these bytes, including the leading
// space.
const char* const kNotMade = " ! FICHERO NO GENERADO";

// Only a regular file at the resolved path counts. A directory of that name, or a failing stat,
// reads as not written.
bool file_exists(int n) {
    struct stat st;
    return ::stat(platform::resolve(filing::file_name(n)).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// down is relative to the current device row: 0 writes on the same row and 1 on the next.
void print_at(int down, int col, const std::string& text) {
    DEVPOS(PROW() + down, col);
    DEVOUT(text);
}

// Truncates to width bytes; shorter strings pass unchanged.
std::string cut(const std::string& s, size_t width) { return s.size() > width ? s.substr(0, width) : s; }

// Page state of one run: a header on the first page, and on every page on the printer.
struct Pages {
    int lines = 0, capacity = 0, page = 0;
    bool printer = false;
    // Opens a new page before anything is printed or when the rows would pass capacity. The count
    // restarts at 6, the header's rows, even on file pages that print no header. Example: with
    // capacity 54 and 53 lines used, room(2) needs 55, so a new page starts.
    void room(int rows) {
        if (page > 0 && lines + rows <= capacity) return;
        if (printer && page > 0) EJECT();
        const bool header = page == 0 || printer;
        ++page;
        lines = 6;
        if (!header) return;
        SETPRC(0, 0);
        print_at(1, 5, "Fecha : " + DTOC(prog().MFECHA));
        print_at(2, 13, kTitle);
        print_at(2, 5, "NUM NIF       NOMBRE");
        print_at(0, 48, cp("SITUACIÓN   RESULTADO"));
        print_at(1, 5, std::string(74, '-'));
    }
    // A new row reserves a line and counts it. same=true writes on the current row without
    // counting, so each printed line must begin with same=false.
    void row(int col, const std::string& text, bool same = false) {
        if (!same) {
            room(1);
            ++lines;
        }
        print_at(same ? 0 : 1, col, text);
    }
};

}  // namespace

State state_of(const std::string& estado, bool exists) {
    // Any ESTADO whose VAL is above 0 counts as stored before its letters are compared.
    if (VAL(estado) > 0) return State::Stored;
    if (estado == "L ") return State::Liquidated;
    if (estado == "- ") return exists ? State::FileWritten : State::Finished;
    if (estado == "+ ") return State::Filed;
    // Anything unmatched, blanks included, reads as not started.
    return State::NotStarted;
}

std::string state_text(State s) {
    switch (s) {
        case State::NotStarted: return "NO INICIADA";
        case State::Liquidated: return "LIQUIDADA  ";
        case State::Finished: return "ACABADA    ";
        case State::FileWritten: return "FICH.GENER.";
        case State::Filed: return "PRESENTADA ";
        case State::Stored: return "GUARDADA   ";
    }
    // Reached only for a value outside the enumerators; it keeps the eleven-character width.
    return std::string(11, ' ');
}

// Example: "¡ X ! FICHERO NO GENERADO" becomes "X". Each part is removed only when present, so a
// message without them comes back unchanged.
std::string reason_of(const std::string& refusal) {
    std::string r = refusal;
    const std::string open = cp("¡ ");
    if (r.compare(0, open.size(), open) == 0) r.erase(0, open.size());
    const std::string close = kNotMade;
    if (r.size() >= close.size() && r.compare(r.size() - close.size(), close.size(), close) == 0)
        r.erase(r.size() - close.size());
    return r;
}

std::vector<Line> collect(int from, int to, const std::string& variant) {
    table::Workspace& w = db();
    // The rows first: loading a declarant moves the EMPRE position.
    std::vector<Line> lines;
    // ESTADO is kept beside lines, by the same index, because states are decided only after the
    // walk.
    std::vector<std::string> estados;
    walk_range(from, to, [&](int n, table::Area& a) {
        Line l;
        l.numero = n;
        l.nif = a.text(model::empre::NIF.name);
        l.nombre = a.text(model::empre::NOMBRE.name);
        lines.push_back(l);
        estados.push_back(a.text(model::empre::ESTADO.name));
        return true;
    });
    // One Declarant is reused, and load_declarant refills it for each number.
    model::Declarant d;
    for (size_t i = 0; i < lines.size(); ++i) {
        Line& l = lines[i];
        l.state = state_of(estados[i], file_exists(l.numero));
        // Stored declarations are never loaded, so their result stays 0 and ready stays false.
        if (l.state == State::Stored) continue;
        model::load_declarant(w, l.numero, d);
        const model::DeclarantView v(w, l.numero, d);
        l.result = filing::result_of(v).R;
        // Only finished, file-written and filed states run compose; the others keep an empty
        // reason.
        if (!finished(l.state)) continue;
        const filing::Composed c = filing::compose(v, filing::options_for(l.numero, variant));
        l.ready = c.ok();
        if (!l.ready) l.reason = reason_of(c.refusal);
    }
    w.select(model::kEmpre.alias);
    return lines;
}

// Reasons are matched by linear search, keeping first-met order. Example: reasons A, B, A give
// (A,2), (B,1).
Totals totals_of(const std::vector<Line>& lines) {
    Totals t;
    for (const Line& l : lines) {
        ++t.states[static_cast<int>(l.state)];
        if (l.ready) ++t.ready;
        if (l.reason.empty()) continue;
        bool counted = false;
        for (auto& [r, k] : t.reasons)
            if (r == l.reason) ++k, counted = true;
        if (!counted) t.reasons.emplace_back(l.reason, 1);
    }
    return t;
}

// Capacity is MLONG less 12, so MLONG 66 allows 54 lines a page. With to_file false the output is
// paged as for the printer: an eject and a header on every page.
bool print(const std::vector<Line>& lines, bool to_file, const std::string& sheets_file) {
    Program& p = prog();
    if (!open_listing_output(to_file, sheets_file)) return false;
    Pages pg;
    pg.capacity = static_cast<int>(p.MLONG) - 12;
    pg.printer = !to_file;
    for (const Line& l : lines) {
        // Both rows of a finished declaration are reserved together so its reason never starts a
        // page alone.
        pg.room(finished(l.state) ? 2 : 1);
        pg.row(5, STR(l.numero, 3));
        pg.row(9, l.nif, true);
        pg.row(19, cut(l.nombre, 28), true);
        pg.row(48, state_text(l.state), true);
        if (l.state != State::Stored) {
            // The amount is printed without sign; the sign shows as ING or DEV, and a zero result
            // gets neither.
            pg.row(60, STR(l.result < 0 ? -l.result : l.result, 13, 2), true);
            if (l.result != 0) pg.row(74, l.result > 0 ? "ING" : "DEV", true);
        }
        if (finished(l.state)) pg.row(13, "-> " + (l.ready ? std::string("SE PUEDE GENERAR EL FICHERO") : cut(l.reason, 63)));
    }
    const Totals t = totals_of(lines);
    // Keeps the rule and the count line on one page.
    pg.room(2);
    pg.row(5, std::string(74, '-'));
    pg.row(8, STR(static_cast<double>(lines.size()), 3));
    pg.row(13, "DECLARACIONES LISTADAS", true);
    pg.row(5, cp("TOTAL POR SITUACIÓN"));
    // Only states with a nonzero count get a row.
    for (int s = 0; s < kStates; ++s) {
        if (t.states[s] == 0) continue;
        pg.row(8, STR(t.states[s], 3));
        pg.row(13, state_text(static_cast<State>(s)), true);
    }
    pg.row(5, "TOTAL POR MOTIVO");
    pg.row(8, STR(t.ready, 3));
    pg.row(13, "SE PUEDE GENERAR EL FICHERO", true);
    for (const auto& [r, k] : t.reasons) {
        pg.row(8, STR(k, 3));
        pg.row(13, cut(r, 66), true);
    }
    close_listing_output(to_file);
    return true;
}

void LISTAPRE() {
    Program& p = prog();
    p.MMEM.set_text("MMEMLASER", "-");
    int from = 0, to = 999;
    // The dialog starts from 0..999; on a false return nothing is printed.
    if (!range_of_run(kTitle, from, to)) return;
    message("PREPARANDO ...");
    const std::vector<Line> lines = collect(from, to);
    if (lines.empty()) {
        notice(cp("¡ NO HAY DECLARACIONES ! "));
        return;
    }
    if (pdf_chosen()) {
        const std::string pdf = pdf_name(kListingPdfPrefix);
        // PDF output goes through print with to_file false, so it is paged like the printer but
        // written to the sheets file.
        if (!print(lines, false, pdf_sheets_file(pdf))) {
            notice(cp("¡ NO SE PUEDE CREAR ") + pdf_sheets_file(pdf) + " ! ... ");
            return;
        }
        (void)pdf_finish(pdf, ALLTRIM(kTitle));   // a failure has been told
        return;
    }
    const bool to_file = p.mem("MMEMIMPWIN") == "+";
    // A printer that is neither ready nor given up on ends the option before anything is printed.
    if (!to_file && p.mem("MMEMIMPRE") == "+" && !printer_ready_or_given_up()) return;
    if (!print(lines, to_file)) {
        notice(cp("¡ NO SE PUEDE CREAR ") + kListingFile + " ! ... ");
        return;
    }
    // Only the print file is shown afterwards; printer output is not.
    if (to_file) show_listing_file();
}

}  // namespace tlv::readiness
