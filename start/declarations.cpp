/*
 * Loops the option-1 screen: each round resets the choice, name, record and message to a fresh
 * entry, asks for a declarant through F_RENTA, and runs its menu until F_RENTA returns "-".
 */
#include "start/declarations.h"

#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/settings.h"
#include "ui/declarant.h"
#include "start/declmenu.h"

namespace tlv {

void PREPARE_DECLARATIONS() {
    Program& p = prog();
    p.MNUMERO = 0;   // once: later rounds offer the last declarant again
    for (;;) {
        p.MOPCION = "1";
        p.MNOMBRE = std::string(35, ' ');
        p.MREGISLIS = 0;
        p.MMENSAJE = "(+) Alta ";
        restore_menu_background();
        F_CENTRA(3, 1, 78, " 1.- PREPARAR DECLARACIONES ");
        if (F_RENTA() == "-") return;
        F_TLVENTRA();
    }
}

}  // namespace tlv
