// The record catalogue's slot meanings of the amount records (DATOS) written by the tax
// computations and read by the outputs: the adjustments (A1-A6), the
// liquidation steps (L1, L2, L4, L7, L5), the deductions (D1-D8), the special regimes (CO, TR, L6),
// the statement of changes in equity (EC), and the elements of the deduction totals A_DEDUC.
//
// Slot k of a record is held at index k - 1 of its array (the convention of model::Slots); an
// element n of A_DEDUC or of a working array is held at index n - 1 in the same way. Each name is
// one slot (or one line of slots) and is written nowhere else as a number.
#pragma once
#include <array>
#include <cstddef>
#include <vector>

#include "model/record_types.h"
#include "runtime/format/format.h"

namespace tlv::model {

using Slots = std::vector<double>;   // index 0 is slot 1

// Slot k (or element k) of an array, 1-based. Reading past the end gives 0 (a missing slot);
// writing needs the array sized first (fit), and a slot outside it stops the program.
inline double& at(Slots& s, int k) { return s.at(static_cast<std::size_t>(k - 1)); }
inline double at(const Slots& s, int k) {
    return k >= 1 && static_cast<std::size_t>(k) <= s.size() ? s[static_cast<std::size_t>(k - 1)] : 0.0;
}
// Grows an array to n slots with zeros (a record that does not exist reads as zeros).
inline void fit(Slots& s, int n) {
    if (s.size() < static_cast<std::size_t>(n)) s.resize(static_cast<std::size_t>(n), 0.0);
}
// One line of a run of lines under a common limit: the line's amount (nothing when it is not
// positive), at most what the limit leaves after the lines before it; `used` is what those lines
// took and grows by what this one takes.
double take_within(double amount, double limit, double& used);

// ---------------------------------------------------------------------------------------------
// A1 to A5: increases and decreases (40 slots). Increase k and decrease k + 20 share a line.
inline constexpr int A_SLOTS = 40;
inline constexpr int A_CARRIED = 1;            // result carried in
inline constexpr int A_FIRST_INCREASE = 2;
inline constexpr int A_LAST_INCREASE = 16;
inline constexpr int A_DECREASE_OF = 20;       // decrease slot = increase slot + 20
inline constexpr int A_FIRST_DECREASE = 22;
inline constexpr int A_LAST_DECREASE = 36;
inline constexpr int A_INCREASES = 38;         // this screen's increases
inline constexpr int A_DECREASES = 39;         // this screen's decreases
inline constexpr int A_RESULT = 40;            // result after this screen
// A1's first line corrects the result itself (outside the screen totals).
inline constexpr Slot<A1> A1_RESULT_INCREASE{2};
inline constexpr Slot<A1> A1_RESULT_DECREASE{22};
// A1 totals its lines 3-14.
inline constexpr Slot<A1> A1_FIRST_TOTALLED{3};
inline constexpr Slot<A1> A1_LAST_TOTALLED{14};

// A6: reductions limited by the base (50 slots).
inline constexpr int A6_SLOTS = 50;
inline constexpr Slot<A6> A6_CARRIED{1};               // result after A5
inline constexpr Slot<A6> A6_INCREASE_1{15};           // further increases
inline constexpr Slot<A6> A6_INCREASE_2{18};
inline constexpr Slot<A6> A6_DECREASE{16};             // further decrease
inline constexpr Slot<A6> A6_LIMITED_REQUEST{20};      // decrease applied only up to the positive base
inline constexpr Slot<A6> A6_LIMITED_APPLIED{28};
inline constexpr Slot<A6> A6_LIMITED_COPY{24};
inline constexpr Slot<A6> A6_COOP_REQUEST{19};         // cooperative half-base reduction requested
inline constexpr Slot<A6> A6_COOP_APPLIED{27};
inline constexpr Slot<A6> A6_COOP_COPY{23};
inline constexpr std::array<Slot<A6>, 3> A6_CAPITAL_CLAIMED = {Slot<A6>(3), Slot<A6>(29), Slot<A6>(41)};    // capitalization reserve
inline constexpr std::array<Slot<A6>, 3> A6_CAPITAL_APPLIED = {Slot<A6>(4), Slot<A6>(30), Slot<A6>(42)};
inline constexpr Slot<A6> A6_OFFSET_EXEMPT{5};         // amount outside the offsetting percentage
inline constexpr Slot<A6> A6_OFFSET_PERCENT{6};        // offsetting percentage
inline constexpr Slot<A6> A6_PENDING{21};              // negative tax bases pending (from D5)
inline constexpr Slot<A6> A6_OFFSET_REQUEST{17};       // negative bases to offset
inline constexpr Slot<A6> A6_OFFSET{25};               // negative bases offset
inline constexpr std::array<Slot<A6>, 4> A6_LEVEL_PENDING = {Slot<A6>(7), Slot<A6>(31), Slot<A6>(43), Slot<A6>(47)};     // levelling: to add back
inline constexpr std::array<Slot<A6>, 4> A6_LEVEL_REQUESTED = {Slot<A6>(8), Slot<A6>(32), Slot<A6>(44), Slot<A6>(48)};   // levelling: reductions
inline constexpr std::array<Slot<A6>, 4> A6_LEVEL_ADDED = {Slot<A6>(9), Slot<A6>(33), Slot<A6>(45), Slot<A6>(49)};
inline constexpr std::array<Slot<A6>, 4> A6_LEVEL_REDUCED = {Slot<A6>(10), Slot<A6>(34), Slot<A6>(46), Slot<A6>(50)};
inline constexpr Slot<A6> A6_INCREASES{38};
inline constexpr Slot<A6> A6_DECREASES{39};
inline constexpr Slot<A6> A6_BASE{40};                 // the tax base

// ---------------------------------------------------------------------------------------------
// L1: rate and gross tax (21 slots).
inline constexpr int L1_SLOTS = 21;
inline constexpr Slot<L1> L1_BASE{1};
inline constexpr Slot<L1> L1_COOP_BASE{2};             // base of cooperative results
inline constexpr Slot<L1> L1_OTHER_BASE{3};            // base of other results
inline constexpr Slot<L1> L1_RESIDENT{4};              // shares of the partners of a transparent entity
inline constexpr Slot<L1> L1_NONRESIDENT{5};
inline constexpr Slot<L1> L1_UNIDENTIFIED{6};
inline constexpr Slot<L1> L1_RATE{7};
inline constexpr Slot<L1> L1_GROSS{8};
inline constexpr Slot<L1> L1_COOP_OFFSET_REQUEST{9};   // negative tax amounts to offset
inline constexpr Slot<L1> L1_CARRIED{10};              // gross tax carried on
inline constexpr Slot<L1> L1_COOP_PENDING{11};
inline constexpr Slot<L1> L1_COOP_OFFSET{12};
inline constexpr Slot<L1> L1_AT_ONE_PERCENT{13};       // part of the base taxed at 1 %
inline constexpr Slot<L1> L1_COOP_ADDED_1{14};
inline constexpr Slot<L1> L1_COOP_SUBTRACTED_1{15};
inline constexpr Slot<L1> L1_COOP_ADDED_2{16};
inline constexpr Slot<L1> L1_COOP_SUBTRACTED_2{17};
inline constexpr Slot<L1> L1_COOP_ADDED_AFTER{18};
inline constexpr Slot<L1> L1_COOP_SUBTRACTED_AFTER{19};
inline constexpr Slot<L1> L1_AFTER_COOP{20};           // gross tax after the cooperative items
inline constexpr Slot<L1> L1_ADDED{21};
inline constexpr int L1_ROW_COOP_OFFSET = 16;      // screen row of the offset request

// L2: reductions applied in order (40 slots); line i (3-17) is applied into slot i + 20.
inline constexpr int L2_SLOTS = 40;
inline constexpr Slot<L2> L2_GROSS{1};
inline constexpr Slot<L2> L2_FIRST_LINE{3};
inline constexpr Slot<L2> L2_LAST_LINE{17};
inline constexpr int L2_APPLIED_OF = 20;
// Lines brought from the deduction records, with the A_DEDUC element each one takes.
struct BroughtLine {
    int slot;
    int element;
};
inline constexpr std::array<BroughtLine, 6> L2_BROUGHT = {{{9, 28}, {10, 32}, {11, 33}, {12, 29}, {13, 30}, {14, 31}}};
inline constexpr Slot<L2> L2_ADJUSTED{40};             // adjusted gross tax

// L4: limited deductions (25 slots).
inline constexpr int L4_SLOTS = 25;
inline constexpr Slot<L4> L4_ADJUSTED{1};
inline constexpr Slot<L4> L4_FIRST{2};                 // subtracted first, without limit
inline constexpr Slot<L4> L4_FIRST_GROUP{3};           // A_DEDUC 1 + 2
inline constexpr Slot<L4> L4_NO_LIMIT_1{4};            // A_DEDUC 8
inline constexpr Slot<L4> L4_NO_LIMIT_2{5};            // A_DEDUC 24
inline constexpr Slot<L4> L4_REDUCED{6};               // A_DEDUC 5
inline constexpr Slot<L4> L4_RESEARCH_GROUP{7};        // A_DEDUC 3 + 6
inline constexpr Slot<L4> L4_D4_GROUP{8};              // A_DEDUC 11 to 18
inline constexpr Slot<L4> L4_LAST{9};                  // subtracted without limit
inline constexpr int L4_APPLIED_OF = 10;           // applied slot = entered slot + 10 (13-18)
inline constexpr Slot<L4> L4_NET{25};                  // net tax
// The order in which the applied amounts are charged against the tax.
inline constexpr std::array<Slot<L4>, 6> L4_APPLY_ORDER = {Slot<L4>(13), Slot<L4>(18), Slot<L4>(17), Slot<L4>(15), Slot<L4>(14), Slot<L4>(16)};

// L7: amounts subtracted from the net tax (24 slots).
inline constexpr int L7_SLOTS = 24;
inline constexpr Slot<L7> L7_NET{1};
inline constexpr std::array<Slot<L7>, 2> L7_LEFT = {Slot<L7>(3), Slot<L7>(10)};     // entered, first and last slot
inline constexpr std::array<Slot<L7>, 2> L7_RIGHT = {Slot<L7>(13), Slot<L7>(20)};
inline constexpr Slot<L7> L7_TOTAL{21};
inline constexpr Slot<L7> L7_DIFFERENCE{22};
inline constexpr Slot<L7> L7_STATE{23};
inline constexpr Slot<L7> L7_REGIONAL{24};

// L5: final result (31 slots); State on the left, regional administrations on the right.
inline constexpr int L5_SLOTS = 31;
inline constexpr Slot<L5> L5_CARRIED{1};
inline constexpr Slot<L5> L5_STATE_SHARE{3}, L5_REGION_SHARE{4};
inline constexpr std::array<Slot<L5>, 3> L5_STATE_SUBTRACTED = {Slot<L5>(5), Slot<L5>(6), Slot<L5>(7)};
inline constexpr std::array<Slot<L5>, 3> L5_REGION_SUBTRACTED = {Slot<L5>(8), Slot<L5>(9), Slot<L5>(10)};
inline constexpr Slot<L5> L5_STATE_DIFFERENCE{11}, L5_REGION_DIFFERENCE{12};
inline constexpr std::array<Slot<L5>, 4> L5_STATE_ADDED = {Slot<L5>(13), Slot<L5>(14), Slot<L5>(15), Slot<L5>(23)};
inline constexpr std::array<Slot<L5>, 4> L5_REGION_ADDED = {Slot<L5>(16), Slot<L5>(17), Slot<L5>(18), Slot<L5>(24)};
inline constexpr Slot<L5> L5_STATE_RESULT{19}, L5_REGION_RESULT{20};

// ---------------------------------------------------------------------------------------------
// Deduction records.
inline constexpr int D5_SLOTS = 30;
inline constexpr Slot<D5> D5_LAST_BASE{23};            // negative tax bases pending, slots 1-23
inline constexpr Slot<D5> D5_BASES_TOTAL{29};
inline constexpr Slot<D5> D5_LAST_COOP{20};            // cooperative: negative tax amounts, slots 1-20
inline constexpr Slot<D5> D5_COOP_TOTAL{30};

inline constexpr int D1_SLOTS = 34;
inline constexpr Slot<D1> D1_FIFTEEN{1};               // the line held to 15 %
inline constexpr Slot<D1> D1_FIRST_GROUP_LAST{8};      // lines 1-8
inline constexpr Slot<D1> D1_RESEARCH_FIRST{9};        // lines 9-34, with D2 1-51
inline constexpr Slot<D1> D1_RESEARCH_LAST{34};
inline constexpr Slot<D1> D1_FIFTEEN_APPLIED{35};
inline constexpr Slot<D1> D1_FIRST_GROUP_APPLIED{36};
inline constexpr Slot<D1> D1_RESEARCH_APPLIED{37};

inline constexpr int D2_SLOTS = 70;
inline constexpr Slot<D2> D2_RESEARCH_LAST{51};        // lines 1-51
inline constexpr Slot<D2> D2_RESEARCH_APPLIED{52};     // applied total of D1 9-34 and D2 1-51
inline constexpr Slot<D2> D2_DECIDER{53};              // decides the 50 % limit
inline constexpr Slot<D2> D2_FIRST_AT_80{54}, D2_LAST_AT_80{61};
inline constexpr int D2_REDUCED_OF = 9;            // reduced slot = slot at 80 % + 9 (63-70)
inline constexpr Slot<D2> D2_FIRST_REDUCED{63}, D2_LAST_REDUCED{70};

inline constexpr int D3_SLOTS = 32;
inline constexpr Slot<D3> D3_FIRST_LAST{12};           // lines 1-12
inline constexpr Slot<D3> D3_SHOWN{13};                // an amount shown on the return only
inline constexpr Slot<D3> D3_SECOND_FIRST{14}, D3_SECOND_LAST{27};
inline constexpr int D3_APPLIED_OF = 30;           // applied slot = line + 30

inline constexpr int D4_SLOTS = 24;
inline constexpr Slot<D4> D4_LINES_LAST{7};            // lines 1-7, limited line by line
inline constexpr Slot<D4> D4_GROUP_FIRST{8}, D4_GROUP_LAST{22};
inline constexpr Slot<D4> D4_DECIDER{24};              // decides the higher limit of the group
inline constexpr int D4_APPLIED_OF = 24;           // applied slot of lines 1-7 = line + 24
inline constexpr Slot<D4> D4_GROUP_APPLIED{32};

inline constexpr int D6_SLOTS = 40;
inline constexpr Slot<D6> D6_FIRST_LINE{15}, D6_LAST_LINE{19};   // line l: l, l + 5, l + 10
inline constexpr Slot<D6> D6_FIRST_SINGLE{30};                    // two single amounts, 30 and 31
inline constexpr Slot<D6> D6_LAST_AMOUNT{31};
inline constexpr int D6_INVESTED_OF = 5, D6_INVESTED2_OF = 10;   // a line's two investments: l + 5, l + 10

inline constexpr int D7_SLOTS = 60;
inline constexpr Slot<D7> D7_PENDING_FIRST{12}, D7_PENDING_LAST{18};
inline constexpr Slot<D7> D7_BLOCK2_FIRST{45}, D7_BLOCK2_LAST{48};
inline constexpr Slot<D7> D7_SINGLE{44};
inline constexpr Slot<D7> D7_APPLIED_1{39}, D7_APPLIED_2{55}, D7_APPLIED_SINGLE{56};
// Each pending line of D7 and D8 beside its base amount and its percentage (picture "99.99").
inline constexpr Slot<D7> D7_BASE_FIRST{1}, D7_RATE_FIRST{23}, D7_BLOCK_RATE{30};        // lines 1-7
inline constexpr Slot<D7> D7_BASE2_FIRST{40}, D7_RATE2_FIRST{50}, D7_BLOCK2_RATE{54};    // lines 40-43

inline constexpr int D8_SLOTS = 40;
inline constexpr Slot<D8> D8_BLOCK1_FIRST{15}, D8_BLOCK1_LAST{22};
inline constexpr Slot<D8> D8_BLOCK2_FIRST{23}, D8_BLOCK2_LAST{26};
inline constexpr Slot<D8> D8_SINGLES_FIRST{13}, D8_SINGLES_LAST{14};
inline constexpr Slot<D8> D8_APPLIED_1{39}, D8_APPLIED_2{40}, D8_APPLIED_SINGLES{41};
inline constexpr int D8_WRITTEN = 41;              // the liquidation writes one slot past the screen's 40
inline constexpr Slot<D8> D8_BASE1_FIRST{1}, D8_RATE1_FIRST{27};   // first block: lines 1-8
inline constexpr Slot<D8> D8_BASE2_FIRST{9}, D8_RATE2_FIRST{35};   // second block: lines 9-12

// D1: the first group's lines 2-8.
inline constexpr Slot<D1> D1_FIRST_GROUP_FIRST{2};
// D3: the first lines 1-12 and the second lines 14-27 (applied slot = line + D3_APPLIED_OF).
inline constexpr Slot<D3> D3_FIRST_FIRST{1};
// D4: lines 1-6 shown as rows, line 7 apart.
inline constexpr Slot<D4> D4_ROWS_LAST{6};
// L2 lines 3-9: the base of the bonuses the partners of a transparent entity take.
inline constexpr Slot<L2> L2_BONUS_FIRST{3}, L2_BONUS_LAST{9};
// L5 slots 2 and 21: the withholdings the partners of a transparent entity take (no step of the
// liquidation writes them).
inline constexpr std::array<Slot<L5>, 2> L5_PARTNERS_WITHHELD = {Slot<L5>(2), Slot<L5>(21)};

// The balance sheet "B ": row 1 current-year assets, row 2 current-year equity and liabilities,
// rows 3-4 the previous year; element 10 of equity and liabilities is the result of the year.
inline constexpr int B_ASSETS = 21;
inline constexpr int B_LIABILITIES = 32;
inline constexpr Slot<B> B_LIAB_RESULT{10};
// "PE": slots 1-50 profit and loss, 51-63 distribution of results (row 1 current, row 2 previous).
inline constexpr int PE_PROFIT = 50;
inline constexpr int PE_DISTRIBUTION = 13;
inline constexpr Slot<PE> PE_DIST_FIRST{51};
// "M1"-"M6": the notes tables, 40 slots per row (current year, previous year).
inline constexpr int M_NOTES = 40;
// M1, finance leases (current year only): the instalments paid, derived and stored as those of
// earlier years plus those of the year.
inline constexpr Slot<M1> M1_LEASE_PAID{35}, M1_LEASE_PAID_BEFORE{36}, M1_LEASE_PAID_YEAR{37};
// M2, impairment movements: two blocks of eleven slots from M2_IMPAIRMENT (19, then 30). In a
// block starting at slot f, slot f + 5 (24, 35) is derived and stored from slots f to f + 4, and
// slot f + 10 (29, 40) from slots f + 5 to f + 9.
inline constexpr Slot<M2> M2_IMPAIRMENT{19};
inline constexpr int M2_IMPAIRMENT_BLOCK = 11;
inline constexpr int M2_IMPAIRMENT_SUBTOTAL_OF = 5, M2_IMPAIRMENT_TOTAL_OF = 10;

// A_DEDUC: the deduction totals (33 elements).
inline constexpr int DEDUC_SIZE = 33;
inline constexpr int DEDUC_FIFTEEN = 1;            // D1 1
inline constexpr int DEDUC_FIRST_GROUP = 2;        // D1 2-8
inline constexpr int DEDUC_RESEARCH_D1 = 3;        // D1 9-34
inline constexpr int DEDUC_UNUSED_4 = 4;
inline constexpr int DEDUC_REDUCED = 5;            // D2 63-70
inline constexpr int DEDUC_RESEARCH_D2 = 6;        // D2 1-51
inline constexpr int DEDUC_RESEARCH_DECIDER = 7;   // D2 53
inline constexpr int DEDUC_NO_LIMIT_1 = 8;         // D3 1-12
inline constexpr int DEDUC_D4_DECIDER = 10;        // D4 24
inline constexpr int DEDUC_D4_LINE_1 = 11;         // D4 1-7: elements 11-17
inline constexpr int DEDUC_D4_GROUP = 18;          // D4 8-22
inline constexpr int DEDUC_NO_LIMIT_2 = 24;        // D3 14-27
inline constexpr int DEDUC_D7_PENDING = 28;        // D7 12-18
inline constexpr int DEDUC_D8_BLOCK1 = 29;         // D8 15-22
inline constexpr int DEDUC_D8_BLOCK2 = 30;         // D8 23-26
inline constexpr int DEDUC_D8_SINGLES = 31;        // D8 13-14
inline constexpr int DEDUC_D7_BLOCK2 = 32;         // D7 45-48
inline constexpr int DEDUC_D7_SINGLE = 33;         // D7 44

// ---------------------------------------------------------------------------------------------
// CO: cooperative results (29 slots). Left column cooperative results, right column other results.
inline constexpr int CO_SLOTS = 29;
inline constexpr Slot<CO> CO_COOP_RESULT{1};
inline constexpr std::array<Slot<CO>, 3> CO_COOP_SUBTRACTED = {Slot<CO>(2), Slot<CO>(3), Slot<CO>(28)};
inline constexpr Slot<CO> CO_OTHER_RESULT{5};
inline constexpr std::array<Slot<CO>, 3> CO_OTHER_SUBTRACTED = {Slot<CO>(6), Slot<CO>(7), Slot<CO>(29)};
inline constexpr Slot<CO> CO_UNEXPLAINED{8};           // part of the year's result outside both columns
inline constexpr Slot<CO> CO_COOP_NET{9};
inline constexpr Slot<CO> CO_OTHER_NET{15};
// Shares of the adjustments: left slot s (10-14, entered), right slot s + 6 = total s + 13 - s.
inline constexpr Slot<CO> CO_SHARE_FIRST{10}, CO_SHARE_LAST{14};
inline constexpr int CO_OTHER_SHARE_OF = 6;
inline constexpr int CO_TOTAL_OF = 13;
inline constexpr Slot<CO> CO_INCREASE_SHARE{10};       // rows 12-16: increases, decreases, half-base
inline constexpr Slot<CO> CO_DECREASE_SHARE{11};       // reduction, net A6 items of row 6, of row 7
inline constexpr Slot<CO> CO_HALF_SHARE{12};
inline constexpr Slot<CO> CO_ROW6_SHARE{13};
inline constexpr Slot<CO> CO_ROW7_SHARE{14};
inline constexpr Slot<CO> CO_COOP_BASE{21};
inline constexpr Slot<CO> CO_OTHER_BASE{22};
inline constexpr Slot<CO> CO_INCREASES{23};            // written by the adjustments
inline constexpr Slot<CO> CO_DECREASES{24};
inline constexpr Slot<CO> CO_HALF_REDUCTION{25};
inline constexpr Slot<CO> CO_ROW6_NET{26};
inline constexpr Slot<CO> CO_ROW7_NET{27};

// T2: transparency data (25 slots): two blocks of four amounts, each with its percentage, and two
// further amounts.
inline constexpr int T2_SLOTS = 25;
inline constexpr Slot<T2> T2_PERCENT_1{1}, T2_AMOUNT_1{9};    // rows 7-10: amounts 9-12, percentages 1-4
inline constexpr Slot<T2> T2_PERCENT_2{5}, T2_AMOUNT_2{13};   // rows 13-16: amounts 13-16, percentages 5-8
inline constexpr int T2_BLOCK = 4;
inline constexpr Slot<T2> T2_FOREIGN{17}, T2_PAYMENTS{18};

// TR: joint taxation (13 slots). Percentages are stored multiplied by 100.
inline constexpr int TR_SLOTS = 13;
inline constexpr Slot<TR> TR_VOLUME{1};
inline constexpr Slot<TR> TR_DEDUCTED{2};
inline constexpr Slot<TR> TR_NET{3};
inline constexpr Slot<TR> TR_FIRST_TERRITORY{4}, TR_LAST_TERRITORY{7};
inline constexpr Slot<TR> TR_STATE_VOLUME{8};
inline constexpr int TR_PERCENT_OF = 5;            // percentage slot = territory slot + 5 (9-12)
inline constexpr Slot<TR> TR_FIRST_PERCENT{9}, TR_LAST_PERCENT{12};
inline constexpr Slot<TR> TR_STATE_PERCENT{13};

// L6: regional distribution; working array of 65 elements, elements 1-40 stored.
// Element of line r (1-10) and territory t (1-4): r + 10 (t - 1).
inline constexpr int L6_SIZE = 65;
inline constexpr int L6_STORED = 40;
inline constexpr int L6_TOTAL_OF = 48;             // total of line r = element r + 48 (49-58)
inline constexpr int L6_FIRST_PERCENT = 61;        // territory percentages 61-64, their sum 65
inline constexpr int L6_PERCENT_SUM = 65;

// EC: statement of changes in equity; 220 elements over four records of 60, 50, 60, 50 slots.
inline constexpr int EC_SIZE = 220;
inline constexpr std::array<int, 4> EC_RECORD_SLOTS = {60, 50, 60, 50};
inline constexpr int EC_TABLE_SIZE = 110;

}  // namespace tlv::model
