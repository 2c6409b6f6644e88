/*
 * Trimming, ASCII case folding and loose name matching, all built on the two byte tests fold and
 * blank below, so no function here changes the case of any byte outside A-Z, and multi-byte UTF-8
 * characters keep their bytes.
 */
#include "core/text_fold.h"

namespace {

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string trim(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

std::string lower(std::string text) {
    for (char& c : text) c = fold(c);
    return text;
}

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string name_key(const std::string& text) {
    std::string key;
    key.reserve(text.size());
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        // u is the unsigned byte, so the 0x80 test holds where char is signed; each byte of a
        // UTF-8 character passes, keeping the character whole.
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || u >= 0x80)
            key += c;
        else if (c >= 'A' && c <= 'Z')
            key += fold(c);
    }
    return key;
}

bool equals_ci(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

bool starts_with_ci(const std::string& text, const std::string& prefix) {
    if (prefix.size() > text.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (fold(text[i]) != fold(prefix[i])) return false;
    return true;
}

bool contains_ci(const std::string& text, const std::string& part) {
    // An empty part matches at once, without the two lowered copies the next line makes.
    if (part.empty()) return true;
    return lower(text).find(lower(part)) != std::string::npos;
}
