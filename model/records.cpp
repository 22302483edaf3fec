#include "model/records.h"

#include "runtime/format/format.h"

namespace tlv::model {

namespace {

double r2(double v) { return ROUND(v, 2); }

// Positions the current area on the next row to write for `key`: the current row when it still
// belongs to the key, otherwise a new row appended with the key. The row is left locked. A row
// reached while deleted rows are visible may be a deleted one: it is reused, so it is recalled.
bool claim_row(table::Workspace& w, int empresa, const std::string& type, const std::string& key, bool first) {
    table::Area& a = w.cur();
    bool have = first ? a.seek(key) : (!a.eof() && a.key().compare(0, key.size(), key) == 0);
    if (have) return w.RECLOCK(0) && (!a.deleted() || a.recall());
    if (!w.ADDREC(0)) return false;
    return a.put_num(1, empresa) && a.put_text(2, type);
}

}  // namespace

std::vector<Slots> read_amounts(table::Workspace& w, int empresa, const std::string& type, int rows) {
    std::vector<Slots> out(rows, Slots(kAmountSlots, 0.0));
    w.select(kDatos.alias);
    table::Area& a = w.cur();
    const std::string key = key5(empresa, type);
    if (!a.seek(key)) return out;
    for (int r = 0; r < rows && !a.eof() && a.key().compare(0, key.size(), key) == 0; ++r) {
        for (int k = 0; k < kAmountSlots; ++k) out[r][k] = r2(a.num(k + 3));
        a.skip(1);
    }
    return out;
}

bool write_amounts(table::Workspace& w, int empresa, const std::string& type, const std::vector<Slots>& rows) {
    w.select(kDatos.alias);
    table::Area& a = w.cur();
    const std::string key = key5(empresa, type);
    // All or nothing: every amount must fit its field before any row is touched.
    char probe[kAmountWidth];
    for (const auto& row : rows)
        for (double v : row)
            if (!table::encode_number(r2(v), kAmountWidth, 2, probe)) return false;
    bool ok = true;
    for (size_t r = 0; r < rows.size() && ok; ++r) {
        if (r > 0) a.skip(1);
        ok = claim_row(w, empresa, type, key, r == 0);
        for (int k = 0; ok && k < kAmountSlots; ++k)
            ok = a.put_num(k + 3, k < static_cast<int>(rows[r].size()) ? r2(rows[r][k]) : 0.0);
    }
    a.unlock();
    return ok;
}

std::vector<std::string> read_texts(table::Workspace& w, int empresa, const std::string& type, int max_rows) {
    std::vector<std::string> out;
    w.select(kCarac.alias);
    table::Area& a = w.cur();
    const std::string key = key5(empresa, type);
    if (!a.seek(key)) return out;
    while (!a.eof() && a.key().compare(0, key.size(), key) == 0 && (max_rows == 0 || static_cast<int>(out.size()) < max_rows)) {
        out.push_back(a.text(3));
        a.skip(1);
    }
    return out;
}

bool write_texts(table::Workspace& w, int empresa, const std::string& type, const std::vector<std::string>& rows) {
    w.select(kCarac.alias);
    table::Area& a = w.cur();
    const std::string key = key5(empresa, type);
    bool ok = true;
    for (size_t r = 0; r < rows.size() && ok; ++r) {
        if (r > 0) a.skip(1);
        ok = claim_row(w, empresa, type, key, r == 0) && a.put_text(3, rows[r]);
    }
    a.unlock();
    return ok;
}

}  // namespace tlv::model
