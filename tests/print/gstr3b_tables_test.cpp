#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/gstr3b_tables.h"
#include "tests/support/recording_page.h"

namespace gstr3b_tables_test {

namespace {

using Call = RecordingPage::Call;

std::vector<double> horizontal_rules(const RecordingPage& p) {
    std::vector<double> ys;
    for (const Call& c : p.calls)
        if (c.op == "line" && c.y == c.y2) ys.push_back(c.y);
    return ys;
}

TEST(Gstr3bTable, RowHeightsNumbersAndAlignment) {
    RecordingPage p;
    Gstr3bState s{p};
    s.right = p.width - 40;
    s.width = p.width - 80;
    s.y = 100;
    gstr3b_table(s, "3.1 Details", {"Nature", "Total", "IGST", "CGST"}, {2, 1, 1, 1},
                 {{"(a) Outward", "100.00", "", ""}, {std::string(300, 'w') + " a b c", "1.00", "", ""}});
    const auto rules = horizontal_rules(p);
    ASSERT_EQ(rules.size(), 5u);
    EXPECT_DOUBLE_EQ(rules[0], 108);       // one caption line of 11, then 3 points up
    EXPECT_DOUBLE_EQ(rules[1], 108 + 14);  // heads
    EXPECT_DOUBLE_EQ(rules[2], 122 + 13);  // numbers: one line is 4 + 9, above their minimum of 12
    EXPECT_DOUBLE_EQ(rules[3], 135 + 13);  // a one-line data row
    EXPECT_GT(rules[4] - rules[3], 13);    // a wrapped cell makes its row taller
    EXPECT_DOUBLE_EQ(s.y, rules[4] + 14);
    bool four = false;
    for (const Call& c : p.texts()) {
        if (c.text == "4") four = true;
        if (c.text == "(a) Outward") { EXPECT_LT(c.x, 50); }  // first column left-aligned
        if (c.text == "100.00") { EXPECT_GT(c.x, 246.0 + 40); }  // others right-aligned (column 246 to 349)
    }
    EXPECT_TRUE(four);
}

TEST(Gstr3bTable, ALongTableContinuesWithItsHeads) {
    RecordingPage p;
    Gstr3bState s{p};
    s.right = p.width - 40;
    s.width = p.width - 80;
    p.begin_page();
    s.y = 780;  // below H - 120: the table starts on a new page
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 120; ++i) rows.push_back({"Row " + std::to_string(i), "1.00"});
    gstr3b_table(s, "4. Eligible ITC", {"Details", "Amount"}, {3, 1}, rows);
    p.end_page();
    int begins = 0, heads = 0;
    for (const Call& c : p.calls) {
        begins += c.op == "begin";
        if (c.op == "text" && c.text == "Details") ++heads;
        if (c.op == "text") { EXPECT_LE(c.y, p.height - 40) << c.text; }
        if (c.op == "line") { EXPECT_LE(std::max(c.y, c.y2), p.height - 40); }
    }
    EXPECT_GE(begins, 3);
    EXPECT_EQ(heads, begins - 1);  // the first page had no table
    int rows_drawn = 0;
    for (const Call& c : p.texts()) rows_drawn += c.text.rfind("Row ", 0) == 0;
    EXPECT_EQ(rows_drawn, 120);
}

}  // namespace

}  // namespace gstr3b_tables_test
