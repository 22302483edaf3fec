/*
 * Two declaration screens, group data and merger data. Each reads its declarant's two text rows,
 * binds their fields to local copies and runs REVIEW_CYCLE over field groups. Only an accepted
 * editable pass rebuilds both rows and saves them through SAVE_DECLARATION with Reset::Estado.
 * During an editable pass (MPASA "-"), amount groups turn on the calculator and converter keys and
 * their hint; on the group-data screen the identifier group after each amount group turns them
 * off. merger_kind_name both names a merger kind and serves as its validation.
 */
#include "entry/group.h"

#include <vector>

#include "ui/calculator.h"
#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/tables.h"
#include "entry/amounts.h"
#include "entry/review.h"
#include "model/catalog.h"
#include "model/records.h"
#include "runtime/console/console.h"
#include "runtime/form/form.h"
#include "runtime/format/format.h"

namespace tlv {

namespace {

const char* const kWidePicture = "999,999,999.99";
const char* const kIdPicture = "!!!!!!!!!";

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

}  // namespace

std::string merger_kind_name(const std::string& kind) {
    if (kind == "A") return cp("Fusión");
    if (kind == "B") return cp("Escisión");
    if (kind == "C") return "Canje de valores";
    // Any other letter, blank included, yields an empty name, which F_TLVFUSIO treats as an
    // invalid kind.
    return {};
}

// ---- group data

bool F_TLVGRUPO() {
    Program& p = prog();
    table::Workspace& w = db();
    const int n = static_cast<int>(p.MNUMERO);
    F_TITULO("GR");
    blank_message_line();

    std::vector<std::string> rows = model::read_texts<model::GR>(w, n, 2);
    // At most two rows are read, and resizing gives a declarant with fewer rows blank records.
    rows.resize(2);
    model::Text<model::GR1> rec1(rows[0]);
    model::Text<model::GR2> rec2(rows[1]);
    std::vector<std::string> AGRUPO(14);
    // Identifiers 1 to 7 live in the first row and 8 to 14 in the second.
    for (int i = 1; i <= 14; ++i) AGRUPO[i - 1] = i <= 7 ? rec1.text(model::GR1::id(i)) : rec2.text(model::GR2::id(i));
    double amount1 = r2(rec1.num(model::GR1::amount1));
    double number = VAL(rec2.text(model::GR2::number));
    double amount2 = r2(rec2.num(model::GR2::amount2));

    FormEngine& f = form();
    // Identifier i (1-14) at its place: 1-5 down column 47 from row 8, 6-9 down column 64 from
    // row 8, 10-14 down column 47 from row 17.
    auto id_field = [&](int i) {
        // For example, i 3 lands at row 10, column 47; i 7 at row 9, column 64; i 12 at row 19,
        // column 47.
        int row = i <= 5 ? 7 + i : i <= 9 ? 2 + i : 7 + i;
        int col = (i >= 6 && i <= 9) ? 64 : 47;
        f.declare_at(row, col, bind_var(element_name("AGRUPO", i), AGRUPO[i - 1]), kIdPicture);
    };
    auto ids = [&](int from, int to, bool after_amounts) {
        // from, to and after_amounts are copied because the group lambda outlives the call to ids.
        return [&, from, to, after_amounts] {
            // This group follows an amount group, so it takes back that group's keys and hint.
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
    // Abandoning returns false. Accepting without edits returns true and writes nothing.
    if (r == Review::Abandoned) return false;
    if (r == Review::Accepted) return true;

    // Both rows are written anew: the identifiers, the number and the two amounts.
    rec1 = model::Text<model::GR1>(), rec2 = model::Text<model::GR2>();
    for (int i = 1; i <= 14; ++i)
        if (i <= 7)
            rec1.set_text(model::GR1::id(i), AGRUPO[i - 1]);
        else
            rec2.set_text(model::GR2::id(i), AGRUPO[i - 1]);
    // Amounts are stored 12 wide with 2 decimals after rounding; the number is stored 3 wide.
    rec1.set_text(model::GR1::amount1, STR(r2(amount1), 12, 2));
    rec2.set_text(model::GR2::number, STR(number, 3));
    rec2.set_text(model::GR2::amount2, STR(r2(amount2), 12, 2));
    return SAVE_DECLARATION(model::Reset::Estado, [&] { return model::write_texts<model::GR>(w, n, {rec1.str(), rec2.str()}); });
}

// ---- merger data

bool F_TLVFUSIO() {
    Program& p = prog();
    table::Workspace& w = db();
    Console& c = console();
    const int n = static_cast<int>(p.MNUMERO);
    F_TITULO("FU");
    blank_message_line();

    std::vector<std::string> rows = model::read_texts<model::FU>(w, n, 2);
    rows.resize(2);
    const model::Text<model::FU1> in1(rows[0]);
    const model::Text<model::FU2> in2(rows[1]);
    // AGRUPO 1-9: kind, first identifier and name, date, first amount, second identifier and
    // name, second and third amounts.
    std::string kind = in1.text(model::FU1::kind);
    // AGRUPO 2 and 3 are the first identifier and name; the merger fields bind to these locals
    // rather than to an array.
    std::string id1 = in1.text(model::FU1::id), name1 = in1.text(model::FU1::name);
    Date date = in1.date(model::FU1::date);
    double amount1 = r2(in1.num(model::FU1::amount1));
    std::string id2 = in2.text(model::FU2::id), name2 = in2.text(model::FU2::name);
    double amount2 = r2(in2.num(model::FU2::amount2)), amount3 = r2(in2.num(model::FU2::amount3));

    FormEngine& f = form();
    auto show_kind = [&] {
        // The name area is cleared first so a shorter name leaves no tail of a longer one.
        c.clear_region(6, 50, 6, 77);
        c.write_at(6, 50, merger_kind_name(kind));
    };
    std::vector<FieldGroup> groups = {
        [&] {
            f.declare_at(
                6, 48, bind_var("AGRUPO[1]", kind), "!",
                [&] {
                    // An unknown kind sounds the warning and keeps the cursor on the field; a
                    // valid one shows its name and clears the hint.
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
            // Declaring the group also shows the stored kind's name on the first draw.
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

    model::Text<model::FU1> rec1;
    model::Text<model::FU2> rec2;
    // The kind is stored in both rows.
    rec1.set_text(model::FU1::kind, kind), rec2.set_text(model::FU2::kind, kind);
    rec1.set_text(model::FU1::id, id1), rec1.set_text(model::FU1::name, name1), rec1.set_date(model::FU1::date, date);
    rec1.set_text(model::FU1::amount1, STR(r2(amount1), 12, 2));
    rec2.set_text(model::FU2::id, id2), rec2.set_text(model::FU2::name, name2);
    rec2.set_text(model::FU2::amount2, STR(r2(amount2), 12, 2)), rec2.set_text(model::FU2::amount3, STR(r2(amount3), 12, 2));
    return SAVE_DECLARATION(model::Reset::Estado, [&] { return model::write_texts<model::FU>(w, n, {rec1.str(), rec2.str()}); });
}

}  // namespace tlv
