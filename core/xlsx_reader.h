#pragma once
// Reads one sheet of an Excel workbook (.xlsx) as rows of cell texts. The XML parts are
// scanned for the tag and attribute spellings Excel writes; nothing else of the workbook is
// looked at.
#include <string>
#include <string_view>
#include <vector>

#include "core/zip_reader.h"

// Where a sheet of a workbook being read lives (the writer has its own XlsxSheet).
struct XlsxSheetPart {
    std::string name;  // as the workbook shows it
    std::string path;  // its part inside the archive, such as "xl/worksheets/sheet1.xml"
};

// The sheets in workbook order. Throws "Not an Excel workbook" without xl/workbook.xml, and
// "damaged Excel file" when the list alone would pass kInflateMaxOutput bytes.
std::vector<XlsxSheetPart> xlsx_sheets(const ZipContents& zip);

// The sheet names of a whole .xlsx file, in workbook order.
std::vector<std::string> xlsx_sheet_names(std::string_view file);

// Sheet `index` (0: the first) of a whole .xlsx file: rows[0] is sheet row 1, a row's
// texts start at column A; missing rows and cells are empty. Numbers come as written (or
// as "%lld" / "%.10g" when Excel wrote a fraction or exponent), with the unit of a custom
// number format such as 0 "Kg" appended; booleans read "TRUE" or "FALSE".
// Throws the texts of zip_read and xlsx_sheets, "The workbook has no sheet N" (N counted
// from 1) and "The sheet could not be read" (part missing, or references past row 1,048,576
// or column XFD, or more than kInflateMaxOutput bytes of text).
std::vector<std::vector<std::string>> xlsx_read(std::string_view file, int index);
