// STR, PADL, PADR, ALLTRIM, ROUND and VAL.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iomanip>
#include <limits>

#include "runtime/format/format.h"
#include "runtime/format/trim.h"
#include "tests/runtime/format/golden.h"

namespace tlv {
namespace {

using test::check_golden;
using test::NumberRows;
using test::TextRows;

TEST(Str, GoldenTable) {
    const double inf = std::numeric_limits<double>::infinity();
    check_golden(TextRows{
        // Rounding half away from zero, minus sign, overflow.
        GOLD(STR(-0.004, 5, 2), " 0.00"),
        GOLD(STR(123456, 5), "*****"),
        GOLD(STR(2.5, 2), " 3"),
        GOLD(STR(-2.5, 2), "-3"),
        GOLD(STR(7, 3), "  7"),
        GOLD(STR(-7, 3), " -7"),
        GOLD(STR(1234.5, 10, 2), "   1234.50"),
        GOLD(STR(-123456.78, 11, 2), " -123456.78"),
        GOLD(STR(0.5, 1), "1"),
        GOLD(STR(0.4999, 1), "0"),
        GOLD(STR(-0.5, 2), "-1"),
        GOLD(STR(-0.4, 2), " 0"),
        GOLD(STR(0.25, 4, 2), "0.25"),
        GOLD(STR(0.005, 5, 2), " 0.01"),
        GOLD(STR(-0.005, 5, 2), "-0.01"),
        GOLD(STR(0.05, 4, 1), " 0.1"),
        GOLD(STR(12.3, 6, 3), "12.300"),
        // The decimal expansion decides, not the binary value just below the half.
        GOLD(STR(2.675, 5, 2), " 2.68"),
        GOLD(STR(1.005, 5, 2), " 1.01"),
        GOLD(STR(0.125, 5, 2), " 0.13"),
        GOLD(STR(-0.125, 5, 2), "-0.13"),
        GOLD(STR(1.0049999, 5, 2), " 1.00"),
        GOLD(STR(0.565, 4, 2), "0.57"),
        GOLD(STR(-0.565, 5, 2), "-0.57"),
        GOLD(STR(0.56499999999999, 4, 2), "0.56"),
        // A carry that adds a digit, and the carry that no longer fits.
        GOLD(STR(9.995, 5, 2), "10.00"),
        GOLD(STR(99.995, 5, 2), "*****"),
        GOLD(STR(-9.5, 2), "**"),
        GOLD(STR(-9.4, 2), "-9"),
        GOLD(STR(999.995, 6, 2), "******"),
        // Default width 10, and a width below 1 means 10.
        GOLD(STR(1234.5), "      1235"),
        GOLD(STR(42, 0), "        42"),
        GOLD(STR(42, -3, 1), "      42.0"),
        GOLD(STR(12345678901.0), "**********"),
        // Decimals wider than the width.
        GOLD(STR(1.5, 3, 2), "***"),
        // Negative zero.
        GOLD(STR(-0.0, 5, 2), " 0.00"),
        GOLD(STR(-0.0), "         0"),
        GOLD(STR(-1e-300, 4, 1), " 0.0"),
        // At most 16 significant digits: the rest reads as zeros.
        GOLD(STR(0.1, 20, 18), "0.100000000000000000"),
        GOLD(STR(0.1 + 0.2, 19, 17), "0.30000000000000000"),
        GOLD(STR(1.0000000000000002, 18, 16), "1.0000000000000000"),
        GOLD(STR(1234567890123456789.0, 20), " 1234567890123457000"),
        GOLD(STR(1e15 + 0.25, 19, 2), "1000000000000000.00"),
        GOLD(STR(999999999999999.9, 18, 2), "999999999999999.90"),
        GOLD(STR(123456789.12345678, 20, 9), " 123456789.123456800"),
        // Nothing a number can hold breaks the width.
        GOLD(STR(1e300, 10), "**********"),
        GOLD(STR(1e-300, 5, 2), " 0.00"),
        GOLD(STR(inf, 5), "*****"),
        GOLD(STR(-inf, 5), "*****"),
        GOLD(STR(std::nan(""), 3), "***"),
    });
}

TEST(Str, HalvesOfAmountsRoundAwayFromZeroLikeRound) {
    // Every half cent written as a double (stored just above or just below the half) shows
    // rounded away from zero, the same as ROUND gives it.
    auto check = [](long k) {
        double x = (2.0 * k + 1) / 200.0;  // k/100 + 0.005
        double up = (k + 1) / 100.0;
        ASSERT_EQ(STR(x, 15, 2), STR(up, 15, 2)) << k << ".5 cents";
        ASSERT_EQ(STR(-x, 15, 2), STR(-up, 15, 2)) << "-" << k << ".5 cents";
        ASSERT_EQ(VAL(STR(x, 15, 2)), ROUND(x, 2)) << k << ".5 cents";
    };
    for (long k = 0; k < 2000000 && !HasFatalFailure(); k += 7) check(k);
    // The largest amounts a page shows, up to 99,999,999.995.
    for (long k = 9999000000; k < 10000000000 && !HasFatalFailure(); k += 997) check(k);
}

TEST(Str, AgreesWithPrintfAwayFromHalves) {
    // Where the value is clearly not at a half of the last place shown, there is only one right
    // answer, and the C library's correctly rounded "%*.*f" gives it.
    std::uint64_t s = 12345;
    auto next = [&s] {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return s >> 11;  // 53 bits
    };
    char want[64];
    for (int i = 0; i < 200000; ++i) {
        const int decimals = static_cast<int>(next() % 5);
        const double magnitude = std::pow(10.0, static_cast<double>(next() % 13) - 3);  // 1e-3..1e9
        double x = static_cast<double>(next()) / 0x1p53 * magnitude;
        if (next() % 3 == 0) x = -x;
        const double y = std::fabs(x) * std::pow(10.0, decimals);
        if (std::fabs(y - std::floor(y) - 0.5) < 1e-9) continue;
        std::snprintf(want, sizeof want, "%*.*f", 20, decimals, x);
        std::string w = want;
        if (w.find_first_of("123456789") == std::string::npos) {  // a negative rounding to zero
            const size_t minus = w.find('-');
            if (minus != std::string::npos) w[minus] = ' ';
        }
        ASSERT_EQ(STR(x, 20, decimals), w) << std::setprecision(17) << x << ", " << decimals;
    }
}

TEST(Str, AppendGivesTheSameTextIntoAReusedBuffer) {
    std::string buf = "A:";
    STR_APPEND(buf, -1234.5, 10, 2);
    buf += '|';
    STR_APPEND(buf, 123456, 5);
    EXPECT_EQ(buf, "A:  -1234.50|*****");
}

TEST(Pad, GoldenTable) {
    check_golden(TextRows{
        GOLD(PADL("123456", 3, '0'), "123"),
        GOLD(PADL("7", 3, '0'), "007"),
        GOLD(PADR("ABCDEF", 4), "ABCD"),
        GOLD(PADR("AB", 5), "AB   "),
        GOLD(PADL("AB", 5), "   AB"),
        GOLD(PADL("abc", 3), "abc"),
        GOLD(PADR("abc", 3), "abc"),
        GOLD(PADL("", 2), "  "),
        GOLD(PADR("", 2, '*'), "**"),
        GOLD(PADL("abc", 0), ""),
        GOLD(PADR("abc", -1), ""),
        GOLD(PADL("\xA4o", 3, '.'), ".\xA4o"),   // code page 850 bytes pass unchanged
        GOLD(PADR("a\xA4", 1), "a"),
    });
}

// Only blanks are removed, at the ends; blanks inside and other bytes (a tab, code page 850) stay.
TEST(Trim, GoldenTable) {
    check_golden(TextRows{
        GOLD(ALLTRIM("  AB C  "), "AB C"),
        GOLD(RTRIM("  AB C  "), "  AB C"),
        GOLD(LTRIM("  AB C  "), "AB C  "),
        GOLD(ALLTRIM("ABC"), "ABC"),
        GOLD(ALLTRIM("    "), ""),
        GOLD(RTRIM("    "), ""),
        GOLD(LTRIM("    "), ""),
        GOLD(ALLTRIM(""), ""),
        GOLD(ALLTRIM("\tA\t"), "\tA\t"),
        GOLD(RTRIM("\xA4 "), "\xA4"),
    });
}

TEST(Round, GoldenTable) {
    check_golden(NumberRows{
        GOLD(ROUND(2.675, 2), 2.68),
        GOLD(ROUND(1.005, 2), 1.01),
        GOLD(ROUND(-2.5, 0), -3.0),
        GOLD(ROUND(0.125, 2), 0.13),
        GOLD(ROUND(0, 2), 0.0),
        GOLD(ROUND(-1.005, 2), -1.01),
        GOLD(ROUND(-2.675, 2), -2.68),
        GOLD(ROUND(2.5, 0), 3.0),
        GOLD(ROUND(2.4999, 0), 2.0),
        GOLD(ROUND(-2.4999, 0), -2.0),
        GOLD(ROUND(1234.5678, 2), 1234.57),
        GOLD(ROUND(1234.5678, 0), 1235.0),
        GOLD(ROUND(0.1 + 0.2, 2), 0.3),
        GOLD(ROUND(99999999.995, 2), 100000000.0),
        GOLD(ROUND(-0.004, 2), 0.0),
        GOLD(ROUND(123.456, 4), 123.456),
    });
    // A value that rounds to zero is a plain zero, never a negative zero.
    EXPECT_FALSE(std::signbit(ROUND(-0.004, 2)));
    EXPECT_FALSE(std::signbit(ROUND(-0.0, 2)));
    EXPECT_TRUE(std::isnan(ROUND(std::nan(""), 2)));
}

TEST(Round, AmountsAlreadyInCentsComeBackUnchanged) {
    // The result is the double nearest the rounded decimal value, so rounding is idempotent and
    // agrees with a literal of that amount.
    for (long k = -3000000; k <= 3000000; k += 3) {
        double x = k / 100.0;
        ASSERT_EQ(ROUND(x, 2), x) << k << " cents";
    }
    for (long k = 99999990000; k <= 99999999999; k += 997) {  // the largest page amounts
        double x = k / 100.0;
        ASSERT_EQ(ROUND(x, 2), x) << k << " cents";
    }
}

TEST(Round, EveryHalfCentGoesAwayFromZero) {
    for (long k = 0; k < 3000000; k += 3) {
        double x = (2.0 * k + 1) / 200.0;  // k/100 + 0.005, stored above or below the half
        ASSERT_EQ(ROUND(x, 2), (k + 1) / 100.0) << k << ".5 cents";
        ASSERT_EQ(ROUND(-x, 2), -(k + 1) / 100.0) << "-" << k << ".5 cents";
    }
}

TEST(Val, GoldenTable) {
    check_golden(NumberRows{
        GOLD(VAL("123.45"), 123.45),
        GOLD(VAL("   123.45"), 123.45),
        GOLD(VAL("  -12.5abc"), -12.5),
        GOLD(VAL("+7"), 7.0),
        GOLD(VAL("-.5"), -0.5),
        GOLD(VAL(".5"), 0.5),
        GOLD(VAL("5."), 5.0),
        GOLD(VAL("  007"), 7.0),
        GOLD(VAL("1.2.3"), 1.2),
        GOLD(VAL("12 34"), 12.0),
        GOLD(VAL("1,234.50"), 1.0),
        GOLD(VAL("1e5"), 1.0),
        GOLD(VAL("0.1"), 0.1),
        GOLD(VAL("99999999999.99"), 99999999999.99),
        GOLD(VAL("20191231"), 20191231.0),
        // No digits at all: 0.
        GOLD(VAL(""), 0.0),
        GOLD(VAL("        "), 0.0),
        GOLD(VAL("abc"), 0.0),
        GOLD(VAL("-"), 0.0),
        GOLD(VAL("."), 0.0),
        GOLD(VAL("- 5"), 0.0),
        GOLD(VAL("--5"), 0.0),
    });
    EXPECT_FALSE(std::signbit(VAL("-0.00")));
}

TEST(Val, ReadsBackWhatStrWrote) {
    for (long k = -2000000; k <= 2000000; k += 13) {
        double x = k / 100.0 + 0.0031;
        ASSERT_EQ(VAL(STR(x, 16, 2)), ROUND(x, 2)) << x;
    }
}

}  // namespace
}  // namespace tlv
