#pragma once
// A report table as a whole HTML page, as an Excel 2003 XML (SpreadsheetML) workbook and as CSV,
// the table documents of the report export: each also in the pieces a file is written in a row
// at a time, which in order are the whole document, byte for byte.
#include <memory>
#include <string>

#include "core/report_records.h"

// A table document in the order it is written: its start, then for each part its start, its
// rows one by one and its end, then its own end.
class TableFormat {
public:
    virtual ~TableFormat() = default;
    virtual void start(std::string& out, const RTable& table) const = 0;
    virtual void part_start(std::string& out, const RPart& part) const = 0;
    virtual void row(std::string& out, const RPart& part, const RLine& line) const = 0;
    virtual void part_end(std::string& out, const RPart& part) const = 0;
    virtual void end(std::string& out, const RTable& table) const = 0;
};

// The page with its own style sheet: company, title and subtitle, one table per part, notes.
std::unique_ptr<TableFormat> html_format(const std::string& company);
// The workbook (saved as .xls or .xml): one worksheet, amounts as Number cells.
std::unique_ptr<TableFormat> spreadsheet_format(const std::string& company);
// The CSV file: the UTF-8 byte-order mark, then table_csv's text.
std::unique_ptr<TableFormat> csv_format();

// The whole document of the table, every part's rows as the table holds them.
std::string table_document(const TableFormat& format, const RTable& table);

std::string report_html(const RTable& table, const std::string& company);

// The SpreadsheetML worksheet name of a title: at most 28 bytes cut at a whole character,
// * / : ? [ \ ] and control characters as spaces.
std::string spreadsheet_sheet_name(const std::string& title);

std::string report_spreadsheet(const RTable& table, const std::string& company);
