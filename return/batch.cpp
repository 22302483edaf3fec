// The run of filing files over a range of declarants; what it does is told in batch.h.
#include "return/batch.h"

#include <deque>
#include <utility>
#include <vector>

#include "model/declarant.h"
#include "model/layouts.h"
#include "model/record_types.h"
#include "model/view.h"
#include "return/filing.h"
#include "runtime/console/console.h"
#include "runtime/console/keys.h"
#include "runtime/format/format.h"
#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/range.h"
#include "ui/tables.h"

namespace tlv::batch {

namespace {

// Both finished states are two characters, a sign and then a blank, as ESTADO holds them. Any
// other text, including an empty one, counts as unfinished.
bool finished(const std::string& estado) { return estado == "- " || estado == "+ "; }

// The finished declarations numbered from..to, in number order, with their names.
std::vector<std::pair<int, std::string>> finished_in(int from, int to) {
    std::vector<std::pair<int, std::string>> out;
    // The callback returns true for every declarant, so each number from..to is looked at. Only
    // the finished ones are collected, with the name read from the same area.
    walk_range(from, to, [&out](int n, table::Area& a) {
        if (finished(a.text(model::empre::ESTADO.name))) out.emplace_back(n, a.text(model::empre::NOMBRE.name));
        return true;
    });
    return out;
}

}  // namespace

// The outcome starts as Failed (Step's default). So every early return below except InUse reports
// a failure with its message. NotFound and Stored leave nombre empty, and run fills it from its
// own list.
Step file_one(int n, const std::string& variant, const std::string& mark) {
    table::Workspace& w = db();
    Step s;
    s.numero = n;
    model::EmpreHeader h;
    // On success reserve_declarant fills h with the record number and name, which are used later
    // for marking and releasing.
    switch (model::reserve_declarant(w, n, h)) {
        case model::Pick::Reserved:
        case model::Pick::TakenOver: break;   // a mark left by a workstation that stopped is taken over
        case model::Pick::InUse: s.outcome = Outcome::InUse; s.message = cp("¡ EMPRESA RESERVADA !"); return s;
        case model::Pick::NotFound: s.message = cp("¡ NO EXISTE !"); return s;
        case model::Pick::Stored: s.message = cp("¡ DECLARACION GUARDADA !"); return s;
        case model::Pick::Failed:
            s.message = w.message();
            (void)model::release_declarant(w, h.recno);
            return s;
    }
    s.nombre = h.name;
    model::Declarant d;
    model::load_declarant(w, n, d);
    const model::DeclarantView v(w, n, d);
    bool refused = false;
    // create sets refused only when compose refuses. A false return with refused still false means
    // the file itself could not be written.
    const bool written = filing::create(v, filing::options_for(n, variant), s.message, s.removed, &refused);
    // A file that could not be made (folder, disk) is a failure here, not a refusal of the declaration.
    s.outcome = written ? Outcome::Written : refused ? Outcome::Refused : Outcome::Failed;
    // Marking follows only a written file. A failed mark turns the step into Failed with the
    // workspace message, while the written file stays.
    if (written && !filing::mark(h.recno, mark)) {
        s.outcome = Outcome::Failed;
        s.message = w.message();
    }
    // Release runs whatever the outcome. A failed release overrides only a Written outcome, so an
    // earlier refusal or failure message is kept.
    if (!model::release_declarant(w, h.recno) && s.outcome == Outcome::Written) {
        s.outcome = Outcome::Failed;
        s.message = w.message();
    }
    // Leaves the declarant table selected for the caller, as create and mark also do.
    w.select(model::kEmpre.alias);
    return s;
}

// The finished list is taken once before the loop, so count is fixed for the whole run.
Totals run(int from, int to, const std::string& variant, const std::string& mark,
           const std::function<void(int, int, const Step&)>& each, const std::function<bool()>& stop) {
    Totals t;
    const auto numbers = finished_in(from, to);
    t.count = static_cast<int>(numbers.size());
    for (int i = 0; i < t.count; ++i) {
        const auto& [n, name] = numbers[static_cast<size_t>(i)];
        Step s = file_one(n, variant, mark);
        if (s.nombre.empty()) s.nombre = name;   // one another workstation holds was not read
        ++t.done;
        switch (s.outcome) {
            case Outcome::Written: ++t.written; break;
            case Outcome::Refused: ++t.refused; break;
            case Outcome::InUse: ++t.in_use; break;
            case Outcome::Failed: ++t.failed; break;
        }
        // The place passed to each is 1-based. For example, the third of seven steps calls each(3,
        // 7, s).
        if (each) each(i + 1, t.count, s);
        // stop is never asked after the last declarant, so stopped is set only when some declarant
        // was left undone. For example, stopping after the 4th of 10 leaves done at 4 and stopped
        // true.
        if (i + 1 < t.count && stop && stop()) {
            t.stopped = true;
            break;
        }
    }
    return t;
}

// The name is cut or blank-padded to exactly 20 characters so the outcomes line up. The whole line
// is then cut at 76 characters, which can clip the end of a long refusal or error message.
std::string progress_line(int i, int count, const Step& s) {
    std::string line = STR(i, 3) + " de " + STR(count, 3) + "  " + STR(s.numero, 3) + " ";
    std::string name = s.nombre.substr(0, 20);
    name.resize(20, ' ');
    line += name + " ";
    switch (s.outcome) {
        case Outcome::Written: line += "GENERADO"; break;
        case Outcome::Refused: line += "RECHAZADO " + s.message; break;
        case Outcome::InUse: line += "EN USO"; break;
        case Outcome::Failed: line += "ERROR " + s.message; break;
    }
    return line.size() > 76 ? line.substr(0, 76) : line;
}

// 0 and 999 are the limits offered to range_of_run, which may change them. A false return ends the
// option with nothing done.
void FICHLOTE() {
    Console& c = console();
    FormEngine& f = form();
    int from = 0, to = 999;
    if (!range_of_run(kTitle, from, to)) return;
    // The marking question of the generation dialog, asked once for the whole run.
    std::string mark = " ";
    {
        // The braces end the confirm scope before the run starts.
        const ConfirmScope one_key(false);
        AVISO();
        message(cp("¿ MARCAR COMO IMPRESAS LAS DECLARACIONES PROCESADAS ?"));
        c.write_at(23, 59, cp("[ ] [+] Sí / [-] No"));
        f.declare_at(23, 60, bind_var("MOPCION", mark), "!", [&mark] { return F_MENU(mark, "+-"); });
        f.read("FICHLOTE");
    }
    c.clear_region(6, 1, 21, 78);
    message(cp("PREPARANDO ...  [Esc] Detener"));
    // The progress lines scroll in rows 6-20.
    std::deque<std::string> shown;
    std::vector<std::string> left;   // the declarants whose file was not written
    const Totals t = run(
        from, to, "P", mark,
        [&](int i, int count, const Step& s) {
            shown.push_back(progress_line(i, count, s));
            // left keeps its own copy of every line not written, so it survives after the line
            // scrolls out of shown.
            if (s.outcome != Outcome::Written) left.push_back(shown.back());
            if (shown.size() > 15) shown.pop_front();
            // The whole region is cleared and every kept line rewritten on each step, which makes
            // the scroll.
            c.clear_region(6, 2, 20, 78);
            int row = 6;
            for (const std::string& l : shown) c.write_at(row++, 2, l);
            c.refresh();
        },
        [&c] { return c.inkey(-1) == key::kEsc; });
    // With no finished declaration in the range, nothing was run and this notice replaces the
    // totals.
    if (t.count == 0) {
        notice(cp("¡ NO HAY DECLARACIONES ACABADAS ! "));
        return;
    }
    std::string totals = "GENERADOS " + STR(t.written, 3) + "  RECHAZADOS " + STR(t.refused, 3) + "  EN USO " +
                         STR(t.in_use, 3);
    if (t.failed) totals += "  ERRORES " + STR(t.failed, 3);
    if (t.stopped) totals += "  DETENIDO " + STR(t.done, 3) + " de " + STR(t.count, 3);
    // What is left to do stays on the screen: the declarants refused, in use or failed.
    c.clear_region(6, 2, 21, 78);
    // Up to 15 lines fit in rows 6 to 20. When more are left, row 20 tells how many were not
    // shown. For example, 20 left shows 14 lines and "... Y 6 MÁS".
    for (size_t i = 0; i < left.size() && i < 15; ++i) {
        if (i == 14 && left.size() > 15) {
            c.write_at(20, 2, cp("... Y ") + STR(static_cast<double>(left.size() - 14), 3) + cp(" MÁS"));
            break;
        }
        c.write_at(6 + static_cast<int>(i), 2, left[i]);
    }
    c.write_at(21, 2, totals);
    notice(cp("¡ FIN DEL PROCESO !  Pulse una tecla"));
}

}  // namespace tlv::batch
