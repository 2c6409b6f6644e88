#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>

#include <mutex>

namespace {

std::mutex g_mutex;

// One configuration for the process: loading it reads the font caches, which is slow.
FcConfig* config() {
    static FcConfig* c = FcInitLoadConfigAndFonts();
    return c;
}

}  // namespace

FontFile find_font_file(const std::string& family, bool bold, bool italic) {
    std::lock_guard<std::mutex> lock(g_mutex);
    FontFile found;
    FcConfig* cfg = config();
    if (!cfg) return found;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return found;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(cfg, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(cfg, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return found;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        found.path = reinterpret_cast<const char*>(file);
        int value = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &value) == FcResultMatch) found.index = value;
        if (FcPatternGetInteger(match, FC_WEIGHT, 0, &value) == FcResultMatch) found.bold = value >= FC_WEIGHT_DEMIBOLD;
        if (FcPatternGetInteger(match, FC_SLANT, 0, &value) == FcResultMatch) found.italic = value != FC_SLANT_ROMAN;
    }
    FcPatternDestroy(match);
    return found;
}

const FontFile& screen_font_file(bool bold, bool italic) {
    static const FontFile faces[4] = {
        find_font_file("DejaVu Sans", false, false),
        find_font_file("DejaVu Sans", true, false),
        find_font_file("DejaVu Sans", false, true),
        find_font_file("DejaVu Sans", true, true),
    };
    return faces[(bold ? 1 : 0) + (italic ? 2 : 0)];
}

const FontFile& printer_font_file(bool bold, bool italic) {
    static const FontFile faces[4] = {
        find_font_file("Arial", false, false),
        find_font_file("Arial", true, false),
        find_font_file("Arial", false, true),
        find_font_file("Arial", true, true),
    };
    return faces[(bold ? 1 : 0) + (italic ? 2 : 0)];
}
