// The content interpreter: where each glyph lands, spacing, TJ, forms and their limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bank/pdf/extract.h"
#include "tests/support/pdf_file.h"

namespace pdf_content_test {

namespace {

// One page: catalog 1, pages 2, page 3, content 4, font 5 (one-byte, every glyph 600 wide),
// then `more` from object 6. `resources` goes inside the page's Resources dictionary.
std::string one_page(const std::string& content, const std::string& resources = "/Font <</F1 5 0 R>>",
                     const std::vector<std::string>& more = {}) {
    // Objects are numbered from 1 in list order, so a form passed in `more` becomes object 6, the
    // number the resources refer to.
    std::vector<std::string> objects = {
        "<</Type /Catalog /Pages 2 0 R>>", "<</Type /Pages /Kids [3 0 R] /Count 1>>",
        "<</Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources <<" + resources + ">> /Contents 4 0 R>>",
        pdf_stream(content),
        "<</Type /Font /Subtype /Type1 /BaseFont /Courier /FirstChar 32 /LastChar 126 /FontDescriptor <</MissingWidth 600>>>>"};
    objects.insert(objects.end(), more.begin(), more.end());
    return pdf_file(objects);
}

std::vector<pdf::TextRun> runs_of(const std::string& content, const std::string& resources = "/Font <</F1 5 0 R>>",
                                  const std::vector<std::string>& more = {}) {
    auto pages = pdf::extract(one_page(content, resources, more), "");
    EXPECT_EQ(pages.size(), 1u);
    return pages.empty() ? std::vector<pdf::TextRun>{} : pages[0].runs;
}

TEST(PdfContent, GlyphPositionsAndSpacing) {
    // Courier glyphs are 600/1000 of the font size, so at 12 each is 7.2 wide and A spans 100 to
    // 107.2. 2 Tc adds 2 per glyph (109.2, 118.4). 5 Tw widens only the space to 12.2, putting B
    // at 119.4. -1000 in TJ moves 10 at size 10, so B starts at 106 + 10 = 116. 150 Tz stretches a
    // width of 6 to 9.
    struct Case { const char* content; std::vector<double> edges; } cases[] = {
        {"BT /F1 12 Tf 100 700 Td (AB) Tj ET", {100, 107.2, 107.2, 114.4}},
        {"BT /F1 12 Tf 2 Tc 100 700 Td (AB) Tj ET", {100, 109.2, 109.2, 118.4}},
        {"BT /F1 12 Tf 5 Tw 100 700 Td (A B) Tj ET", {100, 107.2, 119.4, 126.6}},
        {"BT /F1 10 Tf 100 700 Td [(A) -1000 (B)] TJ ET", {100, 106, 116, 122}},
        {"BT /F1 10 Tf 150 Tz 100 700 Td (AB) Tj ET", {100, 109, 109, 118}},
    };
    for (const auto& c : cases) {
        auto runs = runs_of(c.content);
        ASSERT_EQ(runs.size(), 2u) << c.content;
        EXPECT_NEAR(runs[0].x0, c.edges[0], 1e-9) << c.content;
        EXPECT_NEAR(runs[0].x1, c.edges[1], 1e-9) << c.content;
        EXPECT_NEAR(runs[1].x0, c.edges[2], 1e-9) << c.content;
        EXPECT_NEAR(runs[1].x1, c.edges[3], 1e-9) << c.content;
        // y is 792 - 700 = 92, measured down from the top of the 792-high MediaBox. Each glyph is
        // its own run, and the space gives none.
        EXPECT_NEAR(runs[0].y, 92, 1e-9);
        EXPECT_EQ(runs[0].text, "A");
        EXPECT_EQ(runs[1].text, "B");
    }
}

TEST(PdfContent, RotatedTinyAndUnknownFontTextGiveNoRuns) {
    // A quarter-turn text matrix and a half-point font size both drop the glyph.
    EXPECT_TRUE(runs_of("BT /F1 12 Tf 0 1 -1 0 100 700 Tm (A) Tj ET").empty());
    EXPECT_TRUE(runs_of("BT /F1 0.5 Tf 100 700 Td (A) Tj ET").empty());
    // Text shown in the unknown /F9 gives no run and does not advance, so B, shown once /F1 is
    // set, starts at the Td position of 100.
    auto runs = runs_of("BT /F9 12 Tf 100 700 Td (A) Tj /F1 12 Tf (B) Tj ET");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, "B");
    EXPECT_DOUBLE_EQ(runs[0].x0, 100);  // the unknown font moved nothing
}

TEST(PdfContent, FormsRunNestedWithTheirMatrixAndLeaveTheCallersState) {
    // The form's /Matrix moves it 50 to the right, its own cm doubles the scale, and the caller's
    // cm lifts it by 100. F therefore lands at x 50, size 20, y 792 - 100 = 692.
    std::string form = pdf_stream("q 2 0 0 2 0 0 cm BT /F1 10 Tf 0 0 Td (F) Tj ET", " /Type /XObject /Subtype /Form /Matrix [1 0 0 1 50 0]");
    auto runs = runs_of("q 1 0 0 1 0 100 cm /X1 Do BT /F1 10 Tf 0 0 Td (P) Tj ET Q",
                        "/Font <</F1 5 0 R>> /XObject <</X1 6 0 R>>", {form});
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "F");
    EXPECT_DOUBLE_EQ(runs[0].x0, 50);
    EXPECT_DOUBLE_EQ(runs[0].size, 20);
    EXPECT_DOUBLE_EQ(runs[0].y, 692);
    EXPECT_EQ(runs[1].text, "P");
    EXPECT_DOUBLE_EQ(runs[1].size, 10);  // the form's unclosed q and cm did not leak out
}

