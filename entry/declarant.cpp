/*
 * Picks, reserves and creates declarants in the company table, and loads a declarant's stored
 * amounts and characteristics into the Program variables. F_RENTA runs the number prompt in a
 * loop: -1 leaves, 0 opens the F_LOCA name search, 999 returns "+", and any other number must
 * exist, have no ESTADO above zero and carry no "R " mark. When a number passes, F_RENTA writes
 * the mark, keeps the record number in MREGISLIS and calls F_DATOSINI. release_reservation later
 * blanks the mark at MREGISLIS. allocate_declarant_number creates rows under a lock held on the
 * first row of the screen-text table.
 */
#include "entry/declarant.h"

#include <algorithm>
#include <vector>

#include "app/context.h"
#include "app/dialogs.h"
#include "app/tables.h"
#include "model/layouts.h"
#include "runtime/console/console.h"
#include "runtime/console/cp850.h"
#include "runtime/format/format.h"

namespace tlv {

namespace {

double r2(double v) { return ROUND(v, 2); }
double r4(double v) { return ROUND(v, 4); }

// rfind with position 0 can only match at the start, so "(+)" found anywhere else does not count.
bool starts_with_plus(const std::string& s) { return s.rfind("(+)", 0) == 0; }

// The message that follows a refusal at the number prompt: the short form when the prompt offers
// "(+) Alta", the long form otherwise.
std::string refusal(const std::string& current, const char* short_utf8, const char* long_utf8) {
    return cp(starts_with_plus(current) ? short_utf8 : long_utf8);
}

// Raw (unrounded) amount rows of a declarant's DATOS record type, at most `max_rows`, stopping at
// the first row of another key. Empty when the type does not exist.
std::vector<std::vector<double>> datos_rows(int n, const char* type, int max_rows) {
    // Rows come in key order and deleted rows are not skipped. The loop stops at the end of the
    // table, after max_rows rows, or at the first key that does not begin with this declarant's
    // key.
    std::vector<std::vector<double>> out;
    table::Workspace& w = db();
    w.select(model::kDatos.alias);
    table::Area& a = w.cur();
    const std::string key = model::key5(n, type);
    if (!a.seek(key)) return out;
    while (!a.eof() && static_cast<int>(out.size()) < max_rows && a.key().compare(0, key.size(), key) == 0) {
        // Index 0 is never filled. Value i is read from field i + 2 of the row.
        std::vector<double> row(model::kAmountSlots + 1, 0.0);   // index i is value i
        for (int i = 1; i <= model::kAmountSlots; ++i) row[i] = a.num(i + 2);
        out.push_back(std::move(row));
        a.skip(1);
    }
    return out;
}

// One DATOS row of a record type: whether it exists and its values, rounded to 2 decimals
// (value(i) is 0 past the end, as for an absent row).
struct AmountRow {
    bool found = false;
    std::vector<double> raw;
    // Index 0, an index past the end, or an absent row gives 0. The value is rounded on each read.
    double value(int i) const { return found && i >= 1 && i < static_cast<int>(raw.size()) ? r2(raw[i]) : 0.0; }
    double raw_value(int i) const { return found && i >= 1 && i < static_cast<int>(raw.size()) ? raw[i] : 0.0; }
    // Sum of the rounded values a..b, itself rounded.
    double sum(int a, int b) const {
        double s = 0;
        for (int i = a; i <= b; ++i) s += value(i);
        return r2(s);
    }
    bool any(int a, int b) const {
        for (int i = a; i <= b; ++i)
            if (value(i) != 0) return true;
        return false;
    }
};

// Only the first row of the type is used.
AmountRow first_row(int n, const char* type) {
    AmountRow r;
    auto rows = datos_rows(n, type, 1);
    if (!rows.empty()) {
        r.found = true;
        r.raw = std::move(rows[0]);
    }
    return r;
}

// `from` counts from 1 and the result is always padded with spaces to `count`. For example,
// chars("AB", 2, 3) gives "B  " and chars("AB", 3, 1) gives " ".
std::string chars(const std::string& text, int from, int count) {
    std::string s = static_cast<int>(text.size()) >= from ? text.substr(from - 1, count) : std::string();
    s.resize(count, ' ');
    return s;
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
    // MOPCION is saved here because it is what a successful pick returns.
    const std::string answer_on_entry = p.MOPCION;
    for (;;) {
        f.set_confirm(false);
        // The three keys are mapped only for this read and are released right after it, so other
        // prompts do not see them.
        for (int k : {'+', '-', '.'}) c.set_hot_key(k, F_SETMENU);
        AVISO();
        message(cp("¿ EMPRESA ?       (.) Buscar / (-) Salir / ") + p.MMENSAJE);
        // Only 1 to 998 pass the check. The values -1, 0 and 999 are handled below.
        F_GET(23, 17, bind_var("MNUMERO", p.MNUMERO), "999", {}, [&p] { return p.MNUMERO > 0 && p.MNUMERO < 999; });
        f.read("F_RENTA");
        for (int k : {'+', '-', '.'}) c.release_hot_key(k);
        f.set_confirm(p.mem("MMEMCONFIR") == "+");
        if (!p.A_VENTANA.empty()) F_CIERCUAD();   // the search window of the previous search
        blank_message_line();

        if (p.MNUMERO == -1) {
            c.clear_region(1, 1, 1, 78);
            p.MNUMERO = 0;
            p.MMENSAJE.clear();
            return "-";
        }
        // The message keeps its "(+) Alta " offer if it already had it.
        if (p.MNUMERO == 0) {
            F_LOCA("EMPRESAS");
            p.MMENSAJE = starts_with_plus(p.MMENSAJE) ? "(+) Alta " : "ELIJA DECLARACION";
            continue;
        }
        // 999 returns at once, without seeking or locking any row.
        if (p.MNUMERO == 999) return "+";

        w.select(model::kEmpre.alias);
        table::Area& e = w.cur();
        if (!e.seek(p.MNUMERO)) {
            p.MMENSAJE = refusal(p.MMENSAJE, "(+) Alta  ¡ NO EXISTE !", " ¡ NO EXISTE !");
            continue;
        }
        if (VAL(e.text("ESTADO")) > 0) {
            p.MMENSAJE = refusal(p.MMENSAJE, "(+) Alta  ¡ GUARDADA !", " ¡ DECLARACION GUARDADA !");
            continue;
        }
        // One attempt at the row lock: the test of the mark and its writing are one step.
        if (e.lock_record() && e.text("CARACTER") != "R ") break;
        e.unlock();
        p.MMENSAJE = refusal(p.MMENSAJE, "(+) Alta  ¡ RESERVADA !", " ¡ EMPRESA RESERVADA !");
    }
    // After the break, the company table is still current and its row is still locked. The mark,
    // the record number, the name and the period are all taken before the unlock.
    table::Area& e = w.cur();
    e.put_text("CARACTER", "R ");
    p.MREGISLIS = e.recno();
    p.MNOMBRE = e.text("NOMBRE");
    p.MPERINI = Date{e.date("PERINI")};
    p.MPERFIN = Date{e.date("PERFIN")};
    e.unlock();
    show_declarant_header();
    p.MMENSAJE.clear();
    // The declarant's data is loaded only after the reservation is written.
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
    // The last key is cleared so that the Esc test below sees only this read.
    p.M_ULTIMA_T = 0;
    c.set_hot_key(key::kEsc, F_SETVALID);
    F_GET(13, 43, bind_var("MBUSCA", search), std::string(35, '!'));
    f.read("F_LOCA");
    c.release_hot_key(key::kEsc);
    if (p.M_ULTIMA_T == key::kEsc) {
        F_CIERCUAD();
        return true;
    }
    // Trailing spaces are trimmed. A blank entry gives an empty prefix, which matches every name.
    size_t end = search.find_last_not_of(' ');
    const std::string prefix = end == std::string::npos ? std::string() : search.substr(0, end + 1);

    w.select(model::kEmpre.alias);
    table::Area& e = w.cur();
    // Moves to the next visible row whose name begins with the prefix, from the current one. Both
    // are compared upper-cased, so a name stored with small Spanish letters ("PEñA", as names were
    // kept before the upper-casing of those letters) is still found.
    auto next_match = [&e, upper_prefix = cp850_upper(prefix)] {
        auto begins = [&upper_prefix](const std::string& name) {
            return cp850_upper(name.substr(0, upper_prefix.size())) == upper_prefix;
        };
        while (!e.eof() && (e.deleted() || !begins(e.text("NOMBRE")))) e.skip(1);
        return !e.eof();
    };
    auto blank_rows = [&c](int from, int to) {
        for (int r = from; r <= to; ++r) c.clear_region(r, 36, r, 78);
    };
    e.go_top();
    bool more = next_match();
    int listed = 0;   // on this page
    while (more) {
        // A page holds five matches, on rows 15 to 19.
        const int row = 15 + listed;
        blank_rows(row, row);
        c.write_at(row, 37, TRANSFORM(e.num("NUMERO"), "9999"));
        c.write_at(row, 43, e.text("NOMBRE"));
        ++listed;
        e.skip(1);
        more = next_match();
        // The question is asked only when a sixth match exists. When it is answered "-", listed
        // stays at 5.
        if (listed == 5 && more) {
            // A full page with more to come: ask before the next page.
            AVISO();
            c.write_at(21, 43, cp("¿ CONTINUAR ? [ ]  [-] Salir"));
            std::string answer = " ";
            f.set_confirm(false);
            F_GET(21, 58, bind_var("MCONTINUA", answer), "#", {}, [&answer] { return F_MENU(answer, " -"); });
            f.read("F_LOCA");
            f.set_confirm(p.mem("MMEMCONFIR") == "+");
            blank_rows(21, 21);
            if (answer == "-") break;
            listed = 0;
            blank_rows(15, 19);
        }
    }
    if (listed == 0) {
        blank_rows(15, 19);
        c.write_at(15, 43, cp("¡ NO HAY ") + word + " !");
    } else {
        // This blanks the rows left over from the previous page under the last listed match.
        blank_rows(15 + listed, 19);
    }
    blank_rows(21, 21);
    return true;
}

// ---- loading

std::string redudime_of(const std::string& i3) {
    // Positions count from 1, and a position past the end reads as blank.
    auto at = [&i3](int pos) { return static_cast<int>(i3.size()) >= pos ? i3[pos - 1] : ' '; };
    // The tests run in order. With '+' at 7 and '2' at 53 the result is "0". With '+' at 4 and '2'
    // at 53 the result is "5".
    if (at(7) == '+' || at(47) == '+') return "0";
    if (at(53) == '2') return "5";
    if (at(53) == '1') return "4";
    if (at(4) == '+') return "1";
    return "0";
}

bool F_DATOSINI(int n) {
    Program& p = prog();
    table::Workspace& w = db();
    // Every array is zeroed to its size first, so a missing row leaves zeros.
    auto fill = [](std::vector<double>& a, size_t size) { a.assign(size, 0.0); };

    // 1. Balance sheet.
    fill(p.A_ACTI1, 21), fill(p.A_PASI1, 32), fill(p.A_ACTI2, 21), fill(p.A_PASI2, 32);
    {
        // Up to four "B " rows fill A_ACTI1, A_PASI1, A_ACTI2 and A_PASI2, in key order. Value i
        // goes to element i.
        auto rows = datos_rows(n, "B ", 4);
        std::vector<double>* targets[4] = {&p.A_ACTI1, &p.A_PASI1, &p.A_ACTI2, &p.A_PASI2};
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t i = 1; i <= targets[r]->size(); ++i) (*targets[r])[i - 1] = r2(rows[r][i]);
    }
    // 2. Profit and loss and distribution of results.
    fill(p.A_RESU1, 50), fill(p.A_DIST1, 13), fill(p.A_RESU2, 50), fill(p.A_DIST2, 13);
    {
        // In each "PE" row, values 1 to 50 go to the A_RESU array and values 51 to 63 go to A_DIST
        // elements 1 to 13.
        auto rows = datos_rows(n, "PE", 2);
        std::vector<double>* resu[2] = {&p.A_RESU1, &p.A_RESU2};
        std::vector<double>* dist[2] = {&p.A_DIST1, &p.A_DIST2};
        for (size_t r = 0; r < rows.size(); ++r) {
            for (int i = 1; i <= 50; ++i) (*resu[r])[i - 1] = r2(rows[r][i]);
            for (int i = 1; i <= 13; ++i) (*dist[r])[i - 1] = r2(rows[r][50 + i]);
        }
    }
    // 3. Base of the adjustments.
    p.M_BASETRAN = first_row(n, "A2").value(29);

