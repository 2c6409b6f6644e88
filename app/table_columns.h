#pragma once
// The columns of a table on screen over the width it has, so that no figure is cut: a figure
// column is as wide as its widest figure, totals included; the columns of names and other text
// give way first, down to a floor (they shorten with "…"); a column with nothing in it keeps
// only its head; only then is the table set in the small type, whose figures may be narrowed
// down to 70 %. Past that least size the columns share the width in proportion to what they
// need at it, and figures are drawn narrower still, never cut.
#include <cstddef>
#include <string>
#include <vector>

class Painter;

// What one column holds, in logical pixels without padding: the head in its font, and the
// widest figure and the widest other text in the regular type and in the small type (0: none).
struct ColumnContent {
    int weight = 1;
    int head = 0;
    int figure = 0, figure_small = 0;
    int text = 0, text_small = 0;
    bool empty() const { return figure == 0 && text == 0; }
};

// Where the columns stand: x and width of each (a cell's text keeps `kCellPadding` of it free),
// and whether the rows are set in the small type.
struct TableColumns {
    std::vector<int> x, w;
    bool small = false;
};

// The room a cell leaves between its text and the column's edges, both sides together.
inline constexpr int kCellPadding = 8;

// The columns of a table whose box starts at x and is w wide; its columns keep 10 pixels free
// at either end. With every column's content fitting its share of the width the columns stand
// in proportion to their weights, those short of their widest text taking what the others
// spare beyond theirs.
TableColumns fit_table_columns(const std::vector<ColumnContent>& columns, int x, int w);

// The longest figure and the longest other text of each column, in bytes: a long table is
// measured only at its longest cells, among which its widest are.
struct LongestCells {
    std::vector<size_t> figure, text;
    explicit LongestCells(size_t columns) : figure(columns, 0), text(columns, 0) {}
    void take(const std::vector<std::string>& cells);
};

// Widens what the columns hold to one line's cells, measured in the line's regular font and in
// its small one; with `longest`, only cells about as long as the longest of their kind in their
// column are measured. Blank cells hold nothing.
void measure_cells(Painter& p, std::vector<ColumnContent>& columns, const std::vector<std::string>& cells, int font,
                   int small_font, const LongestCells* longest = nullptr);
