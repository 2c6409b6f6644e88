/*
 * visible_text asks has_control_character first, so text with no control byte comes back
 * unchanged; otherwise it is rebuilt byte by byte.
 */
#include "core/visible_text.h"

namespace {

bool control(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

std::string visible_text(const std::string& text) {
    if (!has_control_character(text)) return text;
    std::string out;
    out.reserve(text.size() + 8);
    for (char ch : text) {
        // Read as unsigned, bytes 0x80 and up are never control characters, so UTF-8 sequences
        // pass through whole.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (!control(c)) {
            out += ch;
        } else if (c == '\t' || c == '\n' || c == '\r') {
            out += ' ';
        } else {
            out += "\xEF\xBF\xBD";
        }
    }
    return out;
}

bool has_control_character(const std::string& text) {
    for (char c : text)
        if (control(static_cast<unsigned char>(c))) return true;
    return false;
}
