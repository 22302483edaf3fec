// The tax liquidation: the sequence that checks the balance sheets, runs the special regimes'
// screens it needs and the five steps (L1, L2, L4, L7, L5), each carrying its result to the next in
// M_LIQARRAS; the write-backs into the deduction records; the regional distribution at the end.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/tables.h"
#include "entry/review.h"
#include "entry/rowlist.h"
#include "entry/taxdata.h"
#include "entry/taxscreen.h"
#include "model/declarant.h"
#include "model/layouts.h"
#include "model/records.h"
#include "runtime/console/console.h"
#include "tax/deductions.h"
#include "tax/liquidation.h"

namespace tlv {

using namespace model;

namespace {

constexpr int kCarriedCol = 63, kEnteredCol = 48, kAppliedCol = 66;
constexpr const char* kRatePicture = "99.9";

int declarant() { return static_cast<int>(prog().MNUMERO); }

// ---- step 1: rate and gross tax

std::vector<SlotCell> l1_cells(const tax::TaxRegime& r) {
    std::vector<SlotCell> cells = {tax_shown(5, kCarriedCol, L1_BASE)};
    if (r.cooperative()) {
        cells.push_back(tax_shown(6, kEnteredCol, L1_COOP_BASE));
        cells.push_back(tax_shown(7, kEnteredCol, L1_OTHER_BASE));
    }
    if (r.transparent()) {
        cells.push_back(tax_shown(8, kEnteredCol, L1_RESIDENT));
        cells.push_back(tax_shown(9, kEnteredCol, L1_NONRESIDENT));
        cells.push_back(tax_shown(10, kEnteredCol, L1_UNIDENTIFIED));
    }
    cells.push_back(tax_entered(11, 49, L1_AT_ONE_PERCENT));
    cells.push_back(tax_entered(12, 59, L1_RATE, 1, kRatePicture));
    cells.push_back(tax_shown(13, kCarriedCol, L1_GROSS));
    if (r.cooperative()) {
        cells.push_back(tax_entered(14, 36, L1_COOP_ADDED_1));
        cells.push_back(tax_entered(14, 49, L1_COOP_SUBTRACTED_1));
        cells.push_back(tax_entered(15, 36, L1_COOP_ADDED_2));
        cells.push_back(tax_entered(15, 49, L1_COOP_SUBTRACTED_2));
        cells.push_back(tax_entered(L1_ROW_COOP_OFFSET, 49, L1_COOP_OFFSET_REQUEST));
        cells.push_back(tax_shown(L1_ROW_COOP_OFFSET, kAppliedCol, L1_COOP_OFFSET));
        cells.push_back(tax_entered(17, 36, L1_COOP_ADDED_AFTER));
        cells.push_back(tax_entered(17, 49, L1_COOP_SUBTRACTED_AFTER));
    }
    cells.push_back(tax_shown(18, kCarriedCol, L1_AFTER_COOP));
    cells.push_back(tax_entered(19, kCarriedCol, L1_ADDED));
    cells.push_back(tax_shown(20, kCarriedCol, L1_CARRIED));
    return cells;
}

// The screen row of the field of a slot (0 when no field is being confirmed).
int row_of(const std::vector<SlotCell>& cells, int slot) {
    for (const SlotCell& c : cells)
        if (c.kind == SlotCell::Entered && c.slot == slot) return c.row;
    return 0;
}

// ---- step 2: reductions applied in order

std::vector<SlotCell> l2_cells() {
    std::vector<SlotCell> cells = {tax_shown(5, kCarriedCol, L2_GROSS)};
    for (int i = L2_FIRST_LINE; i <= L2_LAST_LINE; ++i) cells.push_back(tax_entered(i + 3, kEnteredCol, i));
    for (int i = L2_FIRST_LINE; i <= L2_LAST_LINE; ++i)
        cells.push_back(tax_shown(i + 3, kAppliedCol, i + L2_APPLIED_OF));
    cells.push_back(tax_shown(21, kCarriedCol, L2_ADJUSTED));
    return cells;
}

// ---- step 3: limited deductions; (row, entered slot) in screen order, the applied slot beside it

struct L4Line {
    int row, slot;
    bool applied;   // the applied amount (slot + 10) is shown at column 66
};
constexpr L4Line kL4Lines[] = {
    {6, L4_FIRST, false},          {7, L4_NO_LIMIT_2, true}, {8, L4_FIRST_GROUP, true}, {9, L4_RESEARCH_GROUP, true},
    {10, L4_NO_LIMIT_1, true},     {11, L4_D4_GROUP, true},  {12, L4_LAST, false},      {13, L4_REDUCED, true},
};

std::vector<SlotCell> l4_cells() {
    std::vector<SlotCell> cells = {tax_shown(5, kCarriedCol, L4_ADJUSTED)};
    for (const L4Line& l : kL4Lines) {
        cells.push_back(tax_entered(l.row, kEnteredCol, l.slot));
        if (l.applied) cells.push_back(tax_shown(l.row, kAppliedCol, l.slot + L4_APPLIED_OF));
    }
    cells.push_back(tax_shown(14, kCarriedCol, L4_NET));
    return cells;
}

// ---- steps 4 and 5: the State's and the regional administrations' shares

// Row 21 of steps 4 and 5 with joint taxation: the State's percentage and the four territories'.
void add_percentages(std::vector<SlotCell>& cells, const TaxRecord& tr) {
    if (prog().M_REGCONJU != "+" || !tr.found) return;
    auto pct = [&tr](int slot) { return [v = at(tr.slots, slot) / 100](const SlotScreen&) { return v; }; };
    cells.push_back(tax_value(21, 32, pct(TR_STATE_PERCENT), kPercentPicture));
    for (int t = TR_FIRST_PERCENT; t <= TR_LAST_PERCENT; ++t)
        cells.push_back(tax_value(21, 42 + 10 * (t - TR_FIRST_PERCENT), pct(t), kPercentPicture));
}

std::vector<SlotCell> l7_cells(bool joint, const TaxRecord& tr) {
    std::vector<SlotCell> cells = {tax_shown(5, kCarriedCol, L7_NET)};
    for (int k = L7_LEFT[0]; k <= L7_LEFT[1]; ++k) cells.push_back(tax_entered(7 + k - L7_LEFT[0], kEnteredCol, k));
    for (int k = L7_RIGHT[0]; k <= L7_RIGHT[1]; ++k) cells.push_back(tax_entered(7 + k - L7_RIGHT[0], kAppliedCol, k));
    cells.push_back(tax_shown(15, kAppliedCol, L7_TOTAL));
    cells.push_back(tax_shown(16, kAppliedCol, L7_DIFFERENCE));
    cells.push_back(tax_shown(18, kEnteredCol, L7_STATE));
    if (joint) cells.push_back(tax_shown(18, kAppliedCol, L7_REGIONAL));
    add_percentages(cells, tr);
    return cells;
}

std::vector<SlotCell> l5_cells(bool joint, const TaxRecord& tr) {
    std::vector<SlotCell> cells = {tax_shown(5, kCarriedCol, L5_CARRIED)};
    struct Column {
        int col, share, difference, result;
        const std::array<model::Slot<model::L5>, 3>& subtracted;
        const std::array<model::Slot<model::L5>, 4>& added;   // rows 12-14, then row 15
    };
    const Column state{kEnteredCol, L5_STATE_SHARE, L5_STATE_DIFFERENCE, L5_STATE_RESULT, L5_STATE_SUBTRACTED,
                       L5_STATE_ADDED};
    const Column region{kAppliedCol, L5_REGION_SHARE, L5_REGION_DIFFERENCE, L5_REGION_RESULT, L5_REGION_SUBTRACTED,
                        L5_REGION_ADDED};
    for (const Column* c : {&state, &region}) {
        if (c == &region && !joint) break;
        cells.push_back(tax_shown(7, c->col, c->share));
        for (int i = 0; i < 3; ++i) cells.push_back(tax_entered(8 + i, c->col, c->subtracted[static_cast<std::size_t>(i)]));
        cells.push_back(tax_shown(11, c->col, c->difference));
        for (int i = 0; i < 4; ++i) cells.push_back(tax_entered(12 + i, c->col, c->added[static_cast<std::size_t>(i)]));
        cells.push_back(tax_shown(16, c->col, c->result));
    }
    add_percentages(cells, tr);
    return cells;
}

// ---- the write-backs after a step is saved

// D7 and D8 take the amounts step 2 applied on the lines brought from them, when they exist.
bool write_back_reductions(const Slots& l2) {
    const int n = declarant();
    AmountRow d7 = read_amount_row<D7>(db(), n), d8 = read_amount_row<D8>(db(), n);
    Slots d7s = d7.values, d8s = d8.values;
    for (double& v : d7s) v = r2(v);
    for (double& v : d8s) v = r2(v);
    tax::write_back_l2(l2, d7.found ? &d7s : nullptr, d8.found ? &d8s : nullptr);
    return (!d7.found || write_amounts<D7>(db(), n, {d7s})) && (!d8.found || write_amounts<D8>(db(), n, {d8s}));
}

// Saves a step's record, with the writes that follow it into the deduction records: after step 2
// the applied reductions into D7 and D8, after step 3 the distribution of the applied deductions
// over the lines of D1-D4 (whatever flags the declarant has: a record that does not exist takes
// nothing and is not created).
bool save_step(int step, const std::string& type, const Slots& l) {
    std::function<bool()> more;
    if (step == 2) more = [&l] { return write_back_reductions(l); };
    if (step == 3) more = [&l] { return F_CALCUDED(l); };
    return save_record(type, l, more);
}

}  // namespace

bool F_CALCUDED(const Slots& l4) {
    const int n = declarant();
    struct Record {
        const char* type;
        AmountRow row;
        Slots slots;
    };
    std::array<Record, 4> recs = {{{D1::code, {}, {}}, {D2::code, {}, {}}, {D3::code, {}, {}}, {D4::code, {}, {}}}};
    for (Record& r : recs) {
        r.row = read_amount_row(db(), n, r.type);
        r.slots = r.row.values;
        for (double& v : r.slots) v = r2(v);
    }
    auto ptr = [](Record& r) { return r.row.found ? &r.slots : nullptr; };
    tax::distribute_deductions(l4, prog().A_DEDUC, {ptr(recs[0]), ptr(recs[1]), ptr(recs[2]), ptr(recs[3])});
    for (Record& r : recs)
        if (r.row.found && !write_amounts(db(), n, r.type, {r.slots})) return false;
    return true;
}

bool F_LIQUI(int step, LiquidationRun& run) {
    Program& p = prog();
    double& M_LIQARRAS = run.M_LIQARRAS;
    double& M_ESTAD = run.M_ESTAD;
    // The records of the five steps.
    static const char* const kTypes[] = {L1::code, L2::code, L4::code, L7::code, L5::code};
    static const int kSizes[] = {L1_SLOTS, L2_SLOTS, L4_SLOTS, L7_SLOTS, L5_SLOTS};
    const std::string type = kTypes[step - 1];
    draw_block("L ", step);
    TaxRecord rec = load_record(type, kSizes[step - 1]);
    const tax::TaxRegime r = current_regime();
    const double factor = tax::partner_factor(r);
    Slots& l = rec.slots;
    TaxScreen screen{"ALIQUI", {}, {}, {}, true};
    tax::L4Bounds bounds;
    TaxRecord tr;
    switch (step) {
    case 1: {
        tax::load_l1(l, rec.found, M_LIQARRAS, r, load_record<CO>(CO_SLOTS).slots, load_record<D5>(D5_SLOTS).slots);
        screen.cells = l1_cells(r);
        screen.compute = [r, cells = screen.cells, &M_LIQARRAS](SlotScreen& s, int, int slot) {
            if (!tax::compute_l1(s.prov[0], r, row_of(cells, slot))) s.refuse();
            M_LIQARRAS = tax::l1_result(s.prov[0]);
        };
        break;
    }
    case 2:
        tax::load_l2(l, M_LIQARRAS, p.A_DEDUC);
        screen.cells = l2_cells();
        screen.compute = [factor, &M_LIQARRAS](SlotScreen& s, int, int slot) {
            if (!tax::compute_l2(s.prov[0], prog().A_DEDUC, factor, slot)) s.refuse();
            M_LIQARRAS = tax::l2_result(s.prov[0]);
        };
        break;
    case 3:
        bounds = tax::load_l4(l, M_LIQARRAS, p.A_DEDUC, factor);
        screen.cells = l4_cells();
        screen.compute = [&bounds, &M_LIQARRAS](SlotScreen& s, int, int slot) {
            if (!tax::compute_l4(s.prov[0], bounds, slot)) s.refuse();
            M_LIQARRAS = tax::l4_result(s.prov[0]);
        };
        break;
    default: {
        // Steps 4 and 5: the State's share of the tax.
        tr = load_record<TR>(TR_SLOTS);
        M_ESTAD = tax::state_fraction(r.joint, tr.found ? &tr.slots : nullptr);
        at(l, step == 4 ? L7_NET : L5_CARRIED) = r2(M_LIQARRAS);
        const bool joint = r.joint;
        if (step == 4) {
            screen.cells = l7_cells(joint, tr);
            screen.compute = [joint, &M_LIQARRAS, &M_ESTAD](SlotScreen& s, int, int) {
                tax::compute_l7(s.prov[0], M_ESTAD, joint);
                M_LIQARRAS = tax::l7_result(s.prov[0]);
            };
        } else {
            screen.cells = l5_cells(joint, tr);
            screen.compute = [joint, &M_ESTAD](SlotScreen& s, int, int) { tax::compute_l5(s.prov[0], M_ESTAD, joint); };
        }
        break;
    }
    }
    if (run_tax_screen(screen, l) == Review::Abandoned) return false;
    if (!save_step(step, type, l)) return false;
    if (step == 5) {
        // Liquidated: the mark follows the saved result, and is committed with it.
        if (!report_write(set_status_field(db(), p.MREGISLIS, model::empre::ESTADO.name, "L "))) return false;
        return COMMIT_IF_ASKED();
    }
    return true;
}

bool F_TLVLIQUI() {
    Program& p = prog();
    const int n = declarant();
    // 1. Both balance sheets must square.
    if (!tax::balance_squares(p.A_ACTI1, p.A_PASI1)) {
        notice(cp("¡ BALANCE EJERCICIO ACTUAL CON DESCUADRE ! ... "));
        return true;
    }
    if (!tax::balance_squares(p.A_ACTI2, p.A_PASI2)) {
        notice(cp("¡ BALANCE EJERCICIO ANTERIOR CON DESCUADRE ! ... "));
        return true;
    }
    // 2. The declaration is no longer liquidated while the sequence runs.
    if (!SAVE_DECLARATION(Reset::Estado, [] { return true; })) return true;
    select_area(kDatos.alias);

    // 3. A transparent entity's partners share out the tax base.
    if (p.M_REGTRIBU == "3") {
        p.M_BASETRAN = tax::partners_base(read_amount_row<A6>(db(), n).value(A6_BASE), current_regime().tipotran);
        set_deleted_hidden(false);
        texto_after("TF", 1);
        const bool listed = F_ENTRA(T1::code, "NO", true);
        set_deleted_hidden(true);
        if (!listed) return true;
    }
    // 4. A cooperative's two bases.
    if (p.M_REGTRIBU == "4" && !F_TLVCOOPE()) return true;

    // 5. The five steps.
    LiquidationRun run;
    run.M_LIQARRAS = read_amount_row<A6>(db(), n).value(A6_BASE);
    for (int step = 1; step <= 5; ++step)
        if (!F_LIQUI(step, run)) return true;

    // 6. The regional distribution.
    if (p.M_REGCONJU == "+") F_LIQCONJU();
    // Said at the menu's next question.
    p.MMENSAJE = cp(" ¡ LIQUIDACION TERMINADA !");
    return true;
}

}  // namespace tlv
