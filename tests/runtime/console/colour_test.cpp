#include "runtime/console/colour.h"

#include <gtest/gtest.h>

#include "runtime/console/screen.h"

namespace tlv {
namespace {

TEST(ColourSetting, ParsesSettings) {
    using A = std::array<unsigned char, 5>;
    struct Case {
        const char* text;
        A attr;
    };
    const A defaults{0x07, 0x70, 0x00, 0x00, 0x70};
    const Case cases[] = {
        {"", defaults},
        {"N/W,GR+/B+,,,W/B", {0x70, 0x9E, 0x00, 0x00, 0x17}},  // bright yellow on bright blue
        {"B/W,GR+/B+,,,W/B", {0x71, 0x9E, 0x00, 0x00, 0x17}},
        {"R/W,GR+/B+,,,W/R", {0x74, 0x9E, 0x00, 0x00, 0x47}},
        {"gr+/b+", {0x9E, 0x70, 0x00, 0x00, 0x70}},            // case does not matter
        {" W / B ", {0x17, 0x70, 0x00, 0x00, 0x70}},           // blanks ignored
        {"W+/N", {0x0F, 0x70, 0x00, 0x00, 0x70}},
        {"BG/RB", {0x53, 0x70, 0x00, 0x00, 0x70}},
        {"GB/BR", {0x53, 0x70, 0x00, 0x00, 0x70}},             // letters in any order
        {"W", {0x07, 0x70, 0x00, 0x00, 0x70}},                 // missing background is black
        {"/B", {0x10, 0x70, 0x00, 0x00, 0x70}},                // missing foreground is black
        {",N/BG", {0x07, 0x30, 0x00, 0x00, 0x70}},             // empty pair keeps the default
        {"X/Y,W/B", {0x07, 0x17, 0x00, 0x00, 0x70}},           // a bad pair keeps the default
        {"NB/W,W/B/R", defaults},
        {"W*/B", {0x97, 0x70, 0x00, 0x00, 0x70}},              // "*" is a bright background
        {"N/N,N/N,W/W,W/W,N/N,R/R", {0x00, 0x00, 0x77, 0x77, 0x00}},  // a sixth pair is ignored
        {"+/W", defaults},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_colour_setting(c.text).attr, c.attr) << c.text;
}

TEST(ColourSetting, CanonicalTextParsesBackForEveryAttribute) {
    for (int a = 0; a < 256; ++a) {
        const auto attr = static_cast<unsigned char>(a);
        EXPECT_EQ(parse_colour_pair(colour_pair_text(attr)), attr) << colour_pair_text(attr);
    }
    EXPECT_EQ(colour_pair_text(0x9E), "GR+/B+");
    EXPECT_EQ(default_colours().text(), "W/N,N/W,N/N,N/N,N/W");
}

TEST(ColourSetting, SetColourReturnsThePreviousSettingWhichRestoresIt) {
    Screen s;
    EXPECT_EQ(s.set_colour("N/W,GR+/B+,,,W/B"), "W/N,N/W,N/N,N/N,N/W");
    const std::string saved = s.set_colour("B/W,GR+/B+,,,W/B");
    EXPECT_EQ(saved, "N/W,GR+/B+,N/N,N/N,W/B");
    s.set_colour(saved);
    EXPECT_EQ(s.colours(), parse_colour_setting("N/W,GR+/B+,,,W/B"));
    s.set_colour("");
    EXPECT_EQ(s.colours(), default_colours());
}

}  // namespace
}  // namespace tlv
