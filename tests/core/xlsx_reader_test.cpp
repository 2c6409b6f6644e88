/*
 * Checks the workbook reader against files from test data and against workbooks built here byte by
 * byte. stored_zip packs named XML parts into an uncompressed ZIP archive, and workbook wraps a
 * sheetData fragment, optional shared strings and optional styles into a one-sheet archive for
 * xlsx_read. The tests fix how cells become texts (types, number rendering, unit suffixes, dates)
 * and where rows and cells land. They also fix which limits refuse a workbook and with which
 * message, and that damaged or scrambled input fails only with the reader's own messages. The last
 * tests cover the XML helpers directly: unescaping, attribute lookup and shared string text.
 */
#include "core/xlsx_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/xml_scan.h"

namespace xlsx_reader_test {

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The path is BEXLA_TEST_DATA joined with xlsx/ and the name.
std::string read_data(const std::string& name) {
    std::ifstream f(std::string(BEXLA_TEST_DATA) + "/xlsx/" + name, std::ios::binary);
    // Throws so that a missing file shows as this error rather than as a reader message.
    if (!f) throw std::runtime_error("missing test data " + name);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Numbers are written little-endian, as ZIP headers store them: le16(0x1234) gives the bytes 0x34,
// 0x12, and le32(0x00010002) gives 02 00 01 00. Only the low 16 or 32 bits are kept.
std::string le16(size_t v) { return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8 & 0xff)}; }
std::string le32(size_t v) { return le16(v & 0xffff) + le16(v >> 16 & 0xffff); }

// An archive of stored entries, so a test can write the XML parts of a workbook itself.
std::string stored_zip(const std::vector<std::pair<std::string, std::string>>& parts) {
    // out collects each local header with its data; central collects the directory records, which
    // are appended after all the data.
    std::string out, central;
    for (const auto& [name, data] : parts) {
        // Offset of this entry's local header, which its central record must point at.
        size_t local = out.size();
        // Local header: signature, 14 zero bytes for version, flags, method (0, stored), time,
        // date and CRC, then the compressed and uncompressed sizes (equal, as nothing is
        // compressed), the name length, no extra field, the name and the raw data.
        out += std::string("PK\x03\x04", 4) + std::string(14, '\0') + le32(data.size()) + le32(data.size()) +
               le16(name.size()) + le16(0) + name + data;
        // Central record: signature, 16 zero bytes for versions, flags, method, time, date and
        // CRC, both sizes, the name length, and 12 zero bytes for extra and comment lengths, disk
        // and attributes. Then come the local header offset and the name.
        central += std::string("PK\x01\x02", 4) + std::string(16, '\0') + le32(data.size()) + le32(data.size()) +
                   le16(name.size()) + std::string(12, '\0') + le32(local) + name;
    }
    // Where the central directory starts, which the end record must give.
    size_t cd = out.size();
    // End record: signature, two zero disk numbers, the entry count on this disk and in all, the
    // directory size and offset, and an empty comment.
    out += central + std::string("PK\x05\x06", 4) + std::string(4, '\0') + le16(parts.size()) + le16(parts.size()) +
           le32(central.size()) + le32(cd) + le16(0);
    return out;
}

// Sheet "One" uses relationship rId1, which kRels points at worksheets/sheet1.xml. The reader
// resolves that under xl/ to xl/worksheets/sheet1.xml, the part workbook() writes.
const std::string kWorkbook =
    R"(<workbook><sheets><sheet name="One" sheetId="1" r:id="rId1"/></sheets></workbook>)";
const std::string kRels =
    R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)";

// A one-sheet workbook around the given sheetData content, shared strings and styles.
std::string workbook(const std::string& sheet_data, const std::string& sst = "", const std::string& styles = "") {
    std::vector<std::pair<std::string, std::string>> parts = {
        {"xl/workbook.xml", kWorkbook},
        {"xl/_rels/workbook.xml.rels", kRels},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + sheet_data + "</sheetData></worksheet>"},
    };
    // An empty sst or styles leaves the part out entirely, which is how tests get a workbook with
    // no shared strings or no styles.
    if (!sst.empty()) parts.push_back({"xl/sharedStrings.xml", "<sst>" + sst + "</sst>"});
    if (!styles.empty()) parts.push_back({"xl/styles.xml", styles});
    return stored_zip(parts);
}

