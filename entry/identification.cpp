#include "entry/identification.h"

#include <algorithm>
#include <map>
#include <vector>

#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/tables.h"
#include "ui/declarant.h"
#include "entry/review.h"
#include "entry/rowlist.h"
#include "model/catalog.h"
#include "model/layouts.h"
#include "runtime/console/console.h"
#include "runtime/format/format.h"

namespace tlv {

namespace {

// ---- the screen-text blocks of the sequence

// The identification screens are four consecutive blocks of 19 rows under the key "I ": general
// data, activities, characteristics, officers. Positions the text table on the last row of block
// `done` (1-4), so that the next block is drawn with "NO".
void texto_after_block(int done) {
    table::Workspace& w = db();
    const int remembered = w.selected();
    w.select(model::kTexto.alias);
    table::Area& t = w.cur();
    if (t.seek("I ")) t.skip(19 * done - 1);
    w.select(remembered);
}

// ---- screen 1: the general data

enum class Help { Clear, Text, None };

struct GeneralField {
    const char* name;     // EMPRE field
    int group;            // 1-6
    int row, col;
    const char* picture;
    const char* help;     // UTF-8; nullptr: the entry clears the message row
};

// The text fields of screen 1 (the two period dates are apart: they are dates).
const GeneralField kGeneral[] = {
    {"DELEG", 1, 6, 24, "@!", nullptr},
    {"ADMIN", 1, 7, 24, "@!", nullptr},
    {"CODIGADM", 1, 8, 24, "99999", nullptr},
    {"PERIODO", 2, 8, 72, "#", "1 : Año Natural / 2: No Natural / 3: <12 meses"},
    {"CNAE", 2, 9, 69, "@!", nullptr},
    {"NIF", 3, 12, 2, "@!", nullptr},
    {"NOMBRE", 3, 12, 13, "@!", nullptr},
    {"CODIGVIA", 4, 15, 2, "@!", "Código Vía"},
    {"NOMBRVIA", 4, 15, 9, "@!", "Nombre Vía"},
    {"NUMERVIA", 4, 15, 40, "@!", "Número Casa"},
    {"ESCALVIA", 4, 15, 48, "@!", "Escalera"},
    {"PISOVIA", 4, 15, 54, "@!", "Piso"},
    {"PUERTVIA", 4, 15, 60, "@!", "Puerta"},
    {"TELEFONO", 4, 15, 67, "@!", "Teléfono"},
    {"MUNIC", 5, 18, 2, "@!", "Municipio"},
    {"PROVI", 5, 18, 29, "@!", "Provincia"},
    {"CODIGPOS", 5, 18, 51, "99999", "Código Postal"},
    {"TOMO", 6, 21, 37, "@!", "Tomo"},
    {"FOLIO", 6, 21, 45, "@!", "Folio"},
    {"HOJA", 6, 21, 53, "@!", "Hoja"},
};

// The memory copies of screen 1: "M" + field name (the NIF as MDECLANIF; the name and the period
// are the program-wide MNOMBRE, MPERINI and MPERFIN).
struct General {
    std::map<std::string, std::string> text;   // by EMPRE field name, except NOMBRE
    std::string& field(const std::string& name) { return name == "NOMBRE" ? prog().MNOMBRE : text[name]; }
};

std::string memory_name(const std::string& field) {
    if (field == "NIF") return "MDECLANIF";
    return "M" + field;
}


// PgDn and PgUp end a pass without the validations of the fields after the cursor: while the NIF
// or the name is still blank they only sound the warning.
void guard_mandatory_fields(General& g) {
    Console& c = console();
    if (EMPTY(g.text["NIF"]) || EMPTY(prog().MNOMBRE)) {
        c.set_hot_key(key::kPgDn, F_SETMENU);
        c.set_hot_key(key::kPgUp, F_SETMENU);
    } else {
        c.release_hot_key(key::kPgDn);
        c.release_hot_key(key::kPgUp);
    }
}

void release_page_keys() {
    console().release_hot_key(key::kPgDn);
    console().release_hot_key(key::kPgUp);
}

void declare_general_group(General& g, int group) {
    Program& p = prog();
    if (group == 2) {
        F_GET(6, 69, bind_var("MPERINI", p.MPERINI), "", [] { return F_WHEN(0, ""); }, [&p] {
            int y, m, d, ty, tm, td;
            p.MPERINI.ymd(y, m, d);
            p.MTLVPERINI.ymd(ty, tm, td);
            return !p.MPERINI.empty() && y == ty;
        });
        F_GET(7, 69, bind_var("MPERFIN", p.MPERFIN), "", [] { return F_WHEN(0, ""); },
              [&p] { return !p.MPERFIN.empty() && p.MPERFIN >= p.MPERINI && p.MPERFIN.jd < p.MPERINI.jd + 366; });
    }
    for (const GeneralField& gf : kGeneral) {
        if (gf.group != group) continue;
        const std::string name = gf.name;
        std::string& var = g.field(name);
        Condition when, valid;
        if (name == "NIF") {
            when = [&g] {
                guard_mandatory_fields(g);
                return F_WHEN(3, cp(" . Cálculo Automático del N.I.F."));
            };
            valid = [&var] { return !EMPTY(var) && F_NIF(var); };
        } else if (name == "NOMBRE") {
            when = [&g] {
                guard_mandatory_fields(g);
                return F_WHEN(3, "");
            };
            valid = [&var] { return !EMPTY(var); };
        } else {
            const std::string help = gf.help ? cp(gf.help) : std::string();
            const bool first_after_names = group == 4 && name == "CODIGVIA";
            when = [help, first_after_names] {
                if (first_after_names) release_page_keys();
                return F_WHEN(help.empty() ? 0 : 1, help);
            };
            if (name == "PERIODO") valid = [&var] { return F_MENU(var, "123"); };
        }
        F_GET(gf.row, gf.col, bind_var(memory_name(name), var), gf.picture, when, valid);
    }
}

// ---- screen 3: the characteristics

struct Characteristics {
    std::string aregim[24];   // 1-23; [1] is the regime code
    std::string aperso[15];   // 1-14, six characters each
    std::string anodat[3];    // 1-2, the cause lines
    std::string hojas;        // M_HOJASREG, four characters
    double tipocoop = 0;      // M_TIPOCOOP of the screen
    std::string tipotran;     // M_TIPOTRAN of the screen
    double reserved1 = 0, reserved2 = 0;
    Date fecha;               // M_FECHAFIR
    bool regime_box_open = false, types_box_open = false;
    std::string regime_on_entry = "0";   // the regime code when its field was entered
};
// The hooks of the regime code and of the transparency and cooperative dialogs, over the
// characteristics of the screen being run (F_DATOS3 owns them while it runs).
bool F_WHEREGIM(Characteristics& s);
bool F_VALREGIM(Characteristics& s, const std::string& code);
bool F_WHETRANS(Characteristics& s);
bool F_REGTRANS(Characteristics& s);
bool F_WHECOOPE(Characteristics& s);
bool F_REGCOOPE(Characteristics& s);

constexpr int kCauseWidth = 64;

struct Flag {
    int n;   // AREGIM index
    int row, col;
    char mode;   // '0' the regime code, '1' blank or "+", '3' blank, "1" or "2"
    const char* help;
};

// Group 1, in reading order.
const Flag kFlags[] = {
    {1, 6, 24, '0', nullptr},
    {7, 7, 24, '1', "[+] Sí"},
    {16, 8, 24, '1', "[+] Sí"},
    {4, 9, 24, '1', "[+]  Sí."},
    {22, 10, 24, '3', "[1] art.29.1 LIS /[2] Disp.Trans. 22 LIS"},
    {6, 11, 24, '1', "[+] Sí"},
    {3, 12, 24, '1', "[+] Sí. Obligatorio para entrar datos"},
    {8, 13, 24, '3', "[1] Complementaria /[2] Nueva decla. art. 12.2 RDLey 19/2020"},
    {9, 7, 50, '1', "[+] Sí"},
    {10, 8, 50, '1', "[+] Sí"},
    {11, 9, 50, '1', "[+] Sí"},
    {12, 10, 50, '1', "[+] Sí"},
    {13, 11, 50, '1', "[+] Sí"},
    {14, 12, 50, '1', "[+] Sí"},
    {15, 13, 50, '1', "[+] Sí"},
    {2, 7, 76, '1', "[+] Sí. Obligatorio para entrar datos"},
    {5, 8, 76, '1', "[+] Sí"},
    {17, 9, 76, '1', "[+] Sí"},
    {18, 10, 76, '1', "[+] Sí"},
    {20, 11, 76, '1', "[+] Sí"},
    {21, 12, 76, '1', "[+] Sí"},
    {23, 13, 76, '1', "[+] Sí"},
};

// The staff values: (row, column) -> APERSO index and help, the year taken from the row.
struct Staff {
    int col;
    int previous, current;   // APERSO index on row 16 (previous year) and row 17 (current year)
    const char* help;
};
const Staff kStaff[] = {
    {10, 2, 1, "Plantilla media personal FIJO"},
    {17, 4, 3, "Plantilla media personal NO FIJO"},
    {24, 5, 10, "Plantilla media personal con discapacidad"},
    {35, 6, 11, "Plantilla HOMBRES final ejercicio FIJO"},
    {42, 7, 12, "Plantilla HOMBRES final ejercicio NO FIJO"},
    {49, 8, 13, "Plantilla MUJERES final ejercicio FIJO"},
    {56, 9, 14, "Plantilla MUJERES final ejercicio NO FIJO"},
};

using model::Text;
using model::I3First;
using model::I3Staff;
using model::I3Cause;

// The first I3 row as stored: the layout of the characteristics.
std::string first_row_text(const Characteristics& s) {
    Text<I3First> t;
    t.set_text(I3First::regime, s.aregim[1]);
    for (int n = 2; n <= 23; ++n) t.set_text(I3First::flag(n), s.aregim[n]);
    for (int i = 1; i <= 4; ++i) t.set_text(I3First::staff(i), s.aperso[i]);
    t.set_text(I3First::sheets, s.hojas);
    t.set_text(I3First::coop_rate, STR(s.tipocoop, 2));
    t.set_text(I3First::type, s.tipotran);
    t.set_text(I3First::reserved1, STR(s.reserved1, 6, 2));
    t.set_text(I3First::reserved2, STR(s.reserved2, 6, 2));
    t.set_date(I3First::drawn_up, s.fecha);
    return t.str();
}

std::string staff_row_text(const Characteristics& s) {
    Text<I3Staff> t;
    for (int i = 5; i <= 14; ++i) t.set_text(I3Staff::staff(i), s.aperso[i]);
    return t.str();
}

void load_characteristics(Characteristics& s, int n) {
    s = Characteristics();
    for (auto& f : s.aregim) f = " ";
    s.aregim[1] = "0";
    for (auto& v : s.aperso) v = std::string(6, ' ');
    for (auto& l : s.anodat) l = std::string(kCauseWidth, ' ');
    s.hojas = std::string(4, ' ');
    s.tipotran = " ";
    // The rows in index order: the first row, the staff row, the cause lines; deleted rows are
    // visible here and keep their place (a deleted row reads as blank).
    table::Workspace& w = db();
    w.select(model::kCarac.alias);
    table::Area& a = w.cur();
    const std::string key = model::key5_of<model::I3>(n);
    std::vector<std::string> rows;
    std::vector<bool> gone;
    for (a.seek(key); !a.eof() && a.key().compare(0, key.size(), key) == 0 && rows.size() < 4; a.skip(1)) {
        rows.push_back(a.text(3));
        gone.push_back(a.deleted());
    }
    const bool found = !rows.empty() && !gone[0];
    if (found) {
        const Text<I3First> t(rows[0]);
        const char regime = t.ch(I3First::regime);
        s.aregim[1] = regime >= '0' && regime <= '9' ? std::string(1, regime) : "0";
        for (int f = 2; f <= 23; ++f) s.aregim[f] = t.text(I3First::flag(f));
        for (int i = 1; i <= 4; ++i) s.aperso[i] = t.text(I3First::staff(i));
        s.hojas = t.text(I3First::sheets);
        s.tipocoop = VAL(t.text(I3First::coop_rate));
        s.tipotran = t.text(I3First::type);
        s.reserved1 = VAL(t.text(I3First::reserved1));
        s.reserved2 = VAL(t.text(I3First::reserved2));
        s.fecha = t.date(I3First::drawn_up);
    }
    const Date default_date = Date::from_ymd(2020, 3, 30);
    if (!found || s.fecha == default_date) {
        s.hojas = "8   ";
        s.fecha = default_date;
    }
    if (!found) return;
    if (rows.size() > 1 && !gone[1]) {
        const Text<I3Staff> t(rows[1]);
        for (int i = 5; i <= 14; ++i) s.aperso[i] = t.text(I3Staff::staff(i));
    }
    for (int line = 1; line <= 2; ++line)
        if (rows.size() > static_cast<size_t>(line + 1) && !gone[line + 1])
            s.anodat[line] = Text<I3Cause>(rows[line + 1]).text(I3Cause::cause);
}

// Writes the characteristics rows: record 1, record 2, the cause lines that are not blank; the
// declarant's I3 rows left over are marked deleted. Rows are reused (recalled when deleted) before
// new ones are appended.
bool store_characteristics(Characteristics& s, int n) {
    std::vector<std::string> rows = {first_row_text(s), staff_row_text(s)};
    for (int line = 1; line <= 2; ++line) {
        if (EMPTY(s.anodat[line])) continue;
        Text<I3Cause> t;
        t.set_text(I3Cause::cause, s.anodat[line]);
        rows.push_back(t.str());
    }
    return model::replace_texts<model::I3>(db(), n, rows);
}

void close_regime_box(Characteristics& s) {
    if (s.regime_box_open) {
        F_CIERCUAD();
        s.regime_box_open = false;
    }
}

void close_types_box(Characteristics& s) {
    if (s.types_box_open) {
        F_CIERCUAD();
        s.types_box_open = false;
    }
}

// The type's caption on the regime's row, from column 47. The regime's caption can reach column
// 46: a dash between them lets each read alone.
void write_type_text(const std::string& text) {
    if (!text.empty()) console().write_at(6, 47, " - " + text);
}

void show_type_text(const Characteristics& s) {
    write_type_text(s.aregim[1] == "3"   ? transparency_text(s.tipotran)
                    : s.aregim[1] == "4" ? cooperative_text(s.tipotran)
                                         : std::string());
}

// The transparency (coop false) or cooperative dialog: the type, for a cooperative also the
// rate, and "¿VALE?". True when accepted; the screen's type (and rate) then take the values.
bool type_dialog(Characteristics& s, bool coop) {
    Program& p = prog();
    Console& c = console();
    FormEngine& f = form();
    F_ABRECUAD(6, 48, 22, 79, coop ? " CARACTER DE COOPERATIVA " : " CARACTER DE TRANSPARENCIA ");
    HotKeyScope esc({key::kEsc}, F_SETVALID);   // Esc back to what the screen had when the dialog ends
    bool accepted = false;
    std::string type = PADR(s.tipotran, 1);
    double rate = s.tipocoop;
    const std::string allowed = coop ? "123" : "13456";
    for (;;) {
        p.M_ULTIMA_T = 0;
        c.write_at(9, 49, "Tipo  ");
        F_GET(9, 55, bind_var("MTIPO", type), "9", [&s, coop] { return coop ? F_WHECOOPE(s) : F_WHETRANS(s); },
              [&type, allowed] { return F_MENU(type, allowed); });
        f.read(coop ? "F_REGCOOPE" : "F_REGTRANS");
        close_types_box(s);
        c.clear_region(21, 49, 21, 78);
        if (p.M_ULTIMA_T == key::kEsc) break;
        c.write_at(9, 57, coop ? cooperative_text(type) : transparency_text(type));
        if (coop) {
            c.write_at(21, 49, cp(" 20%, 25%, 30% ó 35%"));
            c.write_at(12, 49, "Tipo de Gravamen ");
            c.write_at(13, 49, "Rdos.Cooperativos");
            F_GET(13, 66, bind_var("MTIPOCOOP", rate), "99", {}, [&rate] {
                if (rate == 20 || rate == 25 || rate == 30 || rate == 35) return true;
                AVISO();
                return false;
            });
            f.read("F_REGCOOPE");
            c.clear_region(21, 49, 21, 78);
            if (p.M_ULTIMA_T == key::kEsc) break;
        }
        std::string answer = " ";
        {
            ConfirmScope one_key(false);
            AVISO();
            c.write_at(21, 50, cp("¿VALE?  [ ] [+] Rev./[-] No"));
            F_GET(21, 59, bind_var("MVALE", answer), "#", {}, [&answer] { return F_MENU(answer, " +-"); });
            f.read(coop ? "F_REGCOOPE" : "F_REGTRANS");
        }
        c.clear_region(21, 49, 21, 78);
        if (p.M_ULTIMA_T == key::kEsc || answer == "-") break;
        if (answer == "+") continue;
        accepted = true;
        break;
    }
    F_CIERCUAD();
    if (accepted) {
        s.tipotran = type;
        if (coop) s.tipocoop = rate;
        c.clear_region(6, 47, 6, 78);
        write_type_text(coop ? cooperative_text(type) : transparency_text(type));
    }
    return accepted;
}

void open_types_box(Characteristics& s, bool coop) {
    Program& p = prog();
    Console& c = console();
    c.write_at(21, 50, cp("Tipo s/Tabla"));
    if (s.types_box_open) return;
    F_ABRECUAD(10, 54, 20, 79, " TABLA DE TIPOS ");
    s.types_box_open = true;
    const auto& table = coop ? p.A_COOPE : p.A_TRANS;
    for (size_t i = 0; i < table.size(); ++i)
        c.write_at(13 + static_cast<int>(i), 55, std::to_string(i + 1) + " : " + table[i] + "  ");
}

void declare_flags(Characteristics& s) {
    for (const Flag& fl : kFlags) {
        std::string& var = s.aregim[fl.n];
        FieldTarget target = bind_var(element_name("AREGIM", fl.n), var);
        if (fl.mode == '0') {
            F_GET(fl.row, fl.col, std::move(target), "!", [&s] { return F_WHEREGIM(s); }, [&s, &var] { return F_VALREGIM(s, var); });
            continue;
        }
        const std::string help = cp(fl.help);
        const std::string mode(1, fl.mode);
        F_GET(fl.row, fl.col, std::move(target), "!", [help] { return F_WHEN(1, help); }, [mode] { return F_REGIM(mode); });
    }
}

void declare_staff(Characteristics& s) {
    for (int row : {16, 17}) {
        const std::string year = row == 16 ? "2018: " : "2019: ";
        for (const Staff& st : kStaff) {
            const int i = row == 16 ? st.previous : st.current;
            const std::string help = year + st.help;
            F_GET(row, st.col, bind_var(element_name("APERSO", i), s.aperso[i]), "!!!!!!",
                  [help] { return F_WHEN(1, help); }, {});
        }
    }
}

void declare_date_and_report(Characteristics& s) {
    F_GET(16, 70, bind_var("M_FECHAFIR", s.fecha), "", [] { return F_WHEN(1, cp("Fecha de formulación en antefirma")); },
          {});
    F_GET(17, 77, bind_var(element_name("AREGIM", 19), s.aregim[19]), "!",
          [] { return F_WHEN(1, cp("[+] Sí se acompaña Informe Medioambiental")); }, [] { return F_REGIM("1"); });
}

void declare_causes(Characteristics& s) {
    for (int line = 1; line <= 2; ++line)
        F_GET(19 + line, 2, bind_var(element_name("ANODAT", line), s.anodat[line]), "@!",
              [] { return F_WHEN(1, "Texto de la causa"); }, {});
}

}  // namespace

// ---- code tables

std::string regime_text(const std::string& code) {
    const auto& t = prog().A_REGIM;
    if (code.size() != 1 || code[0] < '0' || code[0] > '9' || t.size() < 10) return std::string();
    return t[code[0] - '0'];
}

std::string transparency_text(const std::string& type) {
    const auto& t = prog().A_TRANS;
    if (type.size() != 1 || type[0] < '1' || type[0] > '6' || t.size() < 6) return std::string();
    return t[type[0] - '1'];
}

std::string cooperative_text(const std::string& type) {
    const auto& t = prog().A_COOPE;
    if (type.size() != 1 || type[0] < '1' || type[0] > '3' || t.size() < 3) return std::string();
    return t[type[0] - '1'];
}

// ---- field hooks

bool F_REGIM(const std::string& mode) {
    auto v = form().editing_value();
    const std::string* value = v ? std::get_if<std::string>(&*v) : nullptr;
    const std::string x = value ? PADR(*value, 1) : " ";
    if (mode == "3") return x == " " || x == "1" || x == "2";
    if (x == " " || x == "+") return true;
    AVISO();
    return false;
}

namespace {

bool F_WHEREGIM(Characteristics& s) {
    Program& p = prog();
    Console& c = console();
    s.regime_on_entry = s.aregim[1];
    message(cp("Régimen s/ Tabla"));
    if (s.regime_box_open) return true;
    F_ABRECUAD(6, 40, 22, 79, " TABLA DE REGIMENES ");
    s.regime_box_open = true;
    for (int code = 0; code <= 9 && code < static_cast<int>(p.A_REGIM.size()); ++code)
        c.write_at(9 + code, 42, std::to_string(code) + " : " + p.A_REGIM[code]);
    return true;
}

bool F_VALREGIM(Characteristics& s, const std::string& code) {
    Console& c = console();
    if (code.size() != 1 || code[0] < '0' || code[0] > '9') {
        AVISO();
        return false;
    }
    close_regime_box(s);
    auto show_regime = [&c](const std::string& shown) {
        c.write_at(6, 24, shown, ColourPair::Enhanced);   // the field shows what it holds
        c.clear_region(6, 26, 6, 78);
        c.write_at(6, 26, regime_text(shown));
    };
    show_regime(code);
    if (code != "3" && code != "4") return true;
    if (code == "3" ? F_REGTRANS(s) : F_REGCOOPE(s)) return true;
    // The dialog was given up: the field goes back to the code it held, with its text, and the
    // cursor stays there.
    const std::string held = s.regime_on_entry;
    s.aregim[1] = held;
    show_regime(held);
    show_type_text(s);
    return false;
}

bool F_WHETRANS(Characteristics& s) {
    open_types_box(s, false);
    return true;
}

bool F_WHECOOPE(Characteristics& s) {
    open_types_box(s, true);
    return true;
}

bool F_REGTRANS(Characteristics& s) { return type_dialog(s, false); }
bool F_REGCOOPE(Characteristics& s) { return type_dialog(s, true); }

}  // namespace

// ---- screen 1

bool F_DATOS1() {
    Program& p = prog();
    Console& c = console();
    table::Workspace& w = db();
    const bool is_new = p.MNUMERO == 999;
    p.MOPCION = " ";
    w.select(model::kEmpre.alias);
    table::Area& e = w.cur();
    General g;   // the general data, owned by this run of the screen
    // What the program-wide copies go back to when the screen is discarded: the stored values of
    // an existing declarant, the values before the screen for a new one.
    std::string kept_name = p.MNOMBRE;
    Date kept_start = p.MPERINI, kept_end = p.MPERFIN;
    std::string juridica;
    if (is_new) {
        for (const auto& fd : model::empre_fields())
            if (fd.type == 'C') g.text[fd.name] = std::string(fd.width, ' ');
        p.MNOMBRE = std::string(35, ' ');
        p.MPERINI = p.MTLVPERINI;
        p.MPERFIN = p.MTLVPERFIN;
        g.text["PERIODO"] = "1";
        juridica = "+";
    } else {
        // A row that cannot be read is not shown as the declarant's data.
        if (!report_write(e.go_to(p.MREGISLIS))) return false;
        for (const auto& fd : model::empre_fields())
            if (fd.type == 'C') g.text[fd.name] = e.text(fd.name);
        p.MNOMBRE = e.text("NOMBRE");
        p.MPERINI = Date{e.date("PERINI")};
        p.MPERFIN = Date{e.date("PERFIN")};
        juridica = g.text["JURIDICA"];
        kept_name = p.MNOMBRE;
        kept_start = p.MPERINI, kept_end = p.MPERFIN;
    }
    auto discard = [&] {
        p.MNOMBRE = kept_name;
        p.MPERINI = kept_start, p.MPERFIN = kept_end;
        release_page_keys();
        return false;
    };

    F_TITULO("I ");
    blank_message_line();
    std::vector<FieldGroup> groups;
    for (int group = 1; group <= 6; ++group) groups.push_back([&g, group] { declare_general_group(g, group); });
    ReviewOptions options;
    options.start_editable = is_new;
    options.amount_keys = false;
    const Review r = REVIEW_CYCLE(groups, options);
    release_page_keys();
    if (r == Review::Abandoned) return discard();

    if (is_new) {
        if (!allocate_declarant_number()) return discard();
        p.D.clear_new();   // the working data of the empty declarant
    }
    if (r == Review::Accepted) return true;

    const bool saved = SAVE_DECLARATION(model::Reset::All, [&] {
        w.select(model::kEmpre.alias);
        bool ok = e.go_to(p.MREGISLIS) && w.RECLOCK(0);
        for (const GeneralField& gf : kGeneral)
            if (ok) ok = e.put_text(gf.name, g.field(gf.name));
        ok = ok && e.put_date("PERINI", p.MPERINI.jd) && e.put_date("PERFIN", p.MPERFIN.jd) &&
             e.put_text("JURIDICA", juridica);
        return e.unlock() && ok;
    });
    if (!saved) return discard();
    c.clear_region(1, 1, 1, 78);
    show_declarant_header();
    return true;
}

// ---- screen 3

bool F_DATOS3() {
    Program& p = prog();
    Console& c = console();
    const int n = static_cast<int>(p.MNUMERO);
    p.MOPCION = " ";
    F_TITULO("NO");
    Characteristics s;   // the characteristics, owned by this run of the screen
    load_characteristics(s, n);
    c.write_at(6, 26, regime_text(s.aregim[1]));
    show_type_text(s);

    const std::vector<FieldGroup> groups = {[&s] { declare_flags(s); }, [&s] { declare_staff(s); },
                                            [&s] { declare_date_and_report(s); }, [&s] { declare_causes(s); }};
    ReviewOptions options;
    options.amount_keys = false;
    const Review r = REVIEW_CYCLE(groups, options);
    close_types_box(s);
    close_regime_box(s);
    if (r == Review::Abandoned) return false;
    if (r == Review::Accepted) return true;

    if (!SAVE_DECLARATION(model::Reset::All, [n, &s] { return store_characteristics(s, n); })) return false;

    const std::string first = first_row_text(s);
    p.M_REGTRIBU = s.aregim[1];
    p.M_REGCONJU = s.aregim[3];
    p.M_REGGRUPO = s.aregim[2];
    p.M_REGFUSIO = s.aregim[15] == "+" ? "+" : " ";
    p.M_TIPOTRAN = PADR(s.tipotran, 1);
    p.M_TIPOCOOP = s.tipocoop;
    p.M_REDUDIME = model::redudime_of(first);
    return true;
}

// ---- the sequence

void ENTRACAR() {
    Program& p = prog();
    Console& c = console();
    set_deleted_hidden(false);
    struct HideAgain {
        ~HideAgain() { set_deleted_hidden(true); }
    } hide_again;

    if (p.MNUMERO == 999) {
        c.clear_region(1, 1, 1, 78);
        c.write_at(1, 4, "Nueva Alta");
        if (!F_DATOS1()) {
            p.MNUMERO = 0;
            return;
        }
        select_area(model::kEmpre.alias);
        if (!report_write(db().cur().go_to(p.MREGISLIS))) return;
    } else if (!F_DATOS1()) {
        return;
    }
    p.MMENSAJE.clear();
    texto_after_block(1);
    if (!F_ENTRA(model::I2::code, "NO")) return;
    texto_after_block(2);
    if (!F_DATOS3()) return;
    texto_after_block(3);
    F_ENTRA(model::I4::code, "NO");
}

}  // namespace tlv
