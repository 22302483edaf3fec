// The configuration screen of the maintenance menu and the settings file.
#include "ui/settings.h"

#include <filesystem>
#include <system_error>

#include "ui/context.h"
#include "ui/dialogs.h"
#include "runtime/console/console.h"
#include "runtime/platform/platform.h"

namespace tlv {

const char* const kSettingsFile = "TLVMEMOR.MEM";

// Only these settings get built-in values, and the blank-padded ones fix the widths of their
// fields. For example, MMEMDIRWIN is the 18 characters of C:\WINDOWS\NOTEPAD plus 21 blanks, 39 in
// all, which is the width the configuration screen gives it.
void settings_defaults(MemStore& m) {
    m.set_text("MMEMDOS", "+");
    m.set_text("MMEMLASER", "-");
    m.set_text("MMEMIMPRE", "+");
    m.set_text("MMEMLIMI2", "+");
    m.set_text("MMEMREFER", "+");
    m.set_text("MMEMSOLO1", "-");
    m.set_text("MMEMPRENOM", std::string(40, ' '));
    m.set_text("MMEMPREDIR", std::string(30, ' '));
    m.set_text("MMEMPRENUM", std::string(4, ' '));
    m.set_text("MMEMPREMUN", std::string(30, ' '));
    m.set_text("MMEMPREPRO", std::string(20, ' '));
    m.set_text("MMEMPRECOD", std::string(5, ' '));
    m.set_text("MMEMPRETEL", std::string(9, ' '));
    m.set_text("MMEMPRENIF", std::string(9, ' '));
    m.set_text("MMEMPRECOR", std::string(50, ' '));
    m.set_text("MMEMIMPWIN", "+");
    m.set_text("MMEMDIRWIN", "C:\\WINDOWS\\NOTEPAD" + std::string(21, ' '));
}

void settings_corrections(MemStore& m) {
    m.set_text("MMEMLIMI2", "+");
    std::string dir = m.text("MMEMDIRANT");
    // rfind at position 0 is a prefix test: a value starting with "TLVI15" matches, and the whole
    // value is replaced by "TLVI18", not only its prefix.
    for (const char* old : {"TLVI17", "TLVI16", "TLVI15", "TLVI14", "TLVI13", "TLVI12"})
        if (dir.rfind(old, 0) == 0) {
            m.set_text("MMEMDIRANT", "TLVI18");
            break;
        }
}

bool settings_save() { return mem_save(prog().MMEM, kSettingsFile); }

// TLVSOLO1.POS follows MMEMSOLO1: with "+" it is made as a copy of TLVSOLO1.NEG when missing, and
// otherwise it is removed. Filesystem errors go to ec and are not told, so a failed copy just
// leaves no marker.
void marker_file_upkeep() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path pos = platform::resolve("TLVSOLO1.POS");
    bool exists = fs::exists(pos, ec);
    if (prog().mem("MMEMSOLO1") == "+") {
        if (!exists) fs::copy_file(platform::resolve("TLVSOLO1.NEG"), pos, ec);
    } else if (exists) {
        fs::remove(pos, ec);
    }
}

void apply_cursor_and_confirm() {
    Program& p = prog();
    form().set_confirm(p.mem("MMEMCONFIR") == "+");
    console().set_cursor(static_cast<int>(p.MCURSOR));
}

// Frames are drawn in the frame colour, and the normal colour is set before the whole screen is
// saved. restore_menu_background paints this copy back, so the copy has to be rebuilt whenever the
// colour setting changes.
void build_menu_background() {
    Program& p = prog();
    Console& c = console();
    if (colour_mode())
        c.set_colour(kColourFrame);
    else
        c.set_colour("");
    c.clear_screen();
    draw_frames(true);
    if (colour_mode()) c.set_colour(kColourNormal);
    p.MPANTAMENU = c.save_region(0, 0, 24, 79);
}

void restore_menu_background() { console().restore_region(0, 0, 24, 79, prog().MPANTAMENU); }

