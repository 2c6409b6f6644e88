#pragma once
// The rows of a report table as HTML and as Excel 2003 XML (SpreadsheetML) rows; the export
// writer adds the document's head, styles and table heads around them.
#include <optional>
#include <string>

#include "core/report_records.h"

// One "<tr>" row: cells trimmed and escaped, the first indented four "&nbsp;" a level, a
// column whose alignment letter in `align` is 'r' classed "r".
void html_row(std::string& out, const std::string& align, const RLine& line, const std::string& tr_attributes);

// The amount a cell text holds, in plain decimal ("(-)1,000.50" -> "-1000.5"), or nothing
// when the text is not an amount: commas are skipped, exactly one point is required
// ("12", "1.2.3" and "1,234.50 Dr" stay text).
std::optional<std::string> amount_cell_value(const std::string& cell);

// One "<Row>": the first cell text indented two spaces a level, every other cell a Number
// (style "n", "nb" when bold) when it holds an amount, else text (style "b" when bold).
void spreadsheet_row(std::string& out, const RLine& line, bool bold, int level);
