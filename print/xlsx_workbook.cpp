/*
 * Builds a spreadsheet workbook as a zip of SpreadsheetML parts: xlsx_workbook gathers the
 * content-types list, the package and workbook relationships, one shared stylesheet and one
 * worksheet part per sheet, then hands them all to zip_store. Sheet n is tied together across
 * three parts by the same number: its part name sheetn.xml, its sheetId and its relationship id
 * rIdn. A cell picks its look by index into the cellXfs list of styles_part, so the style numbers
 * used by worksheet_part, xlsx_one_sheet and the offline-sheet helpers depend on that list's
 * order. add_offline_sheet must run before offline_summary_rows, which fills rows 1 and 2 of the
 * sheet it returned to the width of its heads.
 */
#include "print/xlsx_workbook.h"

#include <algorithm>
#include <cstdio>

#include "core/xlsx_reader.h"
#include "print/markup_escape.h"
#include "print/zip_writer.h"

namespace {

constexpr const char* kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kPkgRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kDocRelNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Each sheet needs its own Override naming its part; any part without one falls to the xml or rels
// Default by its extension.
std::string content_types(size_t sheets) {
    std::string s = kDecl;
    s += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    for (size_t n = 1; n <= sheets; ++n)
        s += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(n) +
             ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    return s + "</Types>";
}

std::string package_rels() {
    return std::string(kDecl) + "<Relationships xmlns=\"" + kPkgRelNs +
           "\"><Relationship Id=\"rId1\" Type=\"" + kDocRelNs +
           "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
}

// sheetId and r:id share the number i + 1 with workbook_rels' rIdn and the sheetn.xml part name; a
// name left empty or blank after cleaning becomes "Sheet" and that number.
std::string workbook_part(const std::vector<XlsxSheet>& sheets) {
    std::string s = std::string(kDecl) + "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kDocRelNs +
                    "\"><sheets>";
    for (size_t i = 0; i < sheets.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        s += "<sheet name=\"" + markup_escape(xlsx_sheet_name(sheets[i].name, i + 1)) +
             "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    }
    return s + "</sheets></workbook>";
}

std::string workbook_rels(size_t sheets) {
    std::string s = std::string(kDecl) + "<Relationships xmlns=\"" + kPkgRelNs + "\">";
    for (size_t n = 1; n <= sheets; ++n)
        s += "<Relationship Id=\"rId" + std::to_string(n) + "\" Type=\"" + kDocRelNs +
             "/worksheet\" Target=\"worksheets/sheet" + std::to_string(n) + ".xml\"/>";
    // The styles relationship uses rIdS, so it never collides with a numbered sheet id.
    s += "<Relationship Id=\"rIdS\" Type=\"" + std::string(kDocRelNs) + "/styles\" Target=\"styles.xml\"/>";
    return s + "</Relationships>";
}

// colour is spliced in as raw markup, a whole color element, not a bare value.
std::string border(const char* colour) {
    std::string s = "<border>";
    for (const char* side : {"left", "right", "top", "bottom"})
        s += std::string("<") + side + " style=\"thin\">" + colour + "</" + side + ">";
    return s + "<diagonal/></border>";
}

std::string solid_fill(const char* rgb) {
    return std::string("<fill><patternFill patternType=\"solid\"><fgColor rgb=\"") + rgb +
           "\"/><bgColor indexed=\"64\"/></patternFill></fill>";
}

std::string styles_part() {
    std::string s = std::string(kDecl) + "<styleSheet xmlns=\"" + kMainNs + "\">";
    // Id 164 is the first custom format id after the built-in range; xf 3 uses it for its
    // "#,##0.00" cells.
    s += "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"#,##0.00\"/></numFmts>";
    struct Font { bool bold; int sz; bool white; bool serif; };
    // A font's place in this array is the fontId the xfs below refer to; the count attributes (6
    // fonts, 5 fills, 3 borders, 11 xfs) are written by hand and must follow any change to these
    // lists.
    const Font fonts[] = {{false, 11, false, false}, {true, 11, true, true}, {false, 11, false, true},
                          {true, 14, true, true},    {true, 11, false, false}, {true, 11, false, true}};
    s += "<fonts count=\"6\">";
    for (const Font& f : fonts) {
        s += "<font>";
        if (f.bold) s += "<b/>";
        s += "<sz val=\"" + std::to_string(f.sz) + "\"/>";
        if (f.white) s += "<color rgb=\"FFFFFFFF\"/>";
        s += f.serif ? "<name val=\"Times New Roman\"/><family val=\"1\"/>"
                     : "<name val=\"Calibri\"/><family val=\"2\"/>";
        s += "</font>";
    }
    // Fills 0 and 1 are the pair the format reserves, so the solid fills start at fillId 2.
    s += "</fonts><fills count=\"5\"><fill><patternFill patternType=\"none\"/></fill>"
         "<fill><patternFill patternType=\"gray125\"/></fill>";
    s += solid_fill("FF0070C0") + solid_fill("FFF8CBAD") + solid_fill("FFDDEBF7") + "</fills>";
    s += "<borders count=\"3\"><border><left/><right/><top/><bottom/><diagonal/></border>";
    s += border("<color indexed=\"64\"/>") + border("<color rgb=\"FFD9D9D9\"/>") + "</borders>";
    s += "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>";
    struct Xf { int num, font, fill, border; const char* apply; const char* align; };
    const char* left = "horizontal=\"left\" vertical=\"center\"";
    const char* centre = "horizontal=\"center\" vertical=\"center\"";
    const char* centre_wrap = "horizontal=\"center\" vertical=\"center\" wrapText=\"1\"";
    const char* all = " applyNumberFormat=\"1\" applyFont=\"1\" applyFill=\"1\" applyBorder=\"1\" applyAlignment=\"1\"";
    const char* ffba = " applyFont=\"1\" applyFill=\"1\" applyBorder=\"1\" applyAlignment=\"1\"";
    // A row's place is the style number a cell's s attribute carries: 1 title, 2 and 4 wrapped
    // centred heads, 3 and 10 centred figures in "#,##0.00" and built-in format 1, 5 and 6
    // light-bordered text and numbers (the latter in built-in format 2), 7 the size-14 font, 8
    // wrapped top-aligned text, 9 bold.
    const Xf xfs[] = {
        {0, 0, 0, 0, "", nullptr},
        {0, 1, 2, 1, ffba, left},
        {0, 1, 2, 1, ffba, centre_wrap},
        {164, 5, 4, 1, all, centre},
        {0, 2, 3, 1, ffba, centre_wrap},
        {0, 0, 0, 2, " applyBorder=\"1\"", nullptr},
        {2, 0, 0, 2, " applyNumberFormat=\"1\" applyBorder=\"1\"", nullptr},
        {0, 3, 2, 0, " applyFont=\"1\" applyFill=\"1\" applyAlignment=\"1\"", left},
        {0, 2, 0, 0, " applyFont=\"1\" applyAlignment=\"1\"", "wrapText=\"1\" vertical=\"top\""},
        {0, 4, 0, 0, " applyFont=\"1\"", nullptr},
        {1, 5, 4, 1, all, centre},
    };
    s += "<cellXfs count=\"11\">";
    for (const Xf& x : xfs) {
        s += "<xf numFmtId=\"" + std::to_string(x.num) + "\" fontId=\"" + std::to_string(x.font) +
             "\" fillId=\"" + std::to_string(x.fill) + "\" borderId=\"" + std::to_string(x.border) + "\"" +
             x.apply;
        // An xf with no alignment closes itself.
        if (x.align) s += std::string("><alignment ") + x.align + "/></xf>";
        else s += "/>";
    }
    return s + "</cellXfs></styleSheet>";
}

// A number text the file may carry as a value: optional "-", digits, optional "." digits.
bool plain_decimal(const std::string& t) {
    // Trace: "-12.50" passes; "-" and "1." fail (no digits, or a point with none after it), ".5"
    // passes since the fraction's digits count, and "1,234" fails at the comma.
    size_t i = (!t.empty() && t[0] == '-') ? 1 : 0;
    size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        size_t frac = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++frac;
        if (frac == 0) return false;
        digits += frac;
    }
    return digits > 0 && i == t.size();
}

// Rows past row_styles, and sheets with none, give -1: no row style.
int32_t row_style(const XlsxSheet& sh, size_t r) {
    return r < sh.row_styles.size() ? sh.row_styles[r] : -1;
}

std::string worksheet_part(const XlsxSheet& sh) {
    std::string s = std::string(kDecl) + "<worksheet xmlns=\"" + kMainNs + "\">";
    // ySplit rows stay fixed above the scroll; the top-left visible cell is the first row below
    // them.
    if (sh.frozen_rows != 0)
        s += "<sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"" + std::to_string(sh.frozen_rows) +
             "\" topLeftCell=\"A" + std::to_string(sh.frozen_rows + 1) +
             "\" activePane=\"bottomLeft\" state=\"frozen\"/></sheetView></sheetViews>";
    size_t width = 0;
    for (const auto& row : sh.rows) width = std::max(width, row.size());

    // With no widths given, each column gets 10 or the widest text in it: its byte count times f
    // plus 3, at most 48. Example: a 20-byte head in a style 4 row gives 20 × 0.6 + 3 = 15.
    std::vector<double> widths = sh.col_widths;
    if (widths.empty() && width > 0) {
        widths.assign(width, 10.0);
        for (size_t r = 0; r < sh.rows.size(); ++r) {
            const int32_t st = row_style(sh, r);
            // Rows styled 1, 7 or 8 are left out of the measure.
            if (st == 1 || st == 7 || st == 8) continue;
            // Styles 2 and 4 wrap their text, so it counts at 0.6 of its length.
            const double f = (st == 2 || st == 4) ? 0.6 : 1.0;
            for (size_t k = 0; k < sh.rows[r].size(); ++k)
                widths[k] = std::max(widths[k], std::min(48.0, double(sh.rows[r][k].text.size()) * f + 3));
        }
    }
    if (widths.empty()) {
        // A sheet with no cells at all still gets twenty columns of width 20.
        s += "<cols><col min=\"1\" max=\"20\" width=\"20\" customWidth=\"1\"/></cols>";
    } else {
        s += "<cols>";
        char buf[96];
        for (size_t c = 1; c <= widths.size(); ++c) {
            std::snprintf(buf, sizeof buf, "<col min=\"%zu\" max=\"%zu\" width=\"%.1f\" customWidth=\"1\"/>", c, c,
                          widths[c - 1]);
            s += buf;
        }
        s += "</cols>";
    }

    s += "<sheetData>";
    const XlsxCell blank;
    for (size_t r = 0; r < sh.rows.size(); ++r) {
        const auto& row = sh.rows[r];
        const std::string rn = std::to_string(r + 1);
        s += "<row r=\"" + rn + "\"";
        // Heights are keyed by zero-based row; the value is written truncated to a whole number.
        if (auto h = sh.row_heights.find(static_cast<int32_t>(r)); h != sh.row_heights.end())
            s += " ht=\"" + std::to_string(static_cast<long long>(h->second)) + "\" customHeight=\"1\"";
        s += ">";
        const int32_t rs = row_style(sh, r);
        // Rows styled 1 to 4 run out to the widest row, so their fill and border reach the blank
        // cells too.
        const size_t n = (rs >= 1 && rs <= 4) ? std::max(row.size(), width) : row.size();
        const bool bold = std::find(sh.bold_rows.begin(), sh.bold_rows.end(), static_cast<int32_t>(r)) !=
                          sh.bold_rows.end();
        for (size_t k = 0; k < n; ++k) {
            const XlsxCell& cell = k < row.size() ? row[k] : blank;
            // Only a numeric cell whose text passes plain_decimal is stored as a value; others,
            // such as "1,234.00", go as inline text.
            const bool number = cell.number && plain_decimal(cell.text);
            int32_t fmt;
            // Order of choice: the cell's own style, its row's, bold (9), then plain (0) on sheets
            // without row styles; on other sheets empty cells are dropped and the rest get 6 for
            // numbers, 5 for text.
            if (cell.style >= 0) fmt = cell.style;
            else if (rs >= 0) fmt = rs;
            else if (bold) fmt = 9;
            else if (sh.row_styles.empty()) fmt = 0;
            else {
                if (cell.text.empty()) continue;
                fmt = cell.number ? 6 : 5;
            }
            // An unstyled empty cell is left out, as it would add nothing to the sheet.
            if (fmt == 0 && cell.text.empty()) continue;
            // Columns are numbered from 1 here (A), as rows are through rn.
            const std::string ref = xlsx_column_letters(k + 1) + rn;
            const std::string attr = fmt != 0 ? " s=\"" + std::to_string(fmt) + "\"" : "";
            if (cell.text.empty()) s += "<c r=\"" + ref + "\"" + attr + "/>";
            else if (number) s += "<c r=\"" + ref + "\"" + attr + "><v>" + cell.text + "</v></c>";
            else
                s += "<c r=\"" + ref + "\" t=\"inlineStr\"" + attr + "><is><t>" + markup_escape(cell.text) +
                     "</t></is></c>";
        }
        s += "</row>";
    }
    return s + "</sheetData></worksheet>";
}

// Start of the UTF-8 character holding byte i (a cut never splits one).
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string xlsx_sheet_name(const std::string& name, size_t n) {
    std::string out;
    size_t chars = 0;
    // Counts at most 31 characters; a character is its lead byte with the continuation bytes after
    // it, so a cut always falls between whole characters.
    for (size_t i = 0; i < name.size() && chars < 31;) {
        const auto c = static_cast<unsigned char>(name[i]);
        size_t len = 1;
        while (i + len < name.size() && continuation(static_cast<unsigned char>(name[i + len]))) ++len;
        // Control characters and the marks spreadsheet programs refuse in sheet names become
        // underscores.
        if (c < 0x20 || std::string_view("[]:*?/\\").find(char(c)) != std::string_view::npos) out += '_';
        else out.append(name, i, len);
        i += len;
        // A character past U+FFFF counts twice, as spreadsheet programs count UTF-16 units.
        chars += (c >= 0xF0) ? 2 : 1;
        // A character that carries the count past 31 is taken back out. Example: 30 ASCII letters
        // then a four-byte character reach 32, so the name keeps the 30 letters.
        if (chars > 31) out.erase(out.size() - len);
    }
    // A name that is empty or all blanks gets "Sheet" and the sheet's number.
    if (out.find_first_not_of(' ') == std::string::npos) return "Sheet" + std::to_string(n);
    return out;
}

std::string xlsx_workbook(const std::vector<XlsxSheet>& sheets) {
    std::vector<ZipEntry> parts;
    // Five fixed parts plus one per sheet.
    parts.reserve(sheets.size() + 5);
    // The content types go first in the archive.
    parts.emplace_back("[Content_Types].xml", content_types(sheets.size()));
    parts.emplace_back("_rels/.rels", package_rels());
    parts.emplace_back("xl/workbook.xml", workbook_part(sheets));
    parts.emplace_back("xl/_rels/workbook.xml.rels", workbook_rels(sheets.size()));
    parts.emplace_back("xl/styles.xml", styles_part());
    for (size_t i = 0; i < sheets.size(); ++i)
        parts.emplace_back("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", worksheet_part(sheets[i]));
    return zip_store(parts);
}

std::string xlsx_one_sheet(const std::string& name, const std::vector<std::vector<std::string>>& rows) {
    XlsxSheet sh;
    sh.name = name;
    // The first row is the head: frozen, style 4 and 30 high; every other row gets style 5.
    sh.frozen_rows = 1;
    for (size_t r = 0; r < rows.size(); ++r) {
        std::vector<XlsxCell> cells;
        for (const auto& t : rows[r]) cells.push_back(XlsxCell{t, false, -1});
        sh.rows.push_back(std::move(cells));
        sh.row_styles.push_back(r == 0 ? 4 : 5);
    }
    if (!rows.empty())
        for (const auto& head : rows[0]) {
            // Width follows the head's byte length: "Particulars" (11) gives 11 × 1.1 + 4 = 16.1;
            // results are held within 14 to 40.
            const double x = double(head.size()) * 1.1 + 4;
            sh.col_widths.push_back(x <= 14 ? 14.0 : x >= 40 ? 40.0 : x);
        }
    sh.row_heights[0] = 30.0;
    return xlsx_workbook({sh});
}

std::string xlsx_from_rows(const std::string& name, const std::vector<std::vector<std::string>>& rows) {
    return xlsx_one_sheet(name, rows);
}

int add_offline_sheet(std::vector<XlsxSheet>& sheets, const std::string& name, const std::string& title,
                      const std::vector<std::string>& heads) {
    XlsxSheet sh;
    sh.name = name;
    // Row 0 holds the title, rows 1 and 2 wait for offline_summary_rows and row 3 holds the heads;
    // they take styles 1 to 4 in order and all four stay frozen.
    sh.rows = {{XlsxCell{title, false, -1}}, {}, {}, {}};
    for (const auto& h : heads) sh.rows[3].push_back(XlsxCell{h, false, -1});
    sh.row_styles = {1, 2, 3, 4};
    sh.frozen_rows = 4;
    sh.row_heights[3] = 32.0;
    sheets.push_back(std::move(sh));
    // This index is what offline_summary_rows takes to find the sheet.
    return static_cast<int>(sheets.size()) - 1;
}

void offline_summary_rows(std::vector<XlsxSheet>& sheets, int index, const std::vector<SummaryLabel>& labels,
                          const std::vector<SummaryValue>& values) {
    XlsxSheet& sh = sheets.at(static_cast<size_t>(index));
    // Each call clears rows 1 and 2 and sizes them to the heads, so an earlier call's labels and
    // values are lost and row styles 2 and 3 reach every column.
    if (sh.rows.size() < 4) sh.rows.resize(4);
    const size_t n = sh.rows[3].size();
    sh.rows[1].assign(n, XlsxCell{});
    sh.rows[2].assign(n, XlsxCell{});
    for (const auto& l : labels)
        if (l.column >= 0 && static_cast<size_t>(l.column) < n) sh.rows[1][l.column] = XlsxCell{l.text, false, -1};
    for (const auto& v : values) {
        if (v.column < 0 || static_cast<size_t>(v.column) >= n) continue;
        XlsxCell c{v.text, v.number, v.style};
        // A number with no decimal point takes style 10, the whole-number format, over any style
        // it brought.
        if (v.number && v.text.find('.') == std::string::npos) c.style = 10;
        sh.rows[2][v.column] = c;
    }
}
