// Helpers for the tables of cases over the tax computations.
#pragma once
#include <initializer_list>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tax/period.h"
#include "model/slots.h"

namespace tlv::tax::testing {

using namespace model;

// A record of n slots holding the given (slot, amount) pairs, zeros elsewhere.
inline Slots record(int n, std::initializer_list<std::pair<int, double>> values = {}) {
    Slots s(static_cast<std::size_t>(n), 0.0);
    for (const auto& [k, v] : values) at(s, k) = v;
    return s;
}

inline Date day(int y, int m, int d) { return Date::from_ymd(y, m, d); }
inline Period year2019() { return {day(2019, 1, 1), day(2019, 12, 31)}; }
// The first half of 2019: 181 days.
inline Period half2019() { return {day(2019, 1, 1), day(2019, 6, 30)}; }
// Twelve months of 366 days.
inline Period leap_twelve_months() { return {day(2019, 3, 1), day(2020, 2, 29)}; }

// Every (slot, amount) pair expected of a record, each reported on its own.
inline void expect_slots(const Slots& s, std::initializer_list<std::pair<int, double>> expected,
                         const std::string& what = "") {
    for (const auto& [k, v] : expected) EXPECT_DOUBLE_EQ(at(s, k), v) << what << " slot " << k;
}

}  // namespace tlv::tax::testing
