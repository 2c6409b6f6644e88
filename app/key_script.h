#pragma once
// Key scripts: a text of typed characters and named keys in braces ("{ENTER}", "+{TAB}",
// "%k", "^{F4}", "{WAIT}") that the program plays as if typed.
#include <string>
#include <vector>

#include "app/keys.h"

std::vector<Key> parse_key_script(const std::u16string& text);
// UTF-8 to UTF-16 (invalid bytes become U+FFFD) and back.
std::u16string utf8_to_utf16(const std::string& text);
std::string utf16_to_utf8(const std::u16string& text);
