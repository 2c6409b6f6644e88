#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/page.h"
#include "tests/support/recording_page.h"

namespace text_fitting_test {

namespace {

// Every character is half the size wide: at size 10, 5 points.
TEST(FitText, AlignsByTheWidthOfWhatIsDrawn) {
    struct Case {
        char align;
        bool italic;
        double x;
    };
    // A right-aligned italic text stands in by its lean (0.15 of the size) from the cell's edge.
    for (const Case& c : std::vector<Case>{{'r', false, 155}, {'r', true, 153.5}, {'c', true, 128}, {'l', true, 101},
                                           {0, false, 101}, {'x', true, 101}}) {
        RecordingPage p;
        p.fit_text(100, 50, 96, "12345678", true, 10, c.align, c.italic);  // measures 40
        const auto t = p.texts();
        ASSERT_EQ(t.size(), 1u);
        EXPECT_DOUBLE_EQ(t[0].x, c.x) << c.align;
        EXPECT_DOUBLE_EQ(t[0].y, 50);
        EXPECT_EQ(t[0].text, "12345678");
        EXPECT_TRUE(t[0].bold);
        EXPECT_EQ(t[0].italic, c.italic);
    }
}

// Nothing on paper is cut: a line too wide for its cell is drawn whole at a smaller size, down
// to the least size, and placed by its width at that size.
TEST(FitText, SetsATooWideTextSmallerAndNeverCutsIt) {
    struct Case {
        std::string text;
        double width;
        double size;
    };
    const std::vector<Case> cases = {
        {"abcd", 22, 10},                           // exactly width - 2
        {"abcd", 21.99, 10 * 19.99 / 20},           // 0.01 point narrower: a little smaller
        {"abcdef", 17, kLeastTextSize},             // would need 5 points: the least size
        {"a\xE2\x82\xB9\xE2\x82\xB9" "bc", 22, 8},  // five characters in 20 points
        {"स्टोर", 22, 8},
        {"", 10, 10},
    };
    for (const Case& c : cases) {
        RecordingPage p;
        p.fit_text(0, 0, c.width, c.text, false, 10, 'l', false);
        ASSERT_EQ(p.texts().size(), 1u);
        EXPECT_EQ(p.texts()[0].text, c.text) << c.text << " in " << c.width;
        EXPECT_NEAR(p.texts()[0].size, c.size, 1e-9) << c.text << " in " << c.width;
        EXPECT_EQ(p.texts()[0].text.find(".."), std::string::npos);
    }
    // Placed by its width at the size it is drawn: right-aligned 6 characters at 7.5 points.
    RecordingPage p;
    p.fit_text(0, 0, 24.5, "abcdef", false, 10, 'r', false);
    EXPECT_NEAR(p.texts()[0].size, 7.5, 1e-9);
    EXPECT_NEAR(p.texts()[0].x, 24.5 - 22.5 - 1, 1e-9);
}

// A cell's lines as fit_cell lays them, drawn a step apart at their size: a word too wide for
// the cell at its size is first set smaller.
TEST(DrawCell, DrawsTheLinesAStepApartAtTheirSize) {
    RecordingPage p;
    const CellLines cell = p.fit_cell("Polyoxyethylene sorbitan", 52, true, 9);  // 15 letters in 50 points
    EXPECT_EQ(cell.lines, (std::vector<std::string>{"Polyoxyethylene", "sorbitan"}));
    EXPECT_DOUBLE_EQ(cell.size, 6.5);
    p.draw_cell(10, 100, 52, cell, true, 'l', false, 10);
    const auto t = p.texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_DOUBLE_EQ(t[1].y, 110);
    EXPECT_DOUBLE_EQ(t[0].size, cell.size);
    EXPECT_DOUBLE_EQ(t[0].x, 11);
}

TEST(WrapText, BreaksAtSpacesOnly) {
    struct Case {
        std::string text;
        double width;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"", 100, {}},
        {"    ", 100, {}},
        {"a  b", 15, {"a b"}},
        {"a  b", 14.99, {"a", "b"}},
        {"  one two   three ", 35, {"one two", "three"}},
        {"averyveryverylongword x", 20, {"averyveryverylongword", "x"}},
        // A line break typed into an address starts a new line (CR LF, LF or CR alike); blank
        // lines give no line.
        {"line\nbreak starts a line", 100, {"line", "break starts a line"}},
        {"12 MI Road\r\nJaipur\rRajasthan", 100, {"12 MI Road", "Jaipur", "Rajasthan"}},
        {"one\n\n two three", 22, {"one", "two", "three"}},
        {"\n", 100, {}},
        {"tab\there", 10, {"tab\there"}},
    };
    for (const Case& c : cases) {
        RecordingPage p;
        EXPECT_EQ(p.wrap_text(c.text, c.width, false, 10), c.lines) << c.text;
        EXPECT_TRUE(p.calls.empty());
    }
}

// A number goes over lines with the short word after it (a quantity with its unit, an amount
// with its "Dr"), unless the two together pass the cell: then they part at their blank rather
// than break a word.
TEST(WrapCell, KeepsAQuantityWithItsUnitWhileTheyFit) {
    struct Case {
        std::string text;
        double width;  // 5 points a character at size 10
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"Aged 25 Kg Bag 1 Nos @ 12.50", 47, {"Aged", "25 Kg Bag", "1 Nos @", "12.50"}},
        {"Bag 1 Nos", 52, {"Bag 1 Nos"}},
        {"Sales 1,234.00 Dr", 62, {"Sales", "1,234.00 Dr"}},
        {"Bag 10,00,000 Nos", 52, {"Bag", "10,00,000", "Nos"}},
        {"Plot 14, Mandi Road", 52, {"Plot 14,", "Mandi Road"}},
        {"Rice 1121 Steam Sella", 62, {"Rice", "1121 Steam", "Sella"}},
    };
    for (const Case& c : cases) {
        RecordingPage p;
        EXPECT_EQ(p.wrap_cell(c.text, c.width, false, 10), c.lines) << c.text;
    }
}

TEST(ColumnCells, PlaceTextsInsideTheirColumns) {
    RecordingPage p;
    const std::vector<double> edges = {30, 130, 230};
    const std::vector<InvoiceColumn> columns = {{"Description", "", 100, 'l'}, {"Amount", "", 100, 'r'}};
    const ColumnCells cells{p, edges, columns};
    cells.column_cell(-1, 10, "nothing", false, 8, false, 0);
    cells.column_cell(2, 10, "past the edges", false, 8, false, 0);
    cells.column_cell(1, 10, "12", false, 10, false, 0);    // the column's own 'r'
    cells.column_cell(1, 20, "12", false, 10, true, 'c');   // centred whatever the column says
    cells.column_cell(0, 30, "ab", true, 10, false, 0);
    const auto t = p.texts();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_DOUBLE_EQ(t[0].x, 132 + 96 - 10 - 1);
    EXPECT_DOUBLE_EQ(t[1].x, 132 + (96 - 10) * 0.5);
    EXPECT_TRUE(t[1].italic);
    EXPECT_DOUBLE_EQ(t[2].x, 33);
    EXPECT_TRUE(t[2].bold);

    RecordingPage g;
    grid_cell(g, edges, 1, 40, "9", true, 'l');
    ASSERT_EQ(g.texts().size(), 1u);
    EXPECT_DOUBLE_EQ(g.texts()[0].x, 133);
    EXPECT_DOUBLE_EQ(g.texts()[0].size, 7.6);
    EXPECT_FALSE(g.texts()[0].italic);
}

}  // namespace

}  // namespace text_fitting_test
