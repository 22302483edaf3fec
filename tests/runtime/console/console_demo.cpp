// A small program for the end-to-end test of the terminal backend: it draws
// a screen with frames, shading and Spanish letters in colour.
//   console_demo --headless                 prints the headless rendering
//   console_demo --terminal KEYS READY      shows it in the terminal, writes
//                                           READY once shown, then appends
//                                           the code of every key read to
//                                           KEYS (one per line) until "q",
//                                           then writes "END" and finishes.
//                                           "v" runs an external program
//                                           (a shell that prints a line and
//                                           waits for Enter) with the console
//                                           suspended.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/console/console.h"
#include "runtime/console/cp850.h"
#include "runtime/console/headless.h"
#include "runtime/console/terminal.h"

namespace {

using tlv::ColourPair;
using tlv::utf8_to_cp850;

void draw(tlv::Console& con) {
    con.set_colour("B/W,GR+/B+,,,W/B");
    con.clear_screen();
    con.draw_box(0, 0, 24, 79, utf8_to_cp850("╔═╗║╝═╚║"));
    con.draw_box(2, 2, 4, 77, utf8_to_cp850("╔═╗║╝═╚║░"));
    con.write_at(3, 30, utf8_to_cp850(" PRUEBA DE CONSOLA "));
    con.set_colour("N/W,GR+/B+,,,W/B");
    con.write_at(6, 4, utf8_to_cp850("█▀▀▀ ┌──┐ ▄▄▄▄  │"));
    con.write_at(7, 4, utf8_to_cp850("█▄▄  │  │ █  █  │"));
    con.write_at(8, 4, utf8_to_cp850("█    └──┘ ▀▀▀▀  ▀"));
    con.write_at(10, 4, utf8_to_cp850("Campo activo: "));
    con.write_at(10, 18, utf8_to_cp850("ñ Ñ á é í ó ú ü ç ¿ ¡ º ª"), ColourPair::Enhanced);
    con.write_at(12, 4, utf8_to_cp850("Campo inactivo: "));
    con.write_at(12, 20, utf8_to_cp850("¿Año? Señor Muñoz"), ColourPair::Unselected);
    con.write_at(14, 4, utf8_to_cp850("Sombreado: ░░▒▒▓▓ ▄▄ ██ ▀▀ ┌│"));
    con.set_colour("R+/G*,,,,");
    con.write_at(16, 4, utf8_to_cp850("Rojo claro sobre verde claro"));
    con.set_colour("N/W,GR+/B+,,,W/B");
    con.write_at(23, 4, utf8_to_cp850("Pulse una tecla (q termina)"));
    con.set_cursor(tlv::kCursorBlock);
    con.set_pos(23, 32);
}

}  // namespace

int main(int argc, char** argv) {
    tlv::Console& con = tlv::console();
    if (argc == 2 && std::strcmp(argv[1], "--headless") == 0) {
        con.set_backend(std::make_unique<tlv::HeadlessBackend>(std::vector<tlv::ScriptItem>{}));
        draw(con);
        con.finish();
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--terminal") == 0) {
        std::string error;
        auto backend = tlv::make_terminal_backend(&error);
        if (!backend) {
            std::fprintf(stderr, "%s\n", tlv::cp850_to_utf8(error).c_str());
            return 2;
        }
        con.set_backend(std::move(backend));
        draw(con);
        con.refresh();
        if (std::FILE* ready = std::fopen(argv[3], "w")) {
            std::fputs(con.is_colour() ? "colour\n" : "mono\n", ready);
            std::fclose(ready);
        }
        std::FILE* keys = std::fopen(argv[2], "w");
        if (keys == nullptr) return 2;
        for (;;) {
            const int k = con.inkey(0);
            if (k == 'q') break;
            if (k == 'v') {
                con.suspend();
                const pid_t pid = fork();
                if (pid == 0) {
                    execl("/bin/sh", "sh", "-c", "printf 'VISOR EXTERNO\\n'; read x", static_cast<char*>(nullptr));
                    _exit(127);
                }
                int status = 0;
                if (pid > 0) waitpid(pid, &status, 0);
                con.resume();
            }
            std::fprintf(keys, "%d\n", k);
            std::fflush(keys);
        }
        std::fputs("END\n", keys);
        std::fclose(keys);
        con.finish();
        return 0;
    }
    std::fprintf(stderr, "uso: console_demo --headless | --terminal KEYS READY\n");
    return 2;
}
