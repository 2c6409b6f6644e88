/*
 * Checks the spreadsheet XML and the HTML page built from a report table full of characters that
 * need escaping, and the cutting of a spreadsheet sheet name. Each document is searched for exact
 * fragments, then written to a file and parsed by xmllint, which must exit with status 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/report_documents.h"
#include "tests/support/shell_run.h"
#include "tests/support/temp_folder.h"

namespace report_documents_test {

namespace {

bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// A table built to break careless output: XML-special characters, bytes below 0x20, multi-byte
// sequences (one of them cut short at the end of the note), a bold row, a total, and a second part
// with no heads or rows.
RTable hostile_table() {
    RTable t;
    t.title = "Trial/Balance: A&B ]]> \"x\" \xe0\xa4\x95\xe0\xa4\x95\xe0\xa4\x95";
    t.subtitle = "1-Apr-2026 to 31-Mar-2027\x01";
    // Three columns weighted 3:1:1, aligned left, right, right.
    RPart p({"Particulars", "Debit", "Credit"}, {3, 1, 1}, "lrr");
    p.title = "Part <one>";
    p.rows = {RLine({"Cash", "12,34,567.89", ""}, 1), RLine({"Bank\x02", "", "(-)1,000.50"}, 0, true)};
    p.set_total({"Total", "12,34,567.89", "1,234.50 Dr"});
    t.parts = {p, RPart()};
    t.notes = {"Note \"q\" \xf0\x9f\x98"};
    return t;
}

TEST(ReportDocuments, SheetNameIsCutAtAWholeCharacter) {
    // '/', ':' and '?' each become a space. Names are cut to 28 bytes, so 30 x's keep 28.
    EXPECT_EQ(spreadsheet_sheet_name("Trial/Balance: A?"), "Trial Balance  A ");
    EXPECT_EQ(spreadsheet_sheet_name(std::string(30, 'x')), std::string(28, 'x'));
    // 26 bytes and a 3-byte character across the 28-byte cut.
    EXPECT_EQ(spreadsheet_sheet_name(std::string(26, 'x') + "\xe0\xa4\x95"), std::string(26, 'x'));
}

TEST(ReportDocuments, SpreadsheetRowsAndParsing) {
    const std::string xml = report_spreadsheet(hostile_table(), "M&K <Traders>");
    EXPECT_TRUE(has(xml, "<Row><Cell ss:StyleID=\"t\"><Data ss:Type=\"String\">M&amp;K &lt;Traders&gt;</Data>"));
    EXPECT_TRUE(has(xml, "<Data ss:Type=\"String\">Part &lt;one&gt;</Data>"));
    // The grouped amount "12,34,567.89" becomes the number 1234567.89, and "(-)1,000.50" on the
    // bold row becomes -1000.5 with style "nb". A total ending in "Dr" stays a string.
    EXPECT_TRUE(has(xml, "<Data ss:Type=\"Number\">1234567.89</Data>"));
    EXPECT_TRUE(has(xml, "<Cell ss:StyleID=\"nb\"><Data ss:Type=\"Number\">-1000.5</Data>"));
    EXPECT_TRUE(has(xml, "<Cell ss:StyleID=\"b\"><Data ss:Type=\"String\">1,234.50 Dr</Data>"));
    EXPECT_TRUE(has(xml, "<Row></Row>\n<Row/>\n"));  // the empty part still has its head row
    TempFolder dir;
    // saved writes the document under the temporary folder; xmllint's output is shown if it fails.
    const Shell x = run("xmllint --noout '" + saved(dir, "t.xml", xml) + "'");
    EXPECT_EQ(x.status, 0) << x.out;
}

TEST(ReportDocuments, HtmlPageAndParsing) {
    const std::string html = report_html(hostile_table(), "M&K");
    EXPECT_TRUE(has(html, "<h1>M&amp;K</h1>"));
    EXPECT_TRUE(has(html, "<table><tr><th>Particulars</th><th class=\"r\">Debit</th><th class=\"r\">Credit</th></tr>\n"));
    EXPECT_TRUE(has(html, "<tr class=\"t\"><td>Total</td>"));
    EXPECT_TRUE(has(html, "<table><tr></tr>\n</table>\n"));
    EXPECT_FALSE(has(html, "Part &lt;one&gt;"));  // part titles are not in the page
    // Every byte below 0x20 except the newline is left out of the page.
    for (unsigned char c : html) EXPECT_TRUE(c >= 0x20 || c == '\n') << int(c);
    TempFolder dir;
    const Shell h = run("xmllint --html --noout '" + saved(dir, "t.html", html) + "'");
    EXPECT_EQ(h.status, 0) << h.out;
}

}  // namespace

}  // namespace report_documents_test
