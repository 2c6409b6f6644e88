#pragma once
// The columns of a table on screen over the width it has, so that no figure is cut: a figure
// column is as wide as its widest figure, totals included, and its head shows whole; the
// columns of names and other text give way first, down to a floor (they shorten with "…") that
// still tells the rows' labels apart; a column with nothing in it keeps only its head; only then
// is the table set in the small type, whose figures may be narrowed down to 70 %. Where the
// labels cannot be told apart even so, they wrap over two lines in the small type, and only
// where that does not tell them apart either do they give way to their floor. Past that least size
// the columns share the width in proportion to what they need at it, and figures are drawn
// narrower still, never cut.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/canvas.h"

class Painter;

// What one column holds, in logical pixels without padding: the head in its font, the widest
// figure and the widest other text, and the room its labels need to be told apart once
// shortened, in the regular type and in the small type (0: none).
struct ColumnContent {
    int weight = 1;
    int head = 0;
    int head_two_lines = 0;  // the head's wider line where it may wrap over two; 0: it stays on one
    int figure = 0, figure_small = 0;
    int text = 0, text_small = 0;
    int distinct = 0, distinct_small = 0;
    int distinct_two_lines = 0;  // in the small type, wrapped over two lines
    bool empty() const { return figure == 0 && text == 0; }
};

// Where the columns stand: x and width of each (a cell's text keeps `kCellPadding` of it free),
// and whether the rows are set in the small type.
struct TableColumns {
    std::vector<int> x, w;
    bool small = false;
    int two_lines = -1;  // the column whose labels wrap over two lines (in the small type); -1 none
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

// A label of a table's rows, with the font its line is set in, regular and small.
struct LabelCell {
    std::string_view text;
    int font = 0, small_font = 2;
};

// Widens what the column holds to the room its labels need to be told apart once shortened:
// each label's start up to the first character where it parts from every other label, with the
// "…" after it (the whole label when that is shorter); and wrapped over two lines in the small
// type, the least width at which each reads otherwise than the labels beside it. Labels alike
// to the letter need nothing.
void measure_distinct(Painter& p, ColumnContent& column, std::vector<LabelCell> labels);

// The width of the wider line of the text split over two lines where that is least; the whole
// text's width when it is one word.
int two_line_width(Painter& p, std::string_view text, int font);

// A label wrapped over two lines in a column w wide, as it is drawn there: its indent and the
// words that fit on the first line, the rest on the second, each cut with "…" where it does not
// fit; the second empty when the label fits on one.
std::pair<std::string, std::string> two_line_label(Painter& p, std::string_view text, int w, int font);

// A cell that runs a name into its figures (an item with its quantity, rate and value), the
// figures starting at byte `figures_at`: measured as a figure, the figures whole after the
// least of the name, and as text, all of it.
void measure_named_figures(Painter& p, ColumnContent& column, std::string_view cell, size_t figures_at, int font,
                           int small_font);
// Draws such a cell left in its box: whole where it fits (narrowed as text is); otherwise the
// figures whole at the end and the name shortened before them, down to its least.
void draw_named_figures(Painter& p, int x, int y, int w, int h, std::string_view cell, size_t figures_at, Rgba ink,
                        int font);
