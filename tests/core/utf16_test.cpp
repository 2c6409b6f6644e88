#include "core/utf16.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace utf16_test {

namespace {

TEST(Utf16, RoundTripsAndReplacesWhatIsNotText) {
    const std::string text = "a\xE2\x82\xB9 \xF0\x9F\x98\x80 z";  // a, rupee sign, an emoji (a surrogate pair)
    const std::u16string wide = utf8_to_utf16(text);
    EXPECT_EQ(wide, (std::u16string{u'a', 0x20B9, u' ', 0xD83D, 0xDE00, u' ', u'z'}));
    EXPECT_EQ(utf16_to_utf8(wide), text);

    struct Case {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"\xFF", {0xFFFD}},                 // not a lead byte
        {"\xE2\x82", {0xFFFD, 0xFFFD}},     // cut short
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},     // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // an encoded surrogate
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_to_utf16(c.in), c.out);
    EXPECT_EQ(utf16_to_utf8(std::u16string{0xD800, u'x'}), "\xEF\xBF\xBDx");  // a lone surrogate
}

TEST(Utf16, ValidUtf8ReplacesOnlyWhatIsNotText) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"\xE2\x82\xB9 \xF0\x9F\x98\x80", "\xE2\x82\xB9 \xF0\x9F\x98\x80"},
        {"Caf\xE9!", "Caf\xEF\xBF\xBD!"},
        {"\xED\xB0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // an encoded lone surrogate
        {"\xF4\x91\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(valid_utf8(in), out) << in;
}

}  // namespace

}  // namespace utf16_test
