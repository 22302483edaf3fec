#include "admin/files.h"

#include "model/layouts.h"
#include "runtime/platform/platform.h"

namespace tlv::admin {

RebuildResult rebuild_indexes(table::Workspace& w, bool commit) {
    table::Area* empre = w.find(model::kEmpre.alias);
    if (!empre || !empre->lock_file()) {
        const bool busy = empre && w.error() == table::Err::InUse;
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
        if (t.area == model::kEmpre.area) {
            // Every reservation freed, on every row whatever its deletion mark.
            const long n = a->reccount();
            for (long r = 1; ok && r <= n; ++r)
                if (a->go_to(r) && a->text("CARACTER") != "  ") ok = a->put_text("CARACTER", "  ");
        }
        a->index_clear();
        ok = a->index_create(platform::resolve(t.index), t.key) && ok;
    }
    w.select(model::kEmpre.alias);
    w.unlock_all();
    if (commit) w.commit_all();
    return ok ? RebuildResult::Done : RebuildResult::Failed;
}

namespace {

// Flags every row of the declarant in the area (CARAC or DATOS), one row lock at a time.
bool delete_rows(table::Workspace& w, const char* alias, int numero) {
    w.select(alias);
    table::Area& a = w.cur();
    const std::string key = model::key5(numero, "").substr(0, 3);
    bool ok = true;
    for (a.seek(key); ok && !a.eof() && static_cast<int>(a.num("EMPRESA")) == numero;) {
        ok = w.RECLOCK(0) && a.delete_row();
        a.unlock();
        a.skip(1);
    }
    a.unlock();
    return ok;
}

}  // namespace

bool delete_declaration(table::Workspace& w, int numero, long recno, bool commit) {
    bool ok = delete_rows(w, model::kCarac.alias, numero) && delete_rows(w, model::kDatos.alias, numero);
    if (commit) w.commit_all();
    w.select(model::kEmpre.alias);
    table::Area& e = w.cur();
    if (ok) {
        ok = e.go_to(recno) && static_cast<int>(e.num("NUMERO")) == numero && w.RECLOCK(0) &&
             e.put_text("CARACTER", "  ") && e.delete_row();
    }
    w.unlock_all();
    if (commit) w.commit_all();
    return ok;
}

}  // namespace tlv::admin
