/*
 * Tests the process-wide HSN/SAC table. It covers loading tab-separated lines, finding one code,
 * searching by code prefix or description text, judging a code with hsn_check, and listing rates
 * by chapter with hsn_rates. Every call reads the same shared table. hsn_load replaces the whole
 * table, and loading an empty string leaves hsn_loaded false. hsn_check is run twice: first with
 * no list, where only format and kind count, then with kSmallList, where well-formed codes must
 * also be listed.
 */
#include "core/hsn_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hsn_list_test {

namespace {

// The list is one table for the whole process: every test starts from an empty one.
class HsnList : public ::testing::Test {
protected:
    // Clearing in TearDown as well leaves no table behind for whatever runs next in the process.
    void SetUp() override { hsn_load(""); }
    void TearDown() override { hsn_load(""); }
};

// Each line holds a kind letter, a tab, a code, a tab and a description. The list includes
// two-digit chapter entries and 52083110 with an empty description. Searches return entries in
// this order.
const char* const kSmallList =
    "H\t01\tLIVE ANIMALS\n"
    "H\t0101\tLive horses, asses, mules and hinnies\n"
    "H\t01012100\tPure-bred breeding horses\n"
    "H\t1001\tWheat and meslin\n"
    "H\t52083110\t\n"
    "S\t99\tAll services\n"
    "S\t9954\tConstruction services\n"
    "S\t995411\tConstruction of single dwelling buildings\n";

TEST_F(HsnList, CheckMessagesInOrder) {
    struct Case {
        std::string code;
        bool is_service;
        std::string expected;
    };
    // The messages show the order of the checks: empty, then non-digits, then fewer than 4 digits,
    // then 5 or 7 digits, then kind. "995" as a service fails on length before its kind is looked
    // at, and "9954" as goods fails because it starts with 99.
    const std::vector<Case> no_list = {
        {"", false, "HSN/SAC not given"},
        {"", true, "HSN/SAC not given"},
        {"12 34", false, "HSN/SAC has letters or spaces (12 34)"},
        {"12A4", true, "HSN/SAC has letters or spaces (12A4)"},
        {"-123", false, "HSN/SAC has letters or spaces (-123)"},
        {"12", false, "HSN/SAC needs at least 4 digits (12)"},
        {"123", false, "HSN/SAC needs at least 4 digits (123)"},
        {"12345", false, "HSN/SAC has 4, 6 or 8 digits (12345)"},
        {"1234567", false, "HSN/SAC has 4, 6 or 8 digits (1234567)"},
        {"995", true, "HSN/SAC needs at least 4 digits (995)"},
        {"9954", false, "Goods need an HSN code, not SAC 9954"},
        {"1001", true, "A service needs a SAC code (starting 99), not HSN 1001"},
        // With no list every well-formed code passes, 10 and 12 digits included.
        {"1001", false, ""},
        {"9954", true, ""},
        {"12345678", false, ""},
        {"1234567890", false, ""},
        {"123456789012", false, ""},
    };
    ASSERT_FALSE(hsn_loaded());
    for (const Case& c : no_list)
        EXPECT_EQ(hsn_check(c.code, c.is_service), c.expected) << "code '" << c.code << "'";

    hsn_load(kSmallList);
    ASSERT_TRUE(hsn_loaded());
    // Length and kind errors keep their messages once a list is loaded. Only a well-formed code of
    // the right kind, such as 12345678 or 995412, can get the not-in-list message.
    const std::vector<Case> with_list = {
        {"12345", false, "HSN/SAC has 4, 6 or 8 digits (12345)"},
        {"1001", false, ""},
        {"01012100", false, ""},
        {"9954", true, ""},
        {"995411", true, ""},
        {"12345678", false, "12345678 is not in the GST portal's HSN/SAC list"},
        {"1234567890", false, "1234567890 is not in the GST portal's HSN/SAC list"},
        {"995412", true, "995412 is not in the GST portal's HSN/SAC list"},
        // The kind still goes before the list.
        {"9954", false, "Goods need an HSN code, not SAC 9954"},
    };
    for (const Case& c : with_list)
        EXPECT_EQ(hsn_check(c.code, c.is_service), c.expected) << "code '" << c.code << "'";
}

TEST_F(HsnList, RatesByChapter) {
    struct Case {
        std::string code;
        std::vector<double> expected;
    };
    // Only the first two characters decide the list: "7113" and "71131910" match, and "9983"
    // matches "99". A single character, an empty code, a leading space or a letter in those two
    // characters gives an empty list. EXPECT_EQ on vectors also checks order, so {5, 0} and {0, 5}
    // differ.
    const std::vector<Case> cases = {
        {"7113", {3, 0.25, 5, 18}},
        {"71131910", {3, 0.25, 5, 18}},
        {"9983", {18, 5, 0, 40}},
        {"0401", {5, 0}},
        {"00", {5, 0}},
        {"12", {5, 0}},
        {"13", {18, 5}},
        {"14", {5, 0}},
        {"15", {5, 18}},
        {"20", {5, 18}},
        {"21", {5, 18, 40}},
        {"22", {18, 5, 40}},
        {"23", {5, 0}},
        {"24", {40, 18, 5}},
        {"25", {18, 5}},
        {"26", {18, 5}},
        {"27", {18, 5, 40}},
        {"28", {18, 5}},
        {"29", {18, 5}},
        {"30", {5, 0, 18}},
        {"31", {5, 0, 18}},
        {"32", {18, 5}},
        {"47", {18, 5}},
        {"48", {18, 5, 0}},
        {"49", {0, 5, 18}},
        {"50", {5, 18}},
        {"64", {5, 18}},
        {"65", {18, 5}},
        {"70", {18, 5}},
        {"72", {18, 5}},
        {"86", {18, 5}},
        {"87", {18, 5, 40}},
        {"89", {18, 5, 40}},
        {"90", {18, 5}},
        {"92", {18, 5}},
        {"93", {18, 40}},
        {"94", {18, 5}},
        {"95", {18, 5}},
        {"96", {18, 5, 0}},
        {"97", {18, 5}},
        {"98", {18, 5}},
        {"99", {18, 5, 0, 40}},
        {"7", {}},
        {"A1", {}},
        {"1A", {}},
        {"", {}},
        {" 12", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(hsn_rates(c.code), c.expected) << "code '" << c.code << "'";
}

TEST_F(HsnList, LoadSkipsBadLinesAndKeepsFirstOfTwins) {
    // The one-tab line, the line with no tab, the empty-code line and the blank line are dropped.
    // That leaves five entries: 1001, 9954, the X twin of 1001, 3003 and 9955.
    hsn_load("H\t1001\tWheat\r\n"
             "H\t2002\n"                      // one tab only
             "no tabs at all\n"
             "H\t\tempty code\n"
             "\n"
             "S\t9954\tBuilding\twith a tab\n"
             "X\t1001\tWheat again\n"
             "s\t3003\tlower-case kind\n"
             "S\t9955\tlast line without a line feed");
    ASSERT_TRUE(hsn_loaded());

    // hsn_find returns nullptr when no entry has the code.
    const HsnEntry* wheat = hsn_find("1001");
    ASSERT_NE(wheat, nullptr);
    EXPECT_EQ(wheat->kind, 'H');
    // The same line ends in a carriage return and line feed.
    EXPECT_EQ(wheat->description, "Wheat");  // the carriage return is dropped

    EXPECT_EQ(hsn_find("2002"), nullptr);
    EXPECT_EQ(hsn_find(""), nullptr);

    const HsnEntry* building = hsn_find("9954");
    ASSERT_NE(building, nullptr);
    EXPECT_EQ(building->kind, 'S');
    // Only the first two tabs split the line, so later tabs stay in the description.
    EXPECT_EQ(building->description, "Building\twith a tab");

    const HsnEntry* lower = hsn_find("3003");
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->kind, 'H');  // only a capital S marks a service

    const HsnEntry* last = hsn_find("9955");
    ASSERT_NE(last, nullptr);
    // The final line counts even without a closing line feed.
    EXPECT_EQ(last->description, "last line without a line feed");

    // Both twins are in the list, in order; the index points at the first.
    std::vector<HsnEntry> all = hsn_search("", 100);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0].code, "1001");
    EXPECT_EQ(all[2].code, "1001");
    EXPECT_EQ(all[2].kind, 'H');  // any letter but S is goods
    EXPECT_EQ(all[2].description, "Wheat again");

