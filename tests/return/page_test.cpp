// The page writer: every field takes exactly its width in the record, amounts and numbers carry
// their sign as the filing file wants it, and the device output places only what is not empty.
#include "pages/page.h"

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

// ---------------------------------------------------------------- device pages, line by line

namespace {

// Records what the walker asks of the output primitive.
struct Recorder : LineOutput {
    bool in_file = false;
    int end_at_pause = -1;   // the pause (0-based) at which the user ends the page
    std::vector<std::string> calls;
    int pauses = 0;
    void put(int labels, int advance, int col, const Value& v, int from, int length) override {
        std::string s = "put " + std::to_string(labels) + " " + std::to_string(advance) + " " + std::to_string(col) + " [" +
                         device_text(v) + "]";
        if (from > 0) s += " part " + std::to_string(from) + "+" + std::to_string(length);
        calls.push_back(s);
    }
    bool pause() override {
        calls.push_back("pause");
        return pauses++ == end_at_pause;
    }
    void pass(int labels, int rows) override { calls.push_back("pass " + std::to_string(labels) + " " + std::to_string(rows)); }
    bool file() const override { return in_file; }
};

Line line_of(std::vector<Field> f, bool pause = false, int labels = 1) {
    Line l;
    l.fields = std::move(f);
    l.pause = pause;
    l.labels = labels;
    return l;
}

}  // namespace

TEST(PageLines, EachLineTakesItsCaptionsAndWritesOnlyTheFiguresThatShow) {
    Recorder r;
    const DevicePage page = {Block{{line_of({amount_at(53, 1234.5), amount_at(66, 0.0), text_at(10, "   ")}),
                                    line_of({total_at(66, 0.0)}, true, 3), line_of({})},
                                   {},
                                   true}};
    EXPECT_TRUE(write_lines(page, r));
    const std::vector<std::string> expected = {
        "put 1 1 53 [     1,234.50]",   // the zero amount and the blank text write nothing
        "put 3 1 66 [            0]",   // a total shows its zero; two captions passed over with it
        "pause",
        "put 1 1 0 []",                 // a caption alone
        "pause",                        // the page ends with its last screenful
    };
    EXPECT_EQ(r.calls, expected);
}

TEST(PageLines, ABlockPassedOverKeepsItsPlaceOnPaperOnlyWhenItIsPartOfTheForm) {
    Recorder r;
    const DevicePage page = {
        Block{{line_of({text_at(2, "A")})}, {}, true},
        Block{{line_of({}), line_of({}, false, 2), line_of({}, true)}, [] { return false; }, true},    // missing data
        Block{{line_of({})}, [] { return false; }, false},                                             // another wording
        Block{{line_of({text_at(2, "B")}, true)}, {}, true},
    };
    EXPECT_TRUE(write_lines(page, r));
    const std::vector<std::string> expected = {
        "put 1 1 2 [A]",
        "pass 4 3",   // four captions consumed, three rows left blank on paper
        "pause",      // its pause still ends the screenful written before it
        "pass 1 0",
        "put 1 1 2 [B]",
        "pause",
    };
    EXPECT_EQ(r.calls, expected);
}

TEST(PageLines, AScreenfulIsNeverEndedTwiceAndTheUserEndsThePageAtAPause) {
    Recorder quiet;
    const DevicePage skipped_first = {Block{{line_of({}, true)}, [] { return false; }, true}, Block{{line_of({})}, {}, true}};
    EXPECT_TRUE(write_lines(skipped_first, quiet));
    EXPECT_EQ(quiet.calls, (std::vector<std::string>{"pass 1 1", "put 1 1 0 []", "pause"}));   // no empty screenful

    Recorder ending;
    ending.end_at_pause = 0;
    const DevicePage two = {Block{{line_of({}, true), line_of({}, true)}, {}, true}};
    EXPECT_FALSE(write_lines(two, ending));
    EXPECT_EQ(ending.calls, (std::vector<std::string>{"put 1 1 0 []", "pause"}));
}

TEST(PageLines, InAPrintFileTheCaptionIsWrittenInThePartsBetweenTheFigures) {
    Recorder r;
    r.in_file = true;
    const DevicePage page = {Block{{line_of({amount_at(69, 5.0), text_at(2, "AB"), amount_at(53, 0.0), amount_at(30, 7.0)}),
                                    line_of({})},
                                   {},
                                   true}};
    EXPECT_TRUE(write_lines(page, r));
    const std::vector<std::string> expected = {
        "put 1 1 2 [AB] part 1+1",              // the caption before the first figure
        "put 0 0 30 [         7.00] part 4+26", // between "AB" and the amount at 30
        "put 0 0 66 [         5.00] part 43+23",// an amount beyond column 66 is written at 66 (and the
                                                // caption has nothing left after it)
        "put 1 1 0 [] part 1+78",               // a caption alone, whole
        "pause",
    };
    EXPECT_EQ(r.calls, expected);
}
