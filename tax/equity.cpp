/*
 * Maps the statement of changes in equity between one flat element array and its four stored
 * records, and computes the subtotals and line totals its screens show. Elements are addressed by
 * ec_element, with the line varying fastest, then the column, group and table. ec_join and
 * ec_split cut the array at the lengths listed in EC_RECORD_SLOTS.
 */
#include "tax/equity.h"

namespace tlv::tax {

namespace {

constexpr int kColumnsPerGroup = 3;
// Each group spans 30 elements, including the fourth group's third column, which holds no entries.
constexpr int kGroupWidth = EC_LINES * kColumnsPerGroup;

double sum_lines(const Slots& a, int group, int column, int table, int first, int last) {
    double s = 0;
    for (int r = first; r <= last; ++r) s += r2(at(a, ec_element(r, column, group, table)));
    return r2(s);
}

}  // namespace

int ec_element(int line, int column, int group, int table) {
    return line + EC_LINES * (column - 1) + kGroupWidth * (group - 1) + EC_TABLE_SIZE * (table - 1);
}

int ec_columns(int group) { return group == EC_GROUPS ? 2 : kColumnsPerGroup; }

Slots ec_join(const std::vector<Slots>& records) {
    Slots a(EC_SIZE, 0.0);
    int base = 0;
    for (std::size_t r = 0; r < EC_RECORD_SLOTS.size(); ++r) {
        for (int k = 1; k <= EC_RECORD_SLOTS[r]; ++k)
            at(a, base + k) = r < records.size() ? r2(at(records[r], k)) : 0.0;
        base += EC_RECORD_SLOTS[r];
    }
    return a;
}

std::vector<Slots> ec_split(const Slots& acambi) {
    std::vector<Slots> records;
    int base = 0;
    for (int n : EC_RECORD_SLOTS) {
        Slots rec(static_cast<std::size_t>(n), 0.0);
        for (int k = 1; k <= n; ++k) at(rec, k) = r2(at(acambi, base + k));
        records.push_back(rec);
        base += n;
    }
    return records;
}

EcSubtotals ec_column_subtotals(const Slots& a, int group, int column, int table) {
    return {sum_lines(a, group, column, table, 1, 3), sum_lines(a, group, column, table, 5, 6),
            sum_lines(a, group, column, table, 7, 9), sum_lines(a, group, column, table, 1, EC_LINES)};
}

double ec_line_total(const Slots& a, int line, int table) {
    double s = 0;
    for (int g = 1; g <= EC_GROUPS; ++g)
        for (int c = 1; c <= ec_columns(g); ++c) s += r2(at(a, ec_element(line, c, g, table)));
    return r2(s);
}

EcSubtotals ec_line_total_subtotals(const Slots& a, int table) {
    auto lines = [&](int first, int last) {
        double s = 0;
        for (int r = first; r <= last; ++r) s += ec_line_total(a, r, table);
        return r2(s);
    };
    return {lines(1, 3), lines(5, 6), lines(7, 9), lines(1, EC_LINES)};
}

void ec_carry_table1(Slots& a, int group) {
    fit(a, EC_SIZE);
    for (int c = 1; c <= ec_columns(group); ++c)
        at(a, ec_element(1, c, group, 2)) = ec_column_subtotals(a, group, c, 1).total;
}

std::vector<int> ec_screen_elements(int group, int table) {
    std::vector<int> e;
    for (int c = 1; c <= ec_columns(group); ++c)
        for (int r = 1; r <= EC_LINES; ++r) e.push_back(ec_element(r, c, group, table));
    return e;
}

void ec_restore_screen(Slots& a, const Slots& before, int group, int table) {
    fit(a, EC_SIZE);
    // Only the screen's own elements return to their earlier values; edits elsewhere stay.
    for (int e : ec_screen_elements(group, table)) at(a, e) = at(before, e);
}

}  // namespace tlv::tax