// Only std::runtime_error is caught, so any other exception escapes and fails the test. A normal
// return fails with the expected message shown.
void expect_failure(const std::string& file, int index, const std::string& message) {
    try {
        xlsx_read(file, index);
        FAIL() << "expected " << message;
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), message);
    }
}

// The file holds two sheets. Blank sheet rows 2 and 3 read as empty rows, and indexes are
// zero-based while messages count from 1: index 2 gives "no sheet 3" and -1 gives "no sheet 0".
TEST(XlsxRead, ReadsAWorkbookSavedByASpreadsheetProgram) {
    const std::string file = read_data("workbook.xlsx");
    Rows rows = xlsx_read(file, 0);
    Rows expected = {
        {"Name", "Qty", "Weight", "Rate", "In stock", "Since", "Margin", "Price"},
        {},
        {},
        // units of custom formats are kept; a date reads as its date, a percentage and a
        // currency amount as plain numbers
        {"Sugar & Tea <loose> \u20b9", "12 pcs", "12.5 Kg", "42.5", "TRUE", "1-Apr-24", "0.125", "1234.5"},
        {"", "", "only C5"},
        {"Sugar & Tea <loose> \u20b9", "24", "0.1", "1e+20", "FALSE", "-3", "0 Kg"},
        {"Bold part end", "#DIV/0!", "abcd"},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(xlsx_read(file, 1), (Rows{{"second", "3"}}));
    EXPECT_EQ(xlsx_sheet_names(file), (std::vector<std::string>{"Items", "Rates & Taxes"}));
    expect_failure(file, 2, "The workbook has no sheet 3");
    expect_failure(file, -1, "The workbook has no sheet 0");
}

// "Salt, iodised" shows that a comma stays inside one text.
TEST(XlsxRead, ReadsAListSavedFromCsv) {
    Rows expected = {
        {"Item", "Unit", "Rate", "GST"},
        {"Sugar", "Kg", "42.5", "5"},
        {"Tea", "Pkt", "310", "5"},
        {"Salt, iodised", "Kg", "20", "0"},
    };
    EXPECT_EQ(xlsx_read(read_data("items.xlsx"), 0), expected);
}

// Every case is cell A1 of row 1 with the same shared strings, so each yields one row of one text.
// "1" reads TRUE but "true" reads FALSE. Shared string indexes outside 0..4 read empty. Numbers
// lose trailing zeros and switch to exponent form at 1e15, yet 999999999999999 stays whole and
// 0.30000000000000004 reads 0.3. A number too large for a double reads inf.
TEST(XlsxRead, CellTypesAndNumberTexts) {
    struct Case {
        const char* cell;
        const char* text;
    };
    const std::vector<Case> cases = {
        {R"(<c r="A1" t="b"><v>1</v></c>)", "TRUE"},
        {R"(<c r="A1" t="b"><v>true</v></c>)", "FALSE"},
        {R"(<c r="A1" t="s"><v>1</v></c>)", "b&c"},
        {R"(<c r="A1" t="s"><v>7</v></c>)", ""},  // 5 strings only
        {R"(<c r="A1" t="s"><v>-1</v></c>)", ""},
        {R"(<c r="A1"><v>1.0</v></c>)", "1"},
        {R"(<c r="A1" t="n"><v>2.50</v></c>)", "2.5"},
        {R"(<c r="A1"><v>1e20</v></c>)", "1e+20"},
        {R"(<c r="A1"><v>0.1</v></c>)", "0.1"},
        {R"(<c r="A1"><v>45383</v></c>)", "45383"},
        {R"(<c r="A1"><v>-2.0</v></c>)", "-2"},
        {R"(<c r="A1"><v>1E15</v></c>)", "1e+15"},
        {R"(<c r="A1"><v>999999999999999.0</v></c>)", "999999999999999"},
        {R"(<c r="A1"><v>123456789012.25</v></c>)", "123456789012.25"},
        {R"(<c r="A1"><v>12345.674999999999</v></c>)", "12345.675"},
        {R"(<c r="A1"><v>0.30000000000000004</v></c>)", "0.3"},
        {R"(<c r="A1"><v>1e999</v></c>)", "inf"},
        {R"(<c r="A1" t="inlineStr"><is><t>in&amp;line</t></is></c>)", "in&line"},
        {R"(<c r="A1" t="str"><f>A2</f><v>x &amp; y</v></c>)", "x & y"},
        {R"(<c r="A1" t="e"><v>#N/A</v></c>)", "#N/A"},
        {R"(<c r="A1" t="d"><v>2024-04-01T00:00:00</v></c>)", "2024-04-01T00:00:00"},
        {R"(<c r="A1"/>)", ""},
        {R"(<c r="A1"></c>)", ""},
    };
    // Index 2 is an empty <t/>, so a shared string may itself be empty.
    const std::string sst = "<si><t>a</t></si><si><t>b&amp;c</t></si><si><t/></si><si><t>d</t></si><si><t>e</t></si>";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        Rows rows = xlsx_read(workbook(std::string("<row r=\"1\">") + c.cell + "</row>", sst), 0);
        EXPECT_EQ(rows, (Rows{{c.text}}));
    }
}

