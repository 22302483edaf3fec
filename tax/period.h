// The declarant's tax period and the amounts prorated by it. A period of twelve months (a calendar
// year, or any twelve months, 366 days included) takes the whole amount; only a shorter period takes
// the part of its days: r2(amount × days / 365).
#pragma once
#include "runtime/format/format.h"

namespace tlv::tax {

struct Period {
    Date first;   // MPERINI
    Date last;    // MPERFIN
};

// last − first + 1.
long period_days(const Period& p);
// True for a period of twelve months or more: the day after its last day is not before the same day
// of the month twelve months after its first day (the 29th of February moves to the 28th). A period
// without both dates, or ending before it starts, counts as a whole year.
bool whole_year(const Period& p);
// The amount for the period: the whole amount for a whole year, else r2(amount × days / year_days).
double prorated(double amount, const Period& p, int year_days = 365);

}  // namespace tlv::tax
