#pragma once
// UTF-8 and UTF-16 at the edges where text is kept as UTF-16 (the edit buffer, key scripts).
#include <cstdint>
#include <string>

// Appends one code point as UTF-8.
void put_utf8(std::string& out, uint32_t code_point);
// UTF-8 to UTF-16; bytes that are not UTF-8 become U+FFFD.
std::u16string utf8_to_utf16(const std::string& text);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16_to_utf8(const std::u16string& text);
// Well-formed UTF-8 without a NUL byte: text that may be stored as a name.
bool is_clean_utf8(const std::string& text);
// The text with every byte that is not UTF-8 as U+FFFD; well-formed text comes back as it is.
std::string valid_utf8(std::string text);