    // 4. Characteristics.
    p.M_REGTRIBU = "0";
    for (auto& d : p.M_REGDEDU) d = " ";
    p.M_REGCONJU = " ", p.M_TIPOCOOP = 0, p.M_TIPOTRAN = " ", p.M_REDUDIME = "0";
    p.M_REGFUSIO = " ", p.M_REGGRUPO = " ", p.M_RESERCAN = " ";
    w.select(model::kCarac.alias);
    table::Area& carac = w.cur();
    if (carac.seek(model::key5(n, "I3"))) {
        const std::string t = carac.text("TEXTO");
        const std::string regime = chars(t, 1, 1);
        // A first character that is not a digit falls back to "0".
        p.M_REGTRIBU = regime[0] >= '0' && regime[0] <= '9' ? regime : "0";
        p.M_REGGRUPO = chars(t, 2, 1);
        p.M_REGCONJU = chars(t, 3, 1);
        p.M_TIPOCOOP = VAL(chars(t, 43, 2));
        p.M_TIPOTRAN = chars(t, 45, 1);
        p.M_REGFUSIO = chars(t, 46, 1);
        p.M_REDUDIME = redudime_of(t);
    }

    // 5. Deduction flags.
    std::string* dedu = p.M_REGDEDU;   // dedu[k - 1] is M_REGDEDUk
    const AmountRow d1 = first_row(n, "D1"), d2 = first_row(n, "D2"), d3 = first_row(n, "D3"), d4 = first_row(n, "D4"),
                    d5 = first_row(n, "D5"), d6 = first_row(n, "D6"), d7 = first_row(n, "D7"), d8 = first_row(n, "D8"),
                    a6 = first_row(n, "A6");
    if (d1.any(2, 8)) dedu[2] = "+";
    if (d1.any(9, 34)) dedu[3] = dedu[4] = "+";
    if (d2.any(1, 51)) dedu[3] = dedu[4] = "+";
    if (d3.any(1, 13)) dedu[5] = "+";
    if (d3.any(14, 27)) dedu[1] = "+";
    if (d4.any(1, 22)) dedu[2] = "+";
    // A "D5" row sets flag 1 unless the regime is "4".
    if (d5.found && p.M_REGTRIBU != "4") dedu[0] = "+";
    if (a6.value(40) < 0) dedu[0] = "+";
    if (d6.any(15, 31)) p.M_RESERCAN = "+";
    if (d7.found) dedu[0] = "+";
    if (d8.found) {
        bool any = d8.value(13) != 0 || d8.value(14) != 0;
        // Flag 2 is set when value 13 or 14 is not zero, or when some pair i, i + 14 (i from 1 to
        // 12) does not add up to zero. For example, 100 at value 3 and -100 at value 17 cancel out
        // and set nothing.
        for (int i = 1; i <= 12 && !any; ++i) any = r2(d8.value(i) + d8.value(i + 14)) != 0;
        if (any) dedu[1] = "+";
    }
    if (a6.found) {
        const double s1 = r2(a6.value(7) + a6.value(31) + a6.value(43) + a6.value(47));
        const double s2 = r2(a6.value(8) + a6.value(32) + a6.value(44) + a6.value(48));
        const double s3 = r2(a6.value(3) + a6.value(29) + a6.value(41));
        if (s1 != 0 || s2 != 0 || s3 != 0) dedu[6] = "+";
    }

