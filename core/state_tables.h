#pragma once
// The Indian states and union territories as GST numbers them: the canonical names the books
// store, found from what a user typed or imported, or from the first two characters of a GSTIN.
#include <string>

// Comparison key of a state name: ASCII lower-cased, " and " written "&", only letters, digits
// and "&" kept ("Jammu and Kashmir" and "Jammu & Kashmir" both give "jammu&kashmir").
std::string state_key(const std::string& text);
// The canonical name for a typed text: a one- or two-digit code, the name, an old name or
// abbreviation, or the first five or more letters of a name; "" when nothing matches.
std::string state_name(const std::string& text);
// The canonical name for the first two characters of a GSTIN; "" when they are no state code.
std::string gstin_state_name(const std::string& gstin);