TEST(PdfContent, SelfDrawingFormStopsAtTheNestingLimit) {
    std::string form = pdf_stream("BT /F1 10 Tf 0 0 Td (F) Tj ET /X1 Do", " /Subtype /Form /Resources <</Font <</F1 5 0 R>> /XObject <</X1 6 0 R>>>>");
    auto runs = runs_of("/X1 Do", "/XObject <</X1 6 0 R>>", {form});
    // The form draws F and then itself, so eleven runs mean the self-reference was followed for
    // eleven drawings and then stopped.
    EXPECT_EQ(runs.size(), 11u);
}

TEST(PdfContent, FanningFormsSpendThePageBudgetAndAreReported) {
    // Each form draws the next sixteen times, eleven levels deep: 16^10 executions unbounded.
    std::string draws;
    // Sixteen draws at every level make the work grow geometrically. The page stops on its content
    // budget, records a problem, and keeps the runs it had already read.
    for (int i = 0; i < 16; ++i) draws += "/X1 Do ";
    std::string form = pdf_stream("BT /F1 10 Tf 0 0 Td (F) Tj ET " + draws, " /Subtype /Form /Resources <</Font <</F1 5 0 R>> /XObject <</X1 6 0 R>>>>");
    auto pages = pdf::extract(one_page("/X1 Do", "/XObject <</X1 6 0 R>>", {form}), "");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].problem, "This page has too much content to read");
    EXPECT_FALSE(pages[0].runs.empty());
}

TEST(PdfContent, InlineImagesOperandsAndUnterminatedStrings) {
    // Seventy operands before Tm: the oldest six fall away, so Tm reads the six after them.
    std::string operands = "9 9 9 9 9 9 1 0 0 1 100 700";
    // Twelve operands plus fifty-eight zeros make seventy, so sixty-four are kept.
    for (int i = 0; i < 58; ++i) operands += " 0";
    // The bytes EI inside xxEIxx are image data, so text reading resumes only after the later EI.
    // The unterminated (B gives no run.
    auto runs = runs_of("BI /W 1 /H 1 ID xxEIxx\x01 EI BT /F1 10 Tf " + operands + " Tm (A) Tj (B");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, "A");
    EXPECT_DOUBLE_EQ(runs[0].x0, 100);
    EXPECT_DOUBLE_EQ(runs[0].y, 92);
}

}  // namespace

}  // namespace pdf_content_test
