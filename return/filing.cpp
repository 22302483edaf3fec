// The filing file: the frame, the page list, the result type, the check against the agency's
// design, the writing, and the generation dialog. The layout is documented in filing.h.
#include "return/filing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/settings.h"
#include "ui/tables.h"
#include "ui/declarant.h"
#include "model/bankaccount.h"
#include "model/declarant.h"
#include "return/design.h"
#include "return/filing_pages.h"
#include "runtime/console/console.h"
#include "runtime/form/form.h"
#include "runtime/platform/platform.h"

namespace tlv {

// ---------------------------------------------------------------- text conversion, field writer

std::string F_ALFANUM(const std::string& s) {
    // Trims leading and trailing blanks and uppercases ASCII letters. It keeps the alphanumeric
    // set and maps the listed code-page bytes to the design's two extra letters. Every other byte
    // becomes a blank, so the result is as long as the trimmed input. Empty or all-blank input
    // gives an empty string.
    std::string t;
    t.reserve(s.size());
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return t;
    const size_t b = s.find_last_not_of(' ');
    for (size_t i = a; i <= b; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
        // The range '0'..';' takes the ten digits together with ':' and ';'.
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= ';') || c == ' ' || c == '&' || c == '\'' || c == ',' ||
            c == '-' || c == '.' || c == '_')
            t += static_cast<char>(c);
        else if (c == 0xA4 || c == 0xA5)   // ñ, Ñ
            t += static_cast<char>(0xD1);
        else if (c == 0x80 || c == 0x87)   // Ç, ç
            t += static_cast<char>(0xC7);
        else
            t += ' ';
    }
    return t;
}

// The record text of one field, with F_ALFANUM as the text converter.
std::string F_IMPSO(const pages::Field& f, const pages::Value& v) { return pages::record_text(f, v, F_ALFANUM); }

