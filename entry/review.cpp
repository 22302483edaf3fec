/*
 * Runs the entry screens' review cycle and their saving. REVIEW_CYCLE makes passes over the field
 * groups under scoped hot keys, showing first and editing after a "+" answer. SAVE_DECLARATION
 * resets the declarant's status, runs the caller's write, then commits only when MMEMDOS is "-".
 */
#include "entry/review.h"

#include "ui/calculator.h"
#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/tables.h"
#include "runtime/console/console.h"

namespace tlv {

Review REVIEW_CYCLE(const std::vector<FieldGroup>& groups, ReviewOptions options) {
    Program& p = prog();
    FormEngine& f = form();
    // MPASA carries the mode from pass to pass: "-" edits, "+" only shows.
    p.MPASA = options.start_editable ? "-" : "+";
    bool edited = false;
    for (;;) {
        const bool editable = p.MPASA == "-";
        // Cleared each pass, so a "-" after a read can only come from Esc in this pass.
        p.MOPCION = " ";
        bool abandoned = false;
        {
            // The pass's keys: Esc abandons; the calculator and the converter on amount fields.
            HotKeyScope keys;
            keys.set(key::kEsc, F_ESCAPE);
            if (options.amount_keys) {
                keys.set('+', F_CALCULA);
                keys.set('/', F_CALCEUR);
            } else {
                keys.release('+');
                keys.release('/');
            }
            for (const auto& group : groups) {
                group();
                // A display pass declares the fields only to show them, then drops them unread.
                if (!editable) {
                    f.discard();
                    continue;
                }
                f.read();
                if (p.MOPCION == "-") {   // Esc: F_ESCAPE ended the pass
                    abandoned = true;
                    break;
                }
            }
        }
        if (abandoned) return Review::Abandoned;
        edited = edited || editable;
        if (!F_CORRECTO(" +-")) return Review::Abandoned;
        // A blank answer accepts; any other answer F_CORRECTO lets through makes the next pass
        // editable.
        if (p.MOPCION == " ") return edited ? Review::AcceptedEdited : Review::Accepted;
        blank_message_line();
        console().write_at(23, 4, "[+] Calculadora; [/] Conversor Euros");
        p.MPASA = "-";
    }
}

bool COMMIT_IF_ASKED() {
    if (prog().mem("MMEMDOS") != "-") return true;
    return report_write(db().commit_all());
}

bool SAVE_DECLARATION(model::Reset which, const std::function<bool()>& write) {
    table::Workspace& w = db();
    // reset_status may select another work area, so the caller's one is restored before write
    // runs.
    const int remembered = w.selected();
    if (!report_write(model::reset_status(w, static_cast<int>(prog().MNUMERO), which, false))) return false;
    w.select(remembered);
    return report_write(write()) && COMMIT_IF_ASKED();
}

}  // namespace tlv
