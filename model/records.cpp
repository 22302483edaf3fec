#include "model/records.h"

#include "runtime/format/format.h"

namespace tlv::model {

namespace {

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
    std::vector<SlotRun> runs;
    for (const Slots& row : rows) {
        SlotRun run{1, row};
        run.values.resize(kAmountSlots, 0.0);   // the rest of the row holds zeros
        runs.push_back(std::move(run));
    }
    return write_slot_rows(w, empresa, type, runs);
}

bool write_slot_rows(table::Workspace& w, int empresa, const std::string& type, const std::vector<SlotRun>& rows) {
    w.select(kDatos.alias);
    table::Area& a = w.cur();
    const std::string key = key5(empresa, type);
    // All or nothing: every amount must fit its field before any row is touched.
    char probe[kAmountWidth];
    for (const auto& run : rows) {
        if (run.first_slot < 1 || run.first_slot - 1 + static_cast<int>(run.values.size()) > kAmountSlots) return false;
        for (double v : run.values)
            if (!table::encode_number(r2(v), kAmountWidth, 2, probe)) return false;
    }
    // The rows of the record reach the table as one save: after a kill either all or none.
    table::SaveScope save(a);
    bool ok = true;
    for (size_t r = 0; r < rows.size() && ok; ++r) {
        if (r > 0) a.skip(1);
        ok = claim_row(w, empresa, type, key, r == 0);
        const SlotRun& run = rows[r];
        for (size_t i = 0; ok && i < run.values.size(); ++i)
            ok = a.put_num(run.first_slot + static_cast<int>(i) + 2, r2(run.values[i]));
    }
    return ok && save.commit();   // a failed row drops the whole save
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

namespace {

// Writes the text rows of a record over its existing rows, appending what is missing; with
// `trim`, deletes the rows of the record after the last one written. Runs inside a save.
bool put_texts(table::Workspace& w, int empresa, const std::string& type, const std::vector<std::string>& rows, bool trim) {
    table::Area& a = w.cur();
    const std::string key = key5(empresa, type);
    bool ok = true;
    for (size_t r = 0; r < rows.size() && ok; ++r) {
        if (r > 0) a.skip(1);
        ok = claim_row(w, empresa, type, key, r == 0) && a.put_text(3, rows[r]);
    }
    if (!ok || !trim) return ok;
    if (rows.empty()) a.seek(key);
    else a.skip(1);
    for (; ok && !a.eof() && a.key().compare(0, key.size(), key) == 0; a.skip(1))
        if (!a.deleted()) ok = w.RECLOCK(0) && a.delete_row();
    return ok;
}

bool save_texts(table::Workspace& w, int empresa, const std::string& type, const std::vector<std::string>& rows, bool trim) {
    w.select(kCarac.alias);
    table::SaveScope save(w.cur());   // all rows of the record as one save
    return put_texts(w, empresa, type, rows, trim) && save.commit();
}

}  // namespace

bool write_texts(table::Workspace& w, int empresa, const std::string& type, const std::vector<std::string>& rows) {
    return save_texts(w, empresa, type, rows, false);
}

bool replace_texts(table::Workspace& w, int empresa, const std::string& type, const std::vector<std::string>& rows) {
    return save_texts(w, empresa, type, rows, true);
}

namespace {
bool has_key(table::Workspace& w, const char* alias, const std::string& key) {
    w.select(alias);
    table::Area& a = w.cur();
    return a.seek(key) && !a.deleted();
}
}  // namespace

bool has_amounts(table::Workspace& w, int empresa, const std::string& type) {
    return has_key(w, kDatos.alias, key5(empresa, type));
}
bool has_texts(table::Workspace& w, int empresa, const std::string& type) {
    return has_key(w, kCarac.alias, key5(empresa, type));
}
bool has_amounts_prefix(table::Workspace& w, int empresa, const std::string& prefix) {
    return has_key(w, kDatos.alias, key5(empresa, "  ").substr(0, 3) + prefix);
}

bool delete_texts(table::Workspace& w, int empresa, const std::string& type) { return replace_texts(w, empresa, type, {}); }

double AmountRow::raw(int i) const {
    return found && i >= 1 && i <= static_cast<int>(values.size()) ? values[i - 1] : 0.0;
}
double AmountRow::value(int i) const { return r2(raw(i)); }
double AmountRow::sum(int a, int b) const {
    double s = 0;
    for (int i = a; i <= b; ++i) s += value(i);
    return r2(s);
}
bool AmountRow::any(int a, int b) const {
    for (int i = a; i <= b; ++i)
        if (value(i) != 0) return true;
    return false;
}

AmountRow read_amount_row(table::Workspace& w, int empresa, const std::string& type) {
    AmountRow r;
    w.select(kDatos.alias);
    table::Area& a = w.cur();
    if (!a.seek(key5(empresa, type))) return r;
    r.found = true;
    r.values.resize(kAmountSlots);
    for (int k = 0; k < kAmountSlots; ++k) r.values[k] = a.num(k + 3);
    return r;
}

}  // namespace tlv::model