namespace filing {

namespace {

constexpr const char* kModel = "200";
constexpr const char* kVersion = "2.00";
constexpr const char* kDeveloper = "A00000000";
constexpr const char* kNotMade = " ! FICHERO NO GENERADO";

// deduction reads the declarant's deduction flag k. always is the condition of the pages written
// for every declaration.
bool deduction(const Context& c, int k) { return c.d.deduction_flag(k); }
bool always(const Context&) { return true; }

std::string header() { return std::string("<T") + kModel + "020190A0000>"; }
std::string trailer() { return std::string("</T") + kModel + "020190A0000>"; }
// The block is 5 + 70 + 4 + 4 + 9 + 213 + 6 = 311 bytes, with the version at offsets 75 to 78 and
// the developer code at offsets 83 to 91.
std::string auxiliary() {
    return "<AUX>" + std::string(70, ' ') + kVersion + std::string(4, ' ') + kDeveloper + std::string(213, ' ') + "</AUX>";
}

// Every refusal has the same frame, "¡ " before and the not-generated suffix after.
std::string refusal(const std::string& what) { return cp("¡ ") + what + cp(kNotMade); }

// "PÁG. 03 CASILLA 00101" or "PÁG. 01 POS. 125".
std::string where(const std::string& page, const design::Field& f) {
    // The design's box number is preferred when there is one; otherwise the field's 1-based
    // position is given.
    std::string s = cp("PÁG. ") + page + " ";
    if (f.box) return s + "CASILLA " + f.box;
    return s + cp("POS. ") + std::to_string(f.pos);
}

// Only NotAllowed quotes the offending bytes. None gives an empty text.
std::string fault_text(design::Fault fault, std::string_view bytes) {
    switch (fault) {
        case design::Fault::Negative: return "NEGATIVO NO ADMITIDO";
        case design::Fault::Empty: return cp("VACÍO, DEBE SER NUMÉRICO");
        case design::Fault::NotDigits: return cp("DEBE SER NUMÉRICO");
        case design::Fault::NotLetters: return cp("DEBE SER ALFABÉTICO");
        case design::Fault::BadCharacter: return cp("CARÁCTER NO ADMITIDO");
        case design::Fault::NotAllowed: return "VALOR \"" + std::string(bytes) + "\" NO ADMITIDO";
        case design::Fault::NotBlank: return "DEBE IR EN BLANCO";
        case design::Fault::NotConstant: return "CONSTANTE INCORRECTA";
        case design::Fault::None: break;
    }
    return std::string();
}

// What the agency would refuse before the pages are looked at: the result type, the account, the
// receipt of the earlier return.
std::string precheck(const Context& c) {
    // A blank type means result_of found no way to settle a nonzero result, and the sign of R
    // chooses the message. D and U need a valid IBAN. When flag 8 of I3First is '1', a receipt in
    // BA is required, and a missing BA row counts as an empty receipt.
    const Result& r = c.result;
    if (r.type == ' ')
        return refusal(r.R < 0 ? cp("FALTA LA CUENTA PARA LA DEVOLUCIÓN O LA RENUNCIA")
                               : "FALTA LA CUENTA DE CARGO O EL INGRESO EN EFECTIVO");
    if ((r.type == 'D' || r.type == 'U') && !model::valid_iban(r.iban)) return refusal("LA CUENTA IBAN ES INCORRECTA");
    const model::Text<model::I3First> i3 = c.text<model::I3First>();
    if (i3.ch(model::I3First::flag(8)) == '1') {
        std::string receipt = c.text_rows<model::BA>() ? c.text<model::BA>().text(model::BA::receipt) : std::string();
        if (EMPTY(receipt)) return refusal(cp("FALTA EL JUSTIFICANTE DE LA DECLARACIÓN ANTERIOR"));
    }
    return std::string();
}

}  // namespace

// "%03d" pads to three digits. For example, declarant 7 gives \AEAT\200\20019007.TLV.
std::string file_name(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%03d", n);
    return std::string("\\AEAT\\200\\") + kModel + "19" + buf + ".TLV";
}

// A waiver wins over an account for a negative result, and cash wins over an account for a
// positive one. For example, R = -150 with an account and no waiver gives 'D'. R = 0 gives 'N'
// whatever BA holds. R > 0 with neither cash nor account gives ' ', which precheck refuses.
Result result_of(const model::DeclarantView& v) {
    Result r;
    r.R = v.amounts<model::L5>().value(model::L5_STATE_RESULT);
    if (!v.texts<model::BA>().empty()) {
        const model::Text<model::BA> ba = v.text<model::BA>();
        // An account was given when its positions hold something, not merely when the row exists
        // (it may hold only the receipt of an earlier return).
        r.account = !EMPTY(ba.text(model::BA::account));
        if (r.account) {
            // The IBAN is "ES" followed by the account positions with every blank removed.
            r.iban = "ES";
            for (char ch : ba.text(model::BA::account))
                if (ch != ' ') r.iban += ch;
        }
        r.cash = ba.ch(model::BA::cash) == '+';
        r.waiver = ba.ch(model::BA::waiver) == '+';
    }
    if (r.R < 0)
        r.type = r.waiver ? 'R' : r.account ? 'D' : ' ';
    else if (r.R > 0)
        r.type = r.cash ? 'I' : r.account ? 'U' : ' ';
    else
        r.type = 'N';
    return r;
}

// Built once on first call. Each key is two characters because compose reads its page list two
// characters at a time; for example, "4B" selects page 14B. Each entry's condition decides whether
// the page is written for a declaration.
const std::vector<PageSpec>& page_specs() {
    static const std::vector<PageSpec> v = {
        {"1 ", "01000", 198, always, page01},
        {"2 ", "02000", 200, always, page02},
        {"3 ", "03000", 200, always, page03},
        {"4 ", "04000", 200, always, page04},
        {"5 ", "05000", 200, always, page05},
        {"6 ", "06000", 200, always, page06},
        {"7 ", "07000", 200, always, page07},
        {"8 ", "08000", 200, always, page08},
        {"10", "10000", 200, always, page10},
        {"11", "11000", 200, always, page11},
        {"12", "12000", 200, always, page12},
        {"13", "13000", 200, always, page13},
        {"14", "14000", 200, always, page14},
        {"4B", "14B00", 200, always, page14b},
        {"15", "15000", 200, [](const Context& c) { return deduction(c, 1); }, page15},
        {"16", "16000", 200, [](const Context& c) { return deduction(c, 2); }, page16},
        {"6B", "16B00", 200, [](const Context& c) { return deduction(c, 3); }, page16b},
        {"17", "17000", 200, [](const Context& c) { return deduction(c, 4); }, page17},
        {"18", "18000", 200, [](const Context& c) { return deduction(c, 5); }, page18},
        {"8B", "18B00", 200, [](const Context& c) { return deduction(c, 6); }, page18b},
        {"19", "19000", 200, always, page19},
        {"2B", "20B00", 200, [](const Context& c) { return deduction(c, 7); }, page20b},
        {"21", "21000", 200, [](const Context& c) { return c.d.M_REGGRUPO == "+"; }, page21},
        {"22", "22000", 200,
         [](const Context& c) { return c.d.M_REGTRIBU == "4" || deduction(c, 7) || c.d.M_RESERCAN == "+"; }, page22},
        {"23", "23000", 200, [](const Context& c) { return c.d.M_REGFUSIO == "+"; }, page23},
        {"24", "24000", 200, [](const Context& c) { return c.d.M_REGTRIBU == "3"; }, page24},
        {"26", "26000", 115, [](const Context& c) { return c.d.M_REGCONJU == "+"; }, page26},
        {"D ", "DID00", 200, always, page_did},
    };
    return v;
}

// A linear search by key. An unknown key gives nullptr, which compose skips.
const PageSpec* spec_of(std::string_view key) {
    for (const PageSpec& p : page_specs())
        if (key == p.key) return &p;
    return nullptr;
}

// The record is the start tag, then the sheet indicator (blank on sheet 1, "C" on every later
// sheet), the page data, p.trailing blanks and the end tag. p.data sets more when another sheet is
// needed.
Fields record_fields(const PageSpec& p, const Context& c, int sheet, bool& more) {
    Fields f;
    f.push_back(pages::constant(std::string("<T") + kModel + p.code + ">"));
    f.push_back(pages::constant(sheet == 1 ? " " : "C"));
    add(f, p.data(c, sheet, more));
    f.push_back(pages::blanks(p.trailing));
    f.push_back(pages::constant(std::string("</T") + kModel + p.code + ">"));
    return f;
}

// precheck runs first, and a refusal returns with bytes empty. Pages whose code the design does
// not list (dp null) are written unchecked. The first overflow or design fault refuses the whole
// file.
Composed compose(const model::DeclarantView& v, const Options& o) {
    Composed out;
    const Context c(v, o);
    if (std::string why = precheck(c); !why.empty()) {
        out.refusal = why;
        return out;
    }
    std::string bytes = header() + auxiliary();
    const std::string list = o.variant == "E" ? kEquityList : kPlainList;
    std::vector<pages::Overflow> overflows;
    // The list is read in pairs. A last unpaired character is ignored.
    for (size_t i = 0; i + 1 < list.size(); i += 2) {
        const PageSpec* p = spec_of(std::string_view(list).substr(i, 2));
        if (!p || !p->applies(c)) continue;
        const design::Page* dp = design::page_of(p->code);
        bool more = true;
        // more is cleared before each sheet, so another sheet is made only when the page's data
        // function sets it again. Every applying page gets at least one sheet.
        for (int sheet = 1; more; ++sheet) {
            more = false;
            const Fields fields = record_fields(*p, c, sheet, more);
            std::string record;
            // Overflows are cleared for each record so only this record's overflows are reported.
            // The overflow offset is 0-based and the design's positions are 1-based, hence the +
            // 1.
            overflows.clear();
            pages::write_record(fields, record, F_ALFANUM, &overflows);
            if (!overflows.empty() && dp) {
                const design::Field* f = design::field_at(*dp, static_cast<int>(overflows.front().offset) + 1);
                const bool money = overflows.front().field->kind == pages::Kind::Amount;
                out.refusal = refusal(where(dp->page, *f) + ": " + cp(money ? "IMPORTE DEMASIADO GRANDE" : "NÚMERO DEMASIADO GRANDE"));
                return out;
            }
            if (dp) {
                if (const design::Finding bad = design::check_record(*dp, record)) {
                    // The quoted bytes are clipped to the record's end, since a short record can
                    // fail on a field that runs past it.
                    const std::string_view b = std::string_view(record).substr(
                        static_cast<size_t>(bad.field->pos - 1),
                        std::min<size_t>(static_cast<size_t>(bad.field->len), record.size() - static_cast<size_t>(bad.field->pos - 1)));
                    out.refusal = refusal(where(dp->page, *bad.field) + ": " + fault_text(bad.fault, b));
                    return out;
                }
            }
            bytes += record;
            // The code is pushed once per sheet, so a page with two sheets is listed twice.
            out.pages.push_back(p->code);
        }
    }
    // out.bytes is set only when every page passed, so a refused Composed carries no bytes.
    bytes += trailer();
    out.bytes = std::move(bytes);
    return out;
}

// Every folder prefix of the resolved path is tested in turn. A missing one is created only when
// safe_write_path allows it, and EEXIST from mkdir is accepted. A prefix that exists but is not a
// folder stops the write. Error messages name the DOS folder, not the host path.
bool write_file(const std::string& dos_name, const std::string& bytes, std::string& error) {
    const std::string host = platform::resolve(dos_name);
    // The folder, made when missing; never through a link that leads out of the drive root.
    const size_t slash = host.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : host.substr(0, slash);
    const std::string dos_folder = dos_name.substr(0, dos_name.find_last_of('\\'));
    // Starting the search at index 1 passes over a leading slash, and the last pass takes the
    // whole folder. For example, "/d/AEAT/200" tests "/d", "/d/AEAT" and then "/d/AEAT/200".
    for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
        const std::string part = at == std::string::npos ? folder : folder.substr(0, at);
        struct stat st;
        if (::stat(part.c_str(), &st) != 0) {
            if (!platform::safe_write_path(part) || (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)) {
                error = refusal("NO SE PUEDE CREAR LA CARPETA " + dos_folder);
                return false;
            }
        } else if (!S_ISDIR(st.st_mode)) {
            error = refusal("NO SE PUEDE CREAR LA CARPETA " + dos_folder);
            return false;
        }
        if (at == std::string::npos) break;
    }
    if (!platform::safe_write_path(host)) {
        error = refusal("NO SE PUEDE CREAR " + dos_name);
        return false;
    }
    // The file replaced as a whole: an earlier file stays as it was until the new one is complete,
    // and a link planted under its name is replaced, never written through.
    if (!platform::replace_file(host, bytes)) {
        error = refusal("ERROR AL GRABAR " + dos_name);
        return false;
    }
    return true;
}

