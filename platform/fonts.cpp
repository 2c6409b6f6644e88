#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>

#include <functional>
#include <mutex>

// The sanitized builds have a leak checker.
#ifdef BEXLA_ADDRESS_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace {

std::mutex g_mutex;

// One configuration for the process: loading it reads the font caches, which is slow.
FcConfig* config() {
    static FcConfig* c = [] {
#ifdef BEXLA_ADDRESS_CHECKED
        // fontconfig loses a few blocks while it parses the system's configuration (Debian's
        // rule that rejects bitmap fonts), once a process. Told here to pass over them, the leak
        // checker need not start a symbolizer at every exit to match them to a suppression.
        __lsan::ScopedDisabler not_ours;
#endif
        return FcInitLoadConfigAndFonts();
    }();
    return c;
}

// The file, face index and style of a matched face; an empty path when it names no file.
FontFile face_of(FcPattern* match) {
    FontFile found;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || !file) return found;
    found.path = reinterpret_cast<const char*>(file);
    int value = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &value) == FcResultMatch) found.index = value;
    if (FcPatternGetInteger(match, FC_WEIGHT, 0, &value) == FcResultMatch) found.bold = value >= FC_WEIGHT_DEMIBOLD;
    if (FcPatternGetInteger(match, FC_SLANT, 0, &value) == FcResultMatch) found.italic = value != FC_SLANT_ROMAN;
    return found;
}

}  // namespace

namespace {

// The face nearest to the pattern in that style, its file read by `take`; the pattern is
// used up. Called with the lock held.
FontFile best_face(FcPattern* pattern, bool bold, bool italic, const std::function<FontFile(FcPattern*)>& take) {
    FontFile found;
    FcConfig* cfg = config();
    if (!cfg) {
        FcPatternDestroy(pattern);
        return found;
    }
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(cfg, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(cfg, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return found;
    found = take(match);
    FcPatternDestroy(match);
    return found;
}

}  // namespace

FontFile find_font_file(const std::string& family, bool bold, bool italic) {
    std::lock_guard<std::mutex> lock(g_mutex);
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return {};
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    return best_face(pattern, bold, italic, face_of);
}

FontFile find_font_with_char(uint32_t code_point, bool bold, bool italic, const std::string& family) {
    std::lock_guard<std::mutex> lock(g_mutex);
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return {};
    FcCharSet* wanted = FcCharSetCreate();
    if (wanted) {
        FcCharSetAddChar(wanted, code_point);
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);  // the pattern keeps its own copy
        FcCharSetDestroy(wanted);
    }
    // fontconfig weighs having the character above the family, so the family only chooses
    // among the faces that have it.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    // The best match is only of use when it really has the character.
    return best_face(pattern, bold, italic, [code_point](FcPattern* match) {
        FcCharSet* has = nullptr;
        if (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch && has && FcCharSetHasChar(has, code_point))
            return face_of(match);
        return FontFile{};
    });
}

namespace {

// The four styles of a family: regular, bold, italic, bold italic.
struct FaceStyles {
    FontFile faces[4];
    explicit FaceStyles(const char* family)
        : faces{find_font_file(family, false, false), find_font_file(family, true, false),
                find_font_file(family, false, true), find_font_file(family, true, true)} {}
    const FontFile& get(bool bold, bool italic) const { return faces[(bold ? 1 : 0) + (italic ? 2 : 0)]; }
};

}  // namespace

const FontFile& screen_font_file(bool bold, bool italic) {
    static const FaceStyles styles("DejaVu Sans");
    return styles.get(bold, italic);
}

const FontFile& printer_font_file(bool bold, bool italic) {
    static const FaceStyles styles("Arial");
    return styles.get(bold, italic);
}
