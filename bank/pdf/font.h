#pragma once
// How the bytes of a shown string become text: a font's code length, its ToUnicode map, its
// simple-font encoding (Windows-1252 with Differences) and its glyph widths.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bank/pdf/document.h"

namespace pdf {

struct Font {
    bool two_byte = false;
    std::vector<int> codespace;
    std::map<uint32_t, std::string> to_unicode;
    std::map<uint32_t, double> widths;  // text space units (glyph units / 1000)
    double default_width = 0;
    std::array<int32_t, 256> encoding{};
    // Entries a hostile font may still add to `widths` and `to_unicode` together: single ranges
    // are held to 65,536 codes, but a font may list any number of them.
    int64_t mapping_budget = 0;
    Font();
};
using FontPtr = std::shared_ptr<Font>;

// Mappings one font may make in all; a sound font (even with a full two-byte range in both its
// widths and its ToUnicode map) stays well below.
inline constexpr int64_t kMaxFontMappings = int64_t{1} << 19;

FontPtr load_font(Doc& doc, Obj* font_dict);
void parse_tounicode(const std::string& cmap, Font& font);
uint32_t glyph_unicode(const std::string& name);
void append_utf8(std::string& out, uint32_t cp);
std::string utf16be_to_utf8(const std::string& bytes);

// The decoding steps of a shown string.
std::vector<uint32_t> string_codes(const Font& font, const std::string& bytes);
double code_width(const Font& font, uint32_t code);
std::string code_text(const Font& font, uint32_t code);

}  // namespace pdf