// B1 puts an empty A before "1". In row 4, a cell with no reference takes the column after the
// previous cell (D after C4), while A4 still lands first. A row without r, or with r="0", becomes
// the row after the last one read (5, then 6). The empty row 3 stays as an empty row.
TEST(XlsxRead, RowsAndCellsStandAtTheirReferences) {
    const std::string data =
        R"(<row r="1"><c r="B1"><v>1</v></c></row>)"
        R"(<row r="4" spans="1:3"><c r="C4"><v>2</v></c><c><v>3</v></c><c r="A4"><v>4</v></c></row>)"
        R"(<row><c><v>5</v></c></row>)"   // no number: the row after the last
        R"(<row r="0"><c><v>6</v></c></row>)"
        R"(<row r="3"/>)"
        R"(<row r="2"><c r="AA2"><v>7</v></c><c r="AA2"><v>8</v></c></row>)"  // the later cell wins
        R"(<rowBreaks count="0"/>)";  // not a row
    Rows rows = xlsx_read(workbook(data), 0);
    // Six rows although row 2 comes last in the markup: rows are placed by their number, not by
    // their order.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"", "1"}));
    // AA is column 27, so row 2 is padded to 27 texts, and of the two AA2 cells the later value is
    // kept.
    ASSERT_EQ(rows[1].size(), 27u);
    EXPECT_EQ(rows[1][26], "8");
    EXPECT_EQ(rows[2], std::vector<std::string>{});
    EXPECT_EQ(rows[3], (std::vector<std::string>{"4", "", "2", "3"}));
    EXPECT_EQ(rows[4], (std::vector<std::string>{"5"}));
    EXPECT_EQ(rows[5], (std::vector<std::string>{"6"}));
}

// Each format gets id 164 and is used through style 1, on a cell holding 5. A unit is kept when
// the text after the last placeholder of the first section has an ASCII letter, whether quoted or
// escaped with backslashes. Prefixes such as "Rs.", locale or currency tags, percent, exponent and
// date codes give no unit.
TEST(XlsxRead, UnitSuffixOfCustomNumberFormats) {
    struct Case {
        const char* code;
        const char* text;  // of a cell holding 5
    };
    const std::vector<Case> cases = {
        {R"(0 "pcs";[Red]0)", "5 pcs"},
        {R"([$-409]dd-mmm-yy)", "5"},
        {R"(0.00%)", "5"},
        {R"(#,##0.00 "Kg")", "5 Kg"},
        {R"(0\ \K\g)", "5 Kg"},
        {R"(0 pcs)", "5 pcs"},
        {R"(0 "kg/m")", "5 kg/m"},
        {R"("Rs." #,##0.00)", "5"},
        {R"([$USD] #,##0)", "5"},
        {R"(0.00E+00)", "5"},
        {R"(0 "pcs)", "5"},  // the quote never closes
        {R"(0 "Nos" 0)", "5"},  // a later placeholder starts the unit again
        {R"(0 "बोरी")", "5"},    // no ASCII letter
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        std::string styles = R"(<styleSheet><numFmts count="1"><numFmt numFmtId="164" formatCode=")";
        // Quotes in the code become &quot; so that the code can sit inside the formatCode
        // attribute.
        for (const char* p = c.code; *p; ++p) styles += *p == '"' ? std::string("&quot;") : std::string(1, *p);
        styles += R"("/></numFmts><cellStyleXfs><xf numFmtId="164"/></cellStyleXfs>)"
                  R"(<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs></styleSheet>)";
        // s="1" picks the second cellXfs entry, the one with numFmtId 164.
        Rows rows = xlsx_read(workbook(R"(<row r="1"><c r="A1" s="1"><v>5</v></c></row>)", "", styles), 0);
        EXPECT_EQ(rows, (Rows{{c.text}}));
    }
    // Only a style above 0 that exists gets a unit, and only a number that is not empty.
    const std::string styles =
        R"(<styleSheet><numFmts><numFmt numFmtId="200" formatCode="0&quot; Kg&quot;"/></numFmts>)"
        R"(<cellXfs><xf numFmtId="200"/><xf numFmtId="200"/></cellXfs></styleSheet>)";
    // Both cellXfs entries use format 200, so A1 reading a plain "1" shows that style 0 is passed
    // over for its index, not for its format. s="2" points past the two entries.
    const std::string data = R"(<row r="1"><c r="A1" s="0"><v>1</v></c><c r="B1" s="1"><v>2</v></c>)"
                             R"(<c r="C1" s="2"><v>3</v></c><c r="D1" s="1"></c><c r="E1" s="1" t="str"><v>4</v></c></row>)";
    EXPECT_EQ(xlsx_read(workbook(data, "", styles), 0), (Rows{{"1", "2 Kg", "3", "", "4"}}));
}

