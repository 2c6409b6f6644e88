/*
 * Classifies code points for drawing and cutting: script_of maps the nine Indian blocks by
 * position and the Arabic ranges to fixed Script entries, is_mark and is_common pick out
 * characters that attach to or borrow a neighbour's script, and cluster_starts walks the text with
 * next_code_point, keeping a virama's consonants together.
 */
#include "platform/text_scripts.h"

namespace {

// Each entry lives for the whole program, so its address can serve as an identity, as
// cluster_starts does with kTamil.
constexpr Script kDevanagari{"Deva", "Noto Sans Devanagari", false};
constexpr Script kBengali{"Beng", "Noto Sans Bengali", false};
constexpr Script kGurmukhi{"Guru", "Noto Sans Gurmukhi", false};
constexpr Script kGujarati{"Gujr", "Noto Sans Gujarati", false};
constexpr Script kOriya{"Orya", "Noto Sans Oriya", false};
constexpr Script kTamil{"Taml", "Noto Sans Tamil", false};
constexpr Script kTelugu{"Telu", "Noto Sans Telugu", false};
constexpr Script kKannada{"Knda", "Noto Sans Kannada", false};
constexpr Script kMalayalam{"Mlym", "Noto Sans Malayalam", false};
constexpr Script kArabic{"Arab", "Noto Sans Arabic", true};

// The nine Indian blocks from Devanagari to Malayalam share one layout, 128 code points each:
// signs at the start, consonants from 0x15, vowel signs and the virama (0x4D) from 0x3E.
constexpr uint32_t kIndicFirst = 0x0900, kIndicLast = 0x0D7F;
// Ordered as the blocks lie in Unicode, so the block number (cp - kIndicFirst) >> 7 indexes it.
const Script* const kIndicBlocks[] = {&kDevanagari, &kBengali, &kGurmukhi, &kGujarati, &kOriya,
                                      &kTamil,      &kTelugu,  &kKannada,  &kMalayalam};

bool indic(uint32_t cp) { return cp >= kIndicFirst && cp <= kIndicLast; }

bool indic_mark(uint32_t cp) {
    // The offset within the block; one offset test serves all nine blocks, e.g. 0x094D and 0x0BCD
    // both give 0x4D.
    const uint32_t o = cp & 0x7F;
    if (o <= 0x03 || (o >= 0x3A && o <= 0x3C) || (o >= 0x3E && o <= 0x4D) || (o >= 0x51 && o <= 0x57) ||
        o == 0x62 || o == 0x63)
        return true;
    switch (cp) {
    case 0x094E: case 0x094F:                          // Devanagari prishthamatra, aw
    case 0x0A70: case 0x0A71: case 0x0A75:             // Gurmukhi tippi, addak, yakash
    case 0x09FE:                                       // Bengali sandhi mark
    case 0x0AFA: case 0x0AFB: case 0x0AFC: case 0x0AFD: case 0x0AFE: case 0x0AFF:  // Gujarati signs
    case 0x0C04:                                       // Telugu anusvara above
        return true;
    default:
        return false;
    }
}

bool virama(uint32_t cp) { return indic(cp) && (cp & 0x7F) == 0x4D; }

// Offsets 0x15 to 0x39 and 0x58 to 0x5F count as consonants; 0x0915 gives offset 0x15.
bool consonant(uint32_t cp) {
    if (!indic(cp)) return false;
    const uint32_t o = cp & 0x7F;
    return (o >= 0x15 && o <= 0x39) || (o >= 0x58 && o <= 0x5F);
}

bool joiner(uint32_t cp) { return cp == 0x200C || cp == 0x200D; }

}  // namespace

