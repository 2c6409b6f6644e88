#pragma once
// Bordered tables in the style of the FORM GSTR-3B: a bold caption, a head row, a row of column
// numbers and the data rows, every cell wrapped to its column.
#include <string>
#include <vector>

#include "print/page.h"

// The drawing state the form layout shares with its tables, changed in place.
struct Gstr3bState {
    Page& page;
    double y = 46;
    double left = 40, right = 0, width = 0;
    // Set when a table's figures need more than the width holds even at the least size.
    bool cramped = false;
};

// One table; y ends 14 points below its bottom rule. Every cell wraps in its column, and a
// column of figures too narrow for them takes room from the first. A table that does not fit
// continues on a new page under its caption (marked "continued"), head and number rows again.
void gstr3b_table(Gstr3bState& s, const std::string& caption, const std::vector<std::string>& heads,
                  const std::vector<double>& weights, const std::vector<std::vector<std::string>>& rows);
