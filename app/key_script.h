#pragma once
// Key scripts: a text of typed characters and named keys in braces ("{ENTER}", "+{TAB}",
// "%k", "^{F4}", "{WAIT}") that the program plays as if typed.
#include <string>
#include <vector>

#include "app/keys.h"
#include "core/utf16.h"

std::vector<Key> parse_key_script(const std::u16string& text);
