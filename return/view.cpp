/*
 * Builds the description of the return view's menu and hands it to run_view_menu through VISUATLV.
 * Each page entry holds its key, its caption after cp conversion, a screen row counted up from 5,
 * an optional predicate and its routine. Pages 1 to 12 pass an empty predicate, while the later
 * ones test flags of the current declarant. The fixed texts, prompts, the "00" key and the special
 * keys "P " and "E " complete the menu, and the print file name and PDF prefix come from view.h.
 */
#include "return/view.h"

#include "ui/context.h"
#include "ui/dialogs.h"
#include "return/filing.h"

namespace tlv {

ViewMenu return_view_menu() {
    const Program& p = prog();
    // Flag fields count as set only when they hold exactly "+"; any other value reads as off.
    auto flag = [](const std::string& f) { return f == "+"; };
    const model::Declarant& d = p.D;
    ViewMenu m;
    // Rows go up by one for each page() call, so call order is screen order: [1 ] lands on row 5
    // and the fourteenth page, [26], on row 18.
    int row = 5;
    // The predicates capture d by reference to p.D, so they read the declarant's fields when they
    // are called, not when the menu is built.
    auto page = [&](const char* key, const char* text, std::function<bool()> offered, std::function<bool()> routine) {
        m.pages.push_back({key, cp(text), row++, std::move(offered), std::move(routine), {}});
    };
    page("1 ", "»[1 ] Carátula Declaración", {}, VISSO1);
    page("2 ", "»[2 ] Administr., Participaciones", {}, VISSO2);
    page("3 ", "»[3 ] Balance                    (Pág. 3, 4, 5 y 6)", {}, VISSO3);
    page("7 ", "»[7 ] Pérdidas y Ganancias       (Pág. 7, 8 y 19)", {}, VISSO7);
    page("10", "»[10] Estado de Cambios          (Pág. 10 y 11)", {}, VISSO10);
    page("12", "»[12] Liquidación                (Pág. 12, 13 y 14)", {}, VISSO12);
    page("15", "[15] Compensaciones/Deducciones  (I)", [&d] { return d.deduction_flag(1) || d.deduction_flag(2); }, VISSO15);
    page("16", "[16] Compensaciones/Deducciones  (II)", [&d] { return d.deduction_flag(3); }, VISSO16);
    page("17", "[17] Compensaciones/Deducciones  (III)",
         [&d] { return d.deduction_flag(4) || d.deduction_flag(5) || d.deduction_flag(6); }, VISSO17);
    page("21", "[21] Grupos", [&d, flag] { return flag(d.M_REGGRUPO); }, VISSO21);
    page("22", "[22] Reser.Canarias/Cooperativas",
         [&d, flag] { return d.M_REGTRIBU == "4" || flag(d.M_RESERCAN) || d.deduction_flag(7); }, VISSO22);
    page("23", "[23] Fusiones, Escisiones, Canjes", [&d, flag] { return flag(d.M_REGFUSIO); }, VISSO23);
    page("24", "[24] Agrup.Inter.Econ./UTE", [&d] { return d.M_REGTRIBU == "3"; }, VISSO24);
    page("26", "[26] Tributación Conjunta", [&d, flag] { return flag(d.M_REGCONJU); }, VISSO26);
    // Entries are row, column and text, placed on rows 20 and 21, below the last page row.
    m.texts = {{20, 17, cp("[P ] Preparación Fichero Internet")},
               {21, 17, "[E ]"},
               {21, 27, "\""},
               {21, 37, "\""},
               {21, 45, "\""},
               {21, 51, "con Estado de Cambios"}};
    m.title_screen = " 1.8.- I.SOCIEDADES VISUALIZAR POR PANTALLA ";
    m.title_printer = " 1.8.- I.SOCIEDADES VISUALIZAR POR IMPRESORA ";
    m.prompt_screen = cp("¿ PAGINA ?   [  ]  [- ] Salir / [+ ] Por Impresora");
    m.prompt_printer = cp("¿ PAGINA ?   [  ]  [- ] Salir / [+ ] Por Pantalla / [00] Todas con \"»\"");
    m.answer_col = 18;
    m.all_key = "00";
    m.special_keys = "P E ";
    // Only keys listed in special_keys reach this lambda, which passes the key unchanged to
    // INTDIREC.
    m.special = [](const std::string& key) { INTDIREC(key); };
    m.print_file = kReturnPrintFile;
    m.pdf_prefix = kReturnPdfPrefix;
    return m;
}

void VISUATLV() { run_view_menu(return_view_menu()); }

}  // namespace tlv
