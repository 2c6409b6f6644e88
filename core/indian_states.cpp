/*
 * Maps between the two-digit GST codes and the canonical state names using one constant table,
 * built once in indian_states, plus an alias table of old names and short codes. Every comparison
 * of free text goes through state_key, so spacing, punctuation, case and "and" versus "&" do not
 * matter; the alias keys are stored already in that form. state_name tries codes, exact names,
 * aliases and then name prefixes, in that order. party_state prefers what a GSTIN says over any
 * typed text.
 */
#include "core/indian_states.h"

#include <algorithm>

#include "core/text_fold.h"

namespace {

// One name shared by code 26, GSTIN prefix 25, and the old names and codes of both former
// territories.
constexpr const char* kMergedTerritory = "Dadra & Nagar Haveli and Daman & Diu";

struct StateAlias {
    const char* key;  // already in state_key form
    const char* name;
};
constexpr StateAlias kAliases[] = {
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
    {"damandiu", kMergedTerritory},
    {"daman&diu", kMergedTerritory},
    {"dadra&nagarhaveli", kMergedTerritory},
    // The usual two-letter codes, as on vehicle plates and in addresses.
    {"jk", "Jammu & Kashmir"},
    {"hp", "Himachal Pradesh"},
    {"pb", "Punjab"},
    {"ch", "Chandigarh"},
    {"uk", "Uttarakhand"},
    {"ut", "Uttarakhand"},
    {"hr", "Haryana"},
    {"dl", "Delhi"},
    {"rj", "Rajasthan"},
    {"br", "Bihar"},
    {"sk", "Sikkim"},
    {"ar", "Arunachal Pradesh"},
    {"nl", "Nagaland"},
    {"mn", "Manipur"},
    {"mz", "Mizoram"},
    {"tr", "Tripura"},
    {"ml", "Meghalaya"},
    {"as", "Assam"},
    {"wb", "West Bengal"},
    {"jh", "Jharkhand"},
    {"od", "Odisha"},
    {"or", "Odisha"},
    {"cg", "Chhattisgarh"},
    {"ct", "Chhattisgarh"},
    {"gj", "Gujarat"},
    {"dd", kMergedTerritory},
    {"dn", kMergedTerritory},
    {"mh", "Maharashtra"},
    {"ka", "Karnataka"},
    {"ga", "Goa"},
    {"ld", "Lakshadweep"},
    {"kl", "Kerala"},
    {"tn", "Tamil Nadu"},
    {"py", "Puducherry"},
    {"an", "Andaman & Nicobar Islands"},
    {"ts", "Telangana"},
    {"tg", "Telangana"},
    {"ap", "Andhra Pradesh"},
    {"la", "Ladakh"},
};

// Only lowercase letters count, because state_key runs this on text already passed through lower.
bool ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

const std::vector<IndianState>& indian_states() {
    // The static is built on the first call; codes 25 and 28 have no row.
    static const std::vector<IndianState> states = {
        {"01", "Jammu & Kashmir"},
        {"02", "Himachal Pradesh"},
        {"03", "Punjab"},
        {"04", "Chandigarh"},
        {"05", "Uttarakhand"},
        {"06", "Haryana"},
        {"07", "Delhi"},
        {"08", "Rajasthan"},
        {"09", "Uttar Pradesh"},
        {"10", "Bihar"},
        {"11", "Sikkim"},
        {"12", "Arunachal Pradesh"},
        {"13", "Nagaland"},
        {"14", "Manipur"},
        {"15", "Mizoram"},
        {"16", "Tripura"},
        {"17", "Meghalaya"},
        {"18", "Assam"},
        {"19", "West Bengal"},
        {"20", "Jharkhand"},
        {"21", "Odisha"},
        {"22", "Chhattisgarh"},
        {"23", "Madhya Pradesh"},
        {"24", "Gujarat"},
        {"26", kMergedTerritory},
        {"27", "Maharashtra"},
        {"29", "Karnataka"},
        {"30", "Goa"},
        {"31", "Lakshadweep"},
        {"32", "Kerala"},
        {"33", "Tamil Nadu"},
        {"34", "Puducherry"},
        {"35", "Andaman & Nicobar Islands"},
        {"36", "Telangana"},
        {"37", "Andhra Pradesh"},
        {"38", "Ladakh"},
    };
    return states;
}

std::vector<std::string> indian_state_names() {
    std::vector<std::string> names;
    for (const IndianState& s : indian_states()) names.emplace_back(s.name);
    // Byte order puts "Andaman & Nicobar Islands" first and "Dadra & ..." before "Delhi".
    std::sort(names.begin(), names.end());
    return names;
}

std::string state_key(const std::string& text) {
    const std::string low = lower(text);
    std::string key;
    for (size_t i = 0; i < low.size();) {
        // This is checked before the character is dropped, and only with a space on each side:
        // "Andaman and Nicobar" gives the alias key "andaman&nicobar", while a word such as
        // "Anand" keeps its letters.
        if (low.compare(i, 5, " and ") == 0) {
            key += '&';
            i += 5;
            continue;
        }
        const char c = low[i++];
        if (ascii_alnum(c) || c == '&') key += c;
    }
    return key;
}

// Only canonical names match: "Orissa" or "MH" give "".
std::string state_code(const std::string& name) {
    const std::string wanted = lower(trim(name));
    for (const IndianState& s : indian_states())
        if (lower(s.name) == wanted) return s.code;
    return "";
}

std::string state_with_code(const std::string& name) {
    const std::string code = state_code(name);
    return code.empty() ? name : code + "-" + name;
}

std::string state_name(const std::string& text) {
    std::string key = state_key(trim(text));
    if (key.empty()) return "";
    // "7" becomes "07", which is Delhi; "25" finds nothing here, since only gstin_state_name maps
    // it.
    if (key.size() <= 2 && key[0] >= '0' && key[0] <= '9') {
        // A code: names are not tried, so "28" or "1a" find nothing.
        if (key.size() == 1) key = "0" + key;
        for (const IndianState& s : indian_states())
            if (key == s.code) return s.name;
        return "";
    }
    for (const IndianState& s : indian_states())
        if (state_key(s.name) == key) return s.name;
    for (const StateAlias& a : kAliases)
        if (key == a.key) return a.name;
    // Short prefixes ("West") would name a state by chance.
    if (key.size() >= 5)
        for (const IndianState& s : indian_states())
            if (state_key(s.name).compare(0, key.size(), key) == 0) return s.name;
    return "";
}

// Only the first two characters are read; the rest of the GSTIN is not checked.
std::string gstin_state_name(const std::string& gstin) {
    if (gstin.size() < 2) return "";
    const std::string code = gstin.substr(0, 2);
    // Tested before the table, because no row carries 25.
    if (code == "25") return kMergedTerritory;
    for (const IndianState& s : indian_states())
        if (code == s.code) return s.name;
    return "";
}

std::string party_state(const std::string& given, const std::string& gstin) {
    // A GSTIN prefix wins even when the given text names another state.
    if (std::string from_gstin = gstin_state_name(trim(gstin)); !from_gstin.empty()) return from_gstin;
    return state_name(given);
}
