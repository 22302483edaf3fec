/*
 * Builds a throwaway program install for in-process screen tests. The constructor makes a
 * temporary root and copies the shipped files into its TLV19 directory. It then points the
 * platform at that directory, swaps the console onto an in-memory backend and runs start-up,
 * aborting if start-up fails. Key scripts feed that backend, and the screen accessors read the
 * console's screen back. The destructor closes the tables, drops the backend and deletes the tree.
 */
#include "program.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "ui/context.h"
#include "ui/tables.h"
#include "start/tlv.h"
#include "runtime/console/cp850.h"
#include "runtime/console/headless.h"
#include "runtime/form/form.h"
#include "runtime/platform/platform.h"

namespace fs = std::filesystem;

namespace tlvtest {

namespace {
// The cast holds only while the constructor's MemoryBackend is installed, that is, between
// construction and destruction.
tlv::MemoryBackend* backend() { return static_cast<tlv::MemoryBackend*>(&tlv::console().backend()); }
}  // namespace

ProgramFixture::ProgramFixture() {
    char tmpl[] = "/tmp/tlvprog.XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so the template has to be a writable array and not a
    // literal.
    root = mkdtemp(tmpl);
    dir = root + "/TLV19";
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(TLV_DIST_DIR))
        fs::copy_file(e.path(), dir + "/" + e.path().filename().string());
    tlv::platform::set_program_dir(dir);
    tlv::platform::set_headless(true);
    tlv::console().set_backend(std::make_unique<tlv::MemoryBackend>());
    // The console and form are reset and discarded so that state left by an earlier fixture in the
    // same process does not leak in.
    tlv::console().reset();
    tlv::form().discard();
    if (!tlv::STARTUP(false)) {
        // Row 23 is printed because it is where start-up leaves its message; the text is converted
        // from code page 850 for the terminal.
        std::fprintf(stderr, "program start-up failed: %s\n", tlv::cp850_to_utf8(tlv::console().screen().row_text(23)).c_str());
        std::abort();
    }
}

ProgramFixture::~ProgramFixture() {
    // The tables are closed before the backend is dropped, since closing can still touch the
    // console.
    tlv::close_tables();
    tlv::console().release_all_hot_keys();
    tlv::console().set_backend(nullptr);
    std::error_code ec;
    fs::remove_all(root, ec);
}

void ProgramFixture::keys(std::string_view script) {
    tlv::ScriptParse p = tlv::parse_key_script(script);
    if (!p.ok()) {
        std::fprintf(stderr, "bad key script: %s\n", tlv::cp850_to_utf8(p.error).c_str());
        std::abort();
    }
    // Only Key items are queued; any other kind of script item is skipped.
    for (const auto& item : p.items)
        if (item.kind == tlv::ScriptItem::Key) backend()->add_key(item.code);
}

size_t ProgramFixture::keys_left() const { return backend()->remaining(); }

std::string ProgramFixture::at(int row, int col, int n) const {
    return tlv::cp850_glyphs_to_utf8(tlv::console().screen().text_at(row, col, n));
}

unsigned char ProgramFixture::attr(int row, int col) const { return tlv::console().screen().at(row, col).attr; }

long ProgramFixture::bells() const { return tlv::console().bell_count(); }

}  // namespace tlvtest