uint32_t next_code_point(std::string_view s, size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // Length from the lead byte; a continuation byte (0x80 to 0xBF), 0xF8 and up, or a sequence
    // running past the end counts as broken.
    const size_t len = c < 0x80 ? 1 : c >= 0xF8 ? 0 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The lead keeps its low 7 - len bits, then each continuation adds six: E0 A4 95 gives 0x24,
    // then 0x915.
    uint32_t cp = len == 1 ? c : c & (0xFF >> (len + 1));
    for (size_t k = 1; k < len; ++k) {
        const unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    i += len;
    return cp;
}

const Script* script_of(uint32_t cp) {
    if (cp < 0x0600) return nullptr;
    if (indic(cp)) {
        if (cp == 0x0964 || cp == 0x0965) return nullptr;  // the dandas serve every Indian script
        // 128 code points per block: 0x0B95 gives (0x0B95 - 0x0900) >> 7 = 5, kTamil.
        return kIndicBlocks[(cp - kIndicFirst) >> 7];
    }
    if (cp >= 0xA8E0 && cp <= 0xA8FF) return &kDevanagari;  // Devanagari extended
    if (cp >= 0x1CD0 && cp <= 0x1CFF) return &kDevanagari;  // Vedic signs
    if (cp >= 0x11FC0 && cp <= 0x11FFF) return &kTamil;     // Tamil supplement
    if ((cp >= 0x0600 && cp <= 0x06FF) || (cp >= 0x0750 && cp <= 0x077F) || (cp >= 0x08A0 && cp <= 0x08FF) ||
        (cp >= 0xFB50 && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFE)) {
        if (cp == 0x060C || cp == 0x061B || cp == 0x061F || cp == 0x0640) return nullptr;  // shared punctuation
        return &kArabic;
    }
    return nullptr;
}

bool is_mark(uint32_t cp) {
    // Inside the Indian range the shared layout decides; elsewhere fixed ranges, the two joiners
    // and the variation selectors count.
    if (indic(cp)) return indic_mark(cp);
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x0483 && cp <= 0x0489) || (cp >= 0x0591 && cp <= 0x05BD) ||
           (cp >= 0x0610 && cp <= 0x061A) || (cp >= 0x064B && cp <= 0x065F) || cp == 0x0670 ||
           (cp >= 0x06D6 && cp <= 0x06DC) || (cp >= 0x06DF && cp <= 0x06E4) || cp == 0x06E7 || cp == 0x06E8 ||
           (cp >= 0x06EA && cp <= 0x06ED) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1CD0 && cp <= 0x1CFF) ||
           (cp >= 0x1DC0 && cp <= 0x1DFF) || joiner(cp) || (cp >= 0x20D0 && cp <= 0x20FF) ||
           (cp >= 0xA8E0 && cp <= 0xA8F1) || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xFE20 && cp <= 0xFE2F);
}

bool is_common(uint32_t cp) {
    // In ASCII everything but the letters counts, so digits, spaces, punctuation and control
    // characters all take the surrounding script.
    if (cp < 0x80) return !((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z'));
    return (cp >= 0x00A0 && cp <= 0x00BF) || cp == 0x00D7 || cp == 0x00F7 || cp == 0x0964 || cp == 0x0965 ||
           (cp >= 0x2000 && cp <= 0x206F) || (cp >= 0x20A0 && cp <= 0x20CF) || (cp >= 0x2100 && cp <= 0x2BFF) ||
           (cp >= 0x3000 && cp <= 0x303F) || cp == 0xFEFF;
}

// Example: 0x0915 0x094D 0x0937, three bytes each, gives only 0, since the virama is a mark and
// the next consonant follows a virama; Tamil 0x0B95 0x0BCD 0x0BB7 gives 0 and 6.
std::vector<size_t> cluster_starts(std::string_view utf8) {
    std::vector<size_t> starts;
    bool after_virama = false;  // a virama (and joiners after it) ends what came so far
    size_t i = 0;
    while (i < utf8.size()) {
        const size_t at = i;
        const uint32_t cp = next_code_point(utf8, i);
        // The first code point always starts a cluster, even a stray mark; a joiner leaves
        // after_virama as it was, so a consonant after virama and joiner still joins.
        const bool joins = !starts.empty() && (is_mark(cp) || (after_virama && consonant(cp)));
        if (!joins) starts.push_back(at);
        // Tamil writes the pulli visibly and joins no consonants with it.
        if (virama(cp)) after_virama = script_of(cp) != &kTamil;
        else if (!joiner(cp)) after_virama = false;
    }
    return starts;
}
