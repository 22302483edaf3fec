// The page writer: every field takes exactly its width in the record, amounts and numbers carry
// their sign as the filing file wants it, and the device output places only what is not empty.
#include "return/page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/device/device.h"
#include "runtime/platform/platform.h"

using namespace tlv;
using namespace tlv::pages;

namespace {

struct Case {
    const char* what;
    Field field;
    Value value;
    const char* expected;
};

TEST(PageRecord, EveryKindTakesExactlyItsWidth) {
    const Case cases[] = {
        {"amount", amount(17, {}), 1234.56, "00000000000123456"},
        {"negative amount", amount(17, {}), -1234.56, "N0000000000123456"},
        {"zero amount", amount(17, {}), 0.0, "00000000000000000"},
        {"amount rounded to the cent", amount(17, {}), 0.005, "00000000000000001"},
        {"missing amount", amount(17, {}), Value{}, "00000000000000000"},
        {"amount too wide keeps the width", amount(5, {}), 123456.0, "99999"},
        {"number", number(5, {}), 2500.0, "02500"},
        {"negative number", number(5, {}), -25.0, "N0025"},
        {"number from text", number(3, {}), std::string(" 7"), "007"},
        {"text trimmed and padded", text(8, {}), std::string("  ABC  "), "ABC     "},
        {"text cut", text(3, {}), std::string("ABCDEF"), "ABC"},
        {"empty text", text(4, {}), Value{}, "    "},
        {"date", date(8, {}), Date::from_ymd(2019, 12, 31), "31122019"},
        {"date year first", date(8, {}, "yyyymmdd"), Date::from_ymd(2019, 1, 2), "20190102"},
        {"empty date", date(8, {}), Date{}, "        "},
        {"constant", constant("<AUX>"), Value{}, "<AUX>"},
        {"constant padded", constant("X", 3), Value{}, "X  "},
        {"zeros", zeros(4), Value{}, "0000"},
        {"blanks", blanks(3), Value{}, "   "},
    };
    for (const Case& c : cases) {
        const std::string got = record_text(c.field, c.value);
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_EQ(static_cast<int>(got.size()), c.field.width) << c.what;
    }
}

TEST(PageRecord, APageAppendsItsFieldsAtTheRunningColumnThroughTheTextFilter) {
    double base = -10.5;
    const std::vector<Field> page = {constant("<P>"), text(4, [] { return Value{std::string("ab")}; }),
                                     amount(6, [&base] { return Value{base}; }), blanks(2)};
    std::string record = "HEAD";
    write_record(page, record, [](const std::string& s) {
        std::string u = s;
        for (char& ch : u) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
        return u;
    });
    EXPECT_EQ(record, "HEAD<P>AB  N01050  ");
    EXPECT_EQ(record_width(page), 15);
}

TEST(PageAmounts, TheWiderPictureTakesOverBeyondTheNarrowOne) {
    EXPECT_EQ(page_amount(99999999.99), "99,999,999.99");
    EXPECT_EQ(page_amount(100000000.00), "100000,000.00");
    EXPECT_EQ(page_amount(-9999999.99), "-9,999,999.99");
    EXPECT_EQ(page_amount(-10000000.00), "-10000,000.00");
}

TEST(PageDevice, OnlyPlacedFieldsWithSomethingToShowAreWritten) {
    namespace fs = std::filesystem;
    char templ[] = "/tmp/tlv-page-XXXXXX";
    const fs::path root = ::mkdtemp(templ);
    fs::create_directories(root / "PROG");
    platform::set_program_dir((root / "PROG").string());
    ASSERT_TRUE(SET_PRINTER_TO("OUT.TXT"));
    SET_DEVICE(OutDevice::Printer);
    SETPRC(0, 0);
    const std::vector<Field> page = {
        amount(17, [] { return Value{1234.5}; }, 0, 5),
        amount(17, [] { return Value{0.0}; }, 1, 5),           // zero: nothing
        text(10, [] { return Value{std::string("   ")}; }, 1, 20),   // blank: nothing
        text(10, [] { return Value{std::string("NOMBRE")}; }, 2, 3),
        amount(17, [] { return Value{9.0}; }),                 // not placed: record only
    };
    write_device(page, 0);
    SET_PRINTER_TO("");
    SET_DEVICE(OutDevice::Screen);
    std::ifstream in(root / "PROG" / "OUT.TXT", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // The amount fills its 13-character picture from column 5.
    EXPECT_EQ(ss.str(), "          1,234.50\r\n\r\n   NOMBRE");
    fs::remove_all(root);
}

}  // namespace
