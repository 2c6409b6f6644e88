/*
 * Writes a report table as HTML, as a spreadsheet XML workbook or as CSV. Each format implements
 * the TableFormat steps, and table_document calls them in a fixed order: start once, then
 * part_start, row for each row and part_end for every part, then end once. Every step appends to
 * the same output string. HTML and spreadsheet text is passed through markup_escape, while the CSV
 * steps hand over to the csv_ helpers.
 */
#include "print/report_documents.h"

#include <string_view>

#include "print/markup_escape.h"
#include "print/table_rows.h"
#include "reports/report_csv.h"

namespace {

// Writes a bold single-cell row at level 0, used for part titles and for notes.
void bold_text_row(std::string& out, const std::string& text) { spreadsheet_row(out, RLine({text}), true, 0); }

// Each part becomes its own HTML table with a header row built from heads. The table's notes
// follow all parts as bold paragraphs.
class HtmlFormat : public TableFormat {
public:
    explicit HtmlFormat(std::string company) : company_(std::move(company)) {}

    void start(std::string& out, const RTable& table) const override {
        out += "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + markup_escape(table.title) +
               "</title><style>body{font-family:Segoe UI,Arial,sans-serif;font-size:12px;color:#172e31;"
               "margin:24px}h1{font-size:16px;margin:0;text-align:center}h2{font-size:14px;margin:4px 0 0;"
               "text-align:center}.c{text-align:center;color:#556b68}table{border-collapse:collapse;"
               "width:100%;margin-top:12px}th,td{border:1px solid #c9d6d0;padding:3px 6px}th{background:"
               "#e5f1e8}td.r,th.r{text-align:right}tr.b td{font-weight:bold}tr.t td{font-weight:bold;"
               "border-top:2px solid #173a40}@media print{body{margin:8mm}}</style></head><body>\n";
        out += "<h1>" + markup_escape(company_) + "</h1><h2>" + markup_escape(table.title) +
               "</h2><div class=\"c\">" + markup_escape(table.subtitle) + "</div>\n";
    }
    void part_start(std::string& out, const RPart& part) const override {
        out += "<table><tr>";
        for (size_t i = 0; i < part.heads.size(); ++i) {
            out += "<th";
            // A column is right-aligned only when align has an 'r' at its index. If align is
            // shorter than heads, the remaining columns stay left-aligned.
            if (i < part.align.size() && part.align[i] == 'r') out += " class=\"r\"";
            out += ">" + markup_escape(part.heads[i]) + "</th>";
        }
        out += "</tr>\n";
        // Head lines get the bold class. The total and tail lines get class "t", which is bold
        // with a heavy top border.
        for (const RLine& l : part.head_lines) html_row(out, part.align, l, " class=\"b\"");
    }
    void row(std::string& out, const RPart& part, const RLine& l) const override {
        html_row(out, part.align, l, l.bold ? " class=\"b\"" : "");
    }
    void part_end(std::string& out, const RPart& part) const override {
        if (part.has_total) html_row(out, part.align, part.total, " class=\"t\"");
        for (const RLine& l : part.tail_lines) html_row(out, part.align, l, " class=\"t\"");
        out += "</table>\n";
    }
    void end(std::string& out, const RTable& table) const override {
        for (const std::string& note : table.notes) out += "<p><b>" + markup_escape(note) + "</b></p>\n";
        out += "</body></html>\n";
    }

private:
    std::string company_;
};

// Each part is a run of rows on a single worksheet. The run opens with a bold title row when the
// part's title is non-empty, followed by a header row styled "h".
class SpreadsheetFormat : public TableFormat {
public:
    explicit SpreadsheetFormat(std::string company) : company_(std::move(company)) {}

