/*
 * Shared screen helpers: the message line on row 23, pop-up windows, one-key questions, the help
 * line of fields, the title screen and a check-letter test. Windows form a stack kept in two
 * parallel vectors of Program, A_VENTANA with the saved screen and A_MARCO with its corners;
 * F_ABRECUAD pushes to both and F_CIERCUAD pops both, so windows close in reverse order of
 * opening. Most key handlers share one pattern: they put the key's effect into the edited field or
 * a Program variable, then call discard() on the form, and the caller inspects that state after
 * read() returns.
 */
#include "ui/dialogs.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/context.h"
#include "runtime/console/console.h"
#include "runtime/console/cp850.h"
#include "runtime/format/format.h"

namespace tlv {

// Converts the UTF-8 literals of this code to CP850 bytes, the form the console writes.
std::string cp(std::string_view utf8) { return utf8_to_cp850(utf8); }

bool colour_mode() { return prog().mem("MMEMCOLOR") == "+"; }
void colour_normal() { console().set_colour(colour_mode() ? kColourNormal : ""); }
void colour_frame() { console().set_colour(colour_mode() ? kColourFrame : ""); }

// The warning sound is whatever text the MMEMAVISO setting holds, sent straight to the console.
void AVISO() { console().output(prog().mem("MMEMAVISO")); }

void blank_message_line() { console().clear_region(23, 1, 23, 78); }

void message(std::string_view text) {
    blank_message_line();
    console().write_at(23, 4, text);
}

void notice(std::string_view text) {
    AVISO();
    message(text);
    // Waits for any key before returning.
    console().inkey(0);
}

void not_available() { notice(cp("¡ OPCION NO DISPONIBLE EN ESTA VERSION ! ... ")); }

bool F_CENTRA(int row, int left, int right, std::string_view text) {
    // Centres within left to right: for columns 36 to 78 and a 26-character title, (36 + 78 - 26)
    // / 2 gives column 44; floor rounds odd remainders and overlong texts down.
    int col = static_cast<int>(std::floor((left + right - static_cast<int>(text.size())) / 2.0));
    colour_frame();
    console().write_at(row, col, text);
    colour_normal();
    return true;
}

bool F_ABRECUAD(int top, int left, int bottom, int right, std::string_view title) {
    Program& p = prog();
    Console& c = console();
    // The saved screen and the corners are pushed together so F_CIERCUAD restores the same
    // rectangle.
    p.A_VENTANA.push_back(c.save_region(top, left, bottom, right));
    p.A_MARCO.push_back({top, left, bottom, right});
    c.clear_region(top, left, bottom, right);
    colour_frame();
    // The title band (first three rows) with the shade character added to the frame text, then the
    // bottom band (last three rows), then the outer frame drawn last over both.
    c.draw_box(top, left, top + 2, right, p.MMARCO + cp("░"));
    c.draw_box(bottom - 2, left, bottom, right, p.MMARCO);
    c.draw_box(top, left, bottom, right, p.MMARCO);
    colour_normal();
    F_CENTRA(top + 1, left + 1, right - 1, title);
    return true;
}

bool F_CIERCUAD() {
    Program& p = prog();
    // With no window open, closing does nothing, so callers may call it unconditionally.
    if (p.A_VENTANA.empty()) return true;
    const auto& m = p.A_MARCO.back();
    console().restore_region(m[0], m[1], m[2], m[3], p.A_VENTANA.back());
    p.A_VENTANA.pop_back();
    p.A_MARCO.pop_back();
    return true;
}

namespace {

// The one-key question shared by F_OPCION and F_CORRECTO.
bool one_key_question(std::string_view prompt, int answer_col, std::string_view allowed) {
    Program& p = prog();
    FormEngine& f = form();
    ConfirmScope one_key(false);
    AVISO();
    // Reset first so a previous answer never passes for this one.
    p.MOPCION = " ";
    message(prompt);
    std::string list(allowed);
    f.declare_at(23, answer_col, bind_var("MOPCION", p.MOPCION), "#", [&p, list] { return F_MENU(p.MOPCION, list); });
    f.read();
    // Every allowed answer except "-" counts as going on.
    return p.MOPCION != "-";
}

}  // namespace

bool F_OPCION(std::string_view allowed) {
    return one_key_question(cp("¿ OPCION ?   [ ]  [-] Salir") + prog().MMENSAJE, 18, allowed);
}

bool F_CORRECTO(std::string_view allowed) {
    // Esc answers "-": the changes are discarded, as with "-".
    HotKeyScope esc;
    // Esc is bound only when "-" is allowed; it puts "-" in the field and discards, so Esc and "-"
    // both make the question return false.
    if (allowed.find('-') != std::string_view::npos)
        esc.set(key::kEsc, [](const std::string&, int, const std::string&) {
            form().set_editing_value(std::string("-"));
            form().discard();
        });
    return one_key_question(cp("¿ CORRECTO ?  [ ]  [+] Revisar / [-] Desechar Cambios"), 19, allowed);
}

bool F_MENU(std::string_view answer, std::string_view allowed) {
    size_t len = answer.size();
    if (len > 0) {
        // allowed is cut into codes of the answer's length: answer "A" against "AB-" tries "A",
        // "B" and "-"; a shorter last code is compared with the answer's start only.
        for (size_t i = 0; i < allowed.size(); i += len) {
            std::string_view code = allowed.substr(i, len);
            // Non-exact comparison: the answer counts as equal when it begins with the code.
            if (answer.substr(0, code.size()) == code) return true;
        }
    }
    // An empty answer or no match warns and refuses.
    AVISO();
    return false;
}

void F_SETMENU(const std::string&, int, const std::string&) {
    FormEngine& f = form();
    int k = console().last_key();
    // Page keys only warn; nothing is discarded.
    if (k == key::kPgDn || k == key::kPgUp) {
        AVISO();
        return;
    }
    if (k != '+' && k != '-' && k != '.') return;
    auto type = f.editing_type();
    // Numeric fields get 999, -1 or 0 for '+', '-' or '.', the codes F_RENTA and
    // allocate_declarant_number test; character fields get the key itself.
    if (type == FieldType::Numeric)
        f.set_editing_value(k == '+' ? 999.0 : k == '-' ? -1.0 : 0.0);
    else if (type == FieldType::Character)
        f.set_editing_value(std::string(1, static_cast<char>(k)));
    f.discard();
}

void F_SETVALID(const std::string&, int, const std::string&) {
    // Callers read M_ULTIMA_T or last_key() after the read to tell which key ended it.
    prog().M_ULTIMA_T = console().last_key();
    form().discard();
}

void F_SETKEY(const std::string&, int, const std::string&) {
    prog().M_ULTIMA_T = console().last_key();
    // Ends the read as Enter would, after recording the key.
    console().push_key(key::kEnter);
}

void F_ESCAPE(const std::string&, int, const std::string&) {
    Program& p = prog();
    // MPASA "+" and MOPCION "-" tell callers the user escaped; the navigation and menu keys are
    // unbound here.
    p.MPASA = "+";
    form().discard();
    for (int k : {int('+'), int('-'), int('.'), key::kPgDn, key::kPgUp, key::kHome, key::kEnd, key::kIns, key::kDel,
                  key::kUp, key::kDown, key::kRight, key::kLeft, key::kEsc})
        console().release_hot_key(k);
    p.MOPCION = "-";
}

void F_SALTO(const std::string&, int, const std::string&) {
    console().release_hot_key('.');
    form().discard();
    // M_SALTO "+" tells the caller the user skipped; '.' is unbound so the skip handler runs once.
    prog().M_SALTO = "+";
}

void install_calculator_key();   // calculator.cpp

bool F_WHEN(int kind, std::string_view text) {
    Console& c = console();
    blank_message_line();
    c.set_pos(23, 1);
    // Kinds 1 and 3 bind '.' to skipping only when the help text offers "[.] Salto"; kind 2 always
    // does.
    bool salto = text.find("[.] Salto") != std::string_view::npos;
    switch (kind) {
    case 1:
        if (salto) c.set_hot_key('.', F_SALTO);
        c.write_at(23, 4, text);
        break;
    case 2:
        c.set_hot_key('.', F_SALTO);
        c.write_at(23, 4, cp("En blanco no hay. [.] Salto") + std::string(text));
        break;
    case 3:
        if (salto) c.set_hot_key('.', F_SALTO);
        c.write_at(23, 4, cp("Dato obligatorio") + std::string(text));
        break;
    case 4:
        // Kind 4 marks an amount field: '+' opens the calculator.
        install_calculator_key();
        c.write_at(23, 4, cp("(+) Calculadora") + std::string(text));
        break;
    case 5:
        c.write_at(23, 4, cp("[ ] Borra Línea /[+] Avanza /[-] Retrocede /[.] Acaba Pantalla") + std::string(text));
        break;
    // Unknown kinds leave the message line blank.
    default:
        break;
    }
    return true;
}

bool F_NADA(std::string_view text) {
    // Unbinds each key whose label appears in text.
    if (text.find("[.]") != std::string_view::npos) console().release_hot_key('.');
    if (text.find("[+]") != std::string_view::npos) console().release_hot_key('+');
    if (text.find("[-]") != std::string_view::npos) console().release_hot_key('-');
    return true;
}

bool F_GET(int row, int col, FieldTarget target, std::string picture, Condition when, Condition valid) {
    // declare_at takes the validity check before the when condition, the reverse of F_GET's
    // argument order.
    form().declare_at(row, col, std::move(target), std::move(picture), std::move(valid), std::move(when));
    return true;
}

void draw_frames(bool title_band) {
    Program& p = prog();
    Console& c = console();
    // The title band, rows 2 to 4, is optional; the bottom band and outer frame are always drawn.
    if (title_band) c.draw_box(2, 0, 4, 79, p.MMARCO + cp("░"));
    c.draw_box(22, 0, 24, 79, p.MMARCO);
    c.draw_box(2, 0, 24, 79, p.MMARCO);
}

namespace {

// "TALVERO-19" in block letters, seven rows.
const char* const kBlockLetters[7] = {
    "▀▀█▀▀  ▄▀▀▄  █     █   █  █▀▀▀  █▀▀▄  ▄▀▀▄        ▄█   ▄▀▀▄",
    "  █   █    █ █     █   █  █     █   █ █    █       ┌█  █    █",
    "  █   █    █ █     █   █  █     █   █ █    █        █  █    █",
    "  █   █▀▀▀▀█ █     ▀▄ ▄▀  █▀▀   █▀▀▄  █    █ ▀▀▀▀   █   ▀▀▀▀█",
    "  █   █    █ █      █ █   █     █  ▀▄ █    █        █       █",
    "  █   █    █ █       █    █     █   █ █    █        █  ▄    █",
    "  ▀   ▀    ▀ ▀▀▀▀▀   ▀    ▀▀▀▀▀ ▀   ▀  ▀▀▀▀       ▀▀▀▀  ▀▀▀▀ ",
};

// One 80-character picture line: the left frame, 78 inner columns with the text centred on the
// fill, the right frame.
std::string centred_in_frame(const std::string& text, const std::string& fill, const std::string& side) {
    const int inner = 78;
    int len = static_cast<int>(text.size());
    // A 30-character text leaves 48 fill columns, 24 before and 24 after; an odd remainder puts
    // the extra column after.
    int before = (inner - len) / 2;
    std::string line = side;
    for (int i = 0; i < before; ++i) line += fill;
    line += text;
    for (int i = before + len; i < inner; ++i) line += fill;
    return line + side;
}

}  // namespace

void TITULTLV() {
    Program& p = prog();
    Console& c = console();
    if (colour_mode()) c.set_colour(kColourFrame);
    c.clear_screen();
    const std::string shade = cp("░");
    // MMARCO holds the frame characters in the order of its declaration: 0 top-left, 1 horizontal,
    // 2 top-right, 4 bottom-right, 5 bottom, 6 bottom-left and 7 vertical.
    const std::string v = p.MMARCO.substr(7, 1);
    size_t letters_width = 0;
    // Every letter row is padded to the widest one so the block letters stay aligned when each row
    // is centred.
    for (const char* l : kBlockLetters) letters_width = std::max(letters_width, cp(l).size());
    std::vector<std::string> lines;
    lines.push_back(p.MMARCO.substr(0, 1) + std::string(78, p.MMARCO[1]) + p.MMARCO.substr(2, 1));  // row 2
    // Rows 3 to 21 are shade with text centred: the letters on rows 7 to 13, two text lines on 15
    // and 16, plain shade elsewhere.
    for (int row = 3; row <= 21; ++row) {
        std::string text;
        if (row >= 7 && row <= 13) {
            text = cp(kBlockLetters[row - 7]);
            text.resize(letters_width, ' ');
            text = "  " + text + "  ";
        } else if (row == 15) {
            text = " Impuesto de Sociedades y Cuentas Anuales PYMES ";
        } else if (row == 16) {
            text = " Vs. 1.0w64 Ficheros Digitales ";
        }
        lines.push_back(centred_in_frame(text, shade, v));
    }
    lines.push_back(cp("╠") + std::string(78, p.MMARCO[1]) + cp("╣"));                              // row 22
    lines.push_back(v + std::string(78, ' ') + v);                                                   // row 23
    lines.push_back(p.MMARCO.substr(6, 1) + std::string(78, p.MMARCO[5]) + p.MMARCO.substr(4, 1));  // row 24
    // The 23 lines, rows 2 to 24 in order, are output starting at the bottom row; the two boxes
    // are then redrawn over them.
    c.set_pos(24, 0);
    for (const auto& line : lines) c.line_output(line);
    c.draw_box(22, 0, 24, 79, p.MMARCO);
    c.draw_box(2, 0, 24, 79, p.MMARCO);
    if (colour_mode()) c.set_colour(kColourTitleEnd);
}

bool F_NIF(std::string& field) {
    double n = VAL(field);
    // A blank or zero number is accepted and the field is left as typed.
    if (n == 0) return true;
    static const char kLetters[] = "RWAGMYFPDXBNJZSQVHLCKET";
    // The remainder by 23 picks the letter: 12345678 leaves 14, giving kLetters[13], 'Z';
    // remainder 0 gives 'T'.
    double r = n - std::floor(n / 23) * 23;
    int ri = static_cast<int>(std::llround(r));
    char letter = ri == 0 ? 'T' : kLetters[ri - 1];
    char typed = ' ';
    // The last non-blank character is taken as the letter typed.
    for (size_t i = field.size(); i-- > 0;)
        if (field[i] != ' ') {
            typed = field[i];
            break;
        }
    size_t width = field.size();
    // The field is rewritten as the number in nine columns plus the computed letter, padded back
    // to its width, even when the typed letter differed.
    field = STR(n, 9) + std::string(1, letter);
    if (width > field.size()) field += std::string(width - field.size(), ' ');
    // True only when the typed letter matched.
    return typed == letter;
}

}  // namespace tlv