    // 6. Transparency percentages.
    p.M_RESITRAN = 0, p.M_NORETRAN = 0, p.M_NOIDTRAN = 100;
    // The "T1" rows are read only under regime "3". Otherwise the percentages stay at 0, 0 and
    // 100.
    if (p.M_REGTRIBU == "3") {
        w.select(model::kCarac.alias);
        const std::string key = model::key5(n, "T1");
        if (carac.seek(key)) {
            for (; !carac.eof() && carac.key().compare(0, key.size(), key) == 0; carac.skip(1)) {
                if (carac.deleted()) continue;
                const std::string t = carac.text("TEXTO");
                // The percentage is taken from characters 52 to 59 and the mark from character 61.
                // For example, a row marked R with 60.5 and a row marked X with 20 give M_NOIDTRAN
                // = 100 - 60.5 - 20 = 19.5.
                const double pct = r4(VAL(chars(t, 52, 8)));
                const char mark = chars(t, 61, 1)[0];
                if (mark == 'R') p.M_RESITRAN = r4(p.M_RESITRAN + pct);
                else if (mark == 'X') p.M_NORETRAN = r4(p.M_NORETRAN + pct);
            }
            p.M_NOIDTRAN = r4(100 - p.M_RESITRAN - p.M_NORETRAN);
        }
    }

