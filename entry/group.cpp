#include "entry/group.h"

#include <vector>

#include "app/calculator.h"
#include "app/context.h"
#include "app/dialogs.h"
#include "app/tables.h"
#include "entry/amounts.h"
#include "entry/review.h"
#include "model/records.h"
#include "runtime/console/console.h"
#include "runtime/form/form.h"
#include "runtime/format/format.h"

namespace tlv {

namespace {

const char* const kWidePicture = "999,999,999.99";
const char* const kIdPicture = "!!!!!!!!!";

// Characters [from, from + n) of a stored row (0-based), blanks past its end.
std::string part(const std::string& row, size_t from, size_t n) {
    std::string s = from < row.size() ? row.substr(from, n) : std::string();
    s.resize(n, ' ');
    return s;
}

// An amount kept as 12 characters with 2 decimals.
double stored_amount(const std::string& row, size_t from) { return r2(VAL(part(row, from, 12))); }
std::string amount12(double v) { return STR(r2(v), 12, 2); }

// The hint and the calculator and converter keys of an amount group of an editable pass.
void amount_keys_on() {
    console().write_at(23, 4, "[+] Calculadora; [/] Conversor Euros");
    console().set_hot_key('+', F_CALCULA);
    console().set_hot_key('/', F_CALCEUR);
}
void amount_keys_off() {
    console().release_hot_key('+');
    console().release_hot_key('/');
    blank_message_line();
}

bool editable_pass() { return prog().MPASA == "-"; }

// Dates of the merger row are kept as "dd-mm-yy", whatever the date format of the screens.
std::string date_text(Date d) {
    const std::string saved = DATE_FORMAT();
    SET_DATE_FORMAT("dd-mm-yy");
    std::string t = DTOC(d);
    SET_DATE_FORMAT(saved);
    return t;
}
Date text_date(const std::string& t) {
    const std::string saved = DATE_FORMAT();
    SET_DATE_FORMAT("dd-mm-yy");
    Date d = CTOD(t);
    SET_DATE_FORMAT(saved);
    return d;
}

}  // namespace

std::string merger_kind_name(const std::string& kind) {
    if (kind == "A") return cp("Fusión");
    if (kind == "B") return cp("Escisión");
    if (kind == "C") return "Canje de valores";
    return {};
}

// ---- group data

bool F_TLVGRUPO() {
    Program& p = prog();
    table::Workspace& w = db();
    const int n = static_cast<int>(p.MNUMERO);
    F_TITULO("GR");
    blank_message_line();

    std::vector<std::string> rows = model::read_texts(w, n, "GR", 2);
    rows.resize(2);
    std::vector<std::string> AGRUPO(14);
    for (int i = 0; i < 14; ++i) AGRUPO[i] = part(rows[i / 7], 9 * (i % 7), 9);
    double amount1 = stored_amount(rows[0], 66);
    double number = VAL(part(rows[1], 63, 3));
    double amount2 = stored_amount(rows[1], 66);

    FormEngine& f = form();
    // Identifier i (1-14) at its place: 1-5 down column 47 from row 8, 6-9 down column 64 from
    // row 8, 10-14 down column 47 from row 17.
    auto id_field = [&](int i) {
        int row = i <= 5 ? 7 + i : i <= 9 ? 2 + i : 7 + i;
        int col = (i >= 6 && i <= 9) ? 64 : 47;
        f.declare_at(row, col, bind_var(element_name("AGRUPO", i), AGRUPO[i - 1]), kIdPicture);
    };
    auto ids = [&](int from, int to, bool after_amounts) {
        return [&, from, to, after_amounts] {
            if (after_amounts && editable_pass()) amount_keys_off();
            for (int i = from; i <= to; ++i) id_field(i);
        };
    };
    std::vector<FieldGroup> groups = {
        [&] {
            if (editable_pass()) amount_keys_on();
            f.declare_at(6, 64, bind_var("MIMPORTE1", amount1), kWidePicture);
        },
        ids(1, 5, true),
        ids(6, 9, false),
        [&] {
            if (editable_pass()) amount_keys_on();
            f.declare_at(15, 64, bind_var("MIMPORTE2", amount2), kWidePicture);
            f.declare_at(16, 60, bind_var("MNUMERO2", number), "999");
        },
        ids(10, 14, true),
    };
    ReviewOptions options;
    options.amount_keys = false;
    Review r = REVIEW_CYCLE(groups, options);
    if (r == Review::Abandoned) return false;
    if (r == Review::Accepted) return true;

    std::string rec1, rec2;
    for (int i = 0; i < 7; ++i) rec1 += AGRUPO[i];
    for (int i = 7; i < 14; ++i) rec2 += AGRUPO[i];
    rec1 += "   " + amount12(amount1);
    rec2 += STR(number, 3) + amount12(amount2);
    model::write_texts(w, n, "GR", {rec1, rec2});
    RESET_STATUS(false);
    return true;
}

// ---- merger data

bool F_TLVFUSIO() {
    Program& p = prog();
    table::Workspace& w = db();
    Console& c = console();
    const int n = static_cast<int>(p.MNUMERO);
    F_TITULO("FU");
    blank_message_line();

    std::vector<std::string> rows = model::read_texts(w, n, "FU", 2);
    rows.resize(2);
    // AGRUPO 1-9: kind, first identifier and name, date, first amount, second identifier and
    // name, second and third amounts.
    std::string kind = part(rows[0], 0, 1);
    std::string id1 = part(rows[0], 1, 9), name1 = part(rows[0], 10, 45);
    Date date = text_date(part(rows[0], 55, 8));
    double amount1 = stored_amount(rows[0], 63);
    std::string id2 = part(rows[1], 1, 9), name2 = part(rows[1], 10, 45);
    double amount2 = stored_amount(rows[1], 55), amount3 = stored_amount(rows[1], 67);

    FormEngine& f = form();
    auto show_kind = [&] {
        c.clear_region(6, 50, 6, 77);
        c.write_at(6, 50, merger_kind_name(kind));
    };
    std::vector<FieldGroup> groups = {
        [&] {
            f.declare_at(
                6, 48, bind_var("AGRUPO[1]", kind), "!",
                [&] {
                    if (merger_kind_name(kind).empty()) {
                        AVISO();
                        return false;
                    }
                    show_kind();
                    blank_message_line();
                    return true;
                },
                [] {
                    message(cp("[A] Fusión /[B] Escesión /[C] Canje de valores"));
                    return true;
                });
            show_kind();
        },
        [&] {
            f.declare_at(9, 8, bind_var("AGRUPO[2]", id1), kIdPicture);
            f.declare_at(9, 26, bind_var("AGRUPO[3]", name1), "@!");
        },
        [&] {
            f.declare_at(12, 8, bind_var("AGRUPO[6]", id2), kIdPicture);
            f.declare_at(12, 26, bind_var("AGRUPO[7]", name2), "@!");
        },
        [&] { f.declare_at(14, 48, bind_var("AGRUPO[4]", date)); },
        [&] {
            if (editable_pass()) amount_keys_on();
            f.declare_at(16, 63, bind_var("AGRUPO[5]", amount1), kWidePicture);
            f.declare_at(17, 63, bind_var("AGRUPO[8]", amount2), kWidePicture);
            f.declare_at(18, 63, bind_var("AGRUPO[9]", amount3), kWidePicture);
        },
    };
    ReviewOptions options;
    options.amount_keys = false;
    Review r = REVIEW_CYCLE(groups, options);
    if (r == Review::Abandoned) return false;
    if (r == Review::Accepted) return true;

    const std::string rec1 = kind + id1 + name1 + date_text(date) + amount12(amount1);
    const std::string rec2 = kind + id2 + name2 + amount12(amount2) + amount12(amount3);
    model::write_texts(w, n, "FU", {rec1, rec2});
    RESET_STATUS(false);
    return true;
}

}  // namespace tlv
