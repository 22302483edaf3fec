// A declarant as the outputs read it (return pages, filing file, accounts, XML, listings): its
// EMPRE row, its amount records and text records, read once from the tables and kept, and its
// working arrays and flags. No screen; nothing is written.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "model/catalog.h"
#include "model/declarant.h"
#include "model/records.h"
#include "runtime/table/table.h"

namespace tlv::model {

class DeclarantView {
public:
    // Reads the EMPRE row of declarant n; records are read when first asked for.
    DeclarantView(table::Workspace& w, int n, const Declarant& d);

    int number() const { return n_; }
    const Declarant& data() const { return d_; }
    bool exists() const { return !empre_.empty(); }

    // EMPRE fields of the declarant (blanks and the empty date when it has no row).
    std::string empre(const std::string& field) const;
    Date empre_date(const std::string& field) const;

    // Row r (1-based) of an amount record type; a missing row reads as zeros (found false).
    const AmountRow& amounts(const std::string& type, int row = 1) const;
    bool has_amounts(const std::string& type) const { return amounts(type).found; }
    // Every row of a text record type, in table order (deleted rows hidden).
    const std::vector<std::string>& texts(const std::string& type) const;
    // Row i (0-based) of a text record type under a layout; blank past the last row.
    TextRow text(const TextLayout& layout, size_t i = 0) const;

    // The same through the typed catalogue.
    std::string empre(EmpreText f) const { return empre(std::string(f.name)); }
    Date empre_date(EmpreDate f) const { return empre_date(std::string(f.name)); }
    template <class R>
    Amounts<R> amounts(int row = 1) const {
        return Amounts<R>(amounts(R::code, row));
    }
    template <class R>
    bool has_amounts() const {
        return amounts(R::code).found;
    }
    // S: a shape (I3First) or a record type.
    template <class S>
    const std::vector<std::string>& texts() const {
        return texts(code_of<S>());
    }
    template <class S>
    Text<S> text(size_t i = 0) const {
        const auto& rows = texts<S>();
        return Text<S>(i < rows.size() ? rows[i] : std::string());
    }

private:
    table::Workspace& w_;
    int n_;
    const Declarant& d_;
    std::map<std::string, std::string> empre_;
    std::map<std::string, long> dates_;
    mutable std::map<std::string, std::vector<AmountRow>> amounts_;
    mutable std::map<std::string, std::vector<std::string>> texts_;
};

}  // namespace tlv::model
