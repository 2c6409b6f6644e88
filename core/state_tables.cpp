/*
 * Maps typed text, a code or a GSTIN to one canonical name from kStates. Every text lookup
 * compares state_key forms, so case, spacing, punctuation and " and " against "&" never matter.
 * state_name tries a numeric code, then an exact name, then an alias, then a name prefix, and
 * stops at the first hit, so table order settles ties.
 */
#include "core/state_tables.h"

#include "core/text_fold.h"

namespace {

// One table row: in kStates a two-digit code and its canonical name, in kAliases a state_key and
// the canonical name it stands for.
struct CodeName {
    const char* code;
    const char* name;
};

// The state table in GST code order; there is no 25 (merged into 26) and no 28.
const CodeName kStates[] = {
    {"01", "Jammu & Kashmir"},   {"02", "Himachal Pradesh"},
    {"03", "Punjab"},            {"04", "Chandigarh"},
    {"05", "Uttarakhand"},       {"06", "Haryana"},
    {"07", "Delhi"},             {"08", "Rajasthan"},
    {"09", "Uttar Pradesh"},     {"10", "Bihar"},
    {"11", "Sikkim"},            {"12", "Arunachal Pradesh"},
    {"13", "Nagaland"},          {"14", "Manipur"},
    {"15", "Mizoram"},           {"16", "Tripura"},
    {"17", "Meghalaya"},         {"18", "Assam"},
    {"19", "West Bengal"},       {"20", "Jharkhand"},
    {"21", "Odisha"},            {"22", "Chhattisgarh"},
    {"23", "Madhya Pradesh"},    {"24", "Gujarat"},
    {"26", "Dadra & Nagar Haveli and Daman & Diu"},
    {"27", "Maharashtra"},       {"29", "Karnataka"},
    {"30", "Goa"},               {"31", "Lakshadweep"},
    {"32", "Kerala"},            {"33", "Tamil Nadu"},
    {"34", "Puducherry"},        {"35", "Andaman & Nicobar Islands"},
    {"36", "Telangana"},         {"37", "Andhra Pradesh"},
    {"38", "Ladakh"},
};

// Old names and abbreviations, by their state_key.
const CodeName kAliases[] = {
    {"orissa", "Odisha"},
    {"pondicherry", "Puducherry"},
    {"j&k", "Jammu & Kashmir"},
    {"jammukashmir", "Jammu & Kashmir"},
    {"newdelhi", "Delhi"},
    {"nctofdelhi", "Delhi"},
    {"uttaranchal", "Uttarakhand"},
    {"up", "Uttar Pradesh"},
    {"mp", "Madhya Pradesh"},
    {"andaman&nicobar", "Andaman & Nicobar Islands"},
    {"damandiu", "Dadra & Nagar Haveli and Daman & Diu"},
    {"daman&diu", "Dadra & Nagar Haveli and Daman & Diu"},
    {"dadra&nagarhaveli", "Dadra & Nagar Haveli and Daman & Diu"},
};

// Only lower-case letters are tested, as it runs on text state_key has already lower-cased; every
// other character except "&" is dropped, non-ASCII bytes too.
bool ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

std::string state_key(const std::string& text) {
    const std::string low = lower(text);
    std::string key;
    for (size_t i = 0; i < low.size();) {
        // Only " and " with a space on each side becomes "&", and both spaces go with it;
        // "Andaman" or a trailing "and" stay letters.
        if (low.compare(i, 5, " and ") == 0) {
            key += '&';
            i += 5;
            continue;
        }
        if (ascii_alnum(low[i]) || low[i] == '&') key += low[i];
        ++i;
    }
    return key;
}

std::string state_name(const std::string& text) {
    std::string key = state_key(trim(text));
    if (key.empty()) return "";
    // A key of one or two characters that starts with a digit is read only as a code: "7" is
    // padded to "07" and gives Delhi, while "25" or "7a" give "" and never reach the name tables.
    if (key.size() <= 2 && key[0] >= '0' && key[0] <= '9') {
        if (key.size() == 1) key = "0" + key;
        for (const CodeName& s : kStates)
            if (key == s.code) return s.name;
        return "";
    }
    for (const CodeName& s : kStates)
        if (state_key(s.name) == key) return s.name;
    for (const CodeName& a : kAliases)
        if (key == a.code) return a.name;
    // Prefixes under five characters are refused. A longer one returns the first name in table
    // order that starts with it, so "uttar" gives Uttarakhand (05) before Uttar Pradesh (09).
    if (key.size() >= 5)
        for (const CodeName& s : kStates)
            if (state_key(s.name).starts_with(key)) return s.name;
    return "";
}

std::string gstin_state_name(const std::string& gstin) {
    // The first two characters are compared as they stand, with no trimming.
    if (gstin.size() < 2) return "";
    const std::string code = gstin.substr(0, 2);
    // 25 was Daman & Diu before the merger: GSTINs of that code still name the merged territory.
    if (code == "25") return "Dadra & Nagar Haveli and Daman & Diu";
    for (const CodeName& s : kStates)
        if (code == s.code) return s.name;
    return "";
}
