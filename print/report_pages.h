#pragma once
// Any report result on paper, as the screen shows it: heading, parts with their head bands,
// rows and totals, notes, and a footer on every page; the Balance Sheet and Profit & Loss
// print their two sides next to each other.
#include <vector>

#include "print/page.h"

class Books;
struct RPart;
struct RTable;
struct ReportRows;

struct ColumnLayout {
    std::vector<double> x, w;
};

// The part's columns over the width from x, in proportion to their weights.
ColumnLayout column_layout(const RPart& part, double x, double width);
// Draws every page of the table, beginning and ending each. With `rows`, the first part's rows
// come from them, a block at a time (once to size the columns, once to draw), not from the table.
void report_pages(Page& page, Books& books, const RTable& table, const ReportRows* rows = nullptr);
