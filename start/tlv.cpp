#include "start/tlv.h"

#include <filesystem>
#include <system_error>

#include "admin/import.h"
#include "admin/listings.h"
#include "admin/maintenance.h"
#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/settings.h"
#include "ui/tables.h"
#include "start/declarations.h"
#include "return/batch.h"
#include "return/readiness.h"
#include "runtime/console/console.h"
#include "runtime/device/device.h"
#include "runtime/format/format.h"
#include "runtime/platform/platform.h"

namespace tlv {

namespace {

namespace fs = std::filesystem;

bool exists(const std::string& dos) {
    std::error_code ec;
    return fs::exists(platform::resolve(dos), ec);
}

bool rename_template(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(platform::resolve(from), platform::resolve(to), ec);
    return !ec;
}

// The account codes of the digital deposit, five lists in order.
const char* const kCodDig[5] = {
    "810010,810100,810110,810290,810190,810200,999024",
    "999411,110000,120000,121000,122000,123000,124000,125000,126000,130000,140000,141000,142000,143000,144000,"
    "145000,146000,147000,100000",
    "210000,211000,212000,213000,214000,214060,214070,215000,216000,217000,218000,220000,230000,240000,250000,"
    "260000,200000",
    "999511,300000,301009,303000,303010,303020,304000,305000,306000,301900,307000,307010,307020,307030,307040,"
    "308000,309000,302900,303900,310000,311000,312000,313000,314000,304900,305900,315000,316000,306900",
    "400000,401009,401000,401029,401900,402009,402019,402029,402039,402040,408000,402900,403900,409000,410000,"
    "411000,412000,413000,404900,405900,406900",
};

void build_fixed_tables(Program& p) {
    p.A_CARGO = {"ADMIN.UNICO   ", "ADMIN.SOLIDAR.", "ADMIN.MANCOMU.", "CONSEJ.DELEGA.", "PRESID.CONSEJO", "VICEPRES.CONS.",
                 "SECRETAR.CONS.", "VOCAL CONSEJO ", "APODERADO     ", "AUDITOR       ", "SOLO SOCIO    ", "REPRESENTANTE "};
    p.A_REGIM = {"REGIMEN GENERAL", "REG.FISCAL TITULO II LEY 49/2002", "ENTIDAD PARCIALMENTE EXENTA",
                 "AGRUP.I.E./UTE/TRANS.", "SOCIEDAD COOPERATIVA", "SOC.INVER.MOBIL./FDO.INV.FIN.",
                 "SOC.INVER.INMOB./FDO.INV.FIN.(1%)", "COMUNIDAD TITULAR MONTES VECINAL.", "OTROS REGIMENES ESPECIALES",
                 "ESTABLECIMIENTO PERMANENTE"};
    p.A_TRANS = {"SOC.VALORES EXTRA.", "DESACTIVADA", "AGRUP.INT.ECO./UTE", "AGRUP.EUROPEA I.E.", "ENTIDAD ZEC NO CON",
                 "ENTIDAD ZEC CONSOL"};
    p.A_COOPE = {"COOP.PROTEGIDA    ", "COOP.ESPEC.PROTEG.", "RESTO COOPERATIVAS"};
    p.A_CODDIG.clear();
    for (const char* list : kCodDig) {
        std::string s = list;
        for (size_t k = 0; 7 * k < s.size(); ++k) p.A_CODDIG.push_back(s.substr(7 * k, 6));
    }
    p.A_ACTI1.assign(21, 0), p.A_ACTI2.assign(21, 0);
    p.A_PASI1.assign(32, 0), p.A_PASI2.assign(32, 0);
    p.A_RESU1.assign(50, 0), p.A_RESU2.assign(50, 0);
    p.A_DIST1.assign(13, 0), p.A_DIST2.assign(13, 0);
    p.A_DEDUC.assign(33, 0);
    p.M_REGTRIBU = "0";
    for (auto& d : p.M_REGDEDU) d = " ";
    p.M_REGCONJU = " ", p.M_TIPOCOOP = 0, p.M_TIPOTRAN = "1", p.M_REDUDIME = "0", p.M_REGGRUPO = " ";
    p.M_BASETRAN = 0, p.M_RESITRAN = 0, p.M_NORETRAN = 0, p.M_NOIDTRAN = 0, p.M_RESERCAN = " ", p.M_REGFUSIO = " ";
}

// Ends the start-up in order with a message naming the file that could not be used.
bool startup_failure(const std::string& text, bool interactive) {
    close_tables();
    AVISO();
    message(text);
    if (interactive) console().inkey(0);
    return false;
}

// Reads the settings file, creating it first from the previous year's or from the template.
bool read_settings(Program& p, std::string& failed) {
    if (!exists(kSettingsFile)) {
        if (exists("\\TLVI18\\TLVMEMOR.MEM")) {
            // Last year's settings that cannot be read are not taken for read: the start-up
            // names the file instead of writing this year's from what it did not get.
            if (!mem_restore(p.MMEM, "\\TLVI18\\TLVMEMOR.MEM")) {
                failed = "\\TLVI18\\TLVMEMOR.MEM";
                return false;
            }
            p.MMEM.set_text("MMEMDIRANT", "TLVI18  ");
            if (!settings_save()) {
                failed = kSettingsFile;
                return false;
            }
        } else if (!rename_template("TLVMEMOR.RES", kSettingsFile)) {
            failed = kSettingsFile;
            return false;
        }
    }
    if (!mem_restore(p.MMEM, kSettingsFile)) {
        failed = kSettingsFile;
        return false;
    }
    return true;
}

void leave_screen_colours() {
    if (colour_mode()) console().set_colour(kColourNormal);
}

bool leave_dialog(Program& p) {
    Console& c = console();
    FormEngine& f = form();
    TITULTLV();
    draw_frames(true);
    leave_screen_colours();
    F_CENTRA(3, 1, 78, " SALIR DEL PROGRAMA ");
    AVISO();
    p.MOPCION = " ";
    message(cp("¿ SEGURO ?    [ ]  [+] Sí / [-] Volver al Menú"));
    {
        ConfirmScope one_key(false);
        f.declare_at(23, 19, bind_var("MOPCION", p.MOPCION), "#", [&p] { return F_MENU(p.MOPCION, "+-"); });
        f.read("TLV");
    }
    if (p.MOPCION != "+") return false;
    AVISO();
    message(cp("Salida de TALVERO-19. Gracias por su utilización"));
    (void)c;
    return true;
}

void listings_menu(Program& p) {
    Console& c = console();
    select_area("EMPRE");
    for (;;) {
        p.MMENSAJE.clear();
        restore_menu_background();
        F_CENTRA(3, 1, 78, " 2.- LISTADOS INFORMATIVOS ");
        c.write_at(8, 17, "[1] De Declaraciones Inacabadas");
        c.write_at(10, 17, "[2] De Declaraciones Pendientes de Imprimir");
        c.write_at(12, 17, "[3] De Declaraciones Impresas");
        c.write_at(14, 17, "[4] Total de Declarantes");
        c.write_at(16, 17, cp("[5] Situación de Presentación"));
        c.write_at(18, 17, "[6] Ficheros Internet de Varias Empresas");
        if (!F_OPCION("123456-")) return;
        restore_menu_background();
        if (p.MOPCION == "5")
            readiness::LISTAPRE();
        else if (p.MOPCION == "6")
            batch::FICHLOTE();
        else
            ENTRALIS(p.MOPCION);
    }
}

void maintenance_menu(Program& p) {
    Console& c = console();
    for (;;) {
        restore_menu_background();
        F_CENTRA(3, 1, 78, " 3.- MANTENIMIENTO DE FICHEROS ");
        c.write_at(8, 17, "[1] Restaurar Indices");
        c.write_at(10, 17, cp("[2] Eliminar una Declaración"));
        c.write_at(12, 17, "[3] Configuraciones");
        c.write_at(14, 17, "[4] Traspaso desde 2018");
        const bool chosen = F_OPCION("1234-");
        p.MMENSAJE.clear();   // an operation's end is said once, at the question after it
        if (!chosen) return;
        restore_menu_background();
        ENTRAMAN();
    }
}

}  // namespace

bool STARTUP(bool interactive) {
    Program& p = prog();
    Console& c = console();
    FormEngine& f = form();

    // Run-time behaviour: no Esc in reads, the date format, every program-wide variable anew.
    f.set_escape(false);
    SET_DATE_FORMAT("dd-mm-yy");
    SET_EPOCH(1930);
    close_tables();
    p.reset();
    f.discard();
    set_deleted_hidden(true);
    SET_DECIMALS(2);
    // A clear screen.
    c.clear_screen();
    c.set_pos(0, 0);
    // The settings: defaults, the settings file (or the previous year's), the corrections.
    settings_defaults(p.MMEM);
    std::string failed;
    if (!read_settings(p, failed)) return startup_failure(cp("ERROR: No se puede abrir el fichero ") + failed, interactive);
    settings_corrections(p.MMEM);
    // Confirmation of input as the settings say.
    f.set_confirm(p.mem("MMEMCONFIR") == "+");
    // Colours only on a colour terminal.
    if (!c.is_colour()) p.MMEM.set_text("MMEMCOLOR", "-");
    c.set_colour(colour_mode() ? kColourNormal : "");
    // The dialogs' state.
    p.MOPCION = " ";
    p.A_VENTANA.clear(), p.A_MARCO.clear();
    p.MMARCO = cp("╔═╗║╝═╚║");
    p.MBORRAR = std::string(9, ' ');
    // The title screen.
    TITULTLV();
    if (colour_mode()) c.set_colour(kColourNormal);
    message("PROCESANDO . . .");
    // An import of the previous year's data that a kill stopped while it put its files in place is
    // completed first (or its work cleared away, when it had not begun to).
    std::string why;
    if (!admin::finish_interrupted_import(why))
        return startup_failure(cp("ERROR: No se puede abrir el fichero ") + "TLVIMPOR.SWP", interactive);
    // The four tables.
    if (!open_tables(failed)) return startup_failure(cp("ERROR: No se puede abrir el fichero ") + failed, interactive);
    // The program-wide variables of a run.
    p.MMENSAJE.clear();
    p.MFECHA = DATE_TODAY();
    p.MLONG = p.memn("MMEMPAGINA");
    p.MCURSOR = p.memn("MMEMCURSOR");
    p.MTLVPERINI = Date::from_ymd(2019, 1, 1);
    p.MTLVPERFIN = Date::from_ymd(2019, 12, 31);
    p.MPERINI = p.MTLVPERINI, p.MPERFIN = p.MTLVPERFIN;
    p.MNUMERO = 0;
    build_fixed_tables(p);
    // Any key goes on to the main menu.
    AVISO();
    message("Pulse cualquier tecla para continuar . . .");
    c.set_cursor(static_cast<int>(p.MCURSOR));
    if (interactive) c.inkey(0);
    // The main menu's background, saved once.
    build_menu_background();
    return true;
}

int TLV() {
    if (!STARTUP(true)) return 1;
    Program& p = prog();
    Console& c = console();
    for (;;) {
        restore_menu_background();
        F_CENTRA(3, 1, 78, " MENU DE TALVERO-19 ");
        c.write_at(8, 17, "[1] Preparar Declaraciones");
        c.write_at(10, 17, "[2] Listados Informativos");
        c.write_at(12, 17, "[3] Mantenimiento de Ficheros");
        F_OPCION("123-");
        if (p.MOPCION == "-") {
            if (leave_dialog(p)) break;
            continue;
        }
        if (p.MOPCION == "1") PREPARE_DECLARATIONS();
        else if (p.MOPCION == "2") listings_menu(p);
        else if (p.MOPCION == "3") maintenance_menu(p);
    }
    close_tables();
    return 0;
}

}  // namespace tlv
