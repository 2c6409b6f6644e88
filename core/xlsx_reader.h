#pragma once
// Reads one sheet of an Excel workbook (.xlsx) as rows of cell texts. The XML parts are
// scanned for the tag and attribute spellings Excel writes; nothing else of the workbook is
// looked at.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/zip_reader.h"

// What a read of a workbook accepts. Past these a read is refused with a message that says
// which: a file or a cell this size comes from a damaged or hostile file, not from a list of
// ledgers, and would otherwise cost minutes and gigabytes.
inline constexpr uintmax_t kXlsxMaxFileBytes = uintmax_t{100} << 20;  // the file as chosen
inline constexpr size_t kXlsxMaxCellChars = 32767;                    // a spreadsheet cell's own limit
inline constexpr size_t kXlsxMaxDataRows = 100000;                    // rows with any text; empty rows are free
inline constexpr const char* kXlsxFileTooLarge = "The workbook is too large to import (over 100 MB)";

// Where a sheet of a workbook being read lives (the writer has its own XlsxSheet).
struct XlsxSheetPart {
    std::string name;  // as the workbook shows it
    std::string path;  // its part inside the archive, such as "xl/worksheets/sheet1.xml"
};

// A cell of a sheet, both counted from 0 (row 0 is sheet row 1, column 0 is A).
struct XlsxCellRef {
    int32_t row = 0;
    int32_t column = 0;
};

// One sheet as read.
struct XlsxSheetData {
    std::string name;    // as the workbook shows it
    size_t sheets = 0;   // how many sheets the workbook has
    std::vector<std::vector<std::string>> rows;  // as xlsx_read gives them
    // Cells holding a formula whose value was never calculated (a program that writes
    // workbooks without calculating them leaves it out): their texts are empty, but the cell
    // is not. In sheet order.
    std::vector<XlsxCellRef> uncalculated;
};

// Column letters of a 1-based column number (1 A, 27 AA, 703 AAA).
std::string xlsx_column_letters(size_t column);

// "Row 7, Opening Balance: a formula without a value - open and save the file in a spreadsheet
// program first", for the sheet row number and the name of the column.
std::string uncalculated_cell_text(int32_t row_number, const std::string& column);

// The sheets in workbook order. Throws "Not an Excel workbook" without xl/workbook.xml, and
// "damaged Excel file" when the list alone would pass kInflateMaxOutput bytes.
std::vector<XlsxSheetPart> xlsx_sheets(const ZipContents& zip);

// The sheet names of a whole .xlsx file, in workbook order.
std::vector<std::string> xlsx_sheet_names(std::string_view file);

// Sheet `index` (0: the first) of a whole .xlsx file: rows[0] is sheet row 1, a row's texts
// start at column A; missing rows and cells are empty. Numbers come as written (or as "%lld" /
// "%.10g" when Excel wrote a fraction or exponent), with the unit of a custom number format
// such as 0 "Kg" appended; a number in a date format reads as its date ("1-Apr-26", with the
// time when the format shows one); booleans read "TRUE" or "FALSE".
// Throws the texts of zip_read and xlsx_sheets, "The workbook has no sheet N" (N counted from
// 1), "The sheet could not be read" (part missing, or references past row 1,048,576 or column
// XFD, or more than kInflateMaxOutput bytes of text), "Cell C7 is longer than ..." or "A text
// of the workbook is longer than ..." (past kXlsxMaxCellChars) and "The sheet has more than
// 100,000 rows ..." (past kXlsxMaxDataRows).
XlsxSheetData xlsx_read_sheet(std::string_view file, int index);
// The rows of xlsx_read_sheet alone.
std::vector<std::vector<std::string>> xlsx_read(std::string_view file, int index);
