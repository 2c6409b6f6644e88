/*
 * Encrypts or decrypts with RC4. The key, repeated as needed, shuffles a 256-byte permutation.
 * Each byte of the copy is then XORed with the next key-stream byte while the permutation keeps
 * changing.
 */
#include "bank/pdf/rc4.h"

#include <utility>

namespace pdf {

std::string rc4(std::string_view key, std::string_view data) {
    std::string out(data);
    if (key.empty()) return out;
    unsigned char s[256];
    for (int i = 0; i < 256; ++i) s[i] = static_cast<unsigned char>(i);
    unsigned j = 0;
    for (int i = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 255;
        std::swap(s[i], s[j]);
    }
    unsigned i = 0;
    j = 0;
    for (char& c : out) {
        i = (i + 1) & 255;
        j = (j + s[i]) & 255;
        std::swap(s[i], s[j]);
        c = static_cast<char>(static_cast<unsigned char>(c) ^ s[(s[i] + s[j]) & 255]);
    }
    return out;
}

}  // namespace pdf
