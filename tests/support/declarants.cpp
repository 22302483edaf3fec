/*
 * Appends one declarant to EMPRE through the workspace and checks every write with gtest. The
 * fields are filled in order (number, texts, dates, deletion mark), and the row is then unlocked
 * so that it reaches the file.
 */
#include "declarants.h"

#include <gtest/gtest.h>

namespace tlvtest {

long add_declarant(tlv::table::Workspace& w, const DeclarantRow& row) {
    EXPECT_TRUE(w.select("EMPRE")) << "EMPRE is not open";
    tlv::table::Area& e = w.cur();
    // On a failed append the test is failed and 0 is returned in place of a record number.
    if (!w.ADDREC(0)) {
        ADD_FAILURE() << "declarant " << row.n << ": the row could not be appended: " << w.message();
        return 0;
    }
    bool ok = e.put_num("NUMERO", row.n);
    // Writing `f() && ok`, not `ok && f()`, means every field is still written after an earlier
    // failure.
    for (const auto& [name, value] : row.texts) ok = e.put_text(name, value) && ok;
    for (const auto& [name, jd] : row.dates) ok = e.put_date(name, jd) && ok;
    if (row.deleted) ok = e.delete_row() && ok;
    // The record number is read before the unlock.
    const long recno = e.recno();
    ok = e.unlock() && ok;
    EXPECT_TRUE(ok) << "declarant " << row.n << ": a write failed: " << w.message();
    return recno;
}

}  // namespace tlvtest