std::string remove_earlier(const std::string& dos_name) {
    const std::string host = platform::resolve(dos_name);
    struct stat st;
    // lstat looks at a link itself rather than its target. A missing name or a folder gives an
    // empty string, so no notice is shown.
    if (::lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::string();
    // Nothing is removed in a folder that a link leads out of the drive root.
    if (!platform::safe_write_path(host)) return std::string();
    // ENOENT at unlink, the file already gone, still counts as removed.
    if (::unlink(host.c_str()) != 0 && errno != ENOENT)
        return cp("¡ NO SE HA PODIDO BORRAR EL FICHERO ANTERIOR ") + dos_name + " !";
    return cp("¡ SE HA BORRADO EL FICHERO ANTERIOR ") + dos_name + " !";
}

}  // namespace filing

namespace filing {

// refer is on only when MMEMREFER is "+". today falls back to the current date when MFECHA is
// empty.
Options options_for(int n, const std::string& variant) {
    const Program& p = prog();
    Options o;
    o.variant = variant;
    o.disco = file_name(n);
    o.refer = p.mem("MMEMREFER") == "+";
    o.today = p.MFECHA.empty() ? DATE_TODAY() : p.MFECHA;
    return o;
}

bool create(const model::DeclarantView& v, const Options& o, std::string& message, std::string& removed,
            bool* refused) {
    // refused is written only when the caller passes a pointer. The earlier file is removed on
    // refusal only when o.disco is this declarant's default name, so a file under any other name
    // is left alone.
    const int n = v.number();
    const Composed file = compose(v, o);
    select_area(model::kEmpre.alias);
    removed.clear();
    if (refused) *refused = !file.ok();
    if (!file.ok()) {
        message = file.refusal;
        // A file of an earlier generation no longer matches the declaration that was refused. (A
        // file that could not be written leaves the earlier one whole, as write_file says.)
        if (o.disco == file_name(n)) removed = remove_earlier(o.disco);
        return false;
    }
    // message receives the write error, if any.
    return write_file(o.disco, file.bytes, message);
}

bool mark(long recno, const std::string& answer) {
    // "+" marks "+ "; any other answer marks "- ".
    const bool ok = model::set_status_field(db(), recno, model::empre::ESTADO.name, answer == "+" ? "+ " : "- ");
    select_area(model::kEmpre.alias);
    return ok;
}

}  // namespace filing

