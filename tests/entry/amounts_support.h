// Helpers of the in-process tests of the amount screens (balance sheet, profit and loss, group and
// merger data): a declarant row, keys played in steps with a look at the screen between them, and
// the DATOS / CARAC rows of a record type read back.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/context.h"
#include "ui/tables.h"
#include "model/layouts.h"
#include "program.h"
#include "runtime/console/console.h"

namespace amounts_test {

// An EMPRE row for declarant n, made the current declarant, with the given status fields.
inline void add_declarant(int n, const std::string& estado = "L ", const std::string& cuenta = "- ",
                          const std::string& memoria = "+ ") {
    tlv::table::Workspace& w = tlv::db();
    w.select("EMPRE");
    ASSERT_TRUE(w.ADDREC(0));
    tlv::table::Area& a = w.cur();
    a.put_num("NUMERO", n);
    a.put_text("NOMBRE", "PRUEBAS SL");
    a.put_text("ESTADO", estado);
    a.put_text("CUENTA", cuenta);
    a.put_text("MEMORIA", memoria);
    EXPECT_TRUE(a.unlock());
    tlv::prog().MNUMERO = n;
}

// The status fields ESTADO + CUENTA + MEMORIA of declarant n.
inline std::string status_of(int n) {
    tlv::table::Workspace& w = tlv::db();
    w.select("EMPRE");
    tlv::table::Area& a = w.cur();
    if (!a.seek(static_cast<double>(n))) return "missing";
    return a.text("ESTADO") + a.text("CUENTA") + a.text("MEMORIA");
}

// How many rows of declarant n and record type `type` the table holds.
inline int rows_of(const char* alias, int n, const std::string& type) {
    tlv::table::Workspace& w = tlv::db();
    w.select(alias);
    tlv::table::Area& a = w.cur();
    const std::string key = tlv::model::key5(n, type);
    int count = 0;
    for (bool ok = a.seek(key); ok && !a.eof() && a.key().compare(0, key.size(), key) == 0; ok = a.skip(1)) ++count;
    return count;
}

inline long row_count(const char* alias) {
    tlv::table::Area* a = tlv::db().find(alias);
    return a ? a->reccount() : -1;
}

// Keys played in steps: the keys of a step are typed; when the program next waits for a key after
// them, the step's look runs on the screen as it is then, and the next step's keys follow. The
// last step has no look: the routine under test must end after its keys.
struct Step {
    std::string keys;
    std::function<void()> look;
};

inline void play(tlvtest::ProgramFixture& pf, std::vector<Step> steps) {
    auto st = std::make_shared<std::vector<Step>>(std::move(steps));
    auto next = std::make_shared<size_t>(0);
    auto& backend = static_cast<tlv::MemoryBackend&>(tlv::console().backend());
    backend.set_exhausted_handler([&pf, &backend, st, next]() -> int {
        for (;;) {
            const Step& s = (*st)[*next];
            if (!s.look) {
                std::fprintf(stderr, "the keys of step %zu ran out while the program waits for a key\n", *next);
                std::abort();
            }
            s.look();
            if (++*next >= st->size()) {
                std::fprintf(stderr, "the program waits for a key after the last step\n");
                std::abort();
            }
            pf.keys((*st)[*next].keys);
            if (backend.remaining() > 0) return backend.read_key(-1);
        }
    });
    pf.keys((*st)[0].keys);
}

}  // namespace amounts_test
