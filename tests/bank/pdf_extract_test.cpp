// Text extraction from whole files: the fonts a statement uses, forms and kerning, pages
// that are damaged, and the text compared with an outside reader (pdftotext).
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "bank/pdf/extract.h"
#include "bank/pdf/text_lines.h"
#include "tests/support/error_of.h"
#include "tests/support/pdf_file.h"
#include "tests/support/temp_folder.h"

namespace pdf_extract_test {

namespace {

// Writes each byte as four uppercase hex digits, a two-byte code whose high byte is zero: "Dr"
// becomes "00440072". These are the codes the Identity-H font in statement_pdf is given.
std::string hex4(const std::string& ascii) {
    std::string out;
    char buf[8];
    for (unsigned char c : ascii) {
        std::snprintf(buf, sizeof buf, "%04X", c);
        out += buf;
    }
    return out;
}

// The lines statement_pdf must give, top to bottom; each is drawn a different way, so one wrong
// font path changes exactly one entry.
const std::vector<std::string> kLines = {
    "Statement of account",
    "01-04-2025 Opening balance 1,000.00",
    "02-04-2025 UPI/1234/Payee 250.00 Dr",
    "Branch: Pune Camp",
    "Closing balance 750.00",
};

// One page showing kLines with: a Type1 standard font, a TrueType font with widths and a
// ToUnicode map (its codes are the letters moved up by one), a composite Identity-H font,
// text inside a form XObject, and TJ with kerning inside words and a word gap.
std::string statement_pdf() {
    // Each character moved up by one, so '0' (0x30) is written as code 0x31; only the ToUnicode
    // map of font F2 can turn these codes back into the line.
    std::string shifted;
    for (char c : kLines[1]) shifted += static_cast<char>(c + 1);
    // One bfrange maps codes 0x21 to 0x7F onto U+0020 onward, undoing the shift: code 0x31 goes to
    // 0x20 + (0x31 - 0x21) = 0x30, which is '0'.
    std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                       "1 begincodespacerange <00> <FF> endcodespacerange\n"
                       "1 beginbfrange <21> <7F> <0020> endbfrange\nendcmap end end";
    // An identity map over 0000 to 00FF, so each four-digit code from hex4 stands for the
    // character of the same value.
    std::string cid_cmap = "begincmap 1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                           "1 beginbfrange <0000> <00FF> <0000> endbfrange endcmap";
    // FirstChar 33 to LastChar 127 is 127 - 33 + 1 = 95 codes, so 95 widths.
    std::string tt_widths = "[";
    for (int i = 0; i < 95; ++i) tt_widths += "600 ";
    tt_widths += "]";
    // Baselines at 720, 700, 680, the form at 660 and the TJ line at 640, each 20 apart, so they
    // form five lines in this order. In TJ a number moves the pen by number/1000 of the font size:
    // 20 and 15 are small shifts that must not split a word, while -1000 moves right a full 10
    // units and must read as a space.
    std::string content =
        "BT /F1 12 Tf 72 720 Td (" + kLines[0] + ") Tj ET\n"
        "BT /F2 10 Tf 72 700 Td <" + [&] {
            std::string h;
            char b[4];
            for (unsigned char c : shifted) { std::snprintf(b, sizeof b, "%02X", c); h += b; }
            return h;
        }() + "> Tj ET\n"
        "BT /F3 10 Tf 72 680 Td <" + hex4(kLines[2]) + "> Tj ET\n"
        "/Fm1 Do\n"
        "BT /F1 10 Tf 72 640 Td [(Clo) 20 (sing) -1000 (bal) 15 (ance) -1000 (750.00)] TJ ET\n";
    // The references assume that the n-th entry becomes object n: the Page's Contents 4 0 R is the
    // fourth entry, and Fm1 11 0 R is the last.
    std::vector<std::string> objects = {
        "<</Type /Catalog /Pages 2 0 R>>",
        "<</Type /Pages /Kids [3 0 R] /Count 1>>",
        "<</Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources <</Font <</F1 5 0 R /F2 6 0 R /F3 8 0 R>> "
        "/XObject <</Fm1 11 0 R>>>> /Contents 4 0 R>>",
        pdf_stream(content),
        "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>",
        "<</Type /Font /Subtype /TrueType /BaseFont /Arial /FirstChar 33 /LastChar 127 /Widths " + tt_widths +
            " /ToUnicode 7 0 R>>",
        pdf_stream(cmap),
        "<</Type /Font /Subtype /Type0 /BaseFont /Arial /Encoding /Identity-H /DescendantFonts [9 0 R] /ToUnicode 10 0 R>>",
        "<</Type /Font /Subtype /CIDFontType2 /BaseFont /Arial /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) "
        "/Supplement 0>> /DW 600>>",
        pdf_stream(cid_cmap),
        pdf_stream("BT /F1 10 Tf 0 0 Td (" + kLines[3] + ") Tj ET",
                   " /Type /XObject /Subtype /Form /BBox [0 0 595 842] /Matrix [1 0 0 1 72 660]"),
    };
    return pdf_file(objects);
}

// Groups the page's runs into lines with pdf::lines, then renders each line with line_text.
std::vector<std::string> texts_of(const pdf::PageText& page) {
    std::vector<std::string> out;
    for (const auto& line : pdf::lines(page.runs)) out.push_back(pdf::line_text(line));
    return out;
}

// Splits on whitespace and joins with single spaces, so "  a   b " becomes "a b" and a line of
// only spaces becomes "".
std::string collapse(const std::string& s) {
    std::istringstream in(s);
    std::string word, out;
    while (in >> word) out += (out.empty() ? "" : " ") + word;
    return out;
}

// A page's lines with runs of spaces collapsed, and the same from pdftotext -layout, whose
// column spacing differs from ours.
std::vector<std::string> collapsed_lines(const pdf::PageText& page) {
    std::vector<std::string> out;
    for (const std::string& line : texts_of(page))
        if (std::string c = collapse(line); !c.empty()) out.push_back(c);
    return out;
}

std::vector<std::string> pdftotext_lines(const std::string& path) {
    TempFolder tmp;
    const std::string out = tmp.file("out.txt");
    const std::string cmd = "pdftotext -layout '" + path + "' '" + out + "' 2>/dev/null";
    // On failure this returns a single sentinel line, so the comparison fails and shows the reason
    // instead of throwing.
    if (std::system(cmd.c_str()) != 0) return {"pdftotext failed"};
    std::istringstream text(read_file_bytes(out));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        if (std::string c = collapse(line); !c.empty() && c != "\f") lines.push_back(c);
    return lines;
}

// The page size comes from MediaBox [0 0 595 842], and an empty problem means no part of the page
// failed.
TEST(PdfExtract, StatementFontsFormsAndKerningGiveTheWrittenLines) {
    auto pages = pdf::extract(statement_pdf(), "");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_DOUBLE_EQ(pages[0].width, 595);
    EXPECT_DOUBLE_EQ(pages[0].height, 842);
    EXPECT_TRUE(pages[0].problem.empty());
    EXPECT_EQ(texts_of(pages[0]), kLines);
}

TEST(PdfExtract, LinesAgreeWithPdftotext) {
    // A missing tool fails the test rather than skipping it.
    ASSERT_EQ(std::system("pdftotext -v > /dev/null 2>&1"), 0) << "pdftotext (poppler-utils) is needed";
    TempFolder tmp;
    std::string in = tmp.file("statement.pdf");
    write_file_bytes(in, statement_pdf());
    EXPECT_EQ(pdftotext_lines(in), texts_of(pdf::extract(statement_pdf(), "")[0]));
}

// Pages made by LibreOffice (tests/data/pdf/README.md): the plain text page gives the lines
// that were written, and both pages give the lines pdftotext reads.
TEST(PdfExtract, LibreOfficePagesGiveTheWrittenLines) {
    ASSERT_EQ(std::system("pdftotext -v > /dev/null 2>&1"), 0) << "pdftotext (poppler-utils) is needed";
    const std::string data = std::string(BEXLA_TEST_DATA) + "/pdf/";
    std::istringstream source(read_file_bytes(data + "statement.source.txt"));
    std::vector<std::string> written;
    // Blank lines are kept here, unlike in collapsed_lines, so the first comparison holds only if
    // the source file has none.
    for (std::string line; std::getline(source, line);) written.push_back(collapse(line));

    auto text_page = pdf::extract(read_file_bytes(data + "statement.pdf"), "");
    ASSERT_EQ(text_page.size(), 1u);
    EXPECT_TRUE(text_page[0].problem.empty());
    EXPECT_EQ(collapsed_lines(text_page[0]), written);
    EXPECT_EQ(collapsed_lines(text_page[0]), pdftotext_lines(data + "statement.pdf"));

    // The table page is checked only against pdftotext; there is no written source for it.
    auto table_page = pdf::extract(read_file_bytes(data + "table.pdf"), "");
    ASSERT_EQ(table_page.size(), 1u);
    EXPECT_EQ(collapsed_lines(table_page[0]), pdftotext_lines(data + "table.pdf"));
}

TEST(PdfExtract, QpdfRewrittenCopiesGiveTheSameLines) {
    ASSERT_EQ(std::system("qpdf --version > /dev/null 2>&1"), 0) << "qpdf is needed";
    TempFolder tmp;
    std::string in = tmp.file("statement.pdf"), out = tmp.file("out.pdf");
    write_file_bytes(in, statement_pdf());
    // The first copy packs objects into compressed object streams. The second is encrypted with a
    // 256-bit key, an empty user password and the owner password "owner", and also uses object
    // streams.
    for (std::string options : {"--object-streams=generate --compress-streams=y",
                                "--encrypt '' owner 256 -- --object-streams=generate"}) {
        std::string cmd = "qpdf " + options + " '" + in + "' '" + out + "' > /dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        auto pages = pdf::extract(read_file_bytes(out), "");
        ASSERT_EQ(pages.size(), 1u) << options;
        EXPECT_EQ(texts_of(pages[0]), kLines) << options;
    }
}

TEST(PdfExtract, NotAPdf) {
    std::string body = pdf_with_pages({"BT /F1 12 Tf 72 720 Td (x) Tj ET"});
    // A header after 1000 leading spaces is still found, but after 1100 it is not; a bare
    // "%PDF-1." is refused as well.
    EXPECT_EQ(pdf::extract(std::string(1000, ' ') + body, "").size(), 1u);
    EXPECT_EQ(error_of([&] { pdf::extract(std::string(1100, ' ') + body, ""); }), "This is not a PDF file");
    EXPECT_EQ(error_of([&] { pdf::extract("%PDF-1.", ""); }), "This is not a PDF file");
}

TEST(PdfExtract, MediaBoxOffsetsAndPagesWithoutContents) {
    std::vector<std::string> objects = {
        "<</Type /Catalog /Pages 2 0 R>>",
        "<</Type /Pages /Kids [3 0 R 5 0 R 6 0 R] /Count 3 /Resources <</Font <</F1 7 0 R>>>>>>",
        "<</Type /Page /Parent 2 0 R /MediaBox [100 50 712 842] /Contents 4 0 R>>",
        pdf_stream("BT /F1 10 Tf 150 800 Td (A) Tj ET"),
        "<</Type /Page /Parent 2 0 R>>",
        "<</Type /Page /Parent 2 0 R /Contents [8 0 R 9 0 R]>>",
        "<</Type /Font /Subtype /Type1>>",
        pdf_stream("BT /F1 10 Tf 72 700 Td (A) Tj"),
        pdf_stream("(B) Tj ET"),
    };
    auto pages = pdf::extract(pdf_file(objects), "");
    ASSERT_EQ(pages.size(), 3u);
    ASSERT_EQ(pages[0].runs.size(), 1u);
    // The text is drawn at (150, 800) on MediaBox [100 50 712 842]. The run has x0 = 150 - 100 =
    // 50 and y = 842 - 800 = 42, measured from the box's left and top edges.
    EXPECT_DOUBLE_EQ(pages[0].runs[0].x0, 50);
    EXPECT_DOUBLE_EQ(pages[0].runs[0].y, 42);
    EXPECT_TRUE(pages[1].runs.empty());
    // The second page has no MediaBox of its own, so its width of 612 comes from the default.
    EXPECT_DOUBLE_EQ(pages[1].width, 612);
    // BT is in the first stream and ET in the second, so the streams in the Contents array are
    // read as one; font F1 is inherited from the Pages node.
    EXPECT_EQ(texts_of(pages[2]), std::vector<std::string>{"AB"});
}

TEST(PdfExtract, DamagedContentLosesOnlyItsPage) {
    std::vector<std::string> objects = {
        "<</Type /Catalog /Pages 2 0 R>>",
        "<</Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 /Resources <</Font <</F1 9 0 R>>>>>>",
        "<</Type /Page /Parent 2 0 R /Contents 4 0 R>>",
        pdf_stream("BT /F1 10 Tf 72 700 Td (One) Tj ET"),
        "<</Type /Page /Parent 2 0 R /Contents 6 0 R>>",
        pdf_stream("garbage", " /Filter /FlateDecode /DecodeParms <</Predictor 12 /Columns -100>>"),
        "<</Type /Page /Parent 2 0 R /Contents 8 0 R>>",
        pdf_stream("BT /F1 10 Tf 72 700 Td (Three) Tj ET"),
        "<</Type /Font /Subtype /Type1>>",
    };
    // The Flate data with Columns -100 cannot be decoded. That error is kept in page 2's problem,
    // and pages 1 and 3 still give their text.
    auto pages = pdf::extract(pdf_file(objects), "");
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(texts_of(pages[0]), std::vector<std::string>{"One"});
    EXPECT_TRUE(pages[1].runs.empty());
    EXPECT_FALSE(pages[1].problem.empty());
    EXPECT_EQ(texts_of(pages[2]), std::vector<std::string>{"Three"});
}

TEST(PdfExtract, PagesFoundByScanWhenThePageTreeIsMissing) {
    std::vector<std::string> objects = {
        "<</Type /Catalog>>",
        "<</Type /Page /Resources <</Font <</F1 4 0 R>>>> /Contents 3 0 R>>",
        pdf_stream("BT /F1 10 Tf 72 700 Td (Found) Tj ET"),
        "<</Type /Font /Subtype /Type1>>",
    };
    // The catalog has no Pages entry, so the one page here is found only by scanning the file's
    // objects; it carries its own Resources.
    auto pages = pdf::extract(pdf_file(objects), "");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(texts_of(pages[0]), std::vector<std::string>{"Found"});
}

}  // namespace

}  // namespace pdf_extract_test
