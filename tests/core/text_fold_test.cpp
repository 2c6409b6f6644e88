/*
 * Table-driven tests for text helpers that treat only ASCII specially: trim, lower, name_key, and
 * prefix or substring matching that ignores case. Each case feeds one input and prints it when the
 * expectation fails.
 */
#include "core/text_fold.h"

#include <gtest/gtest.h>

namespace text_fold_test {

namespace {

TEST(TextFold, Trim) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"\t a b \r\n", "a b"}, {"  ", ""}, {"", ""}, {"x", "x"}, {" \n\r\t", ""},
        {"a\tb", "a\tb"}, {"\vx\f", "\vx\f"},  // only space, tab, CR and LF are blanks
    };
    // Inner tabs survive, so only the ends are stripped.
    for (const auto& c : cases) EXPECT_EQ(trim(c.in), c.out) << c.in;
}

// The neighbours of A–Z (@ [ ` {) and digits stay unchanged, and an embedded NUL keeps the length
// at 3.
TEST(TextFold, LowerFoldsAsciiCapitalsOnly) {
    EXPECT_EQ(lower("ABC xyz @[`{ 09"), "abc xyz @[`{ 09");
    // UTF-8 bytes pass unchanged, capitals included: "ÀÉ" and Devanagari.
    EXPECT_EQ(lower("\xC3\x80\xC3\x89 Ab \xE0\xA4\x95"), "\xC3\x80\xC3\x89 ab \xE0\xA4\x95");
    EXPECT_EQ(lower(std::string("A\0B", 3)), std::string("a\0b", 3));
}

// name_key keeps ASCII letters, lowercased, and digits. It drops every other ASCII byte, including
// DEL, so differently punctuated names such as the first two cases share a key.
TEST(TextFold, NameKey) {
    struct Case {
        const char* in;
        const char* key;
    } cases[] = {
        {"M.K. Textiles (Pvt)", "mktextilespvt"},
        {"mk textiles pvt", "mktextilespvt"},
        {"Shop-No.12, Main Rd.", "shopno12mainrd"},
        {"\t\r\n !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~\x7f", ""},
        {"Caf\xC3\xA9 \xC3\x89", "caf\xC3\xA9\xC3\x89"},  // bytes of 0x80 and above are kept as they are
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(name_key(c.in), c.key) << c.in;
}

// An empty part matches any text, including empty text. A part longer than the text never matches,
// and non-ASCII bytes must match exactly.
TEST(TextFold, StartsWithAndContainsIgnoringCase) {
    struct Case {
        const char* text;
        const char* part;
        bool starts, contains;
    } cases[] = {
        {"Sales Account", "sales", true, true},
        {"Sales Account", "ACCOUNT", false, true},
        {"Sales Account", "", true, true},
        {"", "", true, true},
        {"", "a", false, false},
        {"Sal", "Sales", false, false},
        {"Sales", "Sales Account", false, false},
        {"abc", "abd", false, false},
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9", false, true},  // no folding outside ASCII
        {"\xC3\x89t\xC3\xA9", "\xC3\x89T", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(starts_with_ci(c.text, c.part), c.starts) << c.text << " / " << c.part;
        EXPECT_EQ(contains_ci(c.text, c.part), c.contains) << c.text << " / " << c.part;
    }
}

}  // namespace

}  // namespace text_fold_test