TEST(XlsxRead, DateFormattedNumbersReadAsDates) {
    // Styles 1.. in order: built-in 14 (a date), built-in 22 (date and time), a custom day
    // first date, a custom date with time, a time alone, a duration, a plain number format.
    const std::string styles =
        R"(<styleSheet><numFmts><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/>)"
        R"(<numFmt numFmtId="165" formatCode="d\-mmm\-yy\ hh:mm:ss"/><numFmt numFmtId="166" formatCode="h:mm"/>)"
        R"(<numFmt numFmtId="167" formatCode="[h]:mm"/><numFmt numFmtId="168" formatCode="&quot;day &quot;0"/></numFmts>)"
        R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="22"/><xf numFmtId="164"/>)"
        R"(<xf numFmtId="165"/><xf numFmtId="166"/><xf numFmtId="167"/><xf numFmtId="168"/></cellXfs></styleSheet>)";
    struct Case {
        int style;
        const char* value;
        const char* text;
    };
    // A date-formatted serial reads as d-Mmm-yy whatever layout the format has, adding hh:mm when
    // the format shows a time and seconds when it shows them. For example, 46113 is 45658
    // (1-Jan-25) plus 365 + 31 + 28 + 31 days, i.e. 1-Apr-26; .5 adds 12:00 and .000011574
    // (1/86400) adds one second. A whole serial under a date-time format drops the time. Serials
    // of 61 or less, negatives and non-numbers stay as written.
    const std::vector<Case> cases = {
        {1, "46113", "1-Apr-26"},
        {1, "46113.75", "1-Apr-26"},  // the format shows no time
        {2, "46113.5", "1-Apr-26 12:00"},
        {3, "45658", "1-Jan-25"},
        {4, "46113.000011574", "1-Apr-26 00:00:01"},
        {4, "46113", "1-Apr-26"},
        {1, "61", "61"},              // 1 March 1900: before the first day the books know
        {1, "60", "60"},              // Excel's 29 February 1900 is no day at all
        {1, "-3", "-3"},
        {1, "abc", "abc"},
        {5, "0.5", "0.5"},            // a time alone is no date
        {6, "1.5", "1.5"},            // nor a duration
        {7, "46113", "46113"},        // a quoted word is no date part
        {0, "46113", "46113"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + " " + c.value);
        // One cell per workbook, A1 carrying the case's style and value.
        const std::string cell = "<row r=\"1\"><c r=\"A1\" s=\"" + std::to_string(c.style) + "\"><v>" + c.value + "</v></c></row>";
        const Rows rows = xlsx_read(workbook(cell, "", styles), 0);
        EXPECT_EQ(rows, (Rows{{c.text}}));
    }
    // A workbook that counts from 1904 (old Macs): 44651 there is 1 April 2026.
    const std::string mac = stored_zip({
        {"xl/workbook.xml", R"(<workbook><workbookPr date1904="1"/><sheets><sheet name="One" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels", kRels},
        {"xl/worksheets/sheet1.xml", R"(<worksheet><sheetData><row r="1"><c r="A1" s="1"><v>44651</v></c></row></sheetData></worksheet>)"},
        {"xl/styles.xml", styles},
    });
    // 44651 plus the 1462 days between the two starting points is 46113, the same 1-Apr-26 as
    // above.
    EXPECT_EQ(xlsx_read(mac, 0), (Rows{{"1-Apr-26"}}));
}

