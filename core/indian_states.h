#pragma once
// The Indian states and union territories by their GST state codes (the first two characters
// of every GSTIN), and the lookups between codes, canonical names and free text. Pure
// functions over constant tables: any thread may call them; "" is the only "not found".
#include <string>
#include <vector>

struct IndianState {
    const char* code;  // "01" .. "38"
    const char* name;  // the canonical name the books store
};

// The 36 states and union territories in code order.
const std::vector<IndianState>& indian_states();
// Their names in byte order: the state pick lists of the forms.
std::vector<std::string> indian_state_names();

// Lower-cased ASCII letters, digits and "&", with " and " read as "&"; everything else
// dropped ("Jammu and Kashmir" -> "jammu&kashmir").
std::string state_key(const std::string& text);
// The two-digit code of a canonical name (trimmed, any letter case); no aliases or codes.
std::string state_code(const std::string& name);
// "27-Maharashtra": the code before the name, or the name alone when it has no code.
std::string state_with_code(const std::string& name);
// The canonical name of a typed or imported text: a one- or two-digit code, a name, an old
// name or abbreviation (the usual two-letter codes: "MH", "KA", "DL" ...), or the first five or
// more letters of a name.
std::string state_name(const std::string& text);
// The canonical name of a GSTIN's first two characters (25 and 26 both the merged union
// territory; no state has 28).
std::string gstin_state_name(const std::string& gstin);
// The state a party is kept with, the one rule of every form and import: the state of its
// GSTIN when the GSTIN's first two characters name one, else state_name of the given text. ""
// for a non-blank text means the party would have no Indian state: the caller refuses it.
std::string party_state(const std::string& given, const std::string& gstin);