bool F_CREAFICH(const filing::Options& o, std::string& message, std::string& removed) {
    Program& p = prog();
    // The view is the program's current declarant, taken from MNUMERO and D.
    const model::DeclarantView v(db(), static_cast<int>(p.MNUMERO), p.D);
    return filing::create(v, o, message, removed);
}

// ---------------------------------------------------------------- the dialog

namespace {

// The nullptr entries leave rows 9 and 10 unfilled by the list. At i == 3 the file name is written
// on row 9, and row 10 stays blank. For example, number "007" shows 20019007.TLV.
void show_lines(const std::string& number) {
    Console& c = console();
    const char* const lines[] = {
        "Con esta opción se prepara el fichero para Internet",
        "del Impuesto de Sociedades que se guardará en la",
        "carpeta \\Aeat\\200 del disco origen del programa",
        nullptr,
        nullptr,
        "Para todas las entidades sujetas al Impuesto sobre",
        "Sociedades, es obligatoria la presentación por",
        "Internet mediante el fichero generado con la opción",
        "del programa \"P \" o la opción \"E \" si desea incluir",
        "el Estado de Cambios en el Patrimonio Neto.",
    };
    for (int i = 0; i < 10; ++i) {
        if (i == 3) c.write_at(9, 10, "con el nombre : 20019" + number + ".TLV.");
        if (lines[i]) c.write_at(6 + i, 10, cp(lines[i]));
    }
}

// A one-character question on the message line: the prompt at column 4 (and `more` at `more_col`),
// the answer at `answer_col` out of `allowed`; "-" answers at once when `minus_at_once`.
std::string ask(const std::string& prompt, const std::string& more, int more_col, int answer_col, const char* allowed,
                bool minus_at_once) {
    Program& p = prog();
    Console& c = console();
    FormEngine& f = form();
    // The answer starts blank. The '-' hot key is bound only when minus_at_once is set, and the
    // answer is also left in MOPCION.
    std::string answer = " ";
    blank_message_line();
    AVISO();
    c.write_at(23, 4, prompt);
    if (!more.empty()) c.write_at(23, more_col, more);
    HotKeyScope keys;
    if (minus_at_once) keys.set('-', F_SETMENU);
    f.declare_at(23, answer_col, bind_var("MOPCION", answer), "!", [&answer, allowed] { return F_MENU(answer, allowed); });
    f.read("INTDIREC");
    p.MOPCION = answer;
    return answer;
}

}  // namespace

