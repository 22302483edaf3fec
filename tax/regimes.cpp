/*
 * Computes the cooperative split, the joint-taxation percentages and the regional distribution,
 * each over a slot array that fit sizes first. load_co rounds the stored record, notes whether its
 * nets still add up to the year's result, then runs compute_co, which each later edit reruns.
 * Percentages are divided by 100 in load_tr and multiplied back in store_tr, so compute_tr works
 * on plain percentages between the two. load_l6 assembles a working array from TR, L5 and the
 * stored L6 and hands it to compute_l6, and store_l6 cuts it back.
 */
#include "tax/regimes.h"

namespace tlv::tax {

namespace {

// Each term is rounded before subtracting, so the net matches what the screen shows line by line.
double net_of(const Slots& co, int result, const std::array<Slot<CO>, 3>& subtracted) {
    double v = r2(at(co, result));
    for (int k : subtracted) v -= r2(at(co, k));
    return r2(v);
}

}  // namespace

bool load_co(Slots& co, double year_result, bool status_blank) {
    fit(co, CO_SLOTS);
    for (double& v : co) v = r2(v);
    // The check uses the nets as stored, before compute_co rewrites them, so a record saved
    // against a different year's result is flagged.
    const bool unbalanced = r2(at(co, CO_COOP_NET) + at(co, CO_OTHER_NET)) != r2(year_result);
    // The row-6 share starts from the row-6 net on each load, so compute_co's bases use it and not
    // a stale stored share.
    at(co, CO_ROW6_SHARE) = at(co, CO_ROW6_NET);
    compute_co(co, year_result);
    return unbalanced || status_blank;
}

void compute_co(Slots& co, double year_result) {
    fit(co, CO_SLOTS);
    at(co, CO_COOP_NET) = net_of(co, CO_COOP_RESULT, CO_COOP_SUBTRACTED);
    const double other = net_of(co, CO_OTHER_RESULT, CO_OTHER_SUBTRACTED);
    // The unexplained part makes the two nets add up to the year's result: year 1000, cooperative
    // net 600, other 300 give 100 unexplained and an other net of 400.
    at(co, CO_UNEXPLAINED) = r2(r2(year_result) - at(co, CO_COOP_NET) - other);
    at(co, CO_OTHER_NET) = r2(other + at(co, CO_UNEXPLAINED));
    // Every adjustment line the cooperative column does not take goes to the other results,
    // the net A6 items of row 6 included, so the two bases always share out the same total.
    for (int s = CO_SHARE_FIRST; s <= CO_SHARE_LAST; ++s)
        at(co, s + CO_OTHER_SHARE_OF) = r2(at(co, s + CO_TOTAL_OF) - at(co, s));
    auto v = [&](int k) { return r2(at(co, k)); };
    // The cooperative base adds the increase, row-6 and row-7 shares and subtracts the decrease
    // and half shares; the other base below applies the same signs to the other results' column at
    // offset CO_OTHER_SHARE_OF.
    at(co, CO_COOP_BASE) = r2(v(CO_COOP_NET) + v(CO_INCREASE_SHARE) - v(CO_DECREASE_SHARE) - v(CO_HALF_SHARE) +
                              v(CO_ROW6_SHARE) + v(CO_ROW7_SHARE));
    const int o = CO_OTHER_SHARE_OF;
    at(co, CO_OTHER_BASE) = r2(v(CO_OTHER_NET) + v(CO_INCREASE_SHARE + o) - v(CO_DECREASE_SHARE + o) -
                               v(CO_HALF_SHARE + o) + v(CO_ROW6_SHARE + o) + v(CO_ROW7_SHARE + o));
}

void load_tr(Slots& tr) {
    fit(tr, TR_SLOTS);
    // Amounts are rounded to 2 decimals but percentages are only divided, so 2550 loads as 25.5
    // and store_tr gives back 2550.
    for (int k = 1; k < TR_FIRST_PERCENT; ++k) at(tr, k) = r2(at(tr, k));
    for (int k = TR_FIRST_PERCENT; k <= TR_STATE_PERCENT; ++k) at(tr, k) = at(tr, k) / 100;
}

void store_tr(Slots& tr) {
    fit(tr, TR_SLOTS);
    for (int k = TR_FIRST_PERCENT; k <= TR_STATE_PERCENT; ++k) at(tr, k) = r2(at(tr, k) * 100);
}

void compute_tr(Slots& tr) {
    fit(tr, TR_SLOTS);
    at(tr, TR_NET) = r2(at(tr, TR_VOLUME) - at(tr, TR_DEDUCTED));
    const double net = r2(at(tr, TR_NET));
    for (int t = TR_FIRST_TERRITORY; t <= TR_LAST_TERRITORY; ++t)
        at(tr, t + TR_PERCENT_OF) = net == 0 ? 0.0 : r2(at(tr, t) / net * 100);
    at(tr, TR_STATE_VOLUME) = r2(net - sum_r2(tr, TR_FIRST_TERRITORY, TR_LAST_TERRITORY));
    // The State's volume and percentage are what the territories leave, so the shares always add
    // up to the net and to 100.
    at(tr, TR_STATE_PERCENT) = net == 0 ? 100.0 : r2(100 - sum_r2(tr, TR_FIRST_PERCENT, TR_LAST_PERCENT));
}

namespace {

constexpr int kTerritories = 4;
constexpr int kLines = 10;

int el(int line, int territory) { return line + kLines * (territory - 1); }

// A territory's line 5 (line 1 less lines 2-4) and line 10 (line 5 plus lines 6-9).
void territory_lines(Slots& g, int territory) {
    const int f = el(1, territory);
    at(g, f + 4) = r2(at(g, f) - at(g, f + 1) - at(g, f + 2) - at(g, f + 3));
    at(g, f + 9) = r2(at(g, f + 4) + at(g, f + 5) + at(g, f + 6) + at(g, f + 7) + at(g, f + 8));
}

// The lines of a territory entered on the screen: 2-4 (subtracted) and 6-9 (added).
bool entered_line(int line) { return (line >= 2 && line <= 4) || (line >= 6 && line <= 9); }

}  // namespace

Slots load_l6(const Slots& tr, const Slots& l5, const Slots& l6) {
    Slots g(L6_SIZE, 0.0);
    for (int t = 1; t <= kTerritories; ++t)
        at(g, L6_FIRST_PERCENT + t - 1) = r2(at(tr, TR_FIRST_PERCENT + t - 1) / 100);
    at(g, L6_PERCENT_SUM) = sum_r2(g, L6_FIRST_PERCENT, L6_FIRST_PERCENT + kTerritories - 1);
    // The total column, line by line, from the regional column of L5.
    const int from_l5[kLines] = {L5_REGION_SHARE,
                                 L5_REGION_SUBTRACTED[0],
                                 L5_REGION_SUBTRACTED[1],
                                 L5_REGION_SUBTRACTED[2],
                                 L5_REGION_DIFFERENCE,
                                 L5_REGION_ADDED[0],
                                 L5_REGION_ADDED[1],
                                 L5_REGION_ADDED[2],
                                 L5_REGION_ADDED[3],
                                 L5_REGION_RESULT};
    for (int line = 1; line <= kLines; ++line) at(g, line + L6_TOTAL_OF) = r2(at(l5, from_l5[line - 1]));
    // Line 1: the regional share by percentage; the fourth territory takes the rest.
    const double sum = at(g, L6_PERCENT_SUM);
    if (sum != 0)
        for (int t = 1; t < kTerritories; ++t)
            at(g, el(1, t)) = r2(at(g, 1 + L6_TOTAL_OF) * at(g, L6_FIRST_PERCENT + t - 1) / sum);
    // Only the first three territories' entered lines come from the stored L6; the fourth's column
    // is always derived.
    for (int t = 1; t < kTerritories; ++t)
        for (int line = 1; line <= kLines; ++line)
            if (entered_line(line)) at(g, el(line, t)) = r2(at(l6, el(line, t)));
    compute_l6(g);
    return g;
}

void compute_l6(Slots& g) {
    fit(g, L6_SIZE);
    for (int t = 1; t < kTerritories; ++t) territory_lines(g, t);
    for (int line = 1; line <= kLines; ++line) {
        double rest = at(g, line + L6_TOTAL_OF);
        for (int t = 1; t < kTerritories; ++t) rest -= at(g, el(line, t));
        at(g, el(line, kTerritories)) = r2(rest);
    }
    // The fourth territory's lines 5 and 10 follow from its own column, as the others' do.
    territory_lines(g, kTerritories);
}

// g must hold at least L6_STORED elements, as the array from load_l6 does.
Slots store_l6(const Slots& g) { return Slots(g.begin(), g.begin() + L6_STORED); }

}  // namespace tlv::tax
