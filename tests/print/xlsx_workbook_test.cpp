/*
 * Checks the spreadsheet writer: markup_escape for XML text, column letters, sheet-name cleanup,
 * and xlsx_workbook, which zips a set of fixed parts plus one worksheet part for each XlsxSheet.
 * Results are read back with zip_read and searched as strings. Per-sheet settings (row styles,
 * bold rows, frozen rows, row heights) show up in the worksheet XML. The offline-sheet helpers
 * first lay out a sheet and then fill its summary rows into it. One test hands the file to unzip,
 * xmllint and, where it is installed, openpyxl.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/xlsx_reader.h"
#include "core/zip_reader.h"
#include "print/markup_escape.h"
#include "print/xlsx_workbook.h"
#include "tests/support/shell_run.h"
#include "tests/support/temp_folder.h"

namespace xlsx_workbook_test {

namespace {

// Pulls one named part out of the zipped workbook to search it as text.
std::string part(const std::string& xlsx, const std::string& name) { return zip_read(xlsx).at(name); }

bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// The second field marks a number cell, and the third is the cell's own style, with -1 for none.
XlsxCell text(const std::string& t) { return XlsxCell{t, false, -1}; }
XlsxCell num(const std::string& t) { return XlsxCell{t, true, -1}; }

// Markup characters except the single quote are escaped, and "]]>" loses its >; control bytes
// other than tab, LF and CR are dropped, including the NUL held by the 11-byte length; valid
// sequences pass through, and each of the three cut bytes becomes the same three-byte sequence.
TEST(MarkupEscape, EscapesAndDropsWhatXmlCannotHold) {
    struct Case { std::string in, out; };
    const std::vector<Case> cases = {
        {"A&B <x> \"q\" 'a'", "A&amp;B &lt;x&gt; &quot;q&quot; 'a'"},
        {"]]>", "]]&gt;"},
        {std::string("a\x01\x1f\tb\nc\rd\0e", 11), "a\tb\nc\rde"},
        {"\xe0\xa4\x95\xf0\x9f\x98\x80", "\xe0\xa4\x95\xf0\x9f\x98\x80"},
        {"cut \xf0\x9f\x98", "cut \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"\xc0\xaf \xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    };
    for (const auto& c : cases) EXPECT_EQ(markup_escape(c.in), c.out) << c.in;
}

// Numbering starts at 1 with no zero digit: 26 is Z, 27 is AA, 702 (26 + 26 × 26) is ZZ and 703 is
// AAA.
TEST(XlsxWorkbook, ColumnLetters) {
    const std::vector<std::pair<size_t, std::string>> cases = {
        {1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "AAA"}};
    for (const auto& [n, letters] : cases) EXPECT_EQ(xlsx_column_letters(n), letters) << n;
}

TEST(XlsxWorkbook, SheetNamesAreMadeValid) {
    EXPECT_EQ(xlsx_sheet_name("b2b,sez,de", 1), "b2b,sez,de");
    EXPECT_EQ(xlsx_sheet_name("a[b]c:d*e?f/g\\h", 1), "a_b_c_d_e_f_g_h");
    EXPECT_EQ(xlsx_sheet_name(std::string(40, 'x'), 1), std::string(31, 'x'));
    // 30 letters and a 4-byte character: the character would be the 31st and 32nd unit.
    EXPECT_EQ(xlsx_sheet_name(std::string(30, 'x') + "\xf0\x9f\x98\x80", 1), std::string(30, 'x'));
    EXPECT_EQ(xlsx_sheet_name(std::string(29, 'x') + "\xe0\xa4\x95\xe0\xa4\x95\xe0\xa4\x95", 1),
              std::string(29, 'x') + "\xe0\xa4\x95\xe0\xa4\x95");
    EXPECT_EQ(xlsx_sheet_name("", 3), "Sheet3");
}

TEST(XlsxWorkbook, EmptyListHasTheFiveFixedParts) {
    const ZipContents z = zip_read(xlsx_workbook({}));
    std::vector<std::string> names;
    for (const auto& [n, _] : z) names.push_back(n);
    // Five parts, listed in byte order of their names.
    EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "xl/_rels/workbook.xml.rels",
                                               "xl/styles.xml", "xl/workbook.xml"}));
    EXPECT_TRUE(has(z.at("xl/workbook.xml"), "<sheets></sheets></workbook>"));
    EXPECT_TRUE(has(z.at("xl/styles.xml"), "<numFmt numFmtId=\"164\" formatCode=\"#,##0.00\"/>"));
    EXPECT_TRUE(has(z.at("xl/styles.xml"), "<cellXfs count=\"11\">"));
}

// Without rows, columns 1 to 20 get width 20, and no sheetViews is written because nothing is
// frozen.
TEST(XlsxWorkbook, SheetWithoutRowsGetsTheFixedWidths) {
    XlsxSheet sh;
    sh.name = "Empty";
    const std::string ws = part(xlsx_workbook({sh}), "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(has(ws, "<cols><col min=\"1\" max=\"20\" width=\"20\" customWidth=\"1\"/></cols>"
                        "<sheetData></sheetData></worksheet>"));
    EXPECT_FALSE(has(ws, "sheetViews"));
}

TEST(XlsxWorkbook, FormatsWidthsHeightsAndEscapes) {
    XlsxSheet sh;
    sh.name = "A&B";
    sh.rows = {{text("Title")},                              // style 1: padded, not counted
               {},                                            // empty row, no style
               {text(std::string(60, 'h')), text("x<y")},     // style 4: 60 x 0.6 + 3 = 39
               {text(std::string(60, 'd')), num("1234.50"), text("")},  // style 5
               {num("1.2.3"), text("it's")}};
    // The fourth and fifth rows have no row style, so their cells fall back to the defaults that
    // the checks below show as style 6.
    sh.row_styles = {1, -1, 4};
    sh.frozen_rows = 3;
    // The height is written as a whole number below it, so 32.9 becomes ht="32".
    sh.row_heights[2] = 32.9;
    const std::string xlsx = xlsx_workbook({sh});
    EXPECT_TRUE(has(part(xlsx, "xl/workbook.xml"), "<sheet name=\"A&amp;B\" sheetId=\"1\" r:id=\"rId1\"/>"));
    const std::string ws = part(xlsx, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(has(ws, "<pane ySplit=\"3\" topLeftCell=\"A4\" activePane=\"bottomLeft\" state=\"frozen\"/>"));
    // Column A takes the widest of its measured cells, here 48.0 from the 60-character cells; the
    // title row is left out of the measure.
    EXPECT_TRUE(has(ws, "<col min=\"1\" max=\"1\" width=\"48.0\" customWidth=\"1\"/>"));
    EXPECT_TRUE(has(ws, "<col min=\"2\" max=\"2\" width=\"10.0\" customWidth=\"1\"/>"));
    // The title row is padded with empty styled cells up to the widest row's three columns.
    EXPECT_TRUE(has(ws, "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\" s=\"1\"><is><t>Title</t></is></c>"
                        "<c r=\"B1\" s=\"1\"/><c r=\"C1\" s=\"1\"/></row>"));
    EXPECT_TRUE(has(ws, "<row r=\"2\"></row>"));
    EXPECT_TRUE(has(ws, "<row r=\"3\" ht=\"32\" customHeight=\"1\">"));
    EXPECT_TRUE(has(ws, "<t>x&lt;y</t>"));
    // "1.2.3" is marked as a number but is written as an inline string, and an empty text cell
    // without a style is left out.
    EXPECT_TRUE(has(ws, "<c r=\"B4\" s=\"6\"><v>1234.50</v></c></row>"));  // empty C4 left out
    EXPECT_TRUE(has(ws, "<c r=\"A5\" t=\"inlineStr\" s=\"6\"><is><t>1.2.3</t></is></c>"));
    EXPECT_TRUE(has(ws, "<t>it's</t>"));
}

TEST(XlsxWorkbook, RowDecidesFormatInOrder) {
    XlsxSheet plain;
    plain.name = "P";
    plain.rows = {{text("a"), text(""), XlsxCell{"", false, 5}}, {text("b")}};
    plain.bold_rows = {1};
    const std::string ws = part(xlsx_workbook({plain}), "xl/worksheets/sheet1.xml");
    // An empty text cell is dropped, but an empty cell with its own style 5 stays as a bare styled
    // cell.
    EXPECT_TRUE(has(ws, "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c><c r=\"C1\" s=\"5\"/></row>"));
    // Row index 1 is in bold_rows and gets style 9.
    EXPECT_TRUE(has(ws, "<c r=\"A2\" t=\"inlineStr\" s=\"9\">"));
}

TEST(XlsxOneSheet, HeadRowWidthsAndFrozenPane) {
    // The first row is taken as the head: the pane is frozen under it, it gets height 30 and style
    // 4, and the short column gets 14.0 while the 40-letter one gets 40.0.
    const std::string xlsx = xlsx_one_sheet("Ledgers", {{"abc", std::string(40, 'n')}, {"Cash", "1"}});
    const std::string ws = part(xlsx, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(has(ws, "<pane ySplit=\"1\" topLeftCell=\"A2\""));
    EXPECT_TRUE(has(ws, "<col min=\"1\" max=\"1\" width=\"14.0\" customWidth=\"1\"/>"));
    EXPECT_TRUE(has(ws, "<col min=\"2\" max=\"2\" width=\"40.0\" customWidth=\"1\"/>"));
    EXPECT_TRUE(has(ws, "<row r=\"1\" ht=\"30\" customHeight=\"1\"><c r=\"A1\" t=\"inlineStr\" s=\"4\">"));
    EXPECT_EQ(xlsx_from_rows("Ledgers", {{"abc"}}), xlsx_one_sheet("Ledgers", {{"abc"}}));
}

// Hostile texts in every cell kind, read back by the program's own reader, by unzip, by an XML
// parser and, where installed, by openpyxl.
TEST(XlsxWorkbook, HostileWorkbookOpensInOutsideReaders) {
    XlsxSheet a;
    // openpyxl reads this name back as "b2b_ _ok__", and the 40-letter name as 31 letters.
    a.name = "b2b: [ok]?";
    a.rows = {{text("Head"), text("Amount")},
              {text("ctl\x01\x07 ]]> \"q\" &"), num("-1000.5")},
              {text("\xe0\xa4\x95\xf0\x9f\x98\x80"), num("1.2.3")}};
    a.row_styles = {4};
    a.frozen_rows = 1;
    XlsxSheet b;
    b.name = std::string(40, 'B');
    b.rows = {{text("x")}};
    TempFolder dir;
    const std::string path = saved(dir, "h.xlsx", xlsx_workbook({a, b}));

    const Shell u = run("unzip -t '" + path + "'");
    EXPECT_EQ(u.status, 0) << u.out;
    // Unzips into a subfolder x and has xmllint parse every XML part of the package.
    const Shell x = run("cd '" + dir.path().string() + "' && mkdir -p x && cd x && unzip -qo ../h.xlsx && "
                        "xmllint --noout '[Content_Types].xml' _rels/.rels xl/*.xml xl/_rels/*.rels xl/worksheets/*.xml");
    EXPECT_EQ(x.status, 0) << x.out;

    const Shell py = run("/usr/bin/python3 -c 'import openpyxl' ");
    // Ends the test as skipped when openpyxl cannot be imported; the checks above still count.
    if (py.status != 0) GTEST_SKIP() << "openpyxl is not installed (scripts/install-deps)";
    const Shell o = run("/usr/bin/python3 -W ignore -c \"import openpyxl,sys\n"
                        "wb=openpyxl.load_workbook(sys.argv[1])\n"
                        "for ws in wb.worksheets:\n"
                        "  print(repr(ws.title), ws.freeze_panes)\n"
                        "  for row in ws.iter_rows(values_only=True): print(repr(row))\" '" + path + "'");
    ASSERT_EQ(o.status, 0) << o.out;
    // Control bytes are gone from the text, -1000.5 comes back as a number and "1.2.3" as text,
    // and the second sheet, which has nothing frozen, shows None.
    EXPECT_EQ(o.out,
              "'b2b_ _ok__' A2\n"
              "('Head', 'Amount')\n"
              "('ctl ]]> \"q\" &', -1000.5)\n"
              "('\xe0\xa4\x95\xf0\x9f\x98\x80', '1.2.3')\n"
              "'" + std::string(31, 'B') + "' None\n"
              "('x',)\n");
}

}  // namespace

namespace {

TEST(OfflineSheet, LayoutAndSummaryRows) {
    std::vector<XlsxSheet> sheets;
    // The return value is the new sheet's index: 0 for the first sheet, and 1 for the next.
    EXPECT_EQ(add_offline_sheet(sheets, "x", "Title", {}), 0);
    const int i = add_offline_sheet(sheets, "b2b", "Summary For B2B", {"h1", "h2", "h3", "h4", "h5"});
    ASSERT_EQ(i, 1);
    const XlsxSheet& sh = sheets[1];
    ASSERT_EQ(sh.rows.size(), 4u);
    EXPECT_EQ(sh.rows[0].size(), 1u);
    EXPECT_TRUE(sh.rows[1].empty() && sh.rows[2].empty());
    EXPECT_EQ(sh.rows[3].size(), 5u);
    // The layout is a title row, two empty rows and a head row, with styles 1 to 4, four frozen
    // rows and a head height of 32.
    EXPECT_EQ(sh.row_styles, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(sh.frozen_rows, 4);
    EXPECT_EQ(sh.row_heights.at(3), 32.0);

    offline_summary_rows(sheets, i, {{0, "old"}}, {{0, "99", true, -1}});
    // A later call replaces the earlier labels and values, so "old" and "99" leave column 0 empty;
    // columns 7 and 9, past the five heads, are dropped.
    offline_summary_rows(sheets, i, {{1, "No. of Recipients"}, {7, "dropped"}},
                         {{1, "12", true, -1}, {2, "1234.50", true, -1}, {9, "1", true, -1}});
    EXPECT_EQ(sheets[1].rows[1][0].text, "");
    EXPECT_EQ(sheets[1].rows[1][1].text, "No. of Recipients");
    EXPECT_EQ(sheets[1].rows[2][0].text, "");
    // A value in column 1 gets style 10, while column 2 keeps -1 and is written with its row's
    // style 3, as C3 below shows.
    EXPECT_EQ(sheets[1].rows[2][1].style, 10);
    EXPECT_EQ(sheets[1].rows[2][2].style, -1);
    const std::string ws = part(xlsx_workbook(sheets), "xl/worksheets/sheet2.xml");
    // The title row is padded out to E1, the fifth head column.
    EXPECT_TRUE(has(ws, "<c r=\"E1\" s=\"1\"/></row>"));
    EXPECT_TRUE(has(ws, "<c r=\"B3\" s=\"10\"><v>12</v></c><c r=\"C3\" s=\"3\"><v>1234.50</v></c>"));
    EXPECT_TRUE(has(ws, "<pane ySplit=\"4\" topLeftCell=\"A5\""));
    EXPECT_TRUE(has(ws, "<row r=\"4\" ht=\"32\" customHeight=\"1\">"));
}

}  // namespace

}  // namespace xlsx_workbook_test
