/*
 * Draws with SdlCanvas through SDL's software renderer into a 400 by 120 RGBA surface, then reads
 * the pixels back. SetUp opens a paint and fills the surface white. ink() gives the bounding box
 * of non-white pixels, which most checks compare against the box or clip drawn to. The tests cover
 * clipping, blending of fills and premultiplied pictures, shrinking pictures by averaging, and
 * text measuring, aligning and cutting. They also cover repaints of kept texts, the screen face's
 * glyphs, and a RecordingCanvas in screen_type metrics agreeing with this canvas.
 */
#include "platform/sdl_canvas.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "platform/recording_canvas.h"
#include "platform/text_fit.h"

namespace sdl_canvas_test {

namespace {

// A canvas over SDL's software renderer drawing into a surface of our own: no display needed.
class SdlCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        // RGBA32 stores bytes in R, G, B, A order in memory whatever the byte order, which at()
        // relies on.
        surface = SDL_CreateRGBSurfaceWithFormat(0, 400, 120, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        canvas = std::make_unique<SdlCanvas>(renderer);
        // The canvas is opened for painting and cleared to white, so ink() sees only what a test
        // draws.
        canvas->begin_paint();
        canvas->fill(DeviceRect{0, 0, 400, 120}, white);
    }
    void TearDown() override {
        // Destroyed in order: the canvas, then the renderer it was built on, then the surface the
        // renderer draws into.
        canvas.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }

    Rgba at(int x, int y) const {
        // Rows are pitch bytes apart, which may exceed 4 × width, so the row offset uses pitch.
        const auto* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
        return Rgba{p[0], p[1], p[2], p[3]};
    }
    // The smallest rectangle holding every pixel that is not white; empty when there is none.
    DeviceRect ink() const {
        // Starts inverted so that the first ink pixel sets every edge. With no ink it stays
        // inverted and right <= left.
        DeviceRect r{400, 120, 0, 0};
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 400; ++x)
                if (!(at(x, y) == white)) {
                    r.left = std::min(r.left, x);
                    r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x + 1);
                    r.bottom = std::max(r.bottom, y + 1);
                }
        return r;
    }
    bool no_ink() const { return ink().right <= ink().left; }

    const Rgba white{255, 255, 255, 255};
    const Rgba black{0, 0, 0, 255};
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlCanvas> canvas;
};

// Compares the colour channels within a tolerance and ignores alpha, since blending and scaling
// round.
void expect_near(Rgba got, Rgba want, int tolerance, const char* what) {
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
}

TEST_F(SdlCanvasTest, FillsStayInsideTheClip) {
    EXPECT_EQ(canvas->width(), 400);
    EXPECT_EQ(canvas->height(), 120);
    canvas->clip(DeviceRect{100, 0, 200, 50});
    // The fill spans 50..150 and the clip 100..200, so ink covers 100..150 across and rows 10..30,
    // which lie inside the clip's 0..50.
    canvas->fill(DeviceRect{50, 10, 150, 30}, Rgba{0, 74, 173, 255});
    EXPECT_EQ(ink(), (DeviceRect{100, 10, 150, 30}));
    EXPECT_EQ(at(120, 20), (Rgba{0, 74, 173, 255}));

    // Left equals right, so the clip has zero width.
    canvas->clip(DeviceRect{10, 10, 10, 40});  // an empty clip lets nothing through
    canvas->fill(DeviceRect{0, 0, 400, 120}, black);
    canvas->clear_clip();
    EXPECT_EQ(ink(), (DeviceRect{100, 10, 150, 30}));

    canvas->fill(DeviceRect{300, 60, 310, 70}, Rgba{0, 0, 0, 128});  // half see-through over white
    // Black at alpha 128 over white gives about 255 × (1 − 128/255) = 127 in each channel.
    expect_near(at(305, 65), Rgba{127, 127, 127, 255}, 2, "blended fill");
}

