#pragma once
// A report table as a whole HTML page and as an Excel 2003 XML (SpreadsheetML) workbook, the
// two table documents of the report export.
#include <string>

#include "core/report_records.h"

// The page with its own style sheet: company, title and subtitle, one table per part, notes.
std::string report_html(const RTable& table, const std::string& company);

// The SpreadsheetML worksheet name of a title: at most 28 bytes cut at a whole character,
// * / : ? [ \ ] and control characters as spaces.
std::string spreadsheet_sheet_name(const std::string& title);

// The workbook (saved as .xls or .xml): one worksheet, amounts as Number cells.
std::string report_spreadsheet(const RTable& table, const std::string& company);
