#pragma once
// AES (FIPS 197) in CBC mode: the cipher of PDF files protected with AES-128 and AES-256.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pdf {

// The round count followed by the expanded round keys (4 bytes a word). Keys of 16, 24 or 32
// bytes; any other length is refused with std::invalid_argument.
struct AesKeySchedule {
    int rounds = 0;
    std::vector<uint32_t> words;
};
AesKeySchedule aes_expand_key(std::string_view key);

// Decrypts the whole 16-byte blocks of `data` (a shorter tail is ignored). With `strip_padding`
// a last byte from 1 to 16, no more than the output, removes that many bytes.
std::string aes_cbc_decrypt(std::string_view key, std::string_view iv, std::string_view data, bool strip_padding);
// Encrypts the whole 16-byte blocks of `data`, adding no padding.
std::string aes_cbc_encrypt(std::string_view key, std::string_view iv, std::string_view data);

}  // namespace pdf