TEST_F(SdlCanvasTest, ScreenFaceHasTheProgramsSymbols) {
    // The face comes as a file path and an index within that file. Each listed code point must be
    // provided by it at 14 pixels.
    const FontFile& face = screen_font_file(false, false);
    ASSERT_FALSE(face.path.empty());
    TTF_Font* f = TTF_OpenFontIndex(face.path.c_str(), 14, face.index);
    ASSERT_NE(f, nullptr) << TTF_GetError();
    for (Uint32 c : {0x20B9u, 0x2026u, 0x2014u, 0x2715u, 0x2022u, 0x25B2u, 0x25BCu, 0x2192u})
        EXPECT_TRUE(TTF_GlyphIsProvided32(f, c)) << std::hex << c << " in " << face.path;
    TTF_CloseFont(f);
    // The first argument asks for a bold face.
    EXPECT_TRUE(screen_font_file(true, false).bold);
}

TEST_F(SdlCanvasTest, MeasuringFollowsFontAndWidth) {
    const FontSpec normal{14}, bold{14, 700}, big{30, 700}, narrow{14, 400, false, 70};
    // "Sales Account" at height 14 should fall between 50 and 150 pixels.
    const int w = canvas->measure("Sales Account", normal);
    EXPECT_GT(w, 50);
    EXPECT_LT(w, 150);
    EXPECT_GT(canvas->measure("Sales Account", bold), w);
    EXPECT_GT(canvas->measure("Sales Account", big), 2 * w);
    // A 70 percent width scales the full measure, with one pixel allowed for rounding.
    EXPECT_NEAR(canvas->measure("Sales Account", narrow), w * 70 / 100, 1);
    EXPECT_EQ(canvas->measure("", normal), 0);
    EXPECT_GT(canvas->measure("\xE2\x82\xB9", normal), 0);
}

TEST_F(SdlCanvasTest, TextIsCentredAlignedAndKeptInItsBox) {
    const FontSpec font{14};
    const DeviceRect box{20, 20, 220, 60};
    canvas->text(box, "Ledger", font, black, 'l');
    DeviceRect left = ink();
    // The ink must be found before its edges are checked. Left alignment may start up to 3 pixels
    // in.
    ASSERT_LT(left.left, left.right);
    EXPECT_GE(left.left, 20);
    EXPECT_LE(left.left, 23);
    // Vertically centred: the ink's middle near the box's middle.
    EXPECT_NEAR((left.top + left.bottom) / 2, 40, 4);

    // Refilled white between alignments so that ink() measures only the new text.
    canvas->fill(DeviceRect{0, 0, 400, 120}, white);
    canvas->text(box, "Ledger", font, black, 'r');
    DeviceRect right = ink();
    EXPECT_LE(right.right, 220);
    EXPECT_GE(right.right, 216);

    canvas->fill(DeviceRect{0, 0, 400, 120}, white);
    canvas->text(box, "Ledger", font, black, 'c');
    DeviceRect centred = ink();
    // The middle of 20..220 is 120.
    EXPECT_NEAR((centred.left + centred.right) / 2, 120, 3);
}

TEST_F(SdlCanvasTest, TooLongTextIsCutInsideTheBoxAndTheClip) {
    const FontSpec font{14};
    const std::string text = "A very long ledger name that cannot fit in this little box";
    canvas->text(DeviceRect{10, 10, 110, 40}, text, font, black, 'l');
    DeviceRect cut = ink();
    EXPECT_GE(cut.left, 10);
    EXPECT_LE(cut.right, 110);
    // Near the box's right edge: the cut keeps as many characters as fit before the ellipsis.
    EXPECT_GT(cut.right, 90);  // the ellipsis stands at the end of the box, not far before it
    EXPECT_GE(cut.top, 10);
    EXPECT_LE(cut.bottom, 40);

    canvas->fill(DeviceRect{0, 0, 400, 120}, white);
    // A clip narrower than the box: ink must end by 60 although the box reaches 300.
    canvas->clip(DeviceRect{0, 0, 60, 120});
    canvas->text(DeviceRect{10, 10, 300, 40}, text, font, black, 'l');
    EXPECT_LE(ink().right, 60);

    canvas->clear_clip();
    canvas->fill(DeviceRect{0, 0, 400, 120}, white);
    // Neither an empty box nor an empty text leaves any ink.
    canvas->text(DeviceRect{10, 10, 10, 40}, text, font, black, 'l');  // empty box
    canvas->text(DeviceRect{10, 10, 300, 40}, "", font, black, 'l');
    EXPECT_TRUE(no_ink());
}