void ENTRAMAN_CONFIG() {
    Program& p = prog();
    Console& c = console();
    FormEngine& f = form();
    const std::string bell(1, '\x07');
    // Sounds count as on only when MMEMAVISO is exactly one bell character.
    std::string MSUENA = p.mem("MMEMAVISO") == bell ? "+" : "-";
    // With MPASA at "+", the next pass only shows the fields (discarding them) and asks for
    // confirmation. MPASA is then "-", so answering "+" leads to a pass that reads the fields.
    p.MPASA = "+";
    restore_menu_background();
    F_CENTRA(3, 1, 78, " 3.3.- CONFIGURACIONES ");
    std::string confir = p.mem("MMEMCONFIR");
    std::string color = p.mem("MMEMCOLOR");
    std::string dirwin = p.mem("MMEMDIRWIN");
    std::string pdf = p.mem("MMEMPDF") == "+" ? "+" : "-";
    std::string dirpdf = p.mem("MMEMDIRPDF");
    // Padding to 39 shows the full field width; a longer stored path is cut to 39 characters.
    dirpdf.resize(39, ' ');
    if (confir.empty()) confir = " ";
    if (color.empty()) color = " ";
    dirwin.resize(39, ' ');
    // The validation closure keeps a reference to the string, which lives until this function
    // returns.
    auto plus_minus = [](std::string& v) { return [&v] { return F_MENU(v, "+-"); }; };
    for (;;) {
        c.write_at(7, 11, "Avisos Sonoros     :    (+/-)");
        F_GET(7, 32, bind_var("MSUENA", MSUENA), "#", {}, plus_minus(MSUENA));
        c.write_at(8, 11, "Confirmar Entradas :    (+/-)");
        F_GET(8, 32, bind_var("MMEMCONFIR", confir), "#", {}, plus_minus(confir));
        c.write_at(9, 11, cp("Tipo de Cursor     :    (1='_'/2='▄'/3='█'/4='▀')"));
        F_GET(9, 32, bind_var("MCURSOR", p.MCURSOR), "9", {}, [&p] {
            // Only cursor kinds 1 to 4 are accepted; any other digit sounds the warning and keeps
            // the field.
            if (p.MCURSOR >= 1 && p.MCURSOR <= 4) return true;
            AVISO();
            return false;
        });
        c.write_at(10, 11, "Monitor en Color   :    (+/-)");
        F_GET(10, 32, bind_var("MMEMCOLOR", color), "#", {}, plus_minus(color));
        c.write_at(12, 11, "Datos de visor del");
        c.write_at(13, 11, "Programa de Windows");
        c.write_at(14, 11, "\\Ruta\\Programa Win.:");
        F_GET(14, 32, bind_var("MMEMDIRWIN", dirwin), "@!");
        c.write_at(16, 11, cp("Imprimir en PDF    :    (+/-)"));
        F_GET(16, 32, bind_var("MMEMPDF", pdf), "#", {}, plus_minus(pdf));
        c.write_at(17, 11, "Visor de PDF       :");
        F_GET(17, 32, bind_var("MMEMDIRPDF", dirpdf), "@");   // a path of this system: its case is kept
        if (p.MPASA == "+") {
            f.discard();
            p.MPASA = "-";
        } else if (f.read("ENTRAMAN")) {
            p.MMEM.set_text("MMEMCONFIR", confir);
            p.MMEM.set_text("MMEMDIRWIN", dirwin);
            p.MMEM.set_text("MMEMPDF", pdf);
            p.MMEM.set_text("MMEMDIRPDF", dirpdf);
            p.MMEM.set_number("MMEMPAGINA", p.MLONG);
            p.MMEM.set_text("MMEMAVISO", MSUENA == "+" ? bell : "");
            // A console without colour stores "-" whatever was answered.
            if (!c.is_colour()) color = "-";
            p.MMEM.set_text("MMEMCOLOR", color);
            // The new cursor, confirmation and colour take effect at once. The background is
            // rebuilt with the title drawn over it, and then MPASA makes the next pass show the
            // result for confirmation.
            apply_cursor_and_confirm();
            build_menu_background();
            F_CENTRA(3, 1, 78, " 3.3.- CONFIGURACIONES ");
            p.MPASA = "+";
            continue;
        }
        p.MOPCION = " ";
        AVISO();
        message(cp("¿ CORRECTO ?  [ ]  [+] Revisar"));
        f.declare_at(23, 19, bind_var("MOPCION", p.MOPCION), "#", [&p] { return F_MENU(p.MOPCION, " +"); });
        f.read("ENTRAMAN");
        if (p.MOPCION == " ") break;
        blank_message_line();
    }
    // The values are stored again on leaving, together with the cursor kind, which is saved only
    // here.
    p.MMEM.set_text("MMEMCONFIR", confir);
    p.MMEM.set_text("MMEMCOLOR", color);
    p.MMEM.set_text("MMEMDIRWIN", dirwin);
    p.MMEM.set_text("MMEMPDF", pdf);
    p.MMEM.set_text("MMEMDIRPDF", dirpdf);
    p.MMEM.set_number("MMEMCURSOR", p.MCURSOR);
    if (!settings_save()) {
        // The file keeps what it held; the marker file follows the file, so it is left alone.
        notice(cp("¡ ERROR AL GRABAR ") + kSettingsFile + cp(" ! LOS DATOS NO SE HAN GUARDADO ... "));
        return;
    }
    // Reached only after a successful save.
    marker_file_upkeep();
}

}  // namespace tlv
