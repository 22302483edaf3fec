/*
 * Lets the user pick a declarant by number or by name search, create a new number, or give a
 * reservation back. F_RENTA loops on a one-line number prompt whose '+', '-' and '.' keys stand
 * for 999, -1 and 0; 0 opens the F_LOCA search window, and any other number goes to
 * model::reserve_declarant, which either grants the row (header shown, data loaded through
 * F_DATOSINI) or yields a refusal text shown with the next prompt. allocate_declarant_number runs
 * the same kind of loop against model::allocate_declarant, and release_reservation undoes the mark
 * through the model.
 */
#include "ui/declarant.h"

#include <algorithm>
#include <vector>

#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/tables.h"
#include "model/declarant.h"
#include "model/layouts.h"
#include "model/record_types.h"
#include "runtime/console/console.h"
#include "runtime/console/cp850.h"
#include "runtime/format/format.h"
#include "runtime/format/trim.h"

namespace tlv {

namespace {

// True only when s begins with "(+)"; rfind from position 0 checks just the start.
bool starts_with_plus(const std::string& s) { return s.rfind("(+)", 0) == 0; }

// The message that follows a refusal at the number prompt: the short form when the prompt offers
// "(+) Alta", the long form otherwise.
std::string refusal(const std::string& current, const char* short_utf8, const char* long_utf8) {
    // The short texts keep the "(+)" prefix, so once the short form is chosen it stays for every
    // later refusal.
    return cp(starts_with_plus(current) ? short_utf8 : long_utf8);
}

}  // namespace

void show_declarant_header() {
    Program& p = prog();
    Console& c = console();
    c.write_at(1, 4, "Empresa    : ");
    c.write_at(1, 17, TRANSFORM(p.MNUMERO, "999"));
    c.write_at(1, 21, p.MNOMBRE);
}

// ---- the number prompt

std::string F_RENTA() {
    Program& p = prog();
    Console& c = console();
    FormEngine& f = form();
    table::Workspace& w = db();
    // Returned unchanged when a declarant is taken, whatever MOPCION holds by then.
    const std::string answer_on_entry = p.MOPCION;
    bool taken_over = false;
    for (;;) {
        {
            // Both settings hold only for this read; the closing brace ends them before the search
            // or refusal handling.
            ConfirmScope one_key(false);
            HotKeyScope keys({'+', '-', '.'}, F_SETMENU);
            AVISO();
            message(cp("¿ EMPRESA ?       (.) Buscar / (-) Salir / ") + p.MMENSAJE);
            // Typed numbers are valid from 1 to 998; the keys bound to F_SETMENU put -1, 0 or 999
            // in the field instead.
            F_GET(23, 17, bind_var("MNUMERO", p.MNUMERO), "999", {},
                  [&p] { return p.MNUMERO > 0 && p.MNUMERO < 999; });
            f.read("F_RENTA");
        }
        // F_LOCA leaves its window open so the list stays visible while the next number is typed.
        if (!p.A_VENTANA.empty()) F_CIERCUAD();   // the search window of the previous search
        blank_message_line();

        if (p.MNUMERO == -1) {
            c.clear_region(1, 1, 1, 78);
            p.MNUMERO = 0;
            p.MMENSAJE.clear();
            return "-";
        }
        if (p.MNUMERO == 0) {
            F_LOCA("EMPRESAS");
            // The next prompt offers either "(+) Alta " or the choice text, keeping the form the
            // caller started with.
            p.MMENSAJE = starts_with_plus(p.MMENSAJE) ? "(+) Alta " : "ELIJA DECLARACION";
            continue;
        }
        if (p.MNUMERO == 999) return "+";

        model::EmpreHeader h;
        // Reserved and TakenOver both hand over the row; TakenOver also means a stale mark was
        // overwritten, and the user is told below.
        const model::Pick pick = model::reserve_declarant(w, static_cast<int>(p.MNUMERO), h);
        if (pick == model::Pick::Reserved || pick == model::Pick::TakenOver) {
            p.MREGISLIS = h.recno;
            p.MNOMBRE = h.name;
            p.MPERINI = h.perini;
            p.MPERFIN = h.perfin;
            taken_over = pick == model::Pick::TakenOver;
            break;
        }
        if (pick == model::Pick::NotFound) {
            p.MMENSAJE = refusal(p.MMENSAJE, "(+) Alta  ¡ NO EXISTE !", " ¡ NO EXISTE !");
        } else if (pick == model::Pick::Stored) {
            p.MMENSAJE = refusal(p.MMENSAJE, "(+) Alta  ¡ GUARDADA !", " ¡ DECLARACION GUARDADA !");
        } else if (pick == model::Pick::InUse) {
            p.MMENSAJE = refusal(p.MMENSAJE, "(+) Alta  ¡ RESERVADA !", " ¡ EMPRESA RESERVADA !");
        } else {
            // Any other answer is a failed write: it is reported and the prompt comes back.
            report_write(false);
        }
    }
    show_declarant_header();
    if (taken_over) {
        // The mark was left by a workstation that stopped without leaving the menus: the user is
        // told, and goes on with the declarant.
        notice(cp("¡ EMPRESA RESERVADA POR UN PUESTO QUE SE DETUVO ! Pasa a este puesto"));
        blank_message_line();
    }
    p.MMENSAJE.clear();
    // The data is loaded only after the reservation succeeded.
    F_DATOSINI(static_cast<int>(p.MNUMERO));
    return answer_on_entry;
}

// ---- the search window

bool F_LOCA(const std::string& word) {
    Program& p = prog();
    Console& c = console();
    FormEngine& f = form();
    table::Workspace& w = db();
    F_ABRECUAD(8, 35, 22, 79, " LOCALIZACION DE " + word + " ");
    AVISO();
    c.write_at(11, 43, "PRIMEROS DIGITOS A BUSCAR");
    c.write_at(12, 36, cp("Número Nombre "));
    std::string search(35, ' ');
    // Cleared so that only an Esc during this read, recorded by F_SETVALID, is seen below.
    p.M_ULTIMA_T = 0;
    {
        HotKeyScope esc({key::kEsc}, F_SETVALID);
        F_GET(13, 43, bind_var("MBUSCA", search), std::string(35, '!'));
        f.read("F_LOCA");
    }
    // Esc closes the window at once; nothing is listed.
    if (p.M_ULTIMA_T == key::kEsc) {
        F_CIERCUAD();
        return true;
    }
    // An empty prefix matches every name, since a zero-length start always compares equal.
    const std::string prefix = RTRIM(search);

    w.select(model::kEmpre.alias);
    table::Area& e = w.cur();
    // Moves to the next visible row whose name begins with the prefix, from the current one. Both
    // are compared upper-cased, so a name stored with small Spanish letters ("PEñA", as names were
    // kept before the upper-casing of those letters) is still found.
    auto next_match = [&e, upper_prefix = cp850_upper(prefix)] {
        auto begins = [&upper_prefix](const std::string& name) {
            return cp850_upper(name.substr(0, upper_prefix.size())) == upper_prefix;
        };
        while (!e.eof() && (e.deleted() || !begins(e.text(model::empre::NOMBRE.name)))) e.skip(1);
        return !e.eof();
    };
    auto blank_rows = [&c](int from, int to) {
        for (int r = from; r <= to; ++r) c.clear_region(r, 36, r, 78);
    };
    // Matches are listed five to a page, on rows 15 to 19, in the table's order from the top.
    e.go_top();
    bool more = next_match();
    int listed = 0;   // on this page
    while (more) {
        const int row = 15 + listed;
        blank_rows(row, row);
        c.write_at(row, 37, TRANSFORM(e.num(model::empre::NUMERO.name), "9999"));
        c.write_at(row, 43, e.text(model::empre::NOMBRE.name));
        ++listed;
        e.skip(1);
        more = next_match();
        // The question comes only when a sixth match exists, so a list of exactly five ends
        // without it.
        if (listed == 5 && more) {
            // A full page with more to come: ask before the next page.
            AVISO();
            c.write_at(21, 43, cp("¿ CONTINUAR ? [ ]  [-] Salir"));
            std::string answer = " ";
            {
                ConfirmScope one_key(false);
                // Only a blank or "-" passes F_MENU against " -"; a blank shows the next page.
                F_GET(21, 58, bind_var("MCONTINUA", answer), "#", {}, [&answer] { return F_MENU(answer, " -"); });
                f.read("F_LOCA");
            }
            blank_rows(21, 21);
            // Leaving keeps the current page on screen.
            if (answer == "-") break;
            listed = 0;
            blank_rows(15, 19);
        }
    }
    // listed is 0 here only when no name matched at all, because every new page lists at least one
    // row.
    if (listed == 0) {
        blank_rows(15, 19);
        c.write_at(15, 43, cp("¡ NO HAY ") + word + " !");
    } else {
        // Clears rows left over from the previous page: two rows listed blanks rows 17 to 19.
        blank_rows(15 + listed, 19);
    }
    blank_rows(21, 21);
    return true;
}

// ---- loading

bool F_DATOSINI(int n) {
    model::load_declarant(db(), n, prog().D);
    return true;
}

// ---- creating a declarant

bool allocate_declarant_number() {
    Program& p = prog();
    Console& c = console();
    FormEngine& f = form();
    table::Workspace& w = db();
    std::string error;
    for (;;) {
        double number = 0;
        {
            // '+' puts 999 and '-' puts -1 in the field through F_SETMENU; 999 goes to the model
            // as it stands.
            HotKeyScope keys({'+', '-'}, F_SETMENU);
            AVISO();
            message(cp("Alta Número      (-) Salir / (+) Correlativo") + error);
            F_GET(23, 17, bind_var("MNUMALTA", number), "999", {}, [&number] { return number > 0 && number < 999; });
            f.read("F_DATOS1");
        }
        // Giving up clears row 1 and writes nothing.
        if (number == -1) {
            c.clear_region(1, 1, 1, 78);
            return false;
        }
        // Clears the name part of row 1, keeping the columns before 21.
        c.clear_region(1, 21, 1, 78);

        int taken = static_cast<int>(number);
        long recno = 0;
        const model::Alloc a = model::allocate_declarant(w, taken, recno);
        if (a == model::Alloc::Allocated) {
            // MNUMERO is set from taken after the call, not from the number typed.
            p.MNUMERO = taken;
            p.MREGISLIS = recno;
            return true;
        }
        // A failed write is reported and the prompt starts again without an error suffix.
        if (a == model::Alloc::Failed) {
            report_write(false);
            error.clear();
            continue;
        }
        AVISO();
        // Exists or too high: the reason is appended to the next prompt, after a warning sound.
        error = cp(a == model::Alloc::Exists ? "  ¡ YA EXISTE ESTE NUMERO !" : "  ¡ NUMERO DEMASIADO ALTO !");
    }
}

bool release_reservation() {
    // The result is what report_write makes of the model's release result.
    return report_write(model::release_declarant(db(), prog().MREGISLIS));
}

}  // namespace tlv