void INTDIREC(const std::string& variant) {
    Program& p = prog();
    // Only a variant starting with 'E' selects the equity list; anything else, including empty,
    // gives the plain one.
    const bool equity = !variant.empty() && variant[0] == 'E';
    const int n = static_cast<int>(p.MNUMERO);
    char number[8];
    std::snprintf(number, sizeof number, "%03d", n);

    restore_menu_background();
    show_declarant_header();
    F_CENTRA(3, 1, 78,
             equity ? " 1.7.E.- PREPARAR FICHERO INTERNET : I. SOCIEDADES+EC " : " 1.7.P.- PREPARAR FICHERO INTERNET : I. SOCIEDADES ");
    blank_message_line();
    show_lines(number);

    const ConfirmScope one_key(false);
    const std::string answer = ask(cp("¿ IMPRIMIR ?  [ ]  [-] Salir "), {}, 0, 19, " -", true);
    bool written = false;
    // Any answer but "-" goes ahead and sets MOPCION to "7". A refusal or write error is shown
    // first, then any removal notice.
    if (answer != "-") {
        p.MOPCION = "7";
        const filing::Options o = filing::options_for(n, equity ? "E" : "P");
        message("PREPARANDO -> " + o.disco);
        std::string why, removed;
        written = F_CREAFICH(o, why, removed);
        if (!written) notice(why);
        if (!removed.empty()) notice(removed);
    }
    // Marking the declaration as filed is offered only for a file that was written.
    if (written) {
        const std::string mark =
            ask(cp("¿ MARCAR COMO IMPRESA LA DECLARACION PROCESADA ?"), cp("[ ] [+] Sí / [-] No"), 53, 54, "+-", false);
        // The mark goes to the record numbered MREGISLIS, and report_write is given its success.
        report_write(filing::mark(p.MREGISLIS, mark));
    }
    // MMENSAJE is cleared whichever path was taken.
    p.MMENSAJE.clear();
}

}  // namespace tlv
