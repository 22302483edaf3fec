/*
 * Builds a read-only view of one declarant from the workspace tables. The constructor copies the
 * declarant's EMPRE row into two maps, one for date fields and one for text, so that missing
 * fields can be answered with blanks or the empty date. Amount and text records are read only when
 * first asked for and then cached in mutable maps, so repeated calls return references into those
 * caches. Reading amounts selects the DATOS area and leaves it selected.
 */
#include "model/view.h"

namespace tlv::model {

DeclarantView::DeclarantView(table::Workspace& w, int n, const Declarant& d) : w_(w), n_(n), d_(d) {
    // The caller's selected area is remembered so it can be put back after the EMPRE lookup;
    // otherwise callers would find EMPRE current.
    const int remembered = w.selected();
    w.select(kEmpre.alias);
    table::Area& e = w.cur();
    // When no row matches, both maps stay empty, so exists() is false and empre() answers with
    // blanks.
    if (e.seek(static_cast<double>(n))) {
        for (const auto& f : empre_fields()) {
            if (f.type == 'D')
                dates_[f.name] = e.date(f.name);
            else
                empre_[f.name] = e.text(f.name);
        }
    }
    w.select(remembered);
}

std::string DeclarantView::empre(const std::string& field) const {
    auto it = empre_.find(field);
    if (it != empre_.end()) return it->second;
    for (const auto& f : empre_fields())
        if (field == f.name) return std::string(f.width, ' ');
    return std::string();
}

Date DeclarantView::empre_date(const std::string& field) const {
    auto it = dates_.find(field);
    return it == dates_.end() ? Date{} : Date{it->second};
}

const AmountRow& DeclarantView::amounts(const std::string& type, int row) const {
    auto it = amounts_.find(type);
    if (it == amounts_.end()) {
        const AmountType* t = amount_type(type);
        // An unknown record type is read as a single row.
        const int rows = t ? t->rows : 1;
        std::vector<AmountRow> out(rows);
        w_.select(kDatos.alias);
        table::Area& a = w_.cur();
        const std::string key = key5(n_, type);
        if (a.seek(key)) {
            // Consecutive records are taken while their key starts with the declarant-and-type
            // key, up to the type's row count; with 3 rows but 2 matching records, row 3 stays
            // found false.
            for (int r = 0; r < rows && !a.eof() && a.key().compare(0, key.size(), key) == 0; ++r, a.skip(1)) {
                out[r].found = true;
                out[r].values.resize(kAmountSlots);
                for (int k = 0; k < kAmountSlots; ++k) out[r].values[k] = a.num(k + 3);
            }
        }
        // The result is cached even when nothing was found, so each type is read from the table
        // once.
        it = amounts_.emplace(type, std::move(out)).first;
    }
    static const AmountRow missing;
    // Any row outside 1..size, including 0, returns one shared empty row instead of indexing.
    return row >= 1 && row <= static_cast<int>(it->second.size()) ? it->second[row - 1] : missing;
}

const std::vector<std::string>& DeclarantView::texts(const std::string& type) const {
    auto it = texts_.find(type);
    if (it == texts_.end()) it = texts_.emplace(type, read_texts(w_, n_, type)).first;
    return it->second;
}

TextRow DeclarantView::text(const TextLayout& layout, size_t i) const {
    const auto& rows = texts(layout.type);
    // Past the last row, the layout is applied to an empty string.
    return TextRow(layout, i < rows.size() ? rows[i] : std::string());
}

}  // namespace tlv::model