TEST(XlsxRead, FormulasWithoutAValueAreListedAndTheSheetIsNamed) {
    // As a program that writes workbooks without calculating them leaves its formulas: an
    // empty value, or none. A text result may be empty; a calculated one reads as its value.
    const std::string data = R"(<row r="7"><c r="A7" t="inlineStr"><is><t>Mehta</t></is></c>)"
                             R"(<c r="B7"><f>SUM(B2:B6)</f><v></v></c><c r="C7"><f t="shared" si="0"/></c>)"
                             R"(<c r="D7" t="str"><f>""</f><v></v></c><c r="E7"><f>1+1</f><v>2</v></c></row>)"
                             R"(<row r="9"><c r="B9"><f>B7*2</f><v/></c></row>)";
    // xlsx_read_sheet returns the rows together with the sheet's name, the number of sheets and
    // the cells left uncalculated.
    const XlsxSheetData sheet = xlsx_read_sheet(workbook(data), 0);
    EXPECT_EQ(sheet.name, "One");
    EXPECT_EQ(sheet.sheets, 1u);
    ASSERT_EQ(sheet.rows.size(), 9u);
    // B7, C7 and D7 all read empty, but D7's text formula is not listed below.
    EXPECT_EQ(sheet.rows[6], (std::vector<std::string>{"Mehta", "", "", "", "2"}));
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (const XlsxCellRef& c : sheet.uncalculated) cells.push_back({c.row, c.column});
    // References are zero-based: B7 is row 6, column 1; C7 is row 6, column 2; and B9, whose <v/>
    // is empty, is row 8, column 1.
    EXPECT_EQ(cells, (std::vector<std::pair<int32_t, int32_t>>{{6, 1}, {6, 2}, {8, 1}}));
    // The text takes the row number and column title as given and puts them before fixed advice.
    EXPECT_EQ(uncalculated_cell_text(7, "Opening Balance"),
              "Row 7, Opening Balance: a formula without a value - open and save the file in a spreadsheet program first");

    const XlsxSheetData second = xlsx_read_sheet(read_data("workbook.xlsx"), 1);
    EXPECT_EQ(second.name, "Rates & Taxes");
    EXPECT_EQ(second.sheets, 2u);
    // The second sheet of the real file holds only calculated values, so nothing is listed.
    EXPECT_TRUE(second.uncalculated.empty());
}

TEST(XlsxRead, CellsAndRowsPastTheLimitsAreRefused) {
    const std::string longest(kXlsxMaxCellChars, 'x');
    const std::string inline_cell = R"(<row r="2"><c r="B2" t="inlineStr"><is><t>)";
    // Exactly kXlsxMaxCellChars characters read back whole at B2 (rows[1][1]); one more is refused
    // with a message naming the cell.
    EXPECT_EQ(xlsx_read(workbook(inline_cell + longest + "</t></is></c></row>"), 0)[1][1], longest);
    expect_failure(workbook(inline_cell + longest + "x</t></is></c></row>"), 0,
                   "Cell B2 is longer than a spreadsheet cell can be (32,767 characters) - the workbook cannot be read");
    // characters, not bytes: 32,767 three-byte letters are still one cell
    std::string devanagari;
    for (size_t i = 0; i < kXlsxMaxCellChars; ++i) devanagari += "\xe0\xa4\x95";
    // The text has three times as many bytes as characters and is still accepted, so the limit
    // counts UTF-8 characters.
    EXPECT_EQ(xlsx_read(workbook(inline_cell + devanagari + "</t></is></c></row>"), 0)[1][1], devanagari);
    // a cell of hundreds of megabytes is refused from its markup, before it is decoded
    expect_failure(workbook(inline_cell + std::string(4u << 20, 'x') + "</t></is></c></row>"), 0,
                   "Cell B2 is longer than a spreadsheet cell can be (32,767 characters) - the workbook cannot be read");
    // A shared string that is too long is refused with its own message, although the cell naming
    // it is small.
    expect_failure(workbook(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)", "<si><t>" + longest + "x</t></si>"), 0,
                   "A text of the workbook is longer than a spreadsheet cell can be (32,767 characters) - the workbook cannot be read");

    // Rows with data are counted; empty rows, the last row of a sheet among them, cost nothing.
    std::string rows;
    // These rows have no r, so they take rows 1 to kXlsxMaxDataRows in turn, each holding data.
    for (size_t r = 1; r <= kXlsxMaxDataRows; ++r) rows += "<row><c><v>1</v></c></row>";
    const std::string tail = R"(<row r="1048575"/><row r="1048576"><c r="XFD1048576"/></row>)";
    // Rows 1048575 and 1048576 add no data (the last has only an empty cell), so the count stays
    // at the limit and the sheet reads as 1,048,576 rows.
    EXPECT_EQ(xlsx_read(workbook(rows + tail), 0).size(), 1048576u);
    // A formula cell counts as data even without a value, so this one row past the limit is
    // refused.
    expect_failure(workbook(rows + R"(<row r="1048576"><c r="A1048576"><f>1</f></c></row>)"), 0,
                   "The sheet has more than 100,000 rows - split it into workbooks of fewer rows");
}

