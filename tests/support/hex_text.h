#pragma once
// Raw bytes as lowercase hex and back, for comparing digests and ciphertexts with published
// test values.
#include <string>
#include <string_view>

#include "core/hex_text.h"

// Spaces are ignored, so long values can be written in groups.
inline std::string from_hex(std::string_view hex) {
    std::string out;
    int high = -1;
    for (char c : hex) {
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            out += static_cast<char>(high * 16 + v);
            high = -1;
        }
    }
    return out;
}
