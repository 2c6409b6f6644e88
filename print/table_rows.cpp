#include "print/table_rows.h"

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
    std::string t = trim(cell);
    bool negative = false;
    if (t.rfind("(-)", 0) == 0) {
        negative = true;
        t.erase(0, 3);
    }
    std::string kept;
    int points = 0;
    for (char c : t) {
        if (c == ',') continue;
        if (c == '.') ++points;
        else if (c < '0' || c > '9') return std::nullopt;
        kept += c;
    }
    // Amounts always carry paise; a second point makes the text no number at all.
    if (points != 1 || kept.size() < 2) return std::nullopt;
    const size_t point = kept.find('.');
    std::string whole = kept.substr(0, point);
    std::string frac = kept.substr(point + 1);
    whole.erase(0, whole.find_first_not_of('0'));
    if (whole.empty()) whole = "0";
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    std::string value = frac.empty() ? whole : whole + "." + frac;
    if (negative && value != "0") value.insert(0, "-");
    return value;
}

void spreadsheet_row(std::string& out, const RLine& line, bool bold, int level) {
    out += "<Row>";
    for (size_t k = 0; k < line.cells.size(); ++k) {
        if (k == 0) {
            text_cell(out, std::string(static_cast<size_t>(level > 0 ? level : 0) * 2, ' ') + trim(line.cells[0]),
                      bold);
            continue;
        }
        if (auto value = amount_cell_value(line.cells[k]))
            out += std::string("<Cell ss:StyleID=\"") + (bold ? "nb" : "n") + "\"><Data ss:Type=\"Number\">" +
                   *value + "</Data></Cell>";
        else
            text_cell(out, line.cells[k], bold);
    }
    out += "</Row>\n";
}