    void start(std::string& out, const RTable& table) const override {
        // The workbook declares named styles up front; "n" and "nb" carry a two-decimal number
        // format with thousands separators.
        out += "<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
               "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
               "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
               "<Styles><Style ss:ID=\"h\"><Font ss:Bold=\"1\"/><Interior ss:Color=\"#E5F1E8\" "
               "ss:Pattern=\"Solid\"/></Style><Style ss:ID=\"t\"><Font ss:Bold=\"1\" ss:Size=\"13\"/></Style>"
               "<Style ss:ID=\"b\"><Font ss:Bold=\"1\"/></Style><Style ss:ID=\"n\"><NumberFormat "
               "ss:Format=\"#,##0.00\"/></Style><Style ss:ID=\"nb\"><Font ss:Bold=\"1\"/><NumberFormat "
               "ss:Format=\"#,##0.00\"/></Style></Styles>\n";
        // The worksheet name is the title shortened and cleaned by spreadsheet_sheet_name, then
        // escaped.
        out += "<Worksheet ss:Name=\"" + markup_escape(spreadsheet_sheet_name(table.title)) + "\"><Table>\n";
        out += "<Row><Cell ss:StyleID=\"t\"><Data ss:Type=\"String\">" + markup_escape(company_) +
               "</Data></Cell></Row>\n";
        out += "<Row><Cell ss:StyleID=\"b\"><Data ss:Type=\"String\">" + markup_escape(table.title) +
               "</Data></Cell></Row>\n";
        // The empty Row after the subtitle leaves a blank line above the first part.
        out += "<Row><Cell><Data ss:Type=\"String\">" + markup_escape(table.subtitle) +
               "</Data></Cell></Row>\n<Row/>\n";
    }
    void part_start(std::string& out, const RPart& part) const override {
        if (!part.title.empty()) bold_text_row(out, part.title);
        out += "<Row>";
        for (const std::string& h : part.heads)
            out += "<Cell ss:StyleID=\"h\"><Data ss:Type=\"String\">" + markup_escape(h) + "</Data></Cell>";
        out += "</Row>\n";
        // Head lines are always bold at level 0, while body rows keep their own bold flag and
        // level.
        for (const RLine& l : part.head_lines) spreadsheet_row(out, l, true, 0);
    }
    void row(std::string& out, const RPart&, const RLine& l) const override { spreadsheet_row(out, l, l.bold, l.level); }
    void part_end(std::string& out, const RPart& part) const override {
        if (part.has_total) spreadsheet_row(out, part.total, true, 0);
        for (const RLine& l : part.tail_lines) spreadsheet_row(out, l, true, 0);
        // The empty Row separates this part from the next, or from the notes.
        out += "<Row/>\n";
    }
    void end(std::string& out, const RTable& table) const override {
        for (const std::string& note : table.notes) bold_text_row(out, note);
        out += "</Table></Worksheet>\n</Workbook>\n";
    }

private:
    std::string company_;
};

// Holds no state; each step forwards to the csv_ helper for the same stage.
class CsvFormat : public TableFormat {
public:
    void start(std::string& out, const RTable& table) const override {
        // These three bytes are written first so they lead the file, before csv_start adds
        // anything.
        out += "\xEF\xBB\xBF";
        csv_start(out, table);
    }
    void part_start(std::string& out, const RPart& part) const override { csv_part_start(out, part); }
    void row(std::string& out, const RPart&, const RLine& l) const override { csv_row(out, l); }
    void part_end(std::string& out, const RPart& part) const override { csv_part_end(out, part); }
    void end(std::string& out, const RTable& table) const override { csv_end(out, table); }
};

}  // namespace

std::unique_ptr<TableFormat> html_format(const std::string& company) { return std::make_unique<HtmlFormat>(company); }

std::unique_ptr<TableFormat> spreadsheet_format(const std::string& company) {
    return std::make_unique<SpreadsheetFormat>(company);
}

std::unique_ptr<TableFormat> csv_format() { return std::make_unique<CsvFormat>(); }

// The format is used only through its const steps. For a table with two parts of three rows each,
// it makes twelve calls: start, then five per part, then end.
std::string table_document(const TableFormat& format, const RTable& table) {
    std::string out;
    format.start(out, table);
    for (const RPart& part : table.parts) {
        format.part_start(out, part);
        for (const RLine& l : part.rows) format.row(out, part, l);
        format.part_end(out, part);
    }
    format.end(out, table);
    return out;
}

std::string report_html(const RTable& table, const std::string& company) {
    // A temporary HtmlFormat serves this single document.
    return table_document(HtmlFormat(company), table);
}

std::string spreadsheet_sheet_name(const std::string& title) {
    // Titles are cut to at most 28 bytes.
    size_t cut = title.size() > 28 ? 28 : title.size();
    // Never end inside a character: step back over its continuation bytes and its lead.
    if (cut < title.size())
        while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80) --cut;
    std::string name = title.substr(0, cut);
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || std::string_view("*/:?[\\]").find(c) != std::string_view::npos)
            c = ' ';
    return name;
}

std::string report_spreadsheet(const RTable& table, const std::string& company) {
    return table_document(SpreadsheetFormat(company), table);
}
