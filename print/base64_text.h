#pragma once
// Bytes as Base64 text (the standard alphabet, "=" padding, no line breaks).
#include <string>
#include <string_view>

std::string base64_encode(std::string_view bytes);
// The bytes of Base64 text read leniently: each letter, digit, "+" and "/" gives six bits, every
// other character ("=", line breaks, stray marks) is skipped, and a byte comes out whenever eight
// bits have gathered.
std::string base64_decode(std::string_view text);
