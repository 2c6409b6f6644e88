// Names in the Indian scripts drawn through the screen canvas and on page pictures come out as
// HarfBuzz shapes them (vowel signs in their place, conjuncts joined, in a face of the script),
// and cutting a text never splits a letter from its signs.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fonts.h"
#include "platform/page_raster.h"
#include "platform/sdl_canvas.h"
#include "platform/text_fit.h"
#include "platform/text_scripts.h"
#include "tests/support/ink_picture.h"

namespace shaped_text_test {

namespace {

struct Name {
    const char* text;
    uint32_t letter;     // a letter of the script, to find its face
    const char* family;  // the face the program asks for
};

// A shop or a person named in each script the program shapes, each with a sign drawn before
// its letter, a conjunct or a ligature of a letter and its sign.
const Name kNames[] = {
    {"राम किराना स्टोर", 0x0915, "Noto Sans Devanagari"}, {"முருகன்", 0x0BAE, "Noto Sans Tamil"},
    {"কিশোর", 0x0995, "Noto Sans Bengali"},             {"ਕਿਸਾਨ", 0x0A15, "Noto Sans Gurmukhi"},
    {"કિસાન", 0x0A95, "Noto Sans Gujarati"},             {"କିଶୋର", 0x0B15, "Noto Sans Oriya"},
    {"దుకాణం", 0x0C15, "Noto Sans Telugu"},              {"ಅಂಗಡಿ", 0x0C95, "Noto Sans Kannada"},
    {"കട്ടിൽ", 0x0D15, "Noto Sans Malayalam"},
};

// The face of the script, installed by scripts/install-deps.
std::string face_of(const Name& n) {
    const FontFile f = find_font_with_char(n.letter, false, false, n.family);
    EXPECT_NE(f.path.find(std::string(n.family).substr(10)), std::string::npos)
        << n.family << " is not installed (fonts-noto-core): " << f.path;
    return f.path;
}

TEST(ShapedText, NamesOnScreenAreDrawnAsHarfBuzzShapesThem) {
    TempFolder dir;
    for (const Name& n : kNames) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 600, 120, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface, nullptr);
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr);
        {
            SdlCanvas canvas(renderer);
            canvas.begin_paint();
            canvas.fill(DeviceRect{0, 0, 600, 120}, Rgba{255, 255, 255, 255});
            canvas.text(DeviceRect{10, 10, 590, 110}, n.text, FontSpec{48}, Rgba{0, 0, 0, 255}, 'l');
            SDL_RenderPresent(renderer);
        }
        const InkPicture drawn = ink_of(static_cast<const uint8_t*>(surface->pixels), 600, 120, surface->pitch, 4);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        std::string why;
        EXPECT_TRUE(drawn_shaped(dir, drawn, face_of(n), n.text, 48, &why)) << n.text << ": " << why;
    }
}

TEST(ShapedText, NamesOnPagePicturesAreDrawnAsHarfBuzzShapesThem) {
    TempFolder dir;
    for (const Name& n : kNames) {
        PageRaster page;
        ASSERT_TRUE(page.start(600, 120));
        page.text(10, 80, n.text, 48, false, false);
        const InkPicture drawn = ink_of(page.pixels(), 600, 120, 600 * 3, 3);
        std::string why;
        EXPECT_TRUE(drawn_shaped(dir, drawn, face_of(n), n.text, 48, &why)) << n.text << ": " << why;
        // Measured as drawn: the advance covers the shaped name, within the glyphs' overhang.
        EXPECT_NEAR(page.measure(n.text, 48, false, false), ink_box(drawn).width(), 12) << n.text;
        EXPECT_EQ(page.characters_without_face(), 0) << n.text;
    }
}

// Blanks and digits stay with the script around them; a Latin word beside a name keeps the
// printer's face, and both stand on one baseline.
TEST(ShapedText, MixedTextStandsOnOneBaseline) {
    PageRaster page;
    ASSERT_TRUE(page.start(700, 120));
    page.text(10, 80, "Ram राम 12", 40, false, false);
    const InkPicture drawn = ink_of(page.pixels(), 700, 120, 700 * 3, 3);
    const DeviceRect all = ink_box(drawn);
    // The Latin "R" and the Devanagari headline sit on the same baseline: the ink of both ends
    // a few pixels under y 80 at most (no descenders here), and starts above it.
    EXPECT_LE(all.bottom, 84);
    EXPECT_GT(all.bottom, 74);
    EXPECT_LT(all.top, 56);
    EXPECT_EQ(page.characters_without_face(), 0);
}

TEST(TextClusters, LettersKeepTheirSignsAndConjunctsStayWhole) {
    struct Case {
        std::string text;
        std::vector<std::string> clusters;
    } cases[] = {
        {"राम किराना स्टोर", {"रा", "म", " ", "कि", "रा", "ना", " ", "स्टो", "र"}},
        {"முருகன்", {"மு", "ரு", "க", "ன்"}},  // Tamil shows its pulli and joins nothing
        {"क्\u200Dष", {"क्\u200Dष"}},          // a virama with a joiner still joins
        {"e\u0301x", {"e\u0301", "x"}},
        {"AB", {"A", "B"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const std::vector<size_t> starts = cluster_starts(c.text);
        std::vector<std::string> got;
        for (size_t i = 0; i < starts.size(); ++i)
            got.push_back(c.text.substr(starts[i], (i + 1 < starts.size() ? starts[i + 1] : c.text.size()) - starts[i]));
        EXPECT_EQ(got, c.clusters) << c.text;
    }
}

TEST(TextClusters, CuttingKeepsWholeClusters) {
    // Ten pixels a code point, "…" included.
    auto measure = [](std::string_view s) { return static_cast<int>(utf8_length(s)) * 10; };
    struct Case {
        const char* text;
        int width;
        const char* drawn;
    } cases[] = {
        {"स्टोर", 35, "…"},  // not "स्…" with the virama showing
        {"किराना", 35, "कि…"},
        {"किराना", 25, "…"},  // not "क…", another letter
        {"முருகன்", 45, "மு…"},  // not "முர…", a letter torn from its sign
        {"முருகன்", 70, "முருகன்"},
    };
    for (const Case& c : cases) EXPECT_EQ(fit_text(c.text, c.width, measure), c.drawn) << c.text << " in " << c.width;
}

TEST(TextScripts, ScriptsOfLetters) {
    EXPECT_STREQ(script_of(0x0915)->tag, "Deva");
    EXPECT_STREQ(script_of(0x0B95)->tag, "Taml");
    EXPECT_STREQ(script_of(0x0D15)->tag, "Mlym");
    EXPECT_TRUE(script_of(0x0627)->right_to_left);
    EXPECT_EQ(script_of('A'), nullptr);
    EXPECT_EQ(script_of(0x0964), nullptr);  // the danda serves every Indian script
    EXPECT_TRUE(is_mark(0x093F));           // the i sign, drawn before its letter
    EXPECT_TRUE(is_mark(0x094D));
    EXPECT_FALSE(is_mark(0x0915));
    EXPECT_TRUE(is_common(' '));
    EXPECT_TRUE(is_common('7'));
    EXPECT_FALSE(is_common('a'));
}

}  // namespace

}  // namespace shaped_text_test