TEST_F(SdlCanvasTest, RepaintsDrawTheSameTextsInTheirOwnColours) {
    // Rendered texts are kept between paints; colour and font are part of what is kept.
    const DeviceRect box{0, 0, 200, 40};
    // Paints alternate blue and red, with height 14 for paints 0 and 1 and 20 for 2 and 3. Paint 1
    // repeats paint 0's text and font in a new colour; paint 2 repeats its colour at a new size.
    for (int paint = 0; paint < 4; ++paint) {
        canvas->begin_paint();
        canvas->fill(DeviceRect{0, 0, 400, 120}, white);
        const Rgba colour = paint % 2 ? Rgba{200, 0, 0, 255} : Rgba{0, 0, 200, 255};
        canvas->text(box, "Ledger", FontSpec{paint < 2 ? 14 : 20}, colour, 'l');
        DeviceRect r = ink();
        ASSERT_LT(r.left, r.right) << "paint " << paint;
        bool found = false;
        for (int y = r.top; y < r.bottom && !found; ++y)
            for (int x = r.left; x < r.right && !found; ++x) found = at(x, y) == colour;
        EXPECT_TRUE(found) << "paint " << paint;
        if (paint == 1) {
            // Height 14 ink stays under 16 rows, and height 20 ink exceeds 14, so a kept texture
            // of the wrong size would fail.
            EXPECT_LT(r.height(), 16);
        }
        if (paint == 2) {
            EXPECT_GT(r.height(), 14);
        }
    }
}

TEST_F(SdlCanvasTest, NarrowedTextIsDrawnNarrower) {
    canvas->text(DeviceRect{0, 0, 400, 40}, "Outstanding receivables", FontSpec{14}, black, 'l');
    const int full = ink().width();
    canvas->fill(DeviceRect{0, 0, 400, 120}, white);
    canvas->text(DeviceRect{0, 0, 400, 40}, "Outstanding receivables", FontSpec{14, 400, false, 70}, black, 'l');
    // The narrowed ink width should be 70 percent of the full one, within 3 pixels.
    EXPECT_NEAR(ink().width(), full * 70 / 100, 3);
}

TEST_F(SdlCanvasTest, PicturesBlendWithPremultipliedAlpha) {
    // 2 x 1: opaque blue, then red at half strength (premultiplied: 128, 0, 0, 128).
    const uint8_t pixels[] = {0, 0, 255, 255, 128, 0, 0, 128};
    // Two source pixels are stretched over 20 columns, 10 each, so x = 12 falls in the blue one
    // and x = 28 in the red.
    canvas->picture(DeviceRect{10, 10, 30, 20}, 2, 1, pixels);
    expect_near(at(12, 15), Rgba{0, 0, 255, 255}, 0, "opaque");
    expect_near(at(28, 15), Rgba{255, 127, 127, 255}, 3, "half red over white");
    EXPECT_EQ(ink(), (DeviceRect{10, 10, 30, 20}));
}

