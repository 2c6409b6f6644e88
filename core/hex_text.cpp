/*
 * Writes each byte as two lowercase hex digits, high nibble first: byte 0xA5 becomes "a5".
 */
#include "core/hex_text.h"

std::string to_hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}