    // 7. Deduction totals.
    fill(p.A_DEDUC, 33);
    // The totals are filled only when one of flags 1 to 4 is set. Otherwise all 33 elements stay
    // at zero.
    if (std::any_of(dedu, dedu + 4, [](const std::string& d) { return d == "+"; })) {
        auto& D = p.A_DEDUC;   // D[k - 1] is element k
        D[0] = d1.value(1), D[1] = d1.sum(2, 8), D[2] = d1.sum(9, 34);
        D[4] = d2.sum(63, 70), D[5] = d2.sum(1, 51), D[6] = d2.value(53);
        double s8 = 0, s24 = 0;   // these two add the unrounded values
        for (int i = 1; i <= 12; ++i) s8 += d3.raw_value(i);
        for (int i = 14; i <= 27; ++i) s24 += d3.raw_value(i);
        D[7] = r2(s8), D[23] = r2(s24);
        D[9] = d4.value(24);
        for (int i = 1; i <= 7; ++i) D[9 + i] = d4.value(i);
        D[17] = d4.sum(8, 22);
        D[27] = d7.sum(12, 18), D[31] = d7.sum(45, 48), D[32] = d7.value(44);
        D[28] = d8.sum(15, 22), D[29] = d8.sum(23, 26), D[30] = d8.sum(13, 14);
    }