TEST(XlsxSheets, PathsComeFromTheRelationships) {
    ZipContents zip = {
        {"xl/workbook.xml",
         R"(<workbook><sheets><sheet name="A" r:id="r1"/><sheet name="B &amp; C" r:id="r2"/>)"
         R"(<sheet name="D" r:id="r3"/><sheet name="E" r:id="nope"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships><Relationship Id="r1" Target="/xl/worksheets/a.xml"/>)"
         R"(<Relationship Id="r2" Target="xl/other/b.xml"/><Relationship Id="r3" Target="old.xml"/>)"
         R"(<Relationship Id="r3" Target="worksheets/d.xml"/></Relationships>)"},
    };
    std::vector<XlsxSheetPart> sheets = xlsx_sheets(zip);
    ASSERT_EQ(sheets.size(), 4u);
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& s : sheets) got.push_back({s.name, s.path});
    // A leading '/' means the archive root, xl/other/b.xml stays as written, worksheets/d.xml is
    // put under xl/, and a repeated Id keeps its later target. An unknown Id leaves just "xl/".
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                       {"A", "xl/worksheets/a.xml"},
                       {"B & C", "xl/other/b.xml"},
                       {"D", "xl/worksheets/d.xml"},
                       {"E", "xl/"},
                   }));
    zip.erase("xl/_rels/workbook.xml.rels");
    // Without the relationships part each sheet still gets "xl/" rather than an error.
    EXPECT_EQ(xlsx_sheets(zip)[0].path, "xl/");
    // Only the missing workbook part makes the archive count as not a workbook.
    zip.erase("xl/workbook.xml");
    try {
        xlsx_sheets(zip);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Not an Excel workbook");
    }
}

TEST(XlsxRead, BadWorkbooksFailWithTheirMessage) {
    // Without xl/workbook.xml the archive is not a workbook. With workbook and relationships but
    // no sheet part, reading fails when the sheet is read.
    expect_failure(stored_zip({{"xl/styles.xml", "<styleSheet/>"}}), 0, "Not an Excel workbook");
    expect_failure(stored_zip({{"xl/workbook.xml", kWorkbook}, {"xl/_rels/workbook.xml.rels", kRels}}), 0,
                   "The sheet could not be read");
    expect_failure(workbook(""), 1, "The workbook has no sheet 2");
    // The largest int index still gives its one-based number in the message, without overflow.
    expect_failure(workbook(""), 2147483647, "The workbook has no sheet 2147483648");
    // Text that is not an archive gets advice to save it as a workbook, while the bare "PK" start
    // of an archive gets the plain message.
    expect_failure("Item,Rate\nSugar,42\nTea,310\n", 0, "Not an Excel (.xlsx) file (save it as Excel Workbook)");
    expect_failure("PK", 0, "Not an Excel (.xlsx) file");
    // An empty sheetData reads as no rows, not as an error.
    EXPECT_EQ(xlsx_read(workbook(""), 0), Rows{});
}

TEST(XlsxRead, HugeReferencesAreRefused) {
    // Refused: row numbers past 32 bits or past the sheet's 1,048,576 rows, and columns past XFD,
    // including a reference of 43 letters.
    const std::vector<std::string> refused = {
        R"(<row r="4000000000"><c r="A1"><v>1</v></c></row>)",
        R"(<row r="99999999999999999999999"/>)",
        R"(<row r="1048577"/>)",
        R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)",
        R"(<row r="1"><c r="AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA1"><v>1</v></c></row>)",
    };
    for (const auto& data : refused) {
        SCOPED_TRACE(data);
        expect_failure(workbook(data), 0, "The sheet could not be read");
    }
    // the last column and the last row of a sheet are still read
    Rows rows = xlsx_read(workbook(R"(<row r="2"><c r="XFD99999999"><v>1</v></c></row>)"), 0);
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[1].size(), 16384u);
    EXPECT_EQ(rows[1].back(), "1");
    // Row 1048576 alone is allowed and gives 1,048,576 empty rows.
    EXPECT_EQ(xlsx_read(workbook(R"(<row r="1048576"/>)"), 0).size(), 1048576u);
}

