/*
 * Appends report rows to the caller's string, as HTML table rows or as SpreadsheetML rows,
 * escaping texts through markup_escape. Amount cells become plain decimals so the spreadsheet
 * reads them as numbers.
 */
#include "print/table_rows.h"

#include "core/amount_cell.h"
#include "core/text_fold.h"
#include "print/markup_escape.h"

namespace {

void text_cell(std::string& out, const std::string& text, bool bold) {
    out += "<Cell";
    if (bold) out += " ss:StyleID=\"b\"";
    out += "><Data ss:Type=\"String\">" + markup_escape(text) + "</Data></Cell>";
}

}  // namespace

void html_row(std::string& out, const std::string& align, const RLine& line, const std::string& tr_attributes) {
    out += "<tr" + tr_attributes + ">";
    for (size_t k = 0; k < line.cells.size(); ++k) {
        std::string text = markup_escape(trim(line.cells[k]));
        if (k == 0)
            for (int32_t i = 0; i < line.level * 4; ++i) text.insert(0, "&nbsp;");
        out += "<td";
        if (k < align.size() && align[k] == 'r') out += " class=\"r\"";
        out += ">" + text + "</td>";
    }
    out += "</tr>\n";
}

std::optional<std::string> amount_cell_value(const std::string& cell) {
    std::optional<std::string> value = amount_cell_decimal(cell);
    if (!value) return value;
    std::string& v = *value;
    while (v.back() == '0') v.pop_back();
    if (v.back() == '.') v.pop_back();
    return value;
}

void spreadsheet_row(std::string& out, const RLine& line, bool bold, int level) {
    out += "<Row>";
    for (size_t k = 0; k < line.cells.size(); ++k) {
        if (k == 0) {
            // A negative level counts as 0, and level 3 gives six spaces. Unlike the other cells,
            // the first is trimmed.
            text_cell(out, std::string(static_cast<size_t>(level > 0 ? level : 0) * 2, ' ') + trim(line.cells[0]),
                      bold);
            continue;
        }
        // Cells that are not amounts are written as text, untrimmed.
        if (auto value = amount_cell_value(line.cells[k]))
            out += std::string("<Cell ss:StyleID=\"") + (bold ? "nb" : "n") + "\"><Data ss:Type=\"Number\">" +
                   *value + "</Data></Cell>";
        else
            text_cell(out, line.cells[k], bold);
    }
    out += "</Row>\n";
}
