/*
 * Works out a period's length in days, whether it spans twelve months, and amounts prorated to a
 * shorter period; prorated checks whole_year before dividing.
 */
#include "tax/period.h"

#include "model/slots.h"

namespace tlv::tax {

long period_days(const Period& p) { return p.last.jd - p.first.jd + 1; }

bool whole_year(const Period& p) {
    if (p.first.empty() || p.last.empty() || p.last < p.first) return true;
    int y = 0, m = 0, d = 0;
    p.first.ymd(y, m, d);
    Date anniversary = Date::from_ymd(y + 1, m, d);
    if (anniversary.empty()) anniversary = Date::from_ymd(y + 1, m, d - 1);   // 29 February
    // For example, 2019-01-01 to 2019-12-31 has the anniversary 2020-01-01, and the day after the
    // last day reaches it, so it is a whole year.
    return p.last.jd + 1 >= anniversary.jd;
}

double prorated(double amount, const Period& p, int year_days) {
    if (whole_year(p)) return amount;
    return r2(amount * static_cast<double>(period_days(p)) / year_days);
}

}  // namespace tlv::tax