TEST(XlsxRead, ASmallFileCannotHoldGigabytes) {
    // every row padded out to column XFD: 16,384 texts a row
    std::string wide;
    // 600 such rows would be 9,830,400 texts from a few kilobytes of markup, and the sheet is
    // refused with the general message.
    for (int r = 1; r <= 600; ++r) wide += "<row><c r=\"XFD1\"/></row>";
    expect_failure(workbook(wide), 0, "The sheet could not be read");
    // one shared string as long as a cell may be, named by many cells
    std::string sst = "<si><t>" + std::string(32767, 'x') + "</t></si>";
    std::string cells;
    // 9,000 references to one 32,767-character text would make about 295 million characters, so
    // this is refused as well.
    for (int r = 1; r <= 9000; ++r) cells += "<row><c t=\"s\"><v>0</v></c></row>";
    expect_failure(workbook(cells, sst), 0, "The sheet could not be read");
}

TEST(XlsxRead, DamagedSheetPartsStayInsideTheirText) {
    struct Case {
        const char* data;
        Rows rows;
    };
    const std::vector<Case> cases = {
        {R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1")", {}},  // no </row>: reading stops
        {R"(<row r="1")", {}},
        {R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1" </row>)", {{"1"}}},  // a tag cut short ends the row
        {R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></row>)", {{"1", "2"}}},  // no </c>
        {R"(<row r="1"><c r="A1"><v>1</row>)", {{""}}},  // no </v>
        {R"(<row r="1"><c)", {}},
        {R"(<row r="1"><c r="A1"><v>1</v></c><c</row>)", {{"1"}}},
        {R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)", {{""}}},  // no shared strings
    };
    // Rows read before the damage are kept and nothing is read past the sheet's own text. A
    // missing </c> still yields both values, a missing </v> leaves the cell empty, and a t="s"
    // cell with no shared strings reads empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(xlsx_read(workbook(c.data), 0), c.rows);
    }
}

TEST(XlsxRead, ScrambledWorkbooksFailOnlyWithTheReadersMessages) {
    const std::set<std::string> known = {
        "Not an Excel (.xlsx) file", "Not an Excel (.xlsx) file (save it as Excel Workbook)", "damaged Excel file",
        "Not an Excel workbook",     "The sheet could not be read",
    };
    // (cells past the limits are refused with their own texts; none of these files has one)
    auto check = [&](const std::string& file) {
        std::vector<char> exact(file.begin(), file.end());  // ASan sees a read past the end
        try {
            // A normal return passes too; only an exception with a message outside the known ones
            // fails.
            xlsx_read(std::string_view(exact.data(), exact.size()), 0);
        } catch (const std::runtime_error& e) {
            std::string m = e.what();
            EXPECT_TRUE(known.count(m) || m.rfind("damaged file", 0) == 0 || m == "The workbook has no sheet 1") << m;
        }
    };
    // stored parts put every byte of the XML within reach of the scanner
    const std::string plain = workbook(
        R"(<row r="1"><c r="A1" s="1" t="s"><v>0</v></c><c r="B1" s="1"><v>2.5</v></c><c r="C1" t="inlineStr"><is><t>i&#x42;</t></is></c></row>)",
        R"(<si><r><t>a&amp;</t></r><r><t xml:space="preserve"> b</t></r></si>)",
        R"(<styleSheet><numFmts><numFmt numFmtId="170" formatCode="0.0&quot; Kg&quot;"/></numFmts><cellXfs><xf numFmtId="0"/><xf numFmtId="170"/></cellXfs></styleSheet>)");
    // "a& b" shows rich text runs joined with the preserved leading space, "iB" a character
    // reference decoded in inline text, and "2.5 Kg" a unit from style 1.
    EXPECT_EQ(xlsx_read(plain, 0), (Rows{{"a& b", "2.5 Kg", "iB"}}));
    // Each byte of the stored workbook is replaced in turn by each of seven characters that break
    // tags, quotes, numbers and names.
    for (size_t at = 0; at < plain.size(); ++at) {
        for (char v : {'\0', '<', '>', '"', '/', '9', 'A'}) {
            std::string bad = plain;
            bad[at] = v;
            check(bad);
        }
    }
    const std::string real = read_data("workbook.xlsx");
    // Every 13th length of the real file is tried as a cut, and every 5th byte is flipped with
    // 0x55, reaching headers and data alike.
    for (size_t cut = 0; cut < real.size(); cut += 13) check(real.substr(0, cut));
    for (size_t at = 0; at < real.size(); at += 5) {
        std::string bad = real;
        bad[at] = static_cast<char>(bad[at] ^ 0x55);
        check(bad);
    }
}

