/*
 * Checks the row writers of the print code: amount_cell_value turns a printed amount into a plain
 * number text or nothing, html_row writes one HTML table row, and spreadsheet_row writes one row
 * of spreadsheet XML with number or string cells and bold styles. Each test writes into a string
 * and compares it whole. The last test wraps one row in a full HTML page and in an XML table and
 * has xmllint parse both files.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/table_rows.h"
#include "tests/support/shell_run.h"
#include "tests/support/temp_folder.h"

namespace table_rows_test {

namespace {

// Both digit groupings are read, "(-)" gives a minus, trailing zeros after the point are dropped
// ("(-)1,000.50" gives "-1000.5", and "(-)0.00" gives "0", not "-0"); a number without a point,
// text after it, two points, a date, or an empty or blank string gives nullopt.
TEST(AmountCell, NumbersAndTexts) {
    struct Case { std::string in; std::optional<std::string> out; };
    const std::vector<Case> cases = {
        {"12,34,567.89", "1234567.89"}, {"(-)1,000.50", "-1000.5"}, {"12,345.67", "12345.67"},
        {"(-)500.00", "-500"},          {" 0.50 ", "0.5"},          {"(-)0.00", "0"},
        {"12", std::nullopt},           {"1,234.50 Dr", std::nullopt}, {"1.2.3", std::nullopt},
        {"(-)", std::nullopt},          {"", std::nullopt},         {"   ", std::nullopt},
        {".", std::nullopt},            {"01-04-2026", std::nullopt}, {"1e5.0", std::nullopt},
        {"98765432109876.12", "98765432109876.12"},
    };
    for (const auto& c : cases) EXPECT_EQ(amount_cell_value(c.in), c.out) << c.in;
}

TEST(HtmlRow, IndentAlignmentAndEscape) {
    std::string out;
    // The leading blanks and the indent of 1 come out as four &nbsp; in all, and the trailing
    // blank is dropped; "lrr" puts class r on the second and third cells, and the fourth cell,
    // past the letters, gets a plain td.
    html_row(out, "lrr", RLine({"  Cash <&> \"x\" 'y' \xe0\xa4\x95 ", "1.00", "2.00", "z"}, 1), "");
    EXPECT_EQ(out, "<tr><td>&nbsp;&nbsp;&nbsp;&nbsp;Cash &lt;&amp;&gt; &quot;x&quot; 'y' \xe0\xa4\x95</td>"
                   "<td class=\"r\">1.00</td><td class=\"r\">2.00</td><td>z</td></tr>\n");
    out.clear();
    // The last argument is copied into the tr tag; the row's bold flag adds nothing to the HTML
    // here.
    html_row(out, "l", RLine({"Total"}, 0, true), " class=\"t\"");
    EXPECT_EQ(out, "<tr class=\"t\"><td>Total</td></tr>\n");
}

TEST(SpreadsheetRow, CellsStylesAndIndent) {
    std::string out;
    // Cells with a point and a valid grouping become Number cells with style n and the plain
    // value, while "15", which has no point, stays a String; the first cell stays a String with
    // the indent, and blank cells keep their text as given.
    spreadsheet_row(out, RLine({" 1,000.00 ", "12,345.67", "(-)500.00", "15", "", "  ", "a&b"}), false, 1);
    EXPECT_EQ(out,
              "<Row><Cell><Data ss:Type=\"String\">  1,000.00</Data></Cell>"
              "<Cell ss:StyleID=\"n\"><Data ss:Type=\"Number\">12345.67</Data></Cell>"
              "<Cell ss:StyleID=\"n\"><Data ss:Type=\"Number\">-500</Data></Cell>"
              "<Cell><Data ss:Type=\"String\">15</Data></Cell>"
              "<Cell><Data ss:Type=\"String\"></Data></Cell>"
              "<Cell><Data ss:Type=\"String\">  </Data></Cell>"
              "<Cell><Data ss:Type=\"String\">a&amp;b</Data></Cell></Row>\n");
    out.clear();
    // In a bold row, string cells get style b and number cells get style nb.
    spreadsheet_row(out, RLine({"Total", "1.50", "x"}), true, 0);
    EXPECT_EQ(out,
              "<Row><Cell ss:StyleID=\"b\"><Data ss:Type=\"String\">Total</Data></Cell>"
              "<Cell ss:StyleID=\"nb\"><Data ss:Type=\"Number\">1.5</Data></Cell>"
              "<Cell ss:StyleID=\"b\"><Data ss:Type=\"String\">x</Data></Cell></Row>\n");
    out.clear();
    // A line with no cells still gives an empty Row element.
    spreadsheet_row(out, RLine(), false, 0);
    EXPECT_EQ(out, "<Row></Row>\n");
}

// Hostile texts in both documents still parse with an XML parser.
TEST(TableRows, HostileTextsParse) {
    // The cells mix control bytes, markup fragments, quotes, a malformed amount and stray high
    // bytes, with indent 2 and bold set.
    const RLine line({"\x01\x1b]]><!-- \xf0\x9f\x98", "\"&'", "(-)1,0.5\x7f", "\xc3"}, 2, true);
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>t</title></head><body><table>\n";
    html_row(html, "lrr", line, " class=\"b\"");
    html += "</table></body></html>\n";
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Table xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n";
    spreadsheet_row(xml, line, true, 2);
    xml += "</Table>\n";
    // Every byte of the HTML must be 0x20 or above or a newline, so control bytes in the cells
    // must not reach the output.
    for (unsigned char c : html) EXPECT_TRUE(c >= 0x20 || c == '\n') << int(c);
    TempFolder dir;
    // The HTML goes through xmllint's HTML parser, and the spreadsheet text below through its
    // plain XML parser; on failure, the tool's output and the document are shown.
    const Shell h = run("xmllint --html --noout '" + saved(dir, "t.html", html) + "'");
    EXPECT_EQ(h.status, 0) << h.out << html;
    const Shell x = run("xmllint --noout '" + saved(dir, "t.xml", xml) + "'");
    EXPECT_EQ(x.status, 0) << x.out << xml;
}

}  // namespace

}  // namespace table_rows_test