    // 8.
    w.select(model::kEmpre.alias);
    // The company table is selected again before returning.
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
        // number is reset on each pass.
        double number = 0;
        c.set_hot_key('+', F_SETMENU);
        c.set_hot_key('-', F_SETMENU);
        AVISO();
        message(cp("Alta Número      (-) Salir / (+) Correlativo") + error);
        F_GET(23, 17, bind_var("MNUMALTA", number), "999", {}, [&number] { return number > 0 && number < 999; });
        f.read("F_DATOS1");
        c.release_hot_key('+');
        c.release_hot_key('-');
        if (number == -1) {
            c.clear_region(1, 1, 1, 78);
            return false;
        }
        c.clear_region(1, 21, 1, 78);

        // The allocation lock: the first row of the screen-text table, waited for.
        w.select(model::kTexto.alias);
        table::Area& texto = w.cur();
        texto.go_top();
        // The number check and the append below both happen while this lock is held, so two
        // sessions that both take it cannot check the same number free and add it twice.
        w.RECLOCK(0);
        w.select(model::kEmpre.alias);
        table::Area& e = w.cur();
        // The error is kept for the next prompt, and the lock is released so that other sessions
        // can allocate.
        auto refuse = [&](const char* text) {
            AVISO();
            error = cp(text);
            texto.unlock();
        };
        if (e.seek(number)) {
            refuse("  ¡ YA EXISTE ESTE NUMERO !");
            continue;
        }
        // 999 asks for the number after the last row in table order. For example, a last NUMERO of
        // 41 gives 42 and an empty table gives 1, while a last NUMERO of 998 gives 999 and is
        // refused.
        if (number == 999) {
            e.go_bottom();
            number = (e.eof() ? 0 : e.num("NUMERO")) + 1;
            if (number >= 999) {
                refuse("  ¡ NUMERO DEMASIADO ALTO !");
                continue;
            }
        }
        p.MNUMERO = number;
        // The new row is reserved at once with "R " and its record number kept in MREGISLIS, as
        // F_RENTA does for an existing row.
        w.ADDREC(0);
        e.put_num("NUMERO", number);
        e.put_text("CARACTER", "R ");
        p.MREGISLIS = e.recno();
        e.unlock();
        texto.unlock();
        return true;
    }
}

void release_reservation() {
    Program& p = prog();
    table::Workspace& w = db();
    w.select(model::kEmpre.alias);
    table::Area& e = w.cur();
    // The mark is blanked only when a record number was kept and the move to it succeeds.
    // MREGISLIS itself is left as it is.
    if (p.MREGISLIS > 0 && e.go_to(p.MREGISLIS)) {
        w.RECLOCK(0);
        e.put_text("CARACTER", "  ");
    }
    // All locks are released, including when no row was marked.
    w.unlock_all();
}

}  // namespace tlv
