// One-line golden tables: "expression -> exact result", the expression kept as text for the
// failure message.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tlv::test {

template <class T>
struct Golden {
    const char* expr;
    T got;
    T want;
};

#define GOLD(expr, want) {#expr, (expr), (want)}

template <class T>
void check_golden(const std::vector<Golden<T>>& rows) {
    for (const auto& r : rows) EXPECT_EQ(r.got, r.want) << r.expr;
}

using TextRows = std::vector<Golden<std::string>>;
using NumberRows = std::vector<Golden<double>>;

}  // namespace tlv::test
