#include "entry/rowlist.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "ui/calculator.h"
#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/tables.h"
#include "entry/lists.h"
#include "entry/review.h"
#include "model/layouts.h"
#include "model/listrows.h"
#include "runtime/console/console.h"
#include "runtime/form/form.h"
#include "runtime/format/format.h"
#include "runtime/format/trim.h"

namespace tlv {

namespace {

using Kind = ListField::Kind;

constexpr int kWindowRows = 10;   // rows of the list window
constexpr int M_LIN = 7;          // the window's row 1 is screen row 8
constexpr int kShareCol = 57;     // partners: share column, and the unidentified line's
constexpr int kPctCol = 70;       // partners: percentage column of the unidentified line
constexpr int kUnidentifiedRow = 19;
constexpr const char* kAmountHelp = "[+] Calculadora; [/] Conversor Euros";
constexpr const char* kPercentHelp = "[+] Calculadora ";
// The keys that leave the first field of a row as Enter does, remembered in M_ULTIMA_T.
constexpr int kRowKeys[] = {'-', key::kDown, key::kUp, key::kPgDn, key::kPgUp};
// Office codes in the order of A_CARGO.
constexpr std::string_view kOfficeCodes = "1234567890 R";

// One row of the open list: A_REGI and A_VAR1 .. A_VAR9 (index 0 unused).
struct Row {
    long regi = 0;
    std::array<FieldValue, 10> var;
};

// The open list, owned by the run of F_ENTRA and handed to each of its routines.
struct ListState {
    const ListDef* def = nullptr;
    std::string type;
    std::string MAMBITO;                 // declarant (3 characters) and record type
    std::vector<Row> rows;               // row n is rows[n - 1]; M_LEN is rows.size()
    std::array<FieldValue, 10> empty;    // M_VACIVAR1 .. M_VACIVAR9
    int M_NUM = 1;                       // the row being edited
    int M_POS = 1;                       // its position in the window (1-10)
    SavedRegion background;              // an empty row of the window (screen row 8, cols 1-78)
    double list_pct[2] = {0, 0};         // P2: the two percentages of the whole list
    bool office_table_open = false;
};

int M_LEN(ListState& S) { return static_cast<int>(S.rows.size()); }
int office_width() { return model::I4Office::data.width; }
Row& cur_row(ListState& S) { return S.rows[S.M_NUM - 1]; }
std::string& text_of(FieldValue& v) { return std::get<std::string>(v); }
double num_of(const FieldValue& v) { return std::get<double>(v); }
bool first_empty(const Row& r) { return EMPTY(std::get<std::string>(r.var[1])); }

// ---------------------------------------------------------------- numbers in their TEXTO slots

// A limit with thousands separators: 9999999.99 -> "9,999,999.99".
std::string grouped(double v, int decimals) {
    std::string s = STR(std::fabs(v), 1 + 15 + decimals, decimals);
    s = LTRIM(s);
    size_t point = decimals > 0 ? s.find('.') : s.size();
    std::string out = s.substr(point);
    for (size_t i = point, n = 0; i-- > 0; ++n) {
        if (n > 0 && n % 3 == 0) out.insert(out.begin(), ',');
        out.insert(out.begin(), s[i]);
    }
    return (v < 0 ? "-" : "") + out;
}

// The refusal of a number that does not fit its slot, naming the range the slot holds.
void refuse_slot(const model::TextField& slot) {
    const int width = slot.width, decimals = slot.decimals;
    const double step = std::pow(10.0, -decimals);
    const int int_places = width - (decimals > 0 ? decimals + 1 : 0);
    const double high = std::pow(10.0, int_places) - step;
    const double low = -(std::pow(10.0, int_places - 1) - step);
    AVISO();
    message(cp("¡ CIFRA FUERA DE LÍMITES ! Admite de ") + grouped(low, decimals) + " a " + grouped(high, decimals));
}

// The refusal of a percentage of the capital or of a base: each one lies between 0 and 100 and
// the list's together do not pass 100. True when refused (rung and said on the message line).
bool refuse_percent(double pct, double total) {
    if (pct > 100 || pct < 0) {
        AVISO();
        message(cp("¡ PORCENTAJE FUERA DE LÍMITES ! Admite de 0 a 100"));
        return true;
    }
    if (total > 100) {
        AVISO();
        message(cp("¡ LOS PORCENTAJES SUMAN MÁS DEL 100 % !"));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- rows and records

bool belongs(ListState& S, table::Area& a) { return !a.eof() && a.key().compare(0, S.MAMBITO.size(), S.MAMBITO) == 0; }

void set_empty_values(ListState& S) {
    for (int k = 1; k <= 9; ++k) S.empty[k] = std::string();
    for (const ListField& f : S.def->fields)
        S.empty[f.var] = f.numeric() ? FieldValue{0.0} : FieldValue{std::string(S.def->field(f).width, ' ')};
    if (S.def->officers) S.empty[9] = std::string(office_width(), ' ');
}

Row empty_row(ListState& S) {
    Row r;
    r.var = S.empty;
    return r;
}

// F_MASPATRI: appends an empty row.
void F_MASPATRI(ListState& S) { S.rows.push_back(empty_row(S)); }

// The row of a record's TEXTO.
Row unpack(ListState& S, const std::string& text) {
    Row r = empty_row(S);
    const model::TextRow t(S.def->layout(), text);
    for (const ListField& f : S.def->fields) {
        if (f.numeric())
            r.var[f.var] = t.num(S.def->field(f));
        else
            r.var[f.var] = t.text(S.def->field(f));
    }
    return r;
}

// The TEXTO of a row: its fields at their places. The first stored row of a list with list
// percentages also carries them. A number that does not fit its place is left blank (the fields
// refuse such numbers before they get here).
// The row's text in `out`; false, with the slot in `too_wide`, when a number typed by the user does
// not fit its slot (the row is then not stored: a slot left as it was would store another number).
// A partner's share, computed by the list, that does not fit is stored blank: the pages compute it
// again from the base.
bool pack(ListState& S, const Row& r, bool first_stored, std::string& out, const model::TextField*& too_wide) {
    model::TextRow t(S.def->layout());
    for (const ListField& f : S.def->fields) {
        const model::TextField& slot = S.def->field(f);
        if (!f.numeric()) {
            t.set_text(slot, std::get<std::string>(r.var[f.var]));
        } else if (!t.set_num(slot, num_of(r.var[f.var]))) {
            if (f.kind == ListField::Kind::Share) {
                t.set_text(slot, "");
                continue;
            }
            too_wide = &slot;
            return false;
        }
    }
    if (S.def->list_percentages && first_stored)
        for (int i = 0; i < 2; ++i)
            if (!t.set_num(kListPctField[i], S.list_pct[i])) {
                too_wide = &kListPctField[i];
                return false;
            }
    out = t.str();
    return true;
}

// ---------------------------------------------------------------- drawing

void restore_background(ListState& S, int screen_row) { console().restore_region(screen_row, 1, screen_row, 78, S.background); }

std::string shown(const ListField& f, const FieldValue& v) {
    return f.numeric() ? TRANSFORM(num_of(v), f.picture) : std::get<std::string>(v);
}

// Draws one row in the title colours at its screen row.
void draw_row(ListState& S, const Row& r, int screen_row) {
    colour_frame();
    for (const ListField& f : S.def->fields) console().write_at(screen_row, f.col, shown(f, r.var[f.var]));
    colour_normal();
}

// F_SAYPATRI: the window from list row `top`: every row whose first field is not empty, the
// others left as the empty-row background.
void F_SAYPATRI(ListState& S, int top) {
    for (int i = 0; i < kWindowRows; ++i) {
        const int screen_row = M_LIN + 1 + i;
        restore_background(S, screen_row);
        const int n = top + i;
        if (n <= M_LEN(S) && !first_empty(S.rows[n - 1])) draw_row(S, S.rows[n - 1], screen_row);
    }
}

void redraw_window(ListState& S) { F_SAYPATRI(S, S.M_NUM - S.M_POS + 1); }

// ---------------------------------------------------------------- partners

double percent_total(ListState& S) {
    double total = 0;
    for (const Row& r : S.rows) total += r4(num_of(r.var[5]));
    return r4(total);
}

// The holders' percentages of the capital with the list's two percentages of the rest; a list of
// holdings in other entities has no total (each holding is of another entity's capital).
double capital_total(ListState& S) {
    if (!S.def->list_percentages) return 0;
    return r4(percent_total(S) + r4(S.list_pct[0]) + r4(S.list_pct[1]));
}

// The unidentified partners' percentage and share of the base, in the title colours.
void show_unidentified(ListState& S) {
    const Program& p = prog();
    const double pct = r4(100 - percent_total(S));
    double amount = 0;
    if (pct > 0) {
        double shares = 0;
        for (const Row& r : S.rows) shares += r2(num_of(r.var[4]));
        amount = r2(p.M_BASETRAN - shares);
    }
    colour_frame();
    console().write_at(kUnidentifiedRow, kShareCol, TRANSFORM(amount, "99999,999.99"));
    console().write_at(kUnidentifiedRow, kPctCol, TRANSFORM(pct, "999.9999"));
    colour_normal();
}

double share_of(double pct) { return r2(prog().M_BASETRAN * r4(pct) / 100); }

void release_calculator_keys() {
    console().release_hot_key('+');
    console().release_hot_key('/');
}

// F_VALTRAN1, from the percentage field of the row being edited: the percentage must lie between
// 0 and 100, the list's total must not pass 100, and the row's share of the base must fit its
// place in the record; the row's share follows.
bool F_VALTRAN1(ListState& S) {
    Row& r = cur_row(S);
    const double pct = r4(num_of(r.var[5]));
    if (refuse_percent(pct, percent_total(S))) return false;
    // The share must fit its place in the record, as every amount of a list must.
    const model::TextField share = model::as_field(model::T1::share);
    if (!model::number_fits(share_of(pct), share)) {
        refuse_slot(share);
        return false;
    }
    r.var[4] = share_of(pct);
    colour_frame();
    console().write_at(M_LIN + S.M_POS, kShareCol, TRANSFORM(num_of(r.var[4]), "99999,999.99"));
    colour_normal();
    show_unidentified(S);
    release_calculator_keys();
    return true;
}

// ---------------------------------------------------------------- loading and storing

// F_BUSCAPAT: the rows of the list from the declarant's records.
void F_BUSCAPAT(ListState& S) {
    table::Workspace& w = db();
    w.select(model::kCarac.alias);
    table::Area& a = w.cur();
    S.rows.clear();
    bool first = true;
    a.seek(S.MAMBITO);
    while (belongs(S, a)) {
        const std::string text = a.text(3);
        if (a.deleted() || model::list_row_empty(text)) {
            a.skip(1);
            if (S.def->officers && belongs(S, a)) a.skip(1);
            continue;
        }
        Row r = unpack(S, text);
        r.regi = a.recno();
        if (S.def->list_percentages && first) {
            const model::TextRow t(S.def->layout(), text);
            for (int i = 0; i < 2; ++i) S.list_pct[i] = t.num(kListPctField[i]);
        }
        first = false;
        if (S.def->officers) {
            a.skip(1);
            std::string office = belongs(S, a) ? a.text(3) : std::string();
            r.var[9] = PADR(office, office_width());
        }
        S.rows.push_back(std::move(r));
        if (belongs(S, a)) a.skip(1);
    }
    if (S.rows.empty()) {
        F_MASPATRI(S);
        prog().MPASA = "-";
    }
    if (S.def->partners) {
        for (Row& r : S.rows) r.var[4] = share_of(num_of(r.var[5]));
        colour_frame();
        console().write_at(kUnidentifiedRow, 24, "SOCIOS NO IDENTIFICADOS");
        colour_normal();
        show_unidentified(S);
    }
}

// F_TRASPASA: stores the rows. False when a write failed (reported).
bool F_TRASPASA(ListState& S) {
    Program& p = prog();
    message("GUARDANDO ... ");
    std::array<double, 3> pct = {0, 0, 0};   // the partners' resident, non-resident, unidentified
    if (S.def->partners) {
        double resident = 0, non_resident = 0;
        for (const Row& r : S.rows) {
            if (first_empty(r)) continue;
            const std::string& mark = std::get<std::string>(r.var[7]);
            if (mark == "R") resident += r4(num_of(r.var[5]));
            if (mark == "X") non_resident += r4(num_of(r.var[5]));
        }
        resident = std::clamp(r4(resident), 0.0, 100.0);
        non_resident = std::clamp(r4(non_resident), 0.0, 100.0);
        if (resident + non_resident > 100) non_resident = r4(100 - resident);
        pct = {resident, non_resident, r4(100 - resident - non_resident)};
    }
    std::vector<std::string> texts;
    for (const Row& r : S.rows) {
        if (first_empty(r)) continue;
        std::string text;
        const model::TextField* too_wide = nullptr;
        if (!pack(S, r, texts.empty(), text, too_wide)) {
            refuse_slot(*too_wide);
            console().inkey(0);
            return false;
        }
        texts.push_back(std::move(text));
        if (S.def->officers) texts.push_back(std::get<std::string>(r.var[9]));
    }
    table::Workspace& w = db();
    const int remembered = w.selected();
    const model::Reset which = S.type == model::I2::code || S.type == model::I4::code || S.type == model::P1::code ? model::Reset::All : model::Reset::Estado;
    if (!SAVE_DECLARATION(which, [&] { return model::replace_texts(w, static_cast<int>(p.MNUMERO), S.type, texts); }))
        return false;
    w.select(remembered);
    if (S.def->partners) p.M_RESITRAN = pct[0], p.M_NORETRAN = pct[1], p.M_NOIDTRAN = pct[2];
    return true;
}

// ---------------------------------------------------------------- the office table and data

void open_office_table(ListState& S) {
    const Program& p = prog();
    message("Cargo s/ Tabla");
    F_ABRECUAD(5, 62, 22, 79, "TABLA DE CARGOS");
    for (size_t i = 0; i < kOfficeCodes.size(); ++i) {
        const int row = i < 10 ? 8 + static_cast<int>(i) : (kOfficeCodes[i] == ' ' ? 18 : 19);
        console().write_at(row, 63, std::string(1, kOfficeCodes[i]));
        console().write_at(row, 65, p.A_CARGO[i]);
    }
    S.office_table_open = true;
}

void close_office_table(ListState& S) {
    if (!S.office_table_open) return;
    F_CIERCUAD();
    S.office_table_open = false;
}

// The office-data dialog of an officer: shown, revised with "+", kept with a blank answer after a
// revision; Esc or "-" leave the data as they were.
void office_dialog(Row& r, const std::string& office_text) {
    Console& c = console();
    FormEngine& f = form();
    std::string& data = text_of(r.var[9]);
    model::Text<model::I4Office> row(data);
    Date fecha = row.date(model::I4Office::appointed);
    std::string duracion = row.text(model::I4Office::term), notaria = row.text(model::I4Office::notary), provincia = row.text(model::I4Office::province),
                domicilio = row.text(model::I4Office::address);

    F_ABRECUAD(7, 48, 22, 79, " DATOS DEL CARGO ");
    blank_message_line();   // the office code's help does not belong to the dialog
    c.write_at(11, 49, "Cargo   :");
    c.write_at(11, 59, office_text);
    bool escaped = false;
    c.set_hot_key(key::kEsc, [&escaped](const std::string&, int, const std::string&) {
        escaped = true;
        form().discard();
    });
    bool editable = false, keep = false;
    for (;;) {
        c.write_at(12, 49, "Fecha    ");
        c.write_at(13, 49, cp("Duración "));
        c.write_at(14, 49, cp("Notaría  "));
        c.write_at(15, 49, "Domicilio");
        c.write_at(16, 49, "Provincia");
        if (editable) {
            f.declare_at(12, 59, bind_var("MFECHACAR", fecha));
            f.declare_at(13, 59, bind_var("MDURACAR", duracion));
            f.declare_at(14, 59, bind_var("MNOTACAR", notaria));
            f.declare_at(15, 59, bind_var("MDOMICAR", domicilio));
            f.declare_at(16, 59, bind_var("MPROVCAR", provincia), "##");
            f.read();
            if (escaped) break;
        } else {
            // Shown as fields not being edited. (The dialog runs inside the list's pass, so the
            // fields are not declared just to be dropped: that would end the list's pass.)
            c.write_at(12, 59, DTOC(fecha), ColourPair::Unselected);
            c.write_at(13, 59, duracion, ColourPair::Unselected);
            c.write_at(14, 59, notaria, ColourPair::Unselected);
            c.write_at(15, 59, domicilio, ColourPair::Unselected);
            c.write_at(16, 59, provincia, ColourPair::Unselected);
        }
        std::string answer = " ";
        c.write_at(21, 50, cp("¿VALE?  [ ] [+] Rev./[-] No"));
        AVISO();
        const bool confirm = f.confirm();
        f.set_confirm(false);
        f.declare_at(21, 59, bind_var("MVALE", answer), "!", [&answer] { return F_MENU(answer, " +-"); });
        f.read();
        f.set_confirm(confirm);
        if (escaped) break;
        if (answer == "+") {
            editable = true;
            continue;
        }
        keep = answer == " " && editable;
        break;
    }
    if (keep) {
        row.set_date(model::I4Office::appointed, fecha);
        row.set_text(model::I4Office::term, duracion);
        row.set_text(model::I4Office::notary, notaria);
        row.set_text(model::I4Office::province, provincia);
        row.set_text(model::I4Office::address, domicilio);
        data = row.text(model::I4Office::data);
    }
    F_CIERCUAD();
    c.set_hot_key(key::kEsc, F_ESCAPE);
}

// ---------------------------------------------------------------- field hooks

bool allowed_value(const ListField& f, const std::string& v) {
    if (!f.allowed) return true;
    const std::string_view codes(f.allowed);
    for (size_t i = 0; i + f.code_len <= codes.size(); i += f.code_len)
        if (codes.substr(i, f.code_len) == v) return true;
    return false;
}

// F_WHEVAR1: entering the first field of a row.
bool F_WHEVAR1(ListState& S) {
    Console& c = console();
    c.write_at(21, 4, cp("Movimiento Pantalla : [Flechas : Arr./Aba.] / [Av.Pág.] / [Re.Pág.]"));
    message(cp("En blanco borra. ") + cp(S.def->fields.front().help) + "[-] Salir");
    for (int k : kRowKeys) c.set_hot_key(k, F_SETKEY);
    return true;
}

// F_VALVAR1: leaving the first field. A refused value also forgets the key that was pressed.
bool F_VALVAR1(ListState& S) {
    Program& p = prog();
    if (S.def->nif && !F_NIF(text_of(cur_row(S).var[1]))) {
        AVISO();
        p.M_ULTIMA_T = 0;
        return false;
    }
    console().clear_region(21, 1, 21, 78);
    for (int k : kRowKeys) console().release_hot_key(k);
    return true;
}

// F_WHEVAR: entering another field; the rest of a row is skipped when its first field is empty
// or a movement key left the first field.
bool F_WHEVAR(ListState& S, const ListField& f) {
    if (first_empty(cur_row(S)) || prog().M_ULTIMA_T != 0) return false;
    Console& c = console();
    switch (f.kind) {
        case Kind::Amount:
            message(kAmountHelp);
            c.set_hot_key('+', F_CALCULA);
            c.set_hot_key('/', F_CALCEUR);
            break;
        case Kind::Percent:
            message(kPercentHelp);
            c.set_hot_key('+', F_CALCULA);
            break;
        default: message(cp(f.help)); break;
    }
    return true;
}

// F_VALVAR: leaving another field.
bool F_VALVAR(ListState& S, const ListField& f) {
    FieldValue& v = cur_row(S).var[f.var];
    if (!f.numeric()) {
        if (!allowed_value(f, text_of(v))) {
            AVISO();
            return false;
        }
        return true;
    }
    if (!model::number_fits(num_of(v), S.def->field(f))) {
        refuse_slot(S.def->field(f));
        return false;
    }
    if (S.def->partners && f.var == 5) return F_VALTRAN1(S);
    if (f.kind == Kind::Percent && refuse_percent(r4(num_of(v)), capital_total(S))) return false;
    release_calculator_keys();
    return true;
}

// F_WHECARGO: entering the office code shows the office table.
bool F_WHECARGO(ListState& S) {
    if (first_empty(cur_row(S)) || prog().M_ULTIMA_T != 0) return false;
    open_office_table(S);
    return true;
}

// F_VALCARGO: leaving the office code: a code of the table closes it and opens the office data.
bool F_VALCARGO(ListState& S) {
    Row& r = cur_row(S);
    const size_t i = kOfficeCodes.find(text_of(r.var[4]));
    if (text_of(r.var[4]).size() != 1 || i == std::string_view::npos) {
        AVISO();
        return false;
    }
    close_office_table(S);
    office_dialog(r, prog().A_CARGO[i]);
    return true;
}

// ---------------------------------------------------------------- the row editor

// F_ANULAPAT: an empty first field resets the row to its empty values.
bool F_ANULAPAT(ListState& S, const std::string& first) {
    if (!EMPTY(first)) return false;
    cur_row(S).var = S.empty;
    return true;
}

enum class Edit { Finished, Escaped };

// F_DATOSPAT: edits rows from M_NUM until "-" finishes the list or Esc abandons it.
Edit F_DATOSPAT(ListState& S) {
    Program& p = prog();
    FormEngine& f = form();
    for (;;) {
        p.M_ULTIMA_T = 0;
        p.MOPCION = " ";
        const int screen_row = M_LIN + S.M_POS;
        restore_background(S, screen_row);
        Row& r = cur_row(S);
        const int n = S.M_NUM;
        for (const ListField& fd : S.def->fields) {
            if (fd.kind == Kind::Share) {
                colour_frame();
                console().write_at(screen_row, fd.col, shown(fd, r.var[fd.var]));
                colour_normal();
                continue;
            }
            FieldTarget target = bind_var(element_name("A_VAR" + std::to_string(fd.var), n), r.var[fd.var]);
            Condition when, valid;
            if (fd.var == 1) {
                when = [&S] { return F_WHEVAR1(S); };
                valid = [&S] { return F_VALVAR1(S); };
            } else if (S.def->officers && fd.var == 4) {
                when = [&S] { return F_WHECARGO(S); };
                valid = [&S] { return F_VALCARGO(S); };
            } else {
                when = [&S, &fd] { return F_WHEVAR(S, fd); };
                valid = [&S, &fd] { return F_VALVAR(S, fd); };
            }
            f.declare_at(screen_row, fd.col, std::move(target), fd.picture, std::move(valid), std::move(when));
        }
        f.read();
        close_office_table(S);
        if (p.MOPCION == "-") return Edit::Escaped;

        if (F_ANULAPAT(S, text_of(cur_row(S).var[1]))) {
            restore_background(S, screen_row);
            if (S.def->partners) show_unidentified(S);
        } else {
            draw_row(S, cur_row(S), screen_row);
        }

        const int k = p.M_ULTIMA_T;
        if (k == '-') return Edit::Finished;
        if (k == key::kUp) {
            if (S.M_NUM > 1) {
                --S.M_NUM;
                --S.M_POS;
            }
        } else if (k == key::kPgDn) {
            S.M_NUM = std::min(S.M_NUM + kWindowRows - S.M_POS, M_LEN(S));
            S.M_POS = 1;
            redraw_window(S);
        } else if (k == key::kPgUp) {
            S.M_NUM = std::max(S.M_NUM - 8 - S.M_POS, 1);
            S.M_POS = 1;
            redraw_window(S);
        } else {   // Down, or Enter through the row
            ++S.M_NUM;
            ++S.M_POS;
        }
        if (S.M_NUM > M_LEN(S)) F_MASPATRI(S);
        if (S.M_POS > kWindowRows) {
            S.M_POS = kWindowRows;
            redraw_window(S);
        } else if (S.M_POS < 1) {
            S.M_POS = 1;
            redraw_window(S);
        }
    }
}

// The two percentages of the whole P2 list: shown, or read in an editable pass. False on Esc.
bool list_percentages(ListState& S, bool editable) {
    FormEngine& f = form();
    for (int i = 0; i < 2; ++i) {
        auto when = [] {
            message(kPercentHelp);
            console().set_hot_key('+', F_CALCULA);
            return true;
        };
        auto valid = [&S, i] {
            const model::TextField& slot = kListPctField[i];
            if (!model::number_fits(S.list_pct[i], slot)) {
                refuse_slot(slot);
                return false;
            }
            if (refuse_percent(r4(S.list_pct[i]), capital_total(S))) return false;
            console().release_hot_key('+');
            return true;
        };
        f.declare_at(kListPctRow[i], kListPctCol, bind_var(element_name("A_VAR" + std::to_string(8 + i), 1), S.list_pct[i]),
                     "999.99", valid, when);
    }
    if (!editable) {
        f.discard();
        return true;
    }
    prog().MOPCION = " ";
    f.read();
    return prog().MOPCION != "-";
}

void release_list_keys() {
    Console& c = console();
    c.release_hot_key(key::kEsc);
    for (int k : kRowKeys) c.release_hot_key(k);
    release_calculator_keys();
}

}  // namespace

bool F_ENTRA(const std::string& type, const std::string& text_key, bool store_always) {
    const ListDef* def = list_def(type);
    if (!def) return true;
    Program& p = prog();
    Console& c = console();
    struct KeepArea {
        int area = db().selected();
        ~KeepArea() { db().select(area); }
    } keep_area;

    // The background, and the empty row of the window.
    F_TITULO(text_key);
    ListState S;   // the list, owned by this run of it
    S.def = def;
    S.type = type;
    S.background = c.save_region(M_LIN + 1, 1, M_LIN + 1, 78);
    S.MAMBITO = model::key5(static_cast<int>(p.MNUMERO), type);
    p.MPASA = "+";
    set_empty_values(S);

    // The rows.
    F_BUSCAPAT(S);
    F_SAYPATRI(S, 1);

    // The review cycle.
    bool edited = false;
    for (;;) {
        if (p.MPASA == "-") {
            edited = true;
            c.set_hot_key(key::kEsc, F_ESCAPE);
            bool escaped = F_DATOSPAT(S) == Edit::Escaped;
            if (!escaped && def->list_percentages) escaped = !list_percentages(S, true);
            release_list_keys();
            if (escaped) {
                c.clear_region(21, 1, 21, 78);
                return false;
            }
        } else if (def->list_percentages) {
            list_percentages(S, false);
        }
        F_CORRECTO(" +-");
        if (p.MOPCION != "+") break;
        S.M_NUM = 1;
        S.M_POS = 1;
        F_SAYPATRI(S, 1);
        p.MPASA = "-";
    }

    // Discarded, or stored when something was edited (or the list always stores).
    if (p.MOPCION == "-") return false;
    if (edited || store_always) return F_TRASPASA(S);
    return true;
}

}  // namespace tlv
