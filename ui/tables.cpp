#include "ui/tables.h"

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "ui/dialogs.h"
#include "model/layouts.h"
#include "runtime/console/console.h"
#include "runtime/format/trim.h"
#include "runtime/platform/platform.h"

namespace tlv {

table::Workspace& db() {
    static table::Workspace ws;
    return ws;
}

namespace {

// What the program waits for, on the message line while the wait lasts; the line as it was after.
void show_wait(const std::string& what) {
    static SavedRegion saved;
    static bool shown = false;
    Console& c = console();
    if (!what.empty()) {
        if (!shown) saved = c.save_region(23, 0, 23, 79);
        shown = true;
        message(what);
    } else if (shown) {
        c.restore_region(23, 0, 23, 79, saved);
        shown = false;
    }
    c.refresh();
}

}  // namespace

bool open_tables(std::string& failed) {
    namespace fs = std::filesystem;
    table::Workspace& w = db();
    w.set_key_wait([](double seconds) { return console().inkey(seconds); });
    w.set_wait_notice(show_wait);
    std::vector<std::pair<std::string, long>> incomplete;
    for (const auto& t : model::kTables) {
        std::error_code ec;
        std::string path = platform::resolve(t.file);
        if (t.tmpl && !fs::exists(path, ec)) fs::rename(platform::resolve(t.tmpl), path, ec);
        w.select(t.area);
        if (!w.cur().use(path, t.alias, table::OpenMode::Shared) ||
            !w.cur().index_add(platform::resolve(t.index), t.key)) {
            failed = w.cur().is_open() ? t.index : t.file;
            // The start-up stops here naming the file; the tables opened so far were only read.
            (void)w.close_all();
            return false;
        }
        if (w.cur().missing_rows() > 0) incomplete.emplace_back(t.file, w.cur().missing_rows());
    }
    w.select("EMPRE");
    // A table whose end was lost (a power cut, a workstation that died on a network share) is used
    // with the whole rows it has; the user is told once, here.
    for (const auto& [file, rows] : incomplete)
        notice(cp("¡ ") + file + cp(" ESTABA INCOMPLETO ! Faltaban ") + std::to_string(rows) +
               cp(" filas; se sigue sin ellas"));
    return true;
}

// The program closes its tables at its end, after a stop or a failed start-up. Every save was
// written and told at its own unlock, so nothing is pending here and a closing error has no step
// left to undo or anyone to tell.
void close_tables() { (void)db().close_all(); }

bool select_area(std::string_view alias) { return db().select(alias); }

void set_deleted_hidden(bool hidden) { db().set_deleted_hidden(hidden); }

bool F_TITULO(std::string_view code) {
    table::Workspace& w = db();
    Console& c = console();
    int remembered = w.selected();
    w.select("TEXTO");
    table::Area& t = w.cur();
    if (code == "NO")
        t.skip(1);
    else
        t.seek(code);
    const std::string title = ALLTRIM(t.text("TEXTO"));
    colour_frame();
    std::string shade;
    for (int i = 0; i < 78; ++i) shade += cp("░");
    c.write_at(3, 1, shade);
    colour_normal();
    F_CENTRA(3, 1, 78, " " + title + " ");
    t.skip(2);
    c.write_at(5, 1, t.text("TEXTO"));
    for (int row = 6; row <= 21; ++row) {
        t.skip(1);
        c.write_at(row, 1, t.text("TEXTO"));
    }
    w.select(remembered);
    return true;
}

std::string current_table_file() {
    const int area = db().selected();
    for (const auto& t : model::kTables)
        if (t.area == area) return t.file;
    return db().cur().alias();
}

bool report_write(bool ok) {
    if (!ok) notice(cp("¡ ERROR AL GRABAR ") + current_table_file() + cp(" ! LOS DATOS NO SE HAN GUARDADO ... "));
    return ok;
}

}  // namespace tlv
