/*
 * Checks RecordingCanvas, which measures text by fixed metrics and logs each drawing call, and
 * fit_text, the rule that cuts a text to a width with an ellipsis. In the fixed metrics a UTF-8
 * character is worth half the font height, rounded. The total is then scaled by the width percent
 * and rounded down. A text record keeps both the text given and the cut text drawn. Every record
 * keeps the clip in force, and ops() lists the calls in order, each with an index into the list of
 * its own kind.
 */
#include "platform/recording_canvas.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text_fit.h"

namespace recording_canvas_test {

namespace {

// U+2026 in UTF-8, which fit_text appends to a cut text.
const std::string ellipsis = "\xE2\x80\xA6";

TEST(RecordingCanvas, FixedMetrics) {
    struct Case {
        const char* text;
        FontSpec font;
        int width;
    };
    // Weight and the third flag do not change fixed widths: "₹ 500" at height 20 is 5 characters
    // at 10, and "—✕" at 12 is 2 at 6.
    const Case cases[] = {
        {"", FontSpec{14}, 0},
        {"abcd", FontSpec{14}, 28},                              // 4 x 7
        {"abcd", FontSpec{15}, 32},                              // round(7.5) = 8
        {"abcd", FontSpec{13}, 28},                              // round(6.5) = 7
        {"abcd", FontSpec{14, 400, false, 70}, 19},              // 28 x 70 / 100, cut down
        {"\xE2\x82\xB9 500", FontSpec{20, 700}, 50},             // "₹ 500": 5 characters, not 7 bytes
        {"\xE2\x80\x94\xE2\x9C\x95", FontSpec{12, 600, true}, 12},  // "—✕"
    };
    for (const Case& c : cases) EXPECT_EQ(RecordingCanvas::text_width(c.text, c.font), c.width) << c.text;
    RecordingCanvas canvas;
    // measure on an instance agrees with the static text_width.
    EXPECT_EQ(canvas.measure("abcd", FontSpec{15}), 32);
}

TEST(RecordingCanvas, TextIsCutWithAnEllipsisByTheSameMetrics) {
    RecordingCanvas canvas;
    const FontSpec font{14};  // 7 pixels a character
    struct Case {
        int box_width;
        const char* text;
        std::string drawn;
    };
    // At 7 pixels a character, with the ellipsis also 7, a width of 70 holds 9 characters and the
    // ellipsis (63 + 7). A text exactly as wide as the box is kept whole. Below 14 only the
    // ellipsis fits, and it is kept even in a 1-pixel box.
    const Case cases[] = {
        {70, "Cash in hand", "Cash in h" + ellipsis},  // 12 characters need 84; 9 and "…" need 70
        {84, "Cash in hand", "Cash in hand"},         // exactly as wide: not cut
        {83, "Cash in hand", "Cash in ha" + ellipsis},
        {14, "Cash", "C" + ellipsis},
        {13, "Cash", ellipsis},  // not even one character with the ellipsis: the ellipsis alone
        {1, "Cash", ellipsis},
        {0, "Cash", ""},  // nothing shows in an empty box
        {-5, "Cash", ""},
        {50, "", ""},
        {21, "\xE2\x82\xB9\xE2\x82\xB9\xE2\x82\xB9\xE2\x82\xB9", "\xE2\x82\xB9\xE2\x82\xB9" + ellipsis},  // whole characters
    };
    for (const Case& c : cases) {
        canvas.clear();
        // The canvas is cleared first so texts() holds only this call.
        canvas.text(DeviceRect{10, 20, 10 + c.box_width, 40}, c.text, font, Rgba{1, 2, 3, 255}, 'r');
        ASSERT_EQ(canvas.texts().size(), 1u);
        const RecordingCanvas::Text& t = canvas.texts()[0];
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.drawn, c.drawn) << c.text << " in " << c.box_width;
        // The lone ellipsis may be wider than a box under 7 pixels, so the bound is at least one
        // character.
        EXPECT_LE(RecordingCanvas::text_width(t.drawn, font), std::max(c.box_width, 7)) << c.text;
        EXPECT_EQ(t.align, 'r');
        EXPECT_EQ(t.colour, (Rgba{1, 2, 3, 255}));
        EXPECT_EQ(t.box, (DeviceRect{10, 20, 10 + c.box_width, 40}));
    }
}

TEST(RecordingCanvas, NarrowedFontFitsMoreText) {
    RecordingCanvas canvas;
    // At 100 percent "Narrowed" needs 8 × 7 = 56. At 88 percent it needs 56 × 88 / 100 = 49.28,
    // cut to 49, which fits in 50.
    canvas.text(DeviceRect{0, 0, 60, 20}, "Narrowed", FontSpec{14, 400, false, 100}, Rgba{}, 'l');  // needs 56
    canvas.text(DeviceRect{0, 0, 50, 20}, "Narrowed", FontSpec{14, 400, false, 100}, Rgba{}, 'l');
    canvas.text(DeviceRect{0, 0, 50, 20}, "Narrowed", FontSpec{14, 400, false, 88}, Rgba{}, 'l');  // 49
    EXPECT_EQ(canvas.texts()[0].drawn, "Narrowed");
    // At full width only 6 letters and the ellipsis, 49 pixels, fit in 50.
    EXPECT_EQ(canvas.texts()[1].drawn, "Narrow" + ellipsis);
    EXPECT_EQ(canvas.texts()[2].drawn, "Narrowed");
    EXPECT_EQ(canvas.texts()[2].font.width_percent, 88);
}

TEST(RecordingCanvas, RecordsEveryCallInOrderWithTheClipInForce) {
    RecordingCanvas canvas(800, 600);
    EXPECT_EQ(canvas.width(), 800);
    EXPECT_EQ(canvas.height(), 600);
    const uint8_t pixels[2 * 1 * 4] = {10, 20, 30, 255, 0, 0, 0, 0};
    canvas.fill(DeviceRect{0, 0, 800, 600}, Rgba{9, 9, 9, 255});
    canvas.clip(DeviceRect{0, 56, 604, 572});
    canvas.text(DeviceRect{5, 60, 200, 80}, "Gateway of Tally", FontSpec{14, 600}, Rgba{0, 0, 255, 255}, 'c');
    canvas.picture(DeviceRect{12, 5, 39, 27}, 2, 1, pixels);
    canvas.clear_clip();
    canvas.fill(DeviceRect{0, 572, 800, 600}, Rgba{1, 1, 1, 128});

    // Six records: two fills, two clips (clear_clip logs a clip with no rectangle), one text and
    // one picture.
    ASSERT_EQ(canvas.ops().size(), 6u);
    using K = RecordingCanvas::Kind;
    const K kinds[] = {K::fill, K::clip, K::text, K::picture, K::clip, K::fill};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(canvas.ops()[i].kind, kinds[i]) << i;
    // index counts within the record's own kind, so the second fill is fill 1.
    EXPECT_EQ(canvas.ops()[5].index, 1u);

    // Fills before any clip and after clear_clip both record no clip.
    EXPECT_FALSE(canvas.fills()[0].clip.has_value());
    EXPECT_EQ(canvas.texts()[0].clip, (DeviceRect{0, 56, 604, 572}));
    EXPECT_EQ(canvas.pictures()[0].clip, (DeviceRect{0, 56, 604, 572}));
    EXPECT_FALSE(canvas.fills()[1].clip.has_value());
    EXPECT_EQ(canvas.fills()[1].colour, (Rgba{1, 1, 1, 128}));
    ASSERT_EQ(canvas.clips().size(), 2u);
    EXPECT_EQ(canvas.clips()[0].rect, (DeviceRect{0, 56, 604, 572}));
    EXPECT_FALSE(canvas.clips()[1].rect.has_value());

    const RecordingCanvas::Picture& p = canvas.pictures()[0];
    EXPECT_EQ(p.width, 2);
    EXPECT_EQ(p.height, 1);
    // The record holds its own copy of the pixel bytes.
    EXPECT_EQ(p.pixels, std::vector<uint8_t>(pixels, pixels + 8));

    ASSERT_NE(canvas.find_text("Gateway of Tally"), nullptr);
    EXPECT_EQ(canvas.find_text("Gateway of Tally")->font, (FontSpec{14, 600}));
    // find_text needs the whole text. find_text_containing takes a part and returns the same
    // record.
    EXPECT_EQ(canvas.find_text("Gateway"), nullptr);
    EXPECT_EQ(canvas.find_text_containing("of Tal"), canvas.find_text("Gateway of Tally"));

    canvas.clear();
    EXPECT_TRUE(canvas.ops().empty());
    EXPECT_TRUE(canvas.texts().empty());
    EXPECT_FALSE(canvas.current_clip().has_value());
    // clear drops every record and the clip but keeps the canvas size.
    EXPECT_EQ(canvas.width(), 800);
}

TEST(TextFit, CutsWholeCharactersOnly) {
    // One pixel a byte: a cut inside a character would show in the width.
    auto bytes = [](std::string_view s) { return static_cast<int>(s.size()); };
    const std::string text = "ab\xE2\x82\xB9" "cdef";  // 9 bytes
    // At 8: "ab" and the 3-byte sign are 5, plus the 3-byte ellipsis makes 8.
    EXPECT_EQ(fit_text(text, 8, bytes), "ab\xE2\x82\xB9" + ellipsis);  // 5 + 3
    // At 7 the sign cannot be split, so the cut falls before it: 2 + 3 = 5.
    EXPECT_EQ(fit_text(text, 7, bytes), "ab" + ellipsis);                // "ab" and a piece of the rupee sign would be 6
    EXPECT_EQ(fit_text(text, 9, bytes), text);
    EXPECT_EQ(fit_text("abc", 3, bytes), "abc");
    // Counts characters, not bytes: two letters, one 3-byte sign and two letters make 5.
    EXPECT_EQ(utf8_length("ab\xE2\x82\xB9" "cd"), 5u);
    EXPECT_EQ(utf8_length(""), 0u);
}

}  // namespace

}  // namespace recording_canvas_test
