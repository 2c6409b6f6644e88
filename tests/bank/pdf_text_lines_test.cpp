// Glyph runs grouped into lines and cells.
#include <gtest/gtest.h>

#include "bank/pdf/text_lines.h"

namespace pdf_text_lines_test {

namespace {

// The fields are, in order, left edge, right edge, baseline, font size and text.
pdf::TextRun run(double x0, double x1, double y, double size, const std::string& text) { return {x0, x1, y, size, text}; }

TEST(PdfTextLines, NoRunsNoLines) { EXPECT_TRUE(pdf::lines({}).empty()); }

TEST(PdfTextLines, RowTolerance) {
    struct Case { double size_a, size_b, dy; size_t lines; } cases[] = {
        {2, 2, 0.9, 1}, {2, 2, 1.1, 2}, {10, 20, 3.4, 1}, {10, 20, 3.6, 2}};
    for (const auto& c : cases) {
        auto out = pdf::lines({run(0, 5, 100, c.size_a, "a"), run(50, 55, 100 + c.dy, c.size_b, "b")});
        EXPECT_EQ(out.size(), c.lines) << c.dy;
    }
}

TEST(PdfTextLines, LinesCompareWithTheirFirstRunNotTheLast) {
    // Each run is measured against the line's first run at 100. The run at 103 joins, but 104.5
    // does not, though it is only 1.5 above the run at 103.
    auto out = pdf::lines({run(0, 5, 100, 10, "a"), run(10, 15, 101.5, 10, "b"), run(20, 25, 103, 10, "c"),
                           run(30, 35, 104.5, 10, "d")});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(pdf::line_text(out[0]), "a b c");
    // A line's y is the mean of its runs' baselines.
    EXPECT_DOUBLE_EQ(out[0].y, (100 + 101.5 + 103) / 3);
    EXPECT_EQ(pdf::line_text(out[1]), "d");
}

TEST(PdfTextLines, DuplicatesDroppedAndGlyphsJoinedIntoCells) {
    // A copy of a glyph 0.6 to the right is dropped, while one 1.6 to the right is kept. At the
    // same x, input order is kept, which gives "BA".
    auto dup = pdf::lines({run(50, 57, 100, 10, "A"), run(50.6, 57.6, 100, 10, "A")});
    EXPECT_EQ(pdf::line_text(dup[0]), "A");
    auto kept = pdf::lines({run(50, 57, 100, 10, "A"), run(51.6, 58.6, 100, 10, "A")});
    EXPECT_EQ(pdf::line_text(kept[0]), "AA");
    auto same_x = pdf::lines({run(50, 57, 100, 10, "B"), run(50, 57, 100, 10, "A")});
    EXPECT_EQ(pdf::line_text(same_x[0]), "BA");

    for (double x : {116.9, 116.7}) {
        // Glyphs are sorted by x into "100", spanning 100 to 115. A gap of 1.9 before "x" starts a
        // new cell, but a gap of 1.7 joins it.
        auto out = pdf::lines({run(110, 115, 200, 10, "0"), run(100, 105, 200, 10, "1"), run(105, 110, 200, 10, "0"),
                               run(x, x + 5, 200, 10, "x")});
        ASSERT_EQ(out.size(), 1u);
        const auto& first = out[0].cells[0];
        EXPECT_DOUBLE_EQ(first.x0, 100);
        if (x == 116.9) {
            EXPECT_EQ(pdf::line_text(out[0]), "100 x");
            EXPECT_DOUBLE_EQ(first.x1, 115);
        } else {
            EXPECT_EQ(pdf::line_text(out[0]), "100x");
        }
    }
}

TEST(PdfTextLines, CellKeepsItsFirstGlyphsSizeAndY) {
    auto out = pdf::lines({run(0, 5, 100, 10, "a"), run(5, 10, 102, 12, "b")});
    ASSERT_EQ(out[0].cells.size(), 1u);
    EXPECT_DOUBLE_EQ(out[0].cells[0].size, 10);
    EXPECT_DOUBLE_EQ(out[0].cells[0].y, 100);
    // The cell keeps its first glyph's size and baseline, while the line's y is the mean, (100 +
    // 102) / 2 = 101.
    EXPECT_DOUBLE_EQ(out[0].y, 101);
}

}  // namespace

}  // namespace pdf_text_lines_test
