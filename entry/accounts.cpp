/*
 * Screens for option 6 of the declaration menu, the texts of the annual accounts. ENTRACUE loops
 * over a four-option menu, redrawing it on every pass until F_OPCION returns false, and hands each
 * choice to the notes tables, F_CUEINFOR, F_CUECERTI or F_CUEPRESE. F_CUEINFOR and F_CUEPRESE
 * follow one pattern: they load values into local copies, draw the captions, declare form fields
 * bound to those copies, and run REVIEW_CYCLE. They write back only when it returns
 * AcceptedEdited. The report is stored in the declarant's IG rows through SAVE_DECLARATION, and
 * the presenter is stored in the settings and the settings file.
 */
#include "entry/accounts.h"

#include <string>
#include <vector>

#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/settings.h"
#include "ui/tables.h"
#include "entry/certificate.h"
#include "ui/declarant.h"
#include "entry/notes.h"
#include "entry/options.h"
#include "entry/review.h"
#include "entry/slotscreen.h"
#include "model/catalog.h"
#include "model/layouts.h"
#include "model/records.h"
#include "runtime/console/console.h"
#include "runtime/format/format.h"

namespace tlv {

// The 78 shade characters on row 3 cover whatever a longer earlier title left behind, and the new
// text is then centred over those same 78 columns.
void draw_title_band(std::string_view text) {
    std::string shade;
    for (int i = 0; i < 78; ++i) shade += cp("░");
    colour_frame();
    console().write_at(3, 1, shade);
    colour_normal();
    F_CENTRA(3, 1, 78, text);
}

// ---- the menu

void ENTRACUE() {
    Program& p = prog();
    Console& c = console();
    p.MMEM.set_text("MMEMLASER", "-");
    static const char* const kOptions[4] = {
        "[1] Memoria Anual : Cuadros normalizados",
        "[2] Informe de Gestión",
        "[3] Certificación Junta",
        "[4] Datos Presentante para Instancia de Cuentas",
    };
    // The header and options are redrawn on every pass because each sub-screen draws over them.
    for (;;) {
        select_area(model::kEmpre.alias);
        restore_menu_background();
        show_declarant_header();
        F_CENTRA(3, 1, 78, " 1.6.- OTROS DATOS CUENTAS ANUALES ");
        for (int i = 0; i < 4; ++i) c.write_at(8 + 2 * i, 17, cp(kOptions[i]));
        p.MMENSAJE.clear();
        if (!F_OPCION("1234-")) return;
        const std::string option = p.MOPCION;
        if (option == "1") {
            // Every table in turn, whatever became of the one before.
            for (const char* type : {model::M1::code, model::M2::code, model::M3::code, model::M4::code, model::M5::code, model::M6::code})
                F_CUEMEMOR(type);
        } else if (option == "2") {
            F_CUEINFOR();
        } else if (option == "3") {
            F_CUECERTI();
        } else if (option == "4") {
            F_CUEPRESE();
        }
    }
}

// ---- the management report

bool F_CUEINFOR() {
    Program& p = prog();
    Console& c = console();
    table::Workspace& w = db();
    const int n = static_cast<int>(p.MNUMERO);

    // Fewer than eight stored rows are padded with empty strings, so the eight edit lines and the
    // eight rebuilt rows always exist.
    std::vector<std::string> rows = model::read_texts<model::IG>(w, n, 8);
    rows.resize(8);
    std::vector<std::string> lines;
    for (const std::string& r : rows) lines.push_back(model::Text<model::IG>(r).text(model::IG::line));

    draw_title_band(" 1.6.2.- INFORME DE GESTION ");
    c.clear_region(5, 1, 21, 78);
    // The screen's captions are rows 8 to 14 of the block (rows 1 to 7 belong to the accounts page).
    {
        // The current work area is reselected afterwards, so the code below and the caller find
        // the area they had.
        const int remembered = w.selected();
        w.select(model::kTexto.alias);
        table::Area& t = w.cur();
        // This lands on the first IG row of the text table and moves seven rows on to the eighth;
        // the six captions after it come from the rows that follow.
        t.seek("IG");
        t.skip(7);
        // Both parts are rounded, then their sum is rounded again; turnover and result are shown
        // at column 55 only when they are not zero.
        const double turnover = r2(r2(p.A_RESU1[0]) + r2(p.A_RESU1[1]));
        const double result = r2(p.A_DIST1[0]);
        const struct {
            int row;
            const double* amount;
        } captions[7] = {{5, nullptr}, {7, &turnover}, {8, &result}, {9, nullptr}, {12, nullptr}, {15, nullptr}, {18, nullptr}};
        for (int i = 0; i < 7; ++i) {
            if (i > 0) t.skip(1);
            c.write_at(captions[i].row, 1, t.text("TEXTO"));
            if (captions[i].amount && *captions[i].amount != 0)
                c.write_at(captions[i].row, 55, amount_text(*captions[i].amount));
        }
        w.select(remembered);
    }
    blank_message_line();

    // The screen rows of the eight edit lines, two per paragraph, with a caption row between the
    // pairs: 10–11, 13–14, 16–17 and 19–20.
    static const int kRows[8] = {10, 11, 13, 14, 16, 17, 19, 20};
    FormEngine& f = form();
    std::vector<FieldGroup> groups = {[&] {
        for (int i = 0; i < 8; ++i) f.declare_at(kRows[i], 5, bind_var(element_name("AINFORME", i + 1), lines[i]));
    }};
    ReviewOptions options;
    options.amount_keys = false;
    // Any other outcome, such as a cancel or an accept with no edit, stores nothing and returns
    // false.
    if (REVIEW_CYCLE(groups, options) != Review::AcceptedEdited) return false;

    std::vector<std::string> out;
    // Each row is rebuilt from the one that was read, so its other columns are kept and only the
    // line changes; a padded, empty row starts blank.
    for (int i = 0; i < 8; ++i) {
        model::Text<model::IG> row(rows[i]);
        row.set_text(model::IG::line, lines[i]);
        out.push_back(row.str());
    }
    return SAVE_DECLARATION(model::Reset::Memoria, [&] { return model::write_texts<model::IG>(w, n, out); });
}

// ---- the presenter

namespace {

struct PresenterField {
    const char* setting;
    int width;
    const char* label;   // UTF-8
    int label_row, label_col, row, col;
    const char* picture;
};

const PresenterField kPresenter[] = {
    {"MMEMPRENOM", 40, "Nombre    :", 7, 10, 7, 22, "@!"},
    {"MMEMPRENIF", 9, "NIF :", 7, 63, 7, 69, "@!"},
    {"MMEMPREDIR", 30, "Domicilio :", 9, 10, 9, 22, "@!"},
    {"MMEMPRENUM", 4, "Número   :", 9, 54, 9, 65, "@!"},
    {"MMEMPREMUN", 30, "Municipio :", 11, 10, 11, 22, "@!"},
    {"MMEMPRECOD", 5, "C.Postal :", 11, 54, 11, 65, "99999"},
    {"MMEMPREPRO", 20, "Provincia :", 13, 10, 13, 22, "@!"},
    {"MMEMPRETEL", 9, "Teléfono :", 13, 54, 13, 65, "999999999"},
    {"MMEMPRECOR", 50, "C.Electró.:", 15, 10, 15, 22, ""},
};
constexpr int kPresenterFields = sizeof kPresenter / sizeof kPresenter[0];

}  // namespace

void F_CUEPRESE() {
    Program& p = prog();
    Console& c = console();
    restore_menu_background();
    F_CENTRA(3, 1, 78, " 1.6.4.- DATOS PRESENTANTE PARA INSTANCIA DE CUENTAS ");
    c.write_at(5, 10, "DATOS DEL PRESENTADOR :");

    // The copies edited, each as wide as its setting.
    std::vector<std::string> copy(kPresenterFields);
    // resize pads a short stored value with spaces and cuts a long one, so each copy is exactly as
    // wide as its field.
    for (int i = 0; i < kPresenterFields; ++i) {
        copy[i] = p.mem(kPresenter[i].setting);
        copy[i].resize(kPresenter[i].width, ' ');
        c.write_at(kPresenter[i].label_row, kPresenter[i].label_col, cp(kPresenter[i].label));
    }
    FormEngine& f = form();
    std::vector<FieldGroup> groups = {[&] {
        for (int i = 0; i < kPresenterFields; ++i)
            f.declare_at(kPresenter[i].row, kPresenter[i].col, bind_var(kPresenter[i].setting, copy[i]),
                         kPresenter[i].picture);
    }};
    ReviewOptions options;
    // The form opens ready to edit when no presenter name is stored yet.
    options.start_editable = EMPTY(copy[0]);
    options.amount_keys = false;
    if (REVIEW_CYCLE(groups, options) != Review::AcceptedEdited) return;

    bool changed = false;
    std::vector<std::string> before(kPresenterFields);
    // The copies are compared with the current settings; when nothing differs, nothing is set and
    // the file is not written.
    for (int i = 0; i < kPresenterFields; ++i) {
        before[i] = p.mem(kPresenter[i].setting);
        changed = changed || before[i] != copy[i];
    }
    if (!changed) return;
    for (int i = 0; i < kPresenterFields; ++i) p.MMEM.set_text(kPresenter[i].setting, copy[i]);
    // This point is reached only when at least one setting changed.
    if (settings_save()) return;
    // The file was not written: the settings stay what the file holds.
    for (int i = 0; i < kPresenterFields; ++i) p.MMEM.set_text(kPresenter[i].setting, before[i]);
    notice(cp("¡ ERROR AL GRABAR ") + kSettingsFile + cp(" ! LOS DATOS NO SE HAN GUARDADO ... "));
}

}  // namespace tlv
