// The other tax data menu (declaration menu option 5): the participations and related-party lists,
// the deductions, the special regimes' screens and the adjustments followed by the liquidation.
// The keys it accepts are the options offered to the declarant's regime.
#include <string>

#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/settings.h"
#include "ui/tables.h"
#include "ui/declarant.h"
#include "entry/group.h"
#include "entry/options.h"
#include "entry/rowlist.h"
#include "entry/taxdata.h"
#include "model/layouts.h"
#include "runtime/console/console.h"

namespace tlv {

namespace {

struct MenuLine {
    int row, col;
    const char* text;   // UTF-8
};
constexpr MenuLine kLines[] = {
    {6, 16, "»[1] Participaciones             (Pág. 2 )"},
    {8, 16, "»[2] Oper.Paraísos Fiscales      (No PYMES)"},
    {10, 16, "»[3] Compensaciones/Deducciones  (Pág. 15, 16 y 17)"},
    {12, 17, "[4] Agrup.Int.Econ./UTE         (Pág. 24)"},
    {14, 17, "[5] Cooperativas                (Pág. 22)"},
    {16, 17, "[6] Tributación Conjunta        (Pág. 26)"},
    {18, 16, "»[7] Operaciones Vinculadas      (Pág. 21)"},
    {20, 16, "»[8] Liquidación                 (Pág. 12, 13 y 14)"},
};

// The special regimes' options: offered (marked with "»", their key accepted) only to the
// declarants of their regime.
struct RegimeOption {
    char key;
    int row;
    bool (*offered)();
};
const RegimeOption kRegimeOptions[] = {
    {'4', 12, [] { return prog().M_REGTRIBU == "3"; }},
    {'5', 14, [] { return prog().M_REGTRIBU == "4"; }},
    {'6', 16, [] { return prog().M_REGCONJU == "+"; }},
};

void draw_frame() {
    select_area(model::kEmpre.alias);
    restore_menu_background();
    show_declarant_header();
    F_CENTRA(3, 1, 78, " 1.5.- OTROS DATOS I.SOCIEDADES ");
}

// Draws the menu and returns the keys it accepts.
std::string draw_menu() {
    Console& c = console();
    draw_frame();
    for (const MenuLine& l : kLines) c.write_at(l.row, l.col, cp(l.text));
    std::string keys = "13";
    for (const RegimeOption& o : kRegimeOptions)
        if (o.offered()) {
            c.write_at(o.row, 16, cp("»"));
            keys += o.key;
        }
    return keys + "78-";
}

// A list of rows, with deleted records visible so that they are reused.
template <typename F>
bool with_deleted_visible(F run) {
    set_deleted_hidden(false);
    const bool ok = run();
    set_deleted_hidden(true);
    return ok;
}

// Option 1: the holders of the capital, the holdings, and the group and merger data when they apply.
void participations() {
    Program& p = prog();
    with_deleted_visible([&] {
        if (!F_ENTRA(model::P2::code, "PA") || !F_ENTRA(model::P1::code, "NO")) return false;
        if (p.M_REGGRUPO == "+" && !F_TLVGRUPO()) return false;
        return p.M_REGFUSIO != "+" || F_TLVFUSIO();
    });
}

}  // namespace

void ENTRATLV() {
    Program& p = prog();
    p.MMEM.set_text("MMEMLASER", "-");
    for (;;) {
        const std::string keys = draw_menu();
        if (!F_OPCION(keys)) return;
        const char option = p.MOPCION[0];
        draw_frame();
        p.MMENSAJE.clear();
        switch (option) {
        case '1': participations(); break;
        case '3': F_TLVDEDUC(); break;
        case '4': F_TLVTRANS(); break;
        case '5': F_TLVCOOPE(); break;
        case '6': F_TLVCONJU(); break;
        case '7': with_deleted_visible([] { return F_ENTRA(model::VI::code, "VI"); }); break;
        case '8':
            if (F_TLVAJUST()) F_TLVLIQUI();
            break;
        default: break;
        }
    }
}

}  // namespace tlv