TEST_F(SdlCanvasTest, PicturesShrinkByAveraging) {
    // 4 x 4 checkerboard of black and clear, drawn 2 x 2: every output pixel half black.
    std::vector<uint8_t> pixels(4 * 4 * 4, 0);
    // Colour bytes stay zero, so the even squares are opaque black and the odd ones fully clear.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            if ((x + y) % 2 == 0) pixels[(y * 4 + x) * 4 + 3] = 255;
    // Each output pixel averages a 2 × 2 block of two black and two clear pixels, giving
    // half-strength black, about 127 over white.
    canvas->picture(DeviceRect{50, 50, 52, 52}, 4, 4, pixels.data());
    for (int y = 50; y < 52; ++y)
        for (int x = 50; x < 52; ++x) expect_near(at(x, y), Rgba{127, 127, 127, 255}, 3, "averaged");
    // A clip cuts the picture; a picture with no pixels draws nothing.
    canvas->fill(DeviceRect{0, 0, 400, 120}, white);
    // The clip ends at 51, so only column 50 of the 2-pixel-wide picture shows.
    canvas->clip(DeviceRect{0, 0, 51, 120});
    canvas->picture(DeviceRect{50, 50, 52, 52}, 4, 4, pixels.data());
    canvas->picture(DeviceRect{80, 50, 90, 60}, 0, 0, nullptr);
    EXPECT_EQ(ink(), (DeviceRect{50, 50, 51, 52}));
}

TEST_F(SdlCanvasTest, DrawsWhatTheRecordingCanvasRecords) {
    // Both canvases cut with the same rule: a text the recording canvas keeps whole fits here.
    RecordingCanvas recorder;
    const FontSpec font{14};
    // Both canvases must agree: a text kept whole here must measure within the 400-pixel box on
    // the SDL canvas.
    recorder.text(DeviceRect{0, 0, 400, 20}, "Cash", font, black, 'l');
    EXPECT_EQ(recorder.texts()[0].drawn, "Cash");
    EXPECT_LE(canvas->measure("Cash", font), 400);
}

// In the screen type the recording canvas measures each font as the window does, and cuts a
// text where the window cuts it, where the fixed metrics would keep it whole.
TEST_F(SdlCanvasTest, RecordingCanvasInTheScreenTypeMeasuresAndCutsAsTheWindow) {
    // screen_type makes the recorder measure with the same fonts as the window.
    RecordingCanvas recorder(400, 120, RecordingCanvas::Metrics::screen_type);
    const char* const name = "Mumbai Metal Works and Building Materials Private Limited";
    const FontSpec fonts[] = {FontSpec{14}, FontSpec{13, 700}, FontSpec{12, 400, true}, FontSpec{14, 400, false, 80}};
    for (const FontSpec& font : fonts) {
        // Measures must match for each font, whether bold, with the third flag, or narrowed to 80
        // percent.
        EXPECT_EQ(recorder.measure(name, font), canvas->measure(name, font)) << font.height;
        EXPECT_EQ(recorder.measure("12,34,56,789.00", font), canvas->measure("12,34,56,789.00", font));
    }
    const FontSpec font{14};
    // The box is exactly the fixed-metrics width, so fixed metrics would keep the name whole. The
    // next assert makes sure the window's measure is wider, so a cut must happen.
    const int box = RecordingCanvas::text_width(name, font);  // whole in the fixed metrics
    ASSERT_GT(canvas->measure(name, font), box);
    recorder.text(DeviceRect{0, 0, box, 20}, name, font, black, 'l');
    const RecordingCanvas::Text& t = recorder.texts()[0];
    // The drawn text equals fit_text run with the window canvas's measure as the width function.
    EXPECT_EQ(t.drawn, fit_text(name, box, [&](std::string_view s) { return canvas->measure(s, font); }));
    EXPECT_NE(t.drawn, name);
    // drawn_width holds the cut text's width in screen metrics, which must fit the box.
    EXPECT_EQ(t.drawn_width, canvas->measure(t.drawn, font));
    EXPECT_LE(t.drawn_width, box);
}

}  // namespace

}  // namespace sdl_canvas_test
