// The digital deposit dialog and its text documents (see deposit.h).
#include "accounts/deposit.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string_view>

#include "accounts/xml.h"
#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/settings.h"
#include "ui/tables.h"
#include "model/layouts.h"
#include "model/view.h"
#include "runtime/console/console.h"
#include "runtime/device/device.h"
#include "runtime/form/form.h"
#include "runtime/format/trim.h"
#include "runtime/platform/platform.h"

namespace tlv {

namespace {
// The declarant's number as the deposit's names write it: three digits, leading zeros.
std::string three(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%03d", n);
    return buf;
}
}  // namespace

namespace accounts {

std::string deposit_folder(int n) { return "\\D2_2019\\" + three(n); }
std::string notes_file(int n) { return ".\\MEMORIAS\\MEM19" + three(n) + ".TXT"; }
std::string certificate_file(int n) { return ".\\CERTIFIC\\CER19" + three(n) + ".TXT"; }

}  // namespace accounts

namespace {

int declarant() { return static_cast<int>(prog().MNUMERO); }

// The dialog's text from column 3: rows in the title colour or the normal one; "{N}" stands for
// the declarant's number with three digits.
struct Line {
    int row;
    const char* utf8;
    bool title;
};
const Line kLines[] = {
    {7, "¡ ATENCION ! Se pasará a la carpeta \\D2_2019\\{N}", true},
    {8, "             el fichero conteniendo los datos DEPOSITO.XML", true},
    {9, "             Con anterioridad, deberá haber creado con el programa", false},
    {10, "             del Registro Mercantil, Depósito Digital D2_2019, un", false},
    {11, "             nuevo Depósito en el Directorio de trabajo \\D2_2019,", false},
    {12, "             del disco duro donde esté instalado Talvero-19, al", false},
    {13, "             que habrá denominado con el número de la empresa {N}", false},
    {15, "             La Memoria, se guardará en \\TLVI19\\MEMORIAS con el", false},
    {16, "             MEM19{N}.TXT y podrá ser adjuntada como Documento", false},
    {17, "             desde citado programa, pudiendo modificar o completar", false},
    {18, "             aquellos datos o texto que estime conveniente.", false},
    {19, "             Al finalizar la grabación podrá imprimir la ", false},
    {20, "             Certificación de la Junta de Aprobación Cuentas.", false},
    {21, "¡IMPORTANTE! asegúrese de tener creado el Depósito \\D2_2019\\{N}", true},
};

void draw_dialog(const std::string& nnn) {
    Console& c = console();
    for (const Line& l : kLines) {
        std::string t = cp(l.utf8);
        if (const size_t at = t.find("{N}"); at != std::string::npos) t.replace(at, 3, nnn);
        if (l.title)
            colour_frame();
        else
            colour_normal();
        c.write_at(l.row, 3, t);
    }
    colour_normal();
}

// A one-key question on the message line: the prompt at column 4 and its second part (when
// given) at `tail_col`, the answer read at `answer_col` until it is one of `allowed`.
std::string ask(const std::string& prompt, const std::string& tail, int tail_col, int answer_col,
                std::string_view allowed) {
    Program& p = prog();
    FormEngine& f = form();
    blank_message_line();
    AVISO();
    console().write_at(23, 4, prompt);
    if (!tail.empty()) console().write_at(23, tail_col, tail);
    std::string answer = " ";
    const std::string list(allowed);
    f.set_confirm(false);
    f.declare_at(23, answer_col, bind_var("MOPCION", answer), "#", [&answer, list] { return F_MENU(answer, list); });
    f.read("DEPOSDIG");
    f.set_confirm(p.mem("MMEMCONFIR") == "+");
    return answer;
}

// The deposit file the Registry's program made: it must be there (a folder of that name is not).
bool deposit_file_exists(int n) {
    std::error_code ec;
    const std::filesystem::path host = platform::resolve(accounts::deposit_xml_file(n));
    return std::filesystem::exists(host, ec) && !std::filesystem::is_directory(host, ec);
}

// CUENTA and MEMORIA of the declarant's EMPRE row, under its lock (waited for). False when the
// write did not reach the table; EMPRE is then the current area.
bool write_marks(int n, const std::string& value) {
    table::Workspace& w = db();
    w.select(model::kEmpre.alias);
    table::Area& e = w.cur();
    if (!e.seek(static_cast<double>(n))) return false;
    bool ok = w.RECLOCK(0);
    if (ok) ok = e.put_text(model::empre::CUENTA.name, value) && e.put_text(model::empre::MEMORIA.name, value);
    ok = e.unlock() && ok;
    if (ok && prog().mem("MMEMDOS") == "-") ok = w.commit_all();
    return ok;
}

// A text document: the page printed in printing mode into the file (its folder made when
// missing), then the file shown in the viewer.
bool print_document(const std::string& file, const std::function<void()>& page) {
    Program& p = prog();
    p.MMEM.set_text("MMEMLASER", "+");
    p.MOPCION = "3";
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(platform::resolve(file)).parent_path();
    // The folder is made only where a link does not lead it out of the drive root.
    if (platform::safe_write_path(folder.string())) std::filesystem::create_directory(folder, ec);
    SET_PRINTER_TO("");
    if (!SET_PRINTER_TO(file)) {
        SET_DEVICE(OutDevice::Screen);
        notice(cp("¡ ERROR AL GRABAR ") + file + cp(" ! ... "));
        return false;
    }
    SET_DEVICE(OutDevice::Printer);
    SETPRC(0, 0);
    page();
    SET_PRINTER_TO("");
    SET_DEVICE(OutDevice::Screen);
    // A document cut short (a full disk) is told, never shown as if it were whole.
    if (output().file_write_failed()) {
        notice(cp("¡ ERROR AL GRABAR ") + file + cp(" ! ... "));
        return false;
    }
    platform::run_program(ALLTRIM(p.mem("MMEMDIRWIN")) + " " + file);
    return true;
}

}  // namespace

bool MEMO_TXT() {
    return print_document(accounts::notes_file(declarant()), [] { F_VISCUM1(); });
}

bool CERT_TXT() {
    return print_document(accounts::certificate_file(declarant()), [] { VISCUC(); });
}

bool DEPOSDIG() {
    Program& p = prog();
    Console& c = console();
    const int n = declarant();
    const std::string nnn = three(n);
    restore_menu_background();
    F_CENTRA(3, 1, 78,
             p.MDEPODIGI == "1" ? " 1.9.S.- DEPOSITO DIGITAL: SOPORTE " : " 1.9.T.- DEPOSITO DIGITAL: TELEMATICO ");
    draw_dialog(nnn);

    const model::DeclarantView view(db(), n, p.D);
    const bool printed = view.empre(model::empre::CUENTA)[0] == '+' && view.empre(model::empre::MEMORIA)[0] == '+';
    c.write_at(5, 43, "ESTADO DE IMPRESION : ");
    c.write_at(5, 65, printed ? "IMPRESA  " : "PENDIENTE");

    if (ask(cp("¿ CONTINUAR ?  [ ]  [-] No"), {}, 0, 20, " -") == " ") {
        if (!deposit_file_exists(n)) {
            notice(cp("¡ NO ESTA CREADO EL DEPOSITO EN LA CARPETA \\D2_2019 !"));
            return false;
        }
        if (!CUEN_XML() || !MEMO_TXT() || !CERT_TXT()) return false;
    }

    const std::string mark =
        ask(cp("¿ MARCAR COMO IMPRESA LA DECLARACION PROCESADA ?"), cp("[ ] [+] Sí / [-] No"), 53, 54, "+-");
    const bool ok = report_write(write_marks(n, mark == "+" ? "+ " : "- "));
    c.clear_region(1, 1, 1, 78);
    c.clear_region(5, 1, 5, 78);
    p.MMENSAJE.clear();
    return ok;
}

}  // namespace tlv
