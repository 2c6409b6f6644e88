/*
 * Checks the PDF writers and pdf_bytes, which runs a page-drawing callback on a RasterPdf that
 * draws each page as a picture and falls back to the vector PdfPage when pictures cannot be made.
 * PdfNotes reports which path was used and what was left out. Vector tests pin exact bytes and
 * object offsets. Picture tests decode a page's JPEG and measure gray levels in pixel boxes. Files
 * are also passed through qpdf and pdftotext in a shell, and picture-path tests skip when
 * raster_pages_available() is false.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "platform/picture_decode.h"
#include "print/pdf_file.h"
#include "tests/support/company_fixture.h"
#include "tests/support/shell_run.h"
#include "tests/support/temp_folder.h"

namespace pdf_file_test {

namespace {

// Returns the byte position where object N's header starts. The search includes the preceding
// newline so object 1 cannot match inside object 11, and the +1 steps past that newline. An absent
// object gives npos + 1, which wraps to 0.
size_t offset_of(const std::string& pdf, int object) {
    return pdf.find("\n" + std::to_string(object) + " 0 obj\n") + 1;
}

// An empty vector page has eight objects at the listed offsets and the cross-reference table at
// byte 739, which startxref must repeat. /Size 9 counts the eight objects plus free entry 0. Even
// an empty page gets content object 7 with /Length 0 and page object 8.
TEST(VectorPdf, OneEmptyPageIsExactly982Bytes) {
    PdfPage page(595, 842);
    page.begin_page();
    page.end_page();
    const std::string pdf = write_vector_pdf(page);
    EXPECT_EQ(pdf.size(), 982u);
    const std::vector<size_t> offsets = {9, 58, 116, 213, 315, 420, 529, 577};
    for (size_t i = 0; i < offsets.size(); ++i) EXPECT_EQ(offset_of(pdf, static_cast<int>(i + 1)), offsets[i]) << i + 1;
    EXPECT_EQ(pdf.substr(0, 9), "%PDF-1.4\n");
    EXPECT_NE(pdf.find("<< /Type /Pages /Kids [8 0 R ] /Count 1 >>"), std::string::npos);
    EXPECT_NE(pdf.find("7 0 obj\n<< /Length 0 >>\nstream\nendstream\nendobj\n"), std::string::npos);
    EXPECT_NE(pdf.find("/MediaBox [0 0 595.00 842.00]"), std::string::npos);
    EXPECT_EQ(pdf.find("xref\n0 9\n0000000000 65535 f \n0000000009 00000 n \n"), 739u);
    const std::string tail = "trailer\n<< /Size 9 /Root 1 0 R >>\nstartxref\n739\n%%EOF\n";
    EXPECT_EQ(pdf.substr(pdf.size() - tail.size()), tail);
}

// The callback runs once per path tried. That is twice when picture pages are possible, yet the
// result is the vector file. /Size 7 means six objects: two fewer than a one-page file, since
// there is no content or page object.
TEST(VectorPdf, NoPageGivesSixObjectsAfterTwoRuns) {
    int runs = 0;
    PdfNotes notes;
    const std::string pdf = pdf_bytes([&](Page&) { ++runs; }, &notes);
    EXPECT_EQ(runs, raster_pages_available() ? 2 : 1);
    EXPECT_EQ(pdf.size(), 726u);
    EXPECT_NE(pdf.find("<< /Type /Pages /Kids [] /Count 0 >>"), std::string::npos);
    EXPECT_NE(pdf.find("/Size 7 "), std::string::npos);
    EXPECT_TRUE(notes.vector);
    EXPECT_EQ(pdf_notes_text(notes), "");  // nothing was left out
}

// pdf_bytes lets errors through. Calling an empty std::function throws bad_function_call, and an
// error thrown mid-page is not swallowed by a retry on the vector path.
TEST(PdfBytes, EmptyCallbackAndCallbackErrorsReachTheCaller) {
    EXPECT_THROW(pdf_bytes(PageCallback()), std::bad_function_call);
    EXPECT_THROW(pdf_bytes([](Page& p) {
                     p.begin_page();
                     throw std::runtime_error("step: disk I/O error");
                 }),
                 std::runtime_error);
}

// Each of the two pages has a band, bold text and a rule. qpdf --check must exit 0, and pdftotext
// must find each page's words on that page, parentheses and comma included.
TEST(VectorPdf, OutsideReadersAcceptItAndReadItsText) {
    TempFolder dir;
    PdfPage page(595, 842);
    for (const char* word : {"Total (net) 1,250.00", "Second page"}) {
        page.begin_page();
        page.fill_rect(40, 100, 515, 14, 230);
        page.text(40, 110, word, true, 10, false);
        page.line(40, 120, 555, 120, 0.5);
        page.end_page();
    }
    const std::string path = saved(dir, "vector.pdf", write_vector_pdf(page));
    const Shell check = run("qpdf --check '" + path + "'");
    EXPECT_EQ(check.status, 0) << check.out;
    const Shell text = run("pdftotext -f 1 -l 1 '" + path + "' -");
    EXPECT_NE(text.out.find("Total (net) 1,250.00"), std::string::npos) << text.out;
    EXPECT_NE(run("pdftotext -f 2 -l 2 '" + path + "' -").out.find("Second page"), std::string::npos);
}

// Each expected pixel size equals points × 150 / 72 rounded: 595.28 gives 1240.17, so 1240, and
// 841.89 gives 1753.9, so 1754. Turning the paper swaps both numbers, and 612 x 792 gives exactly
// 1275 x 1650.
TEST(RasterPdf, PixelSizesFollowThePaper) {
    struct Case {
        double w, h;
        int px_w, px_h;
    };
    for (const Case& c : std::vector<Case>{{595.28, 841.89, 1240, 1754},
                                           {841.89, 595.28, 1754, 1240},
                                           {419.53, 595.28, 874, 1240},
                                           {612, 792, 1275, 1650}}) {
        RasterPdf page;
        page.width = c.w;
        page.height = c.h;
        // begin_page is what sets px_width and px_height from the paper size.
        page.begin_page();
        EXPECT_EQ(page.px_width, c.px_w);
        EXPECT_EQ(page.px_height, c.px_h);
        page.end_page();
    }
}

// Two pages of text, one with the rupee sign and an accented name, as the program draws them.
void two_pages(Page& p) {
    for (int k = 0; k < 2; ++k) {
        p.begin_page();
        p.fill_rect(40, 100, 200, 14, 230);
        // Only the first page is bold. The band, text and rule positions are the ones the picture
        // test measures below.
        p.text(40, 200, k == 0 ? "\xE2\x82\xB9 1,250.00 Caf\xC3\xA9" : "Page two", k == 0, 20, false);
        p.line(40, 300, 400, 300, 1);
        p.end_page();
    }
}

// The darkness (255 - average of the channels) of a box of a decoded page picture.
double darkness(const DecodedPicture& pic, int left, int top, int right, int bottom) {
    double sum = 0;
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            // Pixels are stored row by row, four bytes each, and the fourth (alpha) byte is not
            // read.
            const uint8_t* px = pic.rgba.data() + (static_cast<size_t>(y) * pic.width + x) * 4;
            sum += 255 - (px[0] + px[1] + px[2]) / 3.0;
            ++n;
        }
    // An empty box, where right <= left or bottom <= top, gives 0 rather than dividing by zero.
    return n ? sum / n : 0;
}

// Each page object follows its picture and content stream: objects 3 and 4 precede page 5, and
// objects 6 and 7 precede page 8. The content stream scales the unit image space to the full page
// in points.
TEST(ImagePdf, TwoPagesHaveTheirObjectsInOrderAndPassTheOutsideCheck) {
    if (!raster_pages_available()) GTEST_SKIP() << "no printer face installed";
    TempFolder dir;
    PdfNotes notes;
    const std::string pdf = pdf_bytes(two_pages, &notes);
    EXPECT_FALSE(notes.vector);
    EXPECT_EQ(pdf.substr(0, 15), "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    EXPECT_NE(pdf.find("<< /Type /Pages /Kids [5 0 R 8 0 R ] /Count 2 >>"), std::string::npos);
    EXPECT_NE(pdf.find("/Width 1240 /Height 1754 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode"),
              std::string::npos);
    EXPECT_NE(pdf.find("4 0 obj\n<< /Length 37 >>\nstream\nq 595.28 0 0 841.89 0 0 cm /Im1 Do Q\nendstream"),
              std::string::npos);
    EXPECT_NE(pdf.find("5 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] /Resources << /XObject "
                       "<< /Im1 3 0 R >> >> /Contents 4 0 R >>"),
              std::string::npos);
    EXPECT_NE(pdf.find("/Im1 6 0 R >> >> /Contents 7 0 R >>"), std::string::npos);
    EXPECT_NE(pdf.find("/Size 9 /Root 1 0 R"), std::string::npos);
    const std::string path = saved(dir, "image.pdf", pdf);
    const Shell check = run("qpdf --check '" + path + "'");
    EXPECT_EQ(check.status, 0) << check.out;

    // The first picture: the rupee sign is drawn in a face that has it, not as "?".
    RasterPdf page;
    two_pages(page);
    // Drawing the same callback straight onto a RasterPdf gives access to each page's JPEG bytes
    // for decoding.
    ASSERT_EQ(page.pages.size(), 2u);
    const DecodedPicture pic = decode_picture(page.pages[0].jpeg);
    EXPECT_EQ(pic.width, 1240);
    EXPECT_EQ(pic.height, 1754);
    // The gray band at y 100..114 points, x 40..240, is gray 230.
    EXPECT_NEAR(darkness(pic, 100, 215, 480, 230), 25, 4);
    // The text's first character, the rupee sign, stands left of x 40 + 12 points, above y 200.
    EXPECT_GT(darkness(pic, 83, 380, 83 + 25, 415), 20);
    EXPECT_EQ(darkness(pic, 10, 10, 60, 60), 0);  // paper stays white
    // Whether the rupee sign lacks a face depends on the installed fonts, so the expected count
    // comes from the same lookup.
    const bool rupee_face = !find_font_with_char(0x20B9, true, false).path.empty();
    EXPECT_EQ(notes.characters_without_face, rupee_face ? 0 : 1);
}

TEST(ImagePdf, CharactersNoFaceHasAreNamedInTheNote) {
    if (!raster_pages_available()) GTEST_SKIP() << "no printer face installed";
    // Three Devanagari letters; the note names as many as no installed face has.
    int expected = 0;
    for (uint32_t cp : {0x0930u, 0x093Eu, 0x092Eu})
        if (find_font_with_char(cp, false, false).path.empty()) ++expected;
    PdfNotes notes;
    pdf_bytes(
        [](Page& p) {
            p.begin_page();
            p.text(40, 100, "\xE0\xA4\xB0\xE0\xA4\xBE\xE0\xA4\xAE", false, 10, false);
            p.end_page();
        },
        &notes);
    EXPECT_EQ(notes.characters_without_face, expected);
    // The note's exact wording is checked only when all three letters lack a face, the one count
    // whose text is fixed here.
    if (expected == 3) {
        EXPECT_EQ(pdf_notes_text(notes), " (3 characters are in no installed font)");
    }
}

// A document whose pictures cannot be made (a page of no size on the picture path): the vector
// fallback runs and says what it left out.
void unpicturable(Page& p) {
    // Only the picture pass gets zero width, so the vector retry draws the same content on a
    // normal page.
    if (dynamic_cast<RasterPdf*>(&p)) p.width = 0;
    p.begin_page();
    p.image(30, 30, 100, 50, "logo bytes");
    p.text(40, 100, "Caf\xC3\xA9 \xE0\xA4\xB0 \xE2\x82\xB9 5", false, 10, false);
    p.end_page();
}

TEST(PdfBytes, TheFallbackSaysWhatItLeftOut) {
    PdfNotes notes;
    const std::string pdf = pdf_bytes(unpicturable, &notes);
    EXPECT_TRUE(notes.vector);
    // The vector path counts the logo as left out. It maps the rupee to Rs. and turns each other
    // non-ASCII character into one ?, which gives two replacements.
    EXPECT_EQ(notes.pictures_left_out, 1);
    EXPECT_EQ(notes.characters_replaced, 2);
    EXPECT_EQ(pdf_notes_text(notes),
              " (without page pictures: 1 picture and 2 characters outside ASCII (printed as ?) left out)");
    EXPECT_NE(pdf.find("(Caf? ? Rs. 5)"), std::string::npos);
}

TEST(PdfBytes, PaperAndOrientationOfTheSettingsOnBothPaths) {
    CompanyFixture co;
    co.books.set_meta("prt.paper", "A5");
    co.books.set_meta("prt.rpt_orient", "Landscape");
    auto report = [&](Page& p) {
        // The page size comes from the company's prt.paper and prt.rpt_orient meta set above.
        p.paper_size(co.books, true);
        p.begin_page();
        p.end_page();
        p.begin_page();
        p.end_page();
    };
    // A landscape A5 page gives a MediaBox 595.28 wide and 419.53 high. The loop below must find
    // it on both picture pages.
    const std::string picture_pdf = pdf_bytes(report);
    size_t boxes = 0;
    // Searching again from at + 1 counts each occurrence exactly once.
    for (size_t at = picture_pdf.find("/MediaBox [0 0 595.28 419.53]"); at != std::string::npos;
         at = picture_pdf.find("/MediaBox [0 0 595.28 419.53]", at + 1))
        ++boxes;
    EXPECT_EQ(boxes, 2u);
    // The vector page is built at A4 but must still take the landscape A5 size from paper_size.
    PdfPage vector(595, 842);
    report(vector);
    EXPECT_NE(write_vector_pdf(vector).find("/MediaBox [0 0 595.28 419.53]"), std::string::npos);
}

}  // namespace

namespace {

// Numbers a layout should never give (not a number, far off the page, absurd sizes) draw
// nothing or little, never crash and never stall.
TEST(RasterPdf, WildCoordinatesAreHeldAtADistance) {
    if (!raster_pages_available()) GTEST_SKIP() << "no printer face installed";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    PdfNotes notes;
    const std::string pdf = pdf_bytes(
        [nan](Page& p) {
            p.begin_page();
            // Values include a NaN position, a 1e9-point font, an endless line, and a
            // negative-height rectangle in gray 400, which lies outside 0..255.
            p.text(nan, 1e300, "x", false, 1e9, false);
            p.line(-1e300, -1e300, 1e300, 1e300, 1e12);
            p.fill_rect(nan, nan, 1e300, -1e300, 400);
            p.text(10, 10, "wide", false, nan, false);
            p.end_page();
        },
        &notes);
    // The picture path must come through these values without falling back to vector.
    EXPECT_FALSE(notes.vector);
    EXPECT_EQ(pdf.substr(0, 8), "%PDF-1.4");
}

}  // namespace

}  // namespace pdf_file_test
