#pragma once
// SHA-256 (FIPS 180-4) and HMAC-SHA-256 (RFC 2104). Digests and MACs are 32 raw bytes, not hex.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

std::string sha256(const void* data, size_t len);
inline std::string sha256(std::string_view data) { return sha256(data.data(), data.size()); }
std::string hmac_sha256(std::string_view key, std::string_view msg);
// Compresses one 64-byte block into the eight chaining words.
void sha256_block(uint32_t state[8], const unsigned char block[64]);
