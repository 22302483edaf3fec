/*
 * Runs the declaration menu for the current declarant. A new declarant (MNUMERO 999) goes through
 * identification entry first. The loop then redraws the frame and nine options, reads a choice and
 * passes it to an entry routine, ACABAR or a view. The views of options 8 and 9 open only when the
 * stored status marks that part finished. The frame is redrawn both before and after each choice,
 * and the loop ends only when F_OPCION fails, which releases the reservation.
 */
#include "start/declmenu.h"

#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/settings.h"
#include "ui/tables.h"
#include "accounts/view.h"
#include "entry/balance.h"
#include "ui/declarant.h"
#include "entry/identification.h"
#include "entry/options.h"
#include "model/declarant.h"
#include "model/layouts.h"
#include "return/view.h"
#include "runtime/console/console.h"

namespace tlv {

namespace {

const char* const kOptions[9] = {
    "[1] Datos de Identificación",
    "[2] Datos de Balance",
    "[3] Datos de Pérdidas y Ganancias",
    "[4] Datos de Estado de Cambios (Voluntario en I.S.)",
    "[5] Otros datos I. Sociedades",
    "[6] Otros datos Cuentas Anuales",
    "[7] Acabar Declaraciones",
    "[8] I. Sociedades: Visualizar/Internet",
    "[9] Cuentas Anuales: Visualizar/Depósito Digital",
};

void draw_frame_and_header() {
    select_area(model::kEmpre.alias);
    restore_menu_background();
    show_declarant_header();
    F_CENTRA(3, 1, 78, " 1.- PREPARAR DECLARACIONES ");
}

}  // namespace

void F_TLVENTRA() {
    Program& p = prog();
    Console& c = console();
    p.MMEM.set_text("MMEMLASER", "-");
    // 999 marks a declarant not yet created; ENTRACAR either gives it a number or leaves MNUMERO
    // at 0.
    if (p.MNUMERO == 999) {
        ENTRACAR();
        if (p.MNUMERO == 0) {   // the new declarant was given up before it had a number
            p.MMENSAJE.clear();
            return;
        }
    }
    for (;;) {
        draw_frame_and_header();
        for (int i = 0; i < 9; ++i) c.write_at(5 + 2 * i, 17, cp(kOptions[i]));
        if (!F_OPCION("123456789-")) {
            release_reservation();
            return;
        }
        const std::string option = p.MOPCION;
        draw_frame_and_header();
        p.MMENSAJE.clear();
        if (option == "1") {
            ENTRACAR();
        } else if (option == "2") {
            ENTRABAL();
        } else if (option == "3") {
            ENTRAPER();
        } else if (option == "4") {
            ENTRACAM();
        } else if (option == "5") {
            ENTRATLV();
        } else if (option == "6") {
            ENTRACUE();
        } else if (option == "7") {
            ACABAR();
        } else if (option == "8") {
            // Only a status of "- " or "+ " opens the view; any other value shows the notice
            // instead.
            const std::string estado = model::read_status(db(), p.MREGISLIS).ESTADO;
            if (estado != "- " && estado != "+ ")
                notice(cp("¡ IMPUESTO DE SOCIEDADES INACABADO ! ... "));
            else
                VISUATLV();
        } else if (option == "9") {
            const model::Status st = model::read_status(db(), p.MREGISLIS);
            // If either part is still two blanks, the view stays closed.
            if (st.CUENTA == "  " || st.MEMORIA == "  ")
                notice(cp("¡ CUENTAS ANUALES INACABADAS ! ... "));
            else
                VISUACUE();
        }
    }
}

}  // namespace tlv
