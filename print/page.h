#pragma once
// The one drawing surface of every printed document, in points (1/72 inch) from the page's
// top-left corner, y downwards; the y of a text is its baseline. The same document callback
// draws on a printer, into page pictures and into PDF content, so a layout is written once.
#include <functional>
#include <string>
#include <vector>

class Books;

// A cell's lines as Page::fit_cell lays them, and the size they are drawn at.
struct CellLines {
    std::vector<std::string> lines;
    double size = 0;
};

class Page {
public:
    virtual ~Page() = default;
    virtual void begin_page() = 0;
    virtual void end_page() = 0;
    // One line of black text starting at x, baseline y; size in points.
    virtual void text(double x, double y, const std::string& text, bool bold, double size, bool italic) = 0;
    virtual void line(double x1, double y1, double x2, double y2, double width) = 0;
    // Gray 0 (black) to 255 (white).
    virtual void fill_rect(double x, double y, double w, double h, int gray) = 0;
    // Advance width in points; italic text measures as upright text.
    virtual double text_width(const std::string& text, bool bold, double size) = 0;
    // A PNG or JPEG picture (its whole file) fitted into the box.
    virtual void image(double x, double y, double w, double h, const std::string& bytes) = 0;

    // The paper of the print settings ("paper", and "rpt_orient" for reports); nothing when the
    // device has fixed the size.
    void paper_size(Books& books, bool report);
    // One line in a cell of that width, aligned 'l', 'c' or 'r': never cut; a text too wide at its
    // size is drawn whole at a smaller size, but never below kLeastTextSize. A line break inside
    // the text prints as a blank. A text that may be longer than its cell is laid over lines
    // first (fit_cell), so that each line fits at its size.
    void fit_text(double x, double y, double width, const std::string& text, bool bold, double size, char align,
                  bool italic);
    // A figure (an amount, a date, a GSTIN, a voucher or invoice number) in a cell of that width,
    // fitted as fit_text fits a line: a figure is never broken over lines, so a layout gives its
    // figures the room they need at kLeastTextSize.
    void fit_figure(double x, double y, double width, const std::string& text, bool bold, double size, char align,
                    bool italic);
    // The text broken at line breaks, and at spaces into lines that fit the width; a word wider
    // than the width keeps a line of its own, a number keeps the short word after it (a quantity
    // its unit, an amount its "Dr"), and a caption ending in ':' keeps its value on its line
    // (such a line may be wider than the width: draw it with fit_figure).
    std::vector<std::string> wrap_text(const std::string& text, double width, bool bold, double size);
    // The lines a cell of that width needs for fit_text, at the same width, to draw the text
    // whole: wrapped as wrap_text wraps, to the room fit_text leaves, and a word wider than the
    // cell broken between its characters with a hyphen. Nothing is shortened.
    std::vector<std::string> wrap_cell(const std::string& text, double width, bool bold, double size);
    // The lines of a cell and the size to draw them at: a text that fits is one line as it stands;
    // else a word wider than the cell is first set smaller, down to kLeastTextSize, and only a
    // word too wide even then is broken (wrap_cell).
    CellLines fit_cell(const std::string& text, double width, bool bold, double size);
    // Draws a cell's lines (fit_cell) from baseline y, each next `step` below, at their size and
    // placed as fit_text places them.
    void draw_cell(double x, double y, double width, const CellLines& cell, bool bold, char align, bool italic,
                   double step);
    // The size, from `size` down to `least` in steps of a quarter point, at which the text's
    // longest word fits a cell of that width; `least` when none does.
    double word_fit_size(const std::string& text, double width, bool bold, double size, double least);

    double width = 595.28;
    double height = 841.89;
    bool size_fixed = false;
};

// A whole document: begin_page, drawing, end_page for every page. It may run twice for one PDF
// and must draw the same pages each time.
using PageCallback = std::function<void(Page&)>;

// No text on any page is set smaller than this.
inline constexpr double kLeastTextSize = 6;

// The paper sizes in points.
inline constexpr double kA4Long = 841.89, kA4Short = 595.28;
inline constexpr double kA5Long = 595.28, kA5Short = 419.53;
inline constexpr double kLetterLong = 792, kLetterShort = 612;

// One column of an invoice's items table.
struct InvoiceColumn {
    std::string head;
    std::string head2;  // second heading line, may be empty
    double width = 0;
    char align = 'l';
};

// Places texts in the columns of one table whose edges are known (n columns, n + 1 edges).
struct ColumnCells {
    Page& page;
    const std::vector<double>& edges;
    const std::vector<InvoiceColumn>& columns;

    // A negative index draws nothing; align 0 takes the column's own letter.
    void column_cell(int index, double y, const std::string& text, bool bold, double size, bool italic,
                     char align) const;
    // The same for a figure (an amount, a quantity, a rate, a code): never cut (Page::fit_figure).
    void figure_cell(int index, double y, const std::string& text, bool bold, double size) const;
    // The lines a text needs in column `index` (Page::fit_cell at the width column_cell gives it).
    CellLines column_lines(int index, const std::string& text, bool bold, double size) const;
    // Those lines drawn in the column from baseline y, `step` apart, as column_cell draws one.
    void draw_column_lines(int index, double y, const CellLines& lines, bool bold, bool italic, char align,
                           double step) const;
};

// A cell of a bordered grid: 7.6-point upright text inside column `index`, never cut (the grids
// hold figures under short heads).
void grid_cell(Page& page, const std::vector<double>& edges, int index, double y, const std::string& text, bool bold,
               char align);
