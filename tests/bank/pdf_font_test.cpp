// Fonts and text decoding: glyph names, UTF-16, ToUnicode CMaps, widths and encodings, and the
// caps that keep a hostile font's mappings bounded.
#include <gtest/gtest.h>

#include <string>

#include "bank/pdf/font.h"
#include "tests/support/pdf_file.h"

namespace pdf_font_test {

namespace {

// A font built from the dictionary text `font`, with objects 2.. given in `more`.
pdf::FontPtr font_of(const std::string& font, const std::vector<std::string>& more = {}) {
    // The font dictionary is always written first, so it becomes object 1 and any objects in
    // `more` follow it in order.
    std::vector<std::string> objects = {font};
    objects.insert(objects.end(), more.begin(), more.end());
    std::string bytes = pdf_file(objects, "/Root 1 0 R");
    pdf::Doc doc(bytes);
    // The cross-reference is opened before load_object so that object 1 can be found by its
    // offset.
    pdf::open_xref(doc);
    // The returned font outlives `doc` and is used after it, so it has to carry its own widths and
    // mappings.
    return pdf::load_font(doc, pdf::load_object(doc, 1).get());
}

// Expectations are built through append_utf8 itself, so they match its output exactly, including
// its replacement character for values that are not characters.
std::string utf8(uint32_t cp) {
    std::string s;
    pdf::append_utf8(s, cp);
    return s;
}

TEST(PdfFont, GlyphNames) {
    // A result of 0 means no character. A suffix after the hex digits, a made-up name such as g1,
    // and a name the table lacks, such as Zcaron, all give 0; uniXXXX and uXXXX names are read as
    // hex.
    struct Case { const char* name; uint32_t cp; } cases[] = {
        {"a", 97}, {"uni20B9", 0x20B9}, {"uni20B9.alt", 0}, {"u20B9", 0x20B9}, {"g1", 0}, {"minus", 45},
        {"rupee", 0x20B9}, {"zero", 48}, {"quoteright", 0x2019}, {"u1F600", 0x1F600}, {"space", 32}, {"Zcaron", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(pdf::glyph_unicode(c.name), c.cp) << c.name;
}

TEST(PdfFont, Utf16AndUtf8) {
    // The pair D83D DE00 gives (0x3D << 10 | 0x200) + 0x10000 = 0x1F600, which takes four UTF-8
    // bytes.
    EXPECT_EQ(pdf::utf16be_to_utf8(std::string("\xD8\x3D\xDE\x00", 4)), "\xF0\x9F\x98\x80");
    // Half a pair is no character: the replacement character, and what follows it stays.
    EXPECT_EQ(pdf::utf16be_to_utf8(std::string("\xD8\x3D", 2)), "\xEF\xBF\xBD");
    EXPECT_EQ(pdf::utf16be_to_utf8(std::string("\xD8\x00\x00\x42", 4)), "\xEF\xBF\xBD" "B");
    EXPECT_EQ(pdf::utf16be_to_utf8(std::string("\xDC\x00\x00\x41", 4)), "\xEF\xBF\xBD" "A");
    // append_utf8 writes U+FFFD for a lone surrogate value and for anything above 0x10FFFF.
    EXPECT_EQ(utf8(0xD800), "\xEF\xBF\xBD");
    EXPECT_EQ(utf8(0x110000), "\xEF\xBF\xBD");
    // A trailing odd byte is dropped without adding a replacement character.
    EXPECT_EQ(pdf::utf16be_to_utf8(std::string("\x00\x41\x00", 3)), "A");
    EXPECT_EQ(utf8(0x20B9), "\xE2\x82\xB9");
    EXPECT_EQ(utf8(0xE9), "\xC3\xA9");
}

TEST(PdfFont, ToUnicodeRangesAndChars) {
    pdf::Font f;
    // The counts before beginbfrange and beginbfchar do not limit the reading: three ranges follow
    // "2" and all are mapped, and the comment line is skipped.
    pdf::parse_tounicode(
        "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
        "2 beginbfrange <0041> <0043> <0061> <00FF> <0101> <00FE> <0200> <0201> [<0058> 5] endbfrange\n"
        "% comment\n1 beginbfchar <0300> <D83DDE00> <0301> /rupee endbfchar\n",
        f);
    EXPECT_TRUE(f.two_byte);
    // The codespace holds code lengths in bytes, taken from the four hex digits of its bounds.
    EXPECT_EQ(f.codespace, std::vector<int>{2});
    EXPECT_EQ(f.to_unicode[0x41], "a");
    EXPECT_EQ(f.to_unicode[0x43], "c");
    // The range <00FF> <0101> starting at U+FE steps its destination with each code, carrying past
    // the low byte: 0xFF gives U+FE, 0x100 gives U+FF and 0x101 gives U+100.
    EXPECT_EQ(f.to_unicode[0xFF], utf8(0xFE));
    EXPECT_EQ(f.to_unicode[0x100], utf8(0xFF));
    EXPECT_EQ(f.to_unicode[0x101], utf8(0x100));
    // In the array form each code takes its own item. The bare number 5 given to 0x201 is not a
    // string, so that code gets no entry.
    EXPECT_EQ(f.to_unicode[0x200], "X");
    EXPECT_EQ(f.to_unicode.count(0x201), 0u);
    EXPECT_EQ(f.to_unicode[0x300], "\xF0\x9F\x98\x80");
    EXPECT_EQ(f.to_unicode[0x301], utf8(0x20B9));
}

TEST(PdfFont, BfrangeWidthLimits) {
    pdf::Font full;
    // 0000 to FFFF is 65,536 codes, the widest range kept.
    pdf::parse_tounicode("beginbfrange <0000> <FFFF> <0000> endbfrange", full);
    EXPECT_EQ(full.to_unicode.size(), 65536u);
    pdf::Font wide;
    // This range spans 0x10000 + 1 = 65,537 codes, one too many, so it is dropped whole rather
    // than cut short.
    pdf::parse_tounicode("beginbfrange <00000000> <00010000> <0000> endbfrange", wide);
    EXPECT_TRUE(wide.to_unicode.empty());
}

TEST(PdfFont, HostileFontMappingsAreCappedInTotal) {
    // Many full ranges over distinct codes: without the cap each one adds 65,536 entries.
    std::string cmap = "beginbfrange";
    for (int i = 0; i < 64; ++i) {
        char buf[64];
        // Range i runs from <iiii0000> to <iiiiFFFF>: 65,536 four-byte codes, each range within
        // the per-range limit, so only the total cap can stop them.
        std::snprintf(buf, sizeof buf, " <%04X0000> <%04XFFFF> <0041>", i, i);
        cmap += buf;
    }
    cmap += " endbfrange";
    pdf::Font f;
    pdf::parse_tounicode(cmap, f);
    EXPECT_LE(static_cast<int64_t>(f.to_unicode.size()), pdf::kMaxFontMappings);

    std::string w = "[";
    // Each W triple "first last 500" covers 70,001 codes, about 4.5 million over the 64 triples.
    for (int i = 0; i < 64; ++i) w += std::to_string(i * 100000) + " " + std::to_string(i * 100000 + 70000) + " 500 ";
    w += "]";
    auto font = font_of("<</Subtype /Type0 /DescendantFonts [2 0 R]>>", {"<</W " + w + ">>"});
    EXPECT_LE(static_cast<int64_t>(font->widths.size()), pdf::kMaxFontMappings);
}

TEST(PdfFont, SimpleFontWidthsAndDifferences) {
    auto f = font_of("<</Type /Font /Subtype /TrueType /FirstChar 32 /Widths [250 333] "
                     "/Encoding <</Differences [65 /X /Y /notaglyphname 200 /rupee]>>>>");
    // Widths are in thousandths of a unit. The first entry belongs to FirstChar, so code 32 gets
    // 250 / 1000 = 0.25, and code 31, below FirstChar, gets the default of 0.5.
    EXPECT_DOUBLE_EQ(pdf::code_width(*f, 32), 0.25);
    EXPECT_DOUBLE_EQ(pdf::code_width(*f, 33), 0.333);
    EXPECT_DOUBLE_EQ(pdf::code_width(*f, 31), 0.5);
    // Differences numbers the names from 65 onward, so X is 65, Y is 66 and notaglyphname is 67,
    // and 200 restarts the count for rupee.
    EXPECT_EQ(pdf::code_text(*f, 65), "X");
    EXPECT_EQ(pdf::code_text(*f, 66), "Y");
    EXPECT_EQ(pdf::code_text(*f, 67), "C");  // unmapped name keeps the default, still advances
    EXPECT_EQ(pdf::code_text(*f, 200), utf8(0x20B9));
    // With no base encoding named, 0x80 maps to U+20AC. 0x81, which the default table leaves
    // empty, comes out as a single zero byte.
    EXPECT_EQ(pdf::code_text(*f, 0x80), utf8(0x20AC));
    EXPECT_EQ(pdf::code_text(*f, 0x81), std::string(1, '\0'));

    // A MissingWidth of 0 leaves the default at 0.5, while 300 gives 0.3.
    EXPECT_DOUBLE_EQ(font_of("<</Subtype /Type1 /FontDescriptor <</MissingWidth 0>>>>")->default_width, 0.5);
    EXPECT_DOUBLE_EQ(font_of("<</Subtype /Type1 /FontDescriptor <</MissingWidth 300>>>>")->default_width, 0.3);
}

TEST(PdfFont, CompositeWidths) {
    auto f = font_of("<</Subtype /Type0 /Encoding /Identity-H /DescendantFonts [2 0 R]>>",
                     {"<</W [1 [500 600] 10 20 700 5 3 900]>>"});
    EXPECT_TRUE(f->two_byte);
    EXPECT_DOUBLE_EQ(pdf::code_width(*f, 1), 0.5);
    EXPECT_DOUBLE_EQ(pdf::code_width(*f, 2), 0.6);
    EXPECT_DOUBLE_EQ(pdf::code_width(*f, 10), 0.7);
    EXPECT_DOUBLE_EQ(pdf::code_width(*f, 20), 0.7);
    // Code 5 was not set by any entry, so it falls back to the composite default of 1.0.
    EXPECT_DOUBLE_EQ(pdf::code_width(*f, 5), 1.0);
    EXPECT_EQ(pdf::code_text(*f, 0x41), "");  // no ToUnicode: no text

    // A range reaching 100000 is held to the 65,536 two-byte codes.
    auto big = font_of("<</Subtype /Type0 /DescendantFonts [2 0 R]>>", {"<</W [0 100000 700]>>"});
    EXPECT_EQ(big->widths.size(), 65536u);
}

TEST(PdfFont, SimpleFontCodeLengthFromCodespace) {
    struct Case { const char* ranges; bool two_byte; } cases[] = {
        {"<00> <FF>", false}, {"<0000> <FFFF>", true}, {"<00> <7F> <8000> <FFFF>", false}};
    for (const auto& c : cases) {
        std::string cmap = std::string("begincodespacerange ") + c.ranges +
                           " endcodespacerange beginbfchar <0041> <0042> endbfchar";
        auto f = font_of("<</Subtype /TrueType /ToUnicode 2 0 R>>", {pdf_stream(cmap)});
        EXPECT_EQ(f->two_byte, c.two_byte) << c.ranges;
    }
}

}  // namespace

}  // namespace pdf_font_test
