/*
 * Pins the exact content-stream text PdfPage writes for text, rectangles and lines. It also checks
 * the font chosen for bold and italic, text escaping and single-byte mapping, Helvetica widths,
 * and which drawing is kept as a page. PDF's origin is at the bottom, so every y is written as
 * page height minus y.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/pdf_page.h"

namespace pdf_page_test {

namespace {

PdfPage a4() { return PdfPage(595.28, 841.89); }

// With the A4 height of 841.89, text at y 50 is written at 791.89. A rectangle at y 100 that is 14
// high has its bottom at 841.89 − 114 = 727.89. Gray 230 becomes 230/255 ≈ 0.90 g, and each
// rectangle resets the fill to 0 g.
TEST(PdfPage, OperatorsAreWrittenByteForByte) {
    PdfPage p = a4();
    p.begin_page();
    p.text(40, 50, "Total", false, 8, false);
    p.fill_rect(40, 100, 515.28, 14, 230);
    p.line(40, 120, 555.28, 120, 0.5);
    p.line(0, 0, 10, 0, 0);
    p.fill_rect(0, 0, 1, 1, 0);
    p.end_page();
    ASSERT_EQ(p.pages.size(), 1u);
    EXPECT_EQ(p.pages[0],
              "BT /F1 8.00 Tf 40.00 791.89 Td (Total) Tj ET\n"
              "0.90 g 40.00 727.89 515.28 14.00 re f 0 g\n"
              "0.50 w 40.00 721.89 m 555.28 721.89 l S\n"
              "0.00 w 0.00 841.89 m 10.00 841.89 l S\n"
              "0.00 g 0.00 840.89 1.00 1.00 re f 0 g\n");
}

// F1 is regular, F2 bold, F3 italic and F4 bold italic. Empty text still writes a text object.
TEST(PdfPage, FontResourceFollowsBoldAndItalic) {
    PdfPage p = a4();
    p.text(0, 0, "a", true, 10, false);
    p.text(0, 0, "a", false, 10, true);
    p.text(0, 0, "a", true, 10, true);
    p.text(0, 0, "", false, 10, false);
    EXPECT_EQ(p.content,
              "BT /F2 10.00 Tf 0.00 841.89 Td (a) Tj ET\n"
              "BT /F3 10.00 Tf 0.00 841.89 Td (a) Tj ET\n"
              "BT /F4 10.00 Tf 0.00 841.89 Td (a) Tj ET\n"
              "BT /F1 10.00 Tf 0.00 841.89 Td () Tj ET\n");
}

TEST(PdfPage, ParenthesesAndBackslashAreEscaped) {
    PdfPage p = a4();
    p.text(1, 1, "(b)\\", false, 8, false);
    EXPECT_EQ(p.content, "BT /F1 8.00 Tf 1.00 840.89 Td (\\(b\\)\\\\) Tj ET\n");
}

// Only the exact three rupee bytes become Rs. Every other character outside ASCII, a stray
// continuation byte included, becomes one ? and adds one to replaced.
TEST(PdfPage, TextOutsideAsciiBecomesSingleBytesAndIsCounted) {
    struct Case {
        std::string in, out;
        int replaced;
    };
    const std::vector<Case> cases = {
        {"\xE2\x82\xB9 1,250.00", "Rs. 1,250.00", 0},
        {"Caf\xC3\xA9", "Caf?", 1},
        {"\xF0\x9F\x98\x80!", "?!", 1},                 // a four-byte emoji
        {"\xE2\x80\x94x", "?x", 1},                      // E2 not followed by 82 B9
        {"\x80" "a", "?a", 1},                           // a stray continuation byte
        {"\xE0\xA4\xB0\xE0\xA4\xBE\xE0\xA4\xAE", "???", 3},  // Devanagari
        {"plain", "plain", 0},
    };
    for (const Case& c : cases) {
        int replaced = 0;
        EXPECT_EQ(pdf_text(c.in, &replaced), c.out) << c.in;
        EXPECT_EQ(replaced, c.replaced) << c.in;
    }
    PdfPage p = a4();
    p.text(0, 0, "Caf\xC3\xA9 \xE2\x82\xB9", false, 8, false);
    EXPECT_NE(p.content.find("(Caf? Rs.)"), std::string::npos);
    EXPECT_EQ(p.characters_replaced, 1);
}

TEST(PdfPage, WidthsComeFromTheHelveticaMetrics) {
    PdfPage p = a4();
    // Widths are in thousandths of the size. The rupee is measured as Rs.: 722 + 500 + 278 = 1500,
    // so 15.0 at size 10.
    EXPECT_DOUBLE_EQ(p.text_width("\xE2\x82\xB9", false, 10), 15.0);
    EXPECT_NEAR(p.text_width("W", true, 10), 9.44, 1e-9);
    EXPECT_NEAR(p.text_width("\t", false, 10), 5.56, 1e-9);
    EXPECT_EQ(p.text_width("", false, 10), 0.0);
    EXPECT_NEAR(p.text_width("'", false, 10), 1.91, 1e-9);
    EXPECT_NEAR(p.text_width("'", true, 10), 2.38, 1e-9);
    EXPECT_NEAR(p.text_width("`", false, 10), 3.33, 1e-9);
    EXPECT_NEAR(p.text_width("Total", false, 8), 8 * (611 + 556 + 278 + 556 + 222) / 1000.0, 1e-9);
    // The rupee text is as wide as what the PDF shows.
    EXPECT_DOUBLE_EQ(p.text_width("\xE2\x82\xB9 1,250.00", false, 9), p.text_width("Rs. 1,250.00", false, 9));
    // Italic has no tables of its own.
    EXPECT_EQ(helvetica_width('~', false), 584);
    EXPECT_EQ(helvetica_width('~', true), 584);
    // A byte above 127 measures 556 in bold, the same figure as for the ~ row above.
    EXPECT_EQ(helvetica_width(200, true), 556);
}

// Drawing before the first begin_page is not kept. begin_page starts each page empty, so the
// second page holds nothing of "after".
TEST(PdfPage, PagesAreKeptOnlyBetweenBeginAndEnd) {
    PdfPage p = a4();
    p.text(0, 0, "lost", false, 8, false);  // before the first page
    p.begin_page();
    p.line(0, 0, 1, 1, 1);
    p.end_page();
    p.text(0, 0, "after", false, 8, false);  // after the last page: never stored
    p.begin_page();
    p.end_page();
    ASSERT_EQ(p.pages.size(), 2u);
    EXPECT_EQ(p.pages[0], "1.00 w 0.00 841.89 m 1.00 840.89 l S\n");
    EXPECT_EQ(p.pages[1], "");
    PdfPage none = a4();
    EXPECT_TRUE(none.pages.empty());
}

// Only an image with bytes counts as left out, and neither image draws anything.
TEST(PdfPage, PicturesAreCountedNotDrawn) {
    PdfPage p = a4();
    p.begin_page();
    p.image(0, 0, 10, 10, "not drawn");
    p.image(0, 0, 10, 10, "");
    p.end_page();
    EXPECT_EQ(p.pages[0], "");
    EXPECT_EQ(p.pictures_left_out, 1);
}

}  // namespace

}  // namespace pdf_page_test
