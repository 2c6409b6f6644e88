#pragma once
// The GSTIN check character: the fifteenth character of a GSTIN is worked out from the
// first fourteen, so a mistyped number is caught before it reaches a return.
#include <string_view>

// True when the text is exactly 15 characters of 0-9 and A-Z (capitals only) whose last
// character is the check character of the first fourteen.
bool gstin_valid(std::string_view gstin);
// The check character of the first 14 characters of the text; '\0' when the text is shorter
// or one of them is not 0-9 or A-Z.
char gstin_check_char(std::string_view gstin);
