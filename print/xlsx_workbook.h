#pragma once
// Writes .xlsx workbooks (SpreadsheetML parts in a stored ZIP package) from sheets held in
// memory: the GSTR-1 workbook of the GST offline tool and the blank import templates.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One cell. For a number cell `text` is a plain decimal ("-1234.50"); `style` is one of the
// writer's eleven cell formats (0-10) or -1 to let the row decide.
struct XlsxCell {
    std::string text;
    bool number = false;
    int32_t style = -1;
};

// One worksheet; row i is spreadsheet row i + 1, cell k column k + 1.
struct XlsxSheet {
    std::string name;
    std::vector<std::vector<XlsxCell>> rows;
    std::vector<int32_t> bold_rows;   // cells without a format take format 9
    std::vector<int32_t> row_styles;  // per row the format of its cells without one (-1 none)
    int32_t frozen_rows = 0;
    std::vector<double> col_widths;   // empty: sized from the texts
    std::map<int32_t, double> row_heights;
};

// A name a spreadsheet program accepts for a sheet: []:*?/\ and control characters become
// "_", at most 31 characters (never cutting one in two), "Sheet" + n when nothing is left.
std::string xlsx_sheet_name(const std::string& name, size_t n);

// The .xlsx file of the sheets in their order. Sheet names go through xlsx_sheet_name and a
// number cell whose text is not a plain decimal is written as text.
std::string xlsx_workbook(const std::vector<XlsxSheet>& sheets);

// One sheet called name whose first row of texts is a frozen head row.
std::string xlsx_one_sheet(const std::string& name, const std::vector<std::vector<std::string>>& rows);
// The entry for other subsystems; the same as xlsx_one_sheet.
std::string xlsx_from_rows(const std::string& name, const std::vector<std::vector<std::string>>& rows);

// Summary cells of an offline-tool sheet (columns 0-based).
struct SummaryLabel {
    int column = 0;
    std::string text;
};
struct SummaryValue {
    int column = 0;
    std::string text;
    bool number = false;
    int32_t style = -1;
};

// Appends a sheet laid out like the GST offline tool's: title row, two empty summary rows,
// the column heads, four rows frozen. Gives the new sheet's index.
int add_offline_sheet(std::vector<XlsxSheet>& sheets, const std::string& name, const std::string& title,
                      const std::vector<std::string>& heads);

// Fills the two summary rows of sheet `index` (as wide as its head row); labels and values
// past the last head are ignored; a whole number value shows without decimals.
void offline_summary_rows(std::vector<XlsxSheet>& sheets, int index, const std::vector<SummaryLabel>& labels,
                          const std::vector<SummaryValue>& values);