// The five named entities and decimal or hex references (x or X) are decoded once each, so
// "&amp;lt;" becomes "&lt;". References past U+10FFFF, too long to parse, empty or with stray
// characters are left as written, as are unknown names, a lone '&' and one with no ';'.
TEST(XmlScan, Unescape) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"&amp;lt;", "&lt;"},
        {"&lt;&gt;&quot;&apos;", "<>\"'"},
        {"&#8377;", "\xe2\x82\xb9"},
        {"&#233;&#x41;&#X42;", "\xc3\xa9" "AB"},
        {"&#x1F600;", "\xf0\x9f\x98\x80"},
        {"&#x110000;", "&#x110000;"},
        {"&#99999999999999999999;", "&#99999999999999999999;"},
        {"&nbsp;", "&nbsp;"},
        {"&#;&#x;&#12a;&;", "&#;&#x;&#12a;&;"},
        {"a & b", "a & b"},
        {"tail &amp", "tail &amp"},
        {"&foo&amp;", "&foo&amp;"},  // the unknown name runs to the ';'
        {"R&D; x &amp; y", "R&D; x & y"},
        // What is not text reads as the replacement character: half a UTF-16 pair, bytes that
        // are not UTF-8 (with or without a reference beside them).
        {"&#xD800;&#56320;", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"Caf\xE9", "Caf\xEF\xBF\xBD"},
        {"Caf\xE9 &amp; \xC3\xA9", "Caf\xEF\xBF\xBD & \xC3\xA9"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(xml_unescape(in), out) << in;
}

// Values come only from double-quoted attributes with a space before the name, and they are
// unescaped. Single quotes, a tab before the name, an unclosed quote or a missing name give "",
// and "ar" is not taken for "r".
TEST(XmlScan, Attr) {
    const std::string tag = R"(<c r="B7" s="3" t="s" ar="x" name="a &amp; b">)";
    EXPECT_EQ(xml_attr(tag, "r"), "B7");
    EXPECT_EQ(xml_attr(tag, "t"), "s");
    EXPECT_EQ(xml_attr(tag, "ar"), "x");
    EXPECT_EQ(xml_attr(tag, "name"), "a & b");
    EXPECT_EQ(xml_attr(tag, "x"), "");
    EXPECT_EQ(xml_attr(R"(<c r='B7'>)", "r"), "");
    EXPECT_EQ(xml_attr("<c\tr=\"B7\">", "r"), "");
    EXPECT_EQ(xml_attr(R"(<c r="B7)", "r"), "");
    EXPECT_EQ(xml_attr(R"(<c ar="1" r="2">)", "r"), "2");
}

// The text is every <t> element joined, whether in runs or in phonetic guides. An item cut short
// yields "" rather than part of its text.
TEST(XmlScan, SharedStringItemText) {
    EXPECT_EQ(sst_item_text(R"(<si><t>plain</t></si>)"), "plain");
    EXPECT_EQ(sst_item_text(R"(<si><r><rPr><b/></rPr><t>Bo</t></r><r><t xml:space="preserve">ld &amp; </t></r><r><t/></r></si>)"),
              "Bold & ");
    // the runs of a phonetic guide are joined too; other tags starting with t are not runs
    EXPECT_EQ(sst_item_text(R"(<si><t>A</t><rPh sb="0" eb="1"><t>b</t></rPh><tag>no</tag></si>)"), "Ab");
    EXPECT_EQ(sst_item_text(R"(<si><t>cut)"), "");
    EXPECT_EQ(sst_item_text(R"(<si><t)"), "");
}

}  // namespace

}  // namespace xlsx_reader_test
