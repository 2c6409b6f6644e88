#pragma once
// Key scripts: a text of typed characters and named keys in braces ("{ENTER}", "+{TAB}",
// "%k", "^{F4}", "{WAIT}") that the program plays as if typed.
#include <string>
#include <vector>

#include "app/keys.h"
#include "core/utf16.h"

// A step of a script: a key, or a meeting point with another program a test runs beside this
// one. "{MARK name}" leaves an empty file `name` beside the script once the work of the keys
// before it is done; "{AWAIT name}" waits until a file `name` is there. A name is letters,
// digits, '-' and '_' only; a directive with any other name is left out.
struct ScriptStep {
    Key key;
    std::string mark = {};
    std::string await = {};
};

std::vector<ScriptStep> parse_key_script_steps(const std::u16string& text);
// The keys alone, meeting points left out.
std::vector<Key> parse_key_script(const std::u16string& text);
