#include "app/table_columns.h"

#include <gtest/gtest.h>

#include "app/painter.h"
#include "platform/recording_canvas.h"

#include <string>
#include <vector>

namespace table_columns_test {

namespace {

// A column whose widest figure and widest other text are given at the regular type; the small
// type is 12 pixels to the regular 14.
ColumnContent column(int weight, int head, int figure, int text) {
    ColumnContent c;
    c.weight = weight;
    c.head = head;
    c.figure = figure;
    c.figure_small = figure * 6 / 7;
    c.text = text;
    c.text_small = text * 6 / 7;
    return c;
}

int total(const TableColumns& t) {
    int s = 0;
    for (int w : t.w) s += w;
    return s;
}

}  // namespace

// A name column and three figure columns over ever narrower widths: proportional while all fit;
// then the name gives way and the figures keep their widest (a column with nothing in it keeps
// its head); then the small type, its figures narrowed at most to 70 %; past that the columns
// share the width by what they need and the type stays small. The columns always fill the box
// and never pass it.
TEST(TableColumns, FiguresKeepTheirWidthAsTheTableNarrows) {
    const std::vector<ColumnContent> columns = {column(6, 60, 0, 300), column(2, 50, 119, 0), column(1, 30, 0, 0),
                                                column(2, 50, 119, 0)};
    struct Case {
        int width;
        bool small;
        bool figures_whole;  // at least the widest figure and the cell's padding
    };
    for (const Case& c : std::vector<Case>{{1200, false, true}, {560, false, true}, {320, true, false},
                                           {250, true, false}}) {
        SCOPED_TRACE(c.width);
        const TableColumns t = fit_table_columns(columns, 0, c.width);
        ASSERT_EQ(t.w.size(), 4u);
        EXPECT_EQ(t.small, c.small);
        EXPECT_LE(total(t), c.width - 20);
        EXPECT_GE(total(t), c.width - 20 - 4);
        EXPECT_EQ(t.x[0], 10);
        for (size_t i = 1; i < 4; ++i) EXPECT_EQ(t.x[i], t.x[i - 1] + t.w[i - 1]);
        for (size_t i : {size_t{1}, size_t{3}}) {
            if (c.figures_whole) {
                EXPECT_GE(t.w[i] - kCellPadding, 119);
            } else if (c.width >= 320) {
                // The small type's figure (102) narrowed to 70 % or less.
                EXPECT_GE(t.w[i] - kCellPadding, 72);
            }
        }
        if (c.width == 1200) {
            // Every column fits its share: in proportion to the weights, 6 : 2 : 1 : 2.
            EXPECT_NEAR(t.w[0], 1180 * 6 / 11, 1);
            EXPECT_NEAR(t.w[2], 1180 / 11, 1);
        }
        if (c.width == 560) {
            // The empty column keeps its head; the name takes what the figures leave.
            EXPECT_LE(t.w[2], 30 + kCellPadding + 1);
            EXPECT_LT(t.w[0], 300);
        }
    }
}

// Two labels that part only at their ends and four figure columns: the label column keeps the
// start that tells them apart, in the regular type while it fits, then in the small type, then
// wrapped over two lines of the small type; where not even that leaves the figures their least,
// the labels give way to the floor and the figures keep their room.
TEST(TableColumns, LabelsKeepWhatTellsThemApartBeforeTheyGiveWay) {
    RecordingCanvas canvas;
    Painter p(canvas, 1.0);
    std::vector<ColumnContent> columns = {column(6, 90, 0, 0), column(2, 50, 119, 0), column(2, 50, 119, 0),
                                          column(2, 50, 119, 0), column(2, 50, 119, 0)};
    const std::vector<std::string> texts = {"9B - Credit / Debit Notes (Registered)",
                                            "9B - Credit / Debit Notes (Unregistered)"};
    for (const std::string& t : texts) measure_cells(p, columns, {t}, 1, 3);
    measure_distinct(p, columns[0], {{texts[0], 1, 3}, {texts[1], 1, 3}});
    // "9B - Credit / Debit Notes (R…": 29 characters of 7 pixels, of 6 in the small type.
    EXPECT_EQ(columns[0].distinct, 29 * 7);
    EXPECT_EQ(columns[0].distinct_small, 29 * 6);
    // Over two lines, "9B - Credit / Debit" and "Notes (Registered)" against "Notes (Unr…": the
    // second lines part at their eighth character.
    const int two = columns[0].distinct_two_lines;
    EXPECT_GT(two, 0);
    EXPECT_LT(two, 29 * 6);
    const int wide = std::max(two, 64 - kCellPadding - 1);
    EXPECT_NE(two_line_label(p, texts[0], two, 3), two_line_label(p, texts[1], two, 3));
    EXPECT_EQ(two_line_label(p, texts[0], two - 3, 3), two_line_label(p, texts[1], two - 3, 3));
    struct Case {
        int width;
        bool small;
        int label_at_least;  // the label column's room for its text
        int two_lines;       // the column whose labels wrap
    };
    // Each figure column's least is its figure narrowed (to 86 % in the regular type, 70 % in the
    // small) and the cell's padding: 112 and 81.
    for (const Case& c : std::vector<Case>{{20 + 4 * 112 + 212, false, 29 * 7, -1},
                                           {20 + 4 * 81 + 183, true, 29 * 6, -1},
                                           {20 + 4 * 81 + wide + kCellPadding + 1, true, two, 0},
                                           {20 + 4 * 81 + 64, true, 64 - kCellPadding - 1, -1}}) {
        SCOPED_TRACE(c.width);
        const TableColumns t = fit_table_columns(columns, 0, c.width);
        EXPECT_EQ(t.small, c.small);
        EXPECT_EQ(t.two_lines, c.two_lines);
        EXPECT_GE(t.w[0] - kCellPadding, c.label_at_least);
        for (size_t i = 1; i < 5; ++i) EXPECT_GE(t.w[i] - kCellPadding, c.small ? 72 : 103);
    }
}

}  // namespace table_columns_test
