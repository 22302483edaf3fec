// The screens of the other tax data (the declaration menu's option 5, ENTRATLV): the adjustments to
// the accounting result, the tax liquidation, the deductions and the special regimes. Each screen
// is a table of slot cells over the record it edits, runs the review cycle and saves through the
// declaration save; the computations are the pure functions of tax/.
//
// Routines that run screens return false when the user abandoned one (Esc, or "-" at the review
// question) or when a save failed (reported on the message line); sequences stop there.
#pragma once
#include "model/slots.h"
#include "tax/adjust.h"

namespace tlv {

// ---- adjustments to the accounting result (A1-A6)
// The six screens in order, from zero running totals; true when all six were accepted and saved.
bool F_TLVAJUST();
// Screen n (1-5): the increases and decreases of record "A" + n, over and into the running totals
// of the sequence. Saved on every acceptance.
bool F_AJUST1(int n, tax::AdjustTotals& totals);
// Screen 6 (A6): the reductions limited by the base, ending with the tax base. Saved on every
// acceptance; raises M_REGDEDU1 and M_REGDEDU7; a cooperative's share goes to record CO.
bool F_AJUST2(tax::AdjustTotals& totals);

// ---- tax liquidation (L1, L2, L4, L7, L5)
// The whole sequence: both balance sheets must square; the partners' list of a transparent entity,
// the cooperative screen, the five steps, the regional distribution of joint taxation. ESTADO is
// "L " only once the fifth step is saved. Always true.
bool F_TLVLIQUI();
// What the steps of one liquidation carry from one to the next.
struct LiquidationRun {
    double M_LIQARRAS = 0;   // the result of the step before, carried into slot 1 of the next
    double M_ESTAD = 1;      // the State's fraction of the tax (1 without joint taxation)
};
// One step, 1-5 (records L1, L2, L4, L7, L5). Saved on every acceptance.
bool F_LIQUI(int step, LiquidationRun& run);
// The applied totals of the liquidation's limited-deduction step (record L4) distributed back over
// the lines of D1-D4; records that do not exist are not created. False when a write failed.
bool F_CALCUDED(const model::Slots& l4);

// ---- deductions (D5, D1, D2, D3, D7, D8, D4, D6)
// The eleven screens in order; stops at the first abandoned. Always true.
bool F_TLVDEDUC();
// One screen of record "D" + type (screen 1-3 of D1 and D2). Saved only after an editable pass;
// then A_DEDUC and the deduction flags follow the record.
bool F_DEDUC(int type, int screen = 1);

// ---- special regimes
// Cooperatives: the cooperative and other results (CO).
bool F_TLVCOOPE();
// Tax transparency: the partners' base, the transparency data (T2) and the partners' list (T1).
bool F_TLVTRANS();
bool F_TRANS2();
// Joint taxation: the volumes of operations and the percentages of each administration (TR).
bool F_TLVCONJU();
// The regional distribution of the result among the four territories (L6); the declaration's
// status is not changed.
bool F_LIQCONJU();

}  // namespace tlv
