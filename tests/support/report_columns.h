#pragma once
// One column of a report part's rows, for comparing against a list of expected texts.
#include <string>
#include <vector>

#include "core/report_records.h"

// The cell of every row at that position; "<none>" for a row too short to have it.
inline std::vector<std::string> column(const RPart& part, size_t cell) {
    std::vector<std::string> out;
    for (const RLine& l : part.rows) out.push_back(cell < l.cells.size() ? l.cells[cell] : "<none>");
    return out;
}
