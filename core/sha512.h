#pragma once
// The SHA-512 family (FIPS 180-4): SHA-512 and SHA-384. Digests are raw bytes, not hex.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The digest of `data` from the eight initial chaining words `initial`, cut to `out_len` bytes
// (at most 64): SHA-512 and SHA-384 differ only in these.
std::string sha512_core(std::string_view data, const uint64_t initial[8], size_t out_len);
std::string sha512(std::string_view data);
std::string sha384(std::string_view data);
