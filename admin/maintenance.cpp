/*
 * Runs the maintenance menu's chosen option: ENTRAMAN hands the choice in MOPCION to one of four
 * screens, the third being ENTRAMAN_CONFIG. Each other screen paints a warning, asks through
 * ask_continue, shows the processing line and calls the admin layer. The result becomes either a
 * message left in MMENSAJE for the menu or a refusal that releases every lock and waits for a key.
 * The screens share prog()'s fields, the form engine and db()'s locks.
 */
#include "admin/maintenance.h"

#include <initializer_list>

#include "admin/files.h"
#include "admin/import.h"
#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/settings.h"
#include "ui/tables.h"
#include "ui/declarant.h"
#include "runtime/console/console.h"
#include "runtime/form/form.h"
#include "runtime/format/trim.h"

namespace tlv {

namespace {

// One warning line: the screen row and its text, written from column 17.
struct Line {
    int row;
    const char* utf8;
};

void write_lines(std::initializer_list<Line> lines) {
    for (const auto& l : lines) console().write_at(l.row, 17, cp(l.utf8));
}

// The question every maintenance operation asks before it changes anything: true for "+".
bool ask_continue(const std::string& after = {}) {
    Program& p = prog();
    FormEngine& f = form();
    AVISO();
    p.MOPCION = " ";
    message(cp("¿ CONTINUAR ? [ ]  [+] Sí / [-] Salir") + after);
    // The one-character field accepts only what F_MENU allows from "+-".
    f.declare_at(23, 19, bind_var("MOPCION", p.MOPCION), "#", [&p] { return F_MENU(p.MOPCION, "+-"); });
    f.read("ENTRAMAN");
    // Anything but "+" is a no, including the blank set above if the read ends without an answer.
    return p.MOPCION == "+";
}

void processing() { message("PROCESANDO . . ."); }

// A refusal or failure on the message line: the warning twice, every lock released, the text,
// then a key.
void refusal(const std::string& cp850) {
    AVISO();
    AVISO();
    // The step that failed was told already (or is told now); the locks go whatever a pending
    // row's write says, and there is none at the menu's refusals.
    (void)db().unlock_all();
    message(cp850);
    // The refusal stays on screen until a key is pressed.
    console().inkey(0);
}

std::string busy_text() { return cp("¡ FICHEROS EN USO EN OTRO PUESTO ! Repita cuando los demás hayan salido"); }

// Option 1: the indexes created again and every reservation freed.
void rebuild_screen() {
    Program& p = prog();
    F_CENTRA(3, 1, 78, " 3.1.- RESTAURAR INDICES ");
    write_lines({{8, "¡ ATENCION ! con esta opción se restauran"},
                 {9, "             todos los ficheros Indice que"},
                 {10, "             el programa necesita para un"},
                 {11, "             correcto funcionamiento."},
                 {13, "IMPORTANTE : esta opción es conveniente"},
                 {14, "             realizarla siempre que se haya"},
                 {15, "             salido del programa sin seguir"},
                 {16, "             el orden de los menús."}});
    p.MMENSAJE.clear();
    if (!ask_continue()) return;
    processing();
    // The second argument is true only when the MMEMDOS setting is "-".
    switch (admin::rebuild_indexes(db(), p.mem("MMEMDOS") == "-")) {
    case admin::RebuildResult::Done: p.MMENSAJE = cp(" ¡ INDICES RESTAURADOS !"); break;   // said at the menu's next question
    // Busy and Failed both end in a refusal, so their locks are released; Done keeps its message
    // for later.
    case admin::RebuildResult::Busy: refusal(busy_text()); break;
    case admin::RebuildResult::Failed: refusal(cp("¡ NO SE HAN PODIDO CREAR LOS FICHEROS INDICE !")); break;
    }
}

// Option 2: one declaration deleted with all its rows.
void delete_screen() {
    Program& p = prog();
    F_CENTRA(3, 1, 78, " 3.2.- ELIMINAR UNA DECLARACION ");
    p.MNUMERO = 0;
    p.MNOMBRE = std::string(35, ' ');
    p.MREGISLIS = 0;
    p.MMENSAJE = " ELIJA LA EMPRESA DE TRABAJO";
    // F_RENTA is the declarant choice; "-" and "+" leave without deleting anything.
    const std::string answer = F_RENTA();
    if (answer == "-" || answer == "+") {
        // "+" asks for a new declarant (999): there is no row to delete.
        if (answer == "+") p.MNUMERO = 0;
        p.MMENSAJE.clear();
        return;
    }
    write_lines({{8, "¡ ATENCION ! con esta opción se elimina"},
                 {9, "             del fichero la Declaración"},
                 {10, "             que especifique."},
                 {11, "             "},
                 {12, "             "}});
    // Cleared first, so the question below ends with a single space after it.
    p.MMENSAJE.clear();
    if (!ask_continue(" " + p.MMENSAJE)) {
        // Declining still releases the reservation the choice left behind.
        release_reservation();
        return;
    }
    processing();
    // MNUMERO is held as a double and passed as an int.
    if (!admin::delete_declaration(db(), static_cast<int>(p.MNUMERO), p.MREGISLIS, p.mem("MMEMDOS") == "-"))
        refusal(cp("¡ NO SE HA PODIDO ELIMINAR LA DECLARACION !"));
}

// After the previous year's settings were taken: the program-wide values drawn from them.
void apply_imported_settings() {
    Program& p = prog();
    // A console without colour forces the colour setting to "-", whatever was imported.
    if (!console().is_colour()) p.MMEM.set_text("MMEMCOLOR", "-");
    p.MLONG = p.memn("MMEMPAGINA");
    p.MCURSOR = p.memn("MMEMCURSOR");
    apply_cursor_and_confirm();
    colour_normal();
    build_menu_background();
}

// Builds 13 spaces, then the quoted path with backslashes and the suffix. For example, dir "OLD",
// file "A.DBF" and "," give 13 spaces followed by "\OLD\A.DBF",.
std::string quoted_path(const std::string& dir, const char* file, const char* after) {
    return std::string(13, ' ') + "\"\\" + dir + "\\" + file + "\"" + after;
}

// Option 4: every declaration replaced by the previous year's, converted.
void import_screen() {
    Program& p = prog();
    Console& c = console();
    FormEngine& f = form();
    restore_menu_background();
    F_CENTRA(3, 1, 78, " 3.4.- RECUPERAR DATOS DE 2018 ");
    write_lines({{8, "¡ ATENCION ! con esta opción se borrarán"},
                 {9, "             todas las Declaraciones ya"},
                 {10, "             introducidas de 2019 y se"},
                 {11, "             añadirán los datos desde el"},
                 {12, "             ejercicio de 2018."},
                 {14, "IMPORTANTE : Indique el directorio donde"},
                 {15, "             se encuentren los ficheros"},
                 {16, "             de \"TALVERO-18\"."}});
    AVISO();
    p.MMENSAJE.clear();
    // Cut and then padded to exactly 8 characters so it fills the 8-character input field.
    std::string MNUEVODIR = p.mem("MMEMDIRANT").substr(0, 8);
    MNUEVODIR.resize(8, ' ');
    message(cp("¿ DIRECTORIO ? [        ]  [        ] Salir"));
    f.declare_at(23, 20, bind_var("MNUEVODIR", MNUEVODIR), "!!!!!!!!");
    f.read("ENTRAMAN");
    const std::string dir = ALLTRIM(MNUEVODIR);
    // An all-blank answer leaves the screen. The locks are released and the write result is
    // reported, unlike the refusals.
    if (dir.empty()) {
        report_write(db().unlock_all());
        p.MMENSAJE.clear();
        return;
    }
    blank_message_line();
    // Every outcome other than Ok ends the screen with a refusal naming the trimmed directory.
    switch (admin::check_directory(dir)) {
    case admin::DirCheck::Ok: break;
    case admin::DirCheck::BadName:
        refusal(cp("¡ NOMBRE DE DIRECTORIO NO VALIDO: ") + dir + " !");
        p.MMENSAJE.clear();
        return;
    case admin::DirCheck::OwnDirectory:
        refusal(cp("¡ \\") + dir + cp(" ES EL DIRECTORIO DEL PROGRAMA !"));
        p.MMENSAJE.clear();
        return;
    case admin::DirCheck::Missing:
        refusal(cp("¡ NO ESTAN LOS FICHEROS EN EL DIRECTORIO \\") + dir + "!");
        p.MMENSAJE.clear();
        return;
    case admin::DirCheck::Unreadable:
        refusal(cp("¡ LOS FICHEROS DEL DIRECTORIO \\") + dir + cp(" NO SON DE 2018 !"));
        p.MMENSAJE.clear();
        return;
    }
    c.clear_region(14, 17, 17, 78);
    write_lines({{14, "IMPORTANTE : Los datos se recuperarán de"}, {15, "             los ficheros de 2018 :"}});
    c.write_at(16, 17, quoted_path(dir, "TLVEMPRE.DBF", " y"));
    c.write_at(17, 17, quoted_path(dir, "TLVDATOS.DBF", ","));
    c.write_at(18, 17, quoted_path(dir, "TLVCARAC.DBF", "."));
    // Confirmation is off for this question. It comes back only when MMEMCONFIR is "+".
    f.set_confirm(false);
    bool go = ask_continue();
    if (p.mem("MMEMCONFIR") == "+") f.set_confirm(true);
    if (!go) {
        report_write(db().unlock_all());
        p.MMENSAJE.clear();
        return;
    }
    set_deleted_hidden(true);
    processing();
    std::string why;
    // The settings are passed in, so only Done re-applies the program-wide values drawn from them.
    switch (admin::import_previous_year(db(), dir, p.MMEM, why)) {
    case admin::ImportResult::Done: apply_imported_settings(); break;
    case admin::ImportResult::Busy: refusal(busy_text()); break;
    case admin::ImportResult::Unchanged:
        refusal(cp("¡ NO SE HAN PODIDO RECUPERAR LOS DATOS DE 2018 ! No se ha cambiado nada"));
        break;
    case admin::ImportResult::Failed: refusal(cp("¡ ERROR AL RECUPERAR LOS DATOS DE 2018 !")); break;
    }
    p.MMENSAJE.clear();
}

}  // namespace

void ENTRAMAN() {
    // Copied first because ask_continue overwrites MOPCION with its own answer. Any value other
    // than "1" to "4" does nothing.
    const std::string choice = prog().MOPCION;
    if (choice == "1") rebuild_screen();
    else if (choice == "2") delete_screen();
    else if (choice == "3") ENTRAMAN_CONFIG();
    else if (choice == "4") import_screen();
}

}  // namespace tlv
