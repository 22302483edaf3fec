// The adding-machine calculator ("+") and the pesetas-to-euros converter ("/") that pop up over
// the amount field being edited and write their result into it.
#include "ui/calculator.h"

#include "ui/context.h"
#include "ui/dialogs.h"
#include "runtime/console/console.h"
#include "runtime/format/format.h"

namespace tlv {

namespace {

// Totals outside kLower to kUpper after any step are refused: a warning sounds, "E" is shown
// beside the operator and the calculation starts again from zero.
constexpr double kUpper = 99999999.99;
constexpr double kLower = -9999999.99;
// Pesetas per euro: F_CALCEUR divides by it, so 1000 gives 6.01 after rounding to two places.
constexpr double kPesetas = 166.386;

// Applies one pending operator; any character not listed, such as '+' or the code of Enter, adds.
// A zero divisor yields 0.
double apply(double a, char op, double b) {
    switch (op) {
    case '-': return a - b;
    case '*': return a * b;
    case '/': return b == 0 ? 0 : a / b;
    default: return a + b;
    }
}

// The keys that close the calculator or converter and store its result.
bool ends_entry(int k) { return k == key::kEnter || k == key::kPgDn || k == key::kPgUp; }

// Run on closing either window: the confirm flag goes back to the MMEMCONFIR setting and Esc, '+'
// and '/' get their usual handlers again, replacing the bindings made while the window was open.
void restore_keys() {
    Console& c = console();
    form().set_confirm(prog().mem("MMEMCONFIR") == "+");
    c.set_hot_key(key::kEsc, F_ESCAPE);
    c.set_hot_key('+', F_CALCULA);
    c.set_hot_key('/', F_CALCEUR);
}

}  // namespace

void install_calculator_key() { console().set_hot_key('+', F_CALCULA); }

void F_CALCULA(const std::string&, int, const std::string&) {
    FormEngine& f = form();
    Console& c = console();
    // Only numeric fields open the calculator; elsewhere the key does nothing here.
    if (f.editing_type() != FieldType::Numeric) return;
    c.release_hot_key('+');
    // The field's current amount is the first operand, added to the zero total by the first key.
    double MOPERANDO = std::get<double>(*f.editing_value());
    std::string MOPERADOR = "+";
    double MTOTAL_CAL = 0;

    F_ABRECUAD(13, 0, 24, 18, "");
    colour_frame();
    c.write_at(14, 3, " CALCULADORA ");
    c.clear_region(22, 1, 22, 17);
    c.write_at(18, 1, cp("═════════════════"));
    c.write_at(19, 2, "[%] [/] [*] [-]");
    c.write_at(20, 2, "[7] [8] [9]");
    c.write_at(21, 2, "[4] [5] [6] [+]");
    c.write_at(22, 2, "[1] [2] [3]");
    c.write_at(23, 2, "[  0  ] [.] [=]");
    colour_normal();

    f.set_confirm(true);
    // Each operator key and Esc end the read through F_SETVALID, so last_key() below tells which
    // one was pressed.
    for (int k : {key::kEsc, int('+'), int('-'), int('*'), int('/'), int('%')}) c.set_hot_key(k, F_SETVALID);

    bool store = true;
    for (;;) {
        c.write_at(16, 2, TRANSFORM(MTOTAL_CAL, "999,999,999.99"));
        c.write_at(16, 16, TRANSFORM(MOPERADOR, "!"));
        f.declare_at(17, 2, bind_var("MOPERANDO", MOPERANDO), "999,999,999.99");
        f.read("F_CALCULA");
        // Clears the error mark of the previous round.
        c.write_at(16, 17, " ");
        int k = c.last_key();
        if (k == key::kEsc) {
            store = false;
            break;
        }
        // A pending division by zero resets everything and is flagged instead of computed.
        if (MOPERADOR == "/" && MOPERANDO == 0) {
            MTOTAL_CAL = 0, MOPERANDO = 0, MOPERADOR = "+";
            AVISO();
            c.write_at(16, 17, "E");
            continue;
        }
        // Percent turns the operand into a percentage: with total 200, operator '*' and operand
        // 15, MOPERANDO becomes 200 * 15 / 100 = 30 and the total 200 is kept for a following '+'
        // or '-'; with any other operator the total is dropped.
        if (k == '%') {
            if (MOPERADOR == "%") MTOTAL_CAL = 0, MOPERADOR = "+";
            MOPERANDO = ROUND(apply(MTOTAL_CAL, MOPERADOR[0], MOPERANDO) / 100, 2);
            if (MOPERADOR != "*") MTOTAL_CAL = 0;
            MOPERADOR = "%";
            continue;
        }
        // After '%', '+' or '-' applies the percentage to the kept total (200 + 30 gives operand
        // 230, total 0); any other key drops the total, so the percentage itself is used.
        if (MOPERADOR == "%") {
            if (k == '+' || k == '-') {
                MOPERANDO = ROUND(apply(MTOTAL_CAL, static_cast<char>(k), MOPERANDO), 2);
                MTOTAL_CAL = 0;
                MOPERADOR = "+";
                continue;
            }
            MTOTAL_CAL = 0;
            MOPERADOR = "+";
        }
        // The usual step: the pending operator combines total and operand, and the key just
        // pressed becomes the next operator.
        MTOTAL_CAL = ROUND(apply(MTOTAL_CAL, MOPERADOR[0], MOPERANDO), 2);
        MOPERANDO = 0;
        MOPERADOR = std::string(1, static_cast<char>(k));
        if (MTOTAL_CAL > kUpper || MTOTAL_CAL < kLower) {
            AVISO();
            c.write_at(16, 17, "E");
            MTOTAL_CAL = 0, MOPERANDO = 0, MOPERADOR = "+";
            continue;
        }
        if (ends_entry(k)) break;
    }
    // Esc leaves the field as it was.
    if (store) f.set_editing_value(MTOTAL_CAL);
    F_CIERCUAD();
    restore_keys();
    // These were bound only while the calculator was open; restore_keys gives them no usual
    // handler.
    for (int k : {int('-'), int('*'), int('%')}) c.release_hot_key(k);
}

void F_CALCEUR(const std::string&, int, const std::string&) {
    FormEngine& f = form();
    Console& c = console();
    if (f.editing_type() != FieldType::Numeric) return;
    // Both keys are released so neither window can open over the converter.
    c.release_hot_key('/');
    c.release_hot_key('+');
    double MOPERANDO = std::get<double>(*f.editing_value());
    double MTOTAL_CAL = 0;

    F_ABRECUAD(15, 0, 24, 18, "");
    colour_frame();
    c.write_at(16, 4, " CONVERSOR ");
    c.write_at(18, 3, "Ptas -> Euros");
    c.clear_region(22, 1, 22, 17);
    colour_normal();

    f.set_confirm(true);
    c.set_hot_key(key::kEsc, F_SETVALID);
    bool store = true;
    for (;;) {
        f.declare_at(20, 2, bind_var("MOPERANDO", MOPERANDO), "999,999,999,999");
        f.read("F_CALCEUR");
        int k = c.last_key();
        if (k == key::kEsc) {
            store = false;
            break;
        }
        // Each entry replaces the result rather than adding to it.
        MTOTAL_CAL = ROUND(MOPERANDO / kPesetas, 2);
        MOPERANDO = 0;
        if (MTOTAL_CAL > kUpper || MTOTAL_CAL < kLower) {
            AVISO();
            c.write_at(20, 17, "E");
            MTOTAL_CAL = 0, MOPERANDO = 0;
            continue;
        }
        if (ends_entry(k)) break;
    }
    if (store) f.set_editing_value(MTOTAL_CAL);
    F_CIERCUAD();
    restore_keys();
}

}  // namespace tlv
