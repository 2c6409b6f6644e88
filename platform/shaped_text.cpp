#include "platform/shaped_text.h"

#include <algorithm>

namespace {

// Characters that draw nothing: controls and the invisible format characters. They go with
// the main face and are never counted as missing.
bool invisible(uint32_t cp) {
    return cp < 0x20 || cp == 0x7F || cp == 0x00AD || (cp >= 0x200B && cp <= 0x200F) ||
           (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF;
}

bool provides(TTF_Font* f, uint32_t cp) { return f && TTF_GlyphIsProvided32(f, cp) != 0; }

// Rows of the rendered run above the face's ascent: SDL_ttf makes the picture taller when a
// glyph reaches above it, and such a glyph then touches the first row.
int rows_above(SDL_Surface* s, TTF_Font* f) {
    const int extra = s->h - TTF_FontHeight(f);
    if (extra <= 0 || SDL_LockSurface(s) != 0) return 0;
    bool ink = false;
    const auto* row = static_cast<const uint32_t*>(s->pixels);
    for (int x = 0; x < s->w && !ink; ++x) ink = (row[x] & s->format->Amask) != 0;
    SDL_UnlockSurface(s);
    return ink ? extra : 0;
}

}  // namespace

ShapedText::ShapedText(MainFace main_face, bool per_character)
    : main_face_(main_face), per_character_(per_character) {
    ttf_ = TTF_Init() == 0;  // counted: matched by TTF_Quit in the destructor
}

ShapedText::~ShapedText() {
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
    if (ttf_) TTF_Quit();
}

TTF_Font* ShapedText::open(const FontFile& file, int size, bool bold, bool italic, bool main) {
    if (!ttf_ || file.path.empty() || size <= 0) return nullptr;
    const auto key = std::make_tuple(file.path, file.index, size, bold, italic);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    // At SDL_ttf's 72 dots per inch a point is a pixel: the em is `size` pixels.
    TTF_Font* f = TTF_OpenFontIndex(file.path.c_str(), size, file.index);
    if (f) {
        int style = TTF_STYLE_NORMAL;
        if (bold && !file.bold) style |= TTF_STYLE_BOLD;  // a face without its bold is emboldened
        if (italic && !file.italic) style |= TTF_STYLE_ITALIC;
        TTF_SetFontStyle(f, style);
        // Faces other than the main one draw scripts whose curves and stacked signs the strong
        // hinting (made for Latin stems) distorts: they are hinted lightly, up and down only.
        if (!main) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    }
    fonts_[key] = f;  // a font that failed is not tried again
    return f;
}

TTF_Font* ShapedText::main_font(int size, bool bold, bool italic) {
    return open(main_face_(bold, italic), size, bold, italic, true);
}

bool ShapedText::has_main(int size, bool bold, bool italic) { return main_font(size, bold, italic) != nullptr; }

int ShapedText::main_ascent(int size, bool bold, bool italic) {
    TTF_Font* f = main_font(size, bold, italic);
    return f ? TTF_FontAscent(f) : 0;
}

int ShapedText::main_height(int size, bool bold, bool italic) {
    TTF_Font* f = main_font(size, bold, italic);
    return f ? TTF_FontHeight(f) : 0;
}

TTF_Font* ShapedText::face_with(uint32_t cp, const Script* script, int size, bool bold, bool italic) {
    if (script) {
        // The script's own face, found once per script and style.
        auto it = found_.find({0, script, bold, italic});
        if (it == found_.end())
            it = found_.emplace(std::make_tuple(0u, script, bold, italic),
                                find_font_with_char(cp, bold, italic, script->family))
                     .first;
        TTF_Font* f = open(it->second, size, bold, italic, false);
        if (provides(f, cp)) return f;
    }
    auto it = found_.find({cp, script, bold, italic});
    if (it == found_.end())
        it = found_.emplace(std::make_tuple(cp, script, bold, italic),
                            find_font_with_char(cp, bold, italic, script ? script->family : "sans-serif"))
                 .first;
    TTF_Font* f = open(it->second, size, bold, italic, false);
    return provides(f, cp) ? f : nullptr;
}

std::vector<ShapedText::Run> ShapedText::runs(std::string_view utf8, int size, bool bold, bool italic,
                                              int* missing) {
    std::vector<Run> out;
    TTF_Font* main = main_font(size, bold, italic);
    if (!main) return out;
    bool last_alone = false;
    size_t i = 0;
    while (i < utf8.size()) {
        const size_t start = i;
        const uint32_t cp = next_code_point(utf8, i);
        const std::string_view piece = utf8.substr(start, i - start);
        const Script* script = script_of(cp);
        // Marks stay with their letter; blanks, digits and punctuation with the script around
        // them, when its face has them.
        if (!out.empty() && !script &&
            (is_mark(cp) || invisible(cp) || (is_common(cp) && out.back().script && provides(out.back().font, cp)))) {
            out.back().text.append(piece);
            continue;
        }
        TTF_Font* f = nullptr;
        if (script || (!invisible(cp) && !provides(main, cp))) f = face_with(cp, script, size, bold, italic);
        if (!f) {
            f = main;  // it draws the character as an empty box
            if (missing && !invisible(cp) && !provides(main, cp)) ++*missing;
        }
        const bool alone = per_character_ && !script && cp < 0x590;
        if (out.empty() || out.back().font != f || out.back().script != script || alone || last_alone)
            out.push_back(Run{f, script, std::string()});
        out.back().text.append(piece);
        last_alone = alone;
    }
    return out;
}

void ShapedText::prepare(const Run& run) {
    // A font is shared by runs of several scripts: each run sets its own before it is shaped.
    TTF_SetFontScriptName(run.font, run.script ? run.script->tag : "Latn");
    TTF_SetFontDirection(run.font, run.script && run.script->right_to_left ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
}

int ShapedText::measure(std::string_view utf8, int size, bool bold, bool italic) {
    if (utf8.empty()) return 0;
    std::string key(utf8);
    key += '\0';
    key += std::to_string(size);
    key += bold ? 'b' : '-';
    key += italic ? 'i' : '-';
    auto cached = widths_.find(key);
    if (cached != widths_.end()) return cached->second;
    int total = 0;
    for (const Run& run : runs(utf8, size, bold, italic)) {
        prepare(run);
        int w = 0, h = 0;
        if (TTF_SizeUTF8(run.font, run.text.c_str(), &w, &h) == 0) total += w;
    }
    if (widths_.size() >= 8192) widths_.clear();  // texts of a few screens are worth keeping
    widths_.emplace(std::move(key), total);
    return total;
}

int ShapedText::measure(std::string_view utf8, const FontSpec& font) {
    if (utf8.empty()) return 0;
    const int w = measure(utf8, std::max(1, font.height), font.weight >= 600, font.italic);
    return w * std::max(1, font.width_percent) / 100;
}

SDL_Surface* ShapedText::render(std::string_view utf8, int size, bool bold, bool italic, SDL_Color colour,
                                int& baseline, int* missing) {
    baseline = 0;
    struct Piece {
        SDL_Surface* surface;
        int x, baseline;
    };
    std::vector<Piece> pieces;
    int x = 0, width = 0, up = 0, down = 0;
    for (const Run& run : runs(utf8, size, bold, italic, missing)) {
        prepare(run);
        int w = 0, h = 0;
        if (TTF_SizeUTF8(run.font, run.text.c_str(), &w, &h) != 0) w = 0;
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(run.font, run.text.c_str(), colour)) {
            const int base = TTF_FontAscent(run.font) + rows_above(s, run.font);
            pieces.push_back({s, x, base});
            up = std::max(up, base);
            down = std::max(down, s->h - base);
            width = std::max(width, x + s->w);
        }
        x += w;
    }
    width = std::max(width, x);
    if (pieces.empty()) return nullptr;
    if (pieces.size() == 1) {
        baseline = pieces[0].baseline;
        return pieces[0].surface;
    }
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, up + down), 32,
                                                      SDL_PIXELFORMAT_ARGB8888);
    if (out) {
        // The runs are blended over their own colour made transparent, so where they overlap the
        // colour stays and only the coverage adds up.
        SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, colour.r, colour.g, colour.b, 0));
        for (const Piece& p : pieces) {
            SDL_SetSurfaceBlendMode(p.surface, SDL_BLENDMODE_BLEND);
            SDL_Rect at{p.x, up - p.baseline, p.surface->w, p.surface->h};
            SDL_BlitSurface(p.surface, nullptr, out, &at);
        }
        baseline = up;
    }
    for (const Piece& p : pieces) SDL_FreeSurface(p.surface);
    return out;
}
