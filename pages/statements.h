// The pages of the annual statements, shared by the return view (the current year) and the
// accounts view (the current and the previous year side by side): the balance sheet (captions
// "b "), the profit and loss account and the distribution of the result (captions "pe"), and the
// statement of changes in equity (captions "ec").
//
// One block of captions serves both views: a line of the full return form that the abbreviated
// accounts do not detail is passed over in the accounts view, and the two lines of the abbreviated
// model that the return details elsewhere are passed over in the return view.
#pragma once
#include "model/declarant.h"
#include "model/slots.h"
#include "pages/page.h"
#include "pages/visso.h"

namespace tlv {

// Columns of the figures: one year (totals, details, the balance sheet's grand totals) and two years.
inline constexpr int kOneYearTotal = 52, kOneYearDetail = 49, kOneYearGrand = 51;
inline constexpr int kCurrentTotal = 52, kCurrentDetail = 49, kPreviousTotal = 65, kPreviousDetail = 62;
// The header of the previous year's column in the accounts view.
inline constexpr int kPreviousHeaderCol = 67;
inline constexpr const char* kPreviousHeader = "EJERCI.2018";

// "b ": the balance sheet, 80 captions.
inline constexpr int kBalanceCaptions = 80;
pages::DevicePage balance_lines(const model::Declarant& d, bool two_years);
// "pe" lines 1-78: the profit and loss account.
inline constexpr int kProfitCaptions = 78;
pages::DevicePage profit_lines(const model::Declarant& d, bool two_years);
// "pe" lines 79-94: the distribution of the result (the notes' table of it in two years).
inline constexpr int kDistributionCaptions = 16;
pages::DevicePage distribution_lines(const model::Declarant& d, bool two_years);
// "ec": four groups of 32 captions; one table of one group (the changes in equity of the year
// before in table 1, of the current year in table 2).
inline constexpr int kEquityGroupCaptions = 32;
pages::DevicePage equity_lines(const model::Slots& acambi, int group, int table, bool accounts, ViewTarget target);

// The page routines (false when the user ended the page).
bool VISSO3();
bool VISSO7();
// Pages 10 and 11; in the accounts view (page key "3") both tables of every group.
bool VISSO10();
bool F_VISCAMB(int group, int table);

}  // namespace tlv
