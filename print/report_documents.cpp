#include "print/report_documents.h"

#include <string_view>

#include "print/markup_escape.h"
#include "print/table_rows.h"

namespace {

void bold_text_row(std::string& out, const std::string& text) { spreadsheet_row(out, RLine({text}), true, 0); }

}  // namespace

std::string report_html(const RTable& table, const std::string& company) {
    std::string out = "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + markup_escape(table.title) +
                      "</title><style>body{font-family:Segoe UI,Arial,sans-serif;font-size:12px;color:#172e31;"
                      "margin:24px}h1{font-size:16px;margin:0;text-align:center}h2{font-size:14px;margin:4px 0 0;"
                      "text-align:center}.c{text-align:center;color:#556b68}table{border-collapse:collapse;"
                      "width:100%;margin-top:12px}th,td{border:1px solid #c9d6d0;padding:3px 6px}th{background:"
                      "#e5f1e8}td.r,th.r{text-align:right}tr.b td{font-weight:bold}tr.t td{font-weight:bold;"
                      "border-top:2px solid #173a40}@media print{body{margin:8mm}}</style></head><body>\n";
    out += "<h1>" + markup_escape(company) + "</h1><h2>" + markup_escape(table.title) + "</h2><div class=\"c\">" +
           markup_escape(table.subtitle) + "</div>\n";
    for (const RPart& part : table.parts) {
        out += "<table><tr>";
        for (size_t i = 0; i < part.heads.size(); ++i) {
            out += "<th";
            if (i < part.align.size() && part.align[i] == 'r') out += " class=\"r\"";
            out += ">" + markup_escape(part.heads[i]) + "</th>";
        }
        out += "</tr>\n";
        for (const RLine& l : part.head_lines) html_row(out, part.align, l, " class=\"b\"");
        for (const RLine& l : part.rows) html_row(out, part.align, l, l.bold ? " class=\"b\"" : "");
        if (part.has_total) html_row(out, part.align, part.total, " class=\"t\"");
        for (const RLine& l : part.tail_lines) html_row(out, part.align, l, " class=\"t\"");
        out += "</table>\n";
    }
    for (const std::string& note : table.notes) out += "<p><b>" + markup_escape(note) + "</b></p>\n";
    return out + "</body></html>\n";
}

std::string spreadsheet_sheet_name(const std::string& title) {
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
    std::string out =
        "<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
        "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
        "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
        "<Styles><Style ss:ID=\"h\"><Font ss:Bold=\"1\"/><Interior ss:Color=\"#E5F1E8\" ss:Pattern=\"Solid\"/>"
        "</Style><Style ss:ID=\"t\"><Font ss:Bold=\"1\" ss:Size=\"13\"/></Style><Style ss:ID=\"b\"><Font "
        "ss:Bold=\"1\"/></Style><Style ss:ID=\"n\"><NumberFormat ss:Format=\"#,##0.00\"/></Style><Style "
        "ss:ID=\"nb\"><Font ss:Bold=\"1\"/><NumberFormat ss:Format=\"#,##0.00\"/></Style></Styles>\n";
    out += "<Worksheet ss:Name=\"" + markup_escape(spreadsheet_sheet_name(table.title)) + "\"><Table>\n";
    out += "<Row><Cell ss:StyleID=\"t\"><Data ss:Type=\"String\">" + markup_escape(company) +
           "</Data></Cell></Row>\n";
    out += "<Row><Cell ss:StyleID=\"b\"><Data ss:Type=\"String\">" + markup_escape(table.title) +
           "</Data></Cell></Row>\n";
    out += "<Row><Cell><Data ss:Type=\"String\">" + markup_escape(table.subtitle) + "</Data></Cell></Row>\n<Row/>\n";
    for (const RPart& part : table.parts) {
        if (!part.title.empty()) bold_text_row(out, part.title);
        out += "<Row>";
        for (const std::string& h : part.heads)
            out += "<Cell ss:StyleID=\"h\"><Data ss:Type=\"String\">" + markup_escape(h) + "</Data></Cell>";
        out += "</Row>\n";
        for (const RLine& l : part.head_lines) spreadsheet_row(out, l, true, 0);
        for (const RLine& l : part.rows) spreadsheet_row(out, l, l.bold, l.level);
        if (part.has_total) spreadsheet_row(out, part.total, true, 0);
        for (const RLine& l : part.tail_lines) spreadsheet_row(out, l, true, 0);
        out += "<Row/>\n";
    }
    for (const std::string& note : table.notes) bold_text_row(out, note);
    return out + "</Table></Worksheet>\n</Workbook>\n";
}
