#include "admin/files.h"

#include "model/declarant.h"
#include "model/layouts.h"
#include "model/record_types.h"
#include "runtime/platform/platform.h"

namespace tlv::admin {

RebuildResult rebuild_indexes(table::Workspace& w, bool commit) {
    table::Area* empre = w.find(model::kEmpre.alias);
    // Every reservation claim besides the file lock: a reservation another workstation still holds
    // is live work; the marks whose claims nobody holds were left by workstations that stopped.
    if (!empre || !empre->claim_all() || !empre->lock_file()) {
        const bool busy = empre && w.error() == table::Err::InUse;
        if (empre) empre->release_claims();
        w.select(model::kEmpre.alias);
        return busy ? RebuildResult::Busy : RebuildResult::Failed;
    }
    bool ok = true;
    for (const auto& t : model::kTables) {
        table::Area* a = w.find(t.alias);
        if (!a) {
            ok = false;
            continue;
        }
        ok = a->index_clear() && ok;
        if (t.area == model::kEmpre.area) {
            // Every reservation freed, on every row whatever its deletion mark: one pass in record
            // order, read a chunk at a time, writing only the rows that hold a mark.
            const bool hidden = w.deleted_hidden();
            w.set_deleted_hidden(false);
            for (ok = a->go_top() && ok; ok && !a->eof(); ok = a->skip(1))
                if (a->text(model::empre::CARACTER.name) != "  ") ok = a->put_text(model::empre::CARACTER.name, "  ");
            w.set_deleted_hidden(hidden);
        }
        ok = a->index_create(platform::resolve(t.index), t.key) && ok;
    }
    w.select(model::kEmpre.alias);
    ok = w.unlock_all() && ok;
    empre->release_claims();
    if (commit) ok = w.commit_all() && ok;
    return ok ? RebuildResult::Done : RebuildResult::Failed;
}

namespace {

// Flags every row of the declarant in the area (CARAC or DATOS), one row lock at a time.
bool delete_rows(table::Workspace& w, const char* alias, int numero) {
    w.select(alias);
    table::Area& a = w.cur();
    const std::string key = model::key5(numero, "").substr(0, 3);
    // A seek that finds nothing is no failure; one the store could not make is.
    bool ok = a.seek(key) || w.error() == table::Err::None;
    while (ok && !a.eof() && static_cast<int>(a.num("EMPRESA")) == numero) {
        ok = w.RECLOCK(0) && a.delete_row();
        // The deletion reaches the file when the row is unlocked: a failed write there is a
        // deletion that did not happen.
        ok = a.unlock() && ok;
        ok = ok && a.skip(1);
    }
    return a.unlock() && ok;
}

}  // namespace

bool delete_declaration(table::Workspace& w, int numero, long recno, bool commit) {
    bool ok = delete_rows(w, model::kCarac.alias, numero) && delete_rows(w, model::kDatos.alias, numero);
    if (ok && commit) ok = w.commit_all();
    w.select(model::kEmpre.alias);
    table::Area& e = w.cur();
    if (ok) {
        ok = e.go_to(recno) && static_cast<int>(e.num(model::empre::NUMERO.name)) == numero && w.RECLOCK(0) &&
             e.put_text(model::empre::CARACTER.name, "  ") && e.delete_row();
    }
    // The EMPRE row reaches the file here; every lock is released whatever happened.
    ok = w.unlock_all() && ok;
    model::release_claim(w, numero);   // this workstation is done with the declarant, whatever happened
    if (ok && commit) ok = w.commit_all();
    return ok;
}

}  // namespace tlv::admin