    // Loading again replaces everything.
    hsn_load("H\t5005\tSilk\n");
    EXPECT_EQ(hsn_find("1001"), nullptr);
    EXPECT_NE(hsn_find("5005"), nullptr);
    EXPECT_EQ(hsn_search("", 100).size(), 1u);
    hsn_load("");
    EXPECT_FALSE(hsn_loaded());
    EXPECT_EQ(hsn_find("5005"), nullptr);
}

TEST_F(HsnList, EmptyDescriptionIsKept) {
    hsn_load(kSmallList);
    // A line with a tab after the code but nothing following still makes an entry.
    const HsnEntry* e = hsn_find("52083110");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->description, "");
}

// Reduces results to their codes so an expectation can compare order as well as content.
std::vector<std::string> codes_of(const std::vector<HsnEntry>& entries) {
    std::vector<std::string> out;
    for (const HsnEntry& e : entries) out.push_back(e.code);
    return out;
}

TEST_F(HsnList, SearchByDigitsAndByText) {
    // Before any load, even the empty query finds nothing.
    EXPECT_TRUE(hsn_search("", 10).empty());  // no list, nothing found
    hsn_load(kSmallList);
    using V = std::vector<std::string>;
    // Digits match the start of the code only.
    EXPECT_EQ(codes_of(hsn_search("01", 10)), (V{"01", "0101", "01012100"}));
    EXPECT_EQ(codes_of(hsn_search("0101", 10)), (V{"0101", "01012100"}));
    EXPECT_EQ(codes_of(hsn_search("1001", 10)), (V{"1001"}));
    EXPECT_EQ(codes_of(hsn_search("12", 10)), V{});
    // Three codes start with 99. The maximum keeps the first two in list order.
    EXPECT_EQ(codes_of(hsn_search("99", 2)), (V{"99", "9954"}));
    // Anything else matches the description, ignoring case; digits mixed with text are text.
    EXPECT_EQ(codes_of(hsn_search("HORSES", 10)), (V{"0101", "01012100"}));
    EXPECT_EQ(codes_of(hsn_search("construction", 10)), (V{"9954", "995411"}));
    // "Live" matches both "LIVE ANIMALS" and "Live horses...", and the limit of 1 keeps the
    // earlier one.
    EXPECT_EQ(codes_of(hsn_search("Live", 1)), (V{"01"}));
    // The trailing space makes this a text query, and no description contains "01 ".
    EXPECT_EQ(codes_of(hsn_search("01 ", 10)), V{});
    // The empty query takes every entry, up to the maximum.
    EXPECT_EQ(hsn_search("", 100).size(), 8u);
    EXPECT_EQ(codes_of(hsn_search("", 3)), (V{"01", "0101", "01012100"}));
    // A maximum of 0 returns nothing, for the empty query and for a matching prefix alike.
    EXPECT_TRUE(hsn_search("", 0).empty());
    EXPECT_TRUE(hsn_search("01", 0).empty());
}

}  // namespace

}  // namespace hsn_list_test
