/*
 * Tests the 36-entry state table and the lookups built on it. state_key normalizes text, and
 * state_code accepts only a canonical name, ignoring case and surrounding spaces. state_name also
 * accepts codes, aliases, unique prefixes and two-letter abbreviations. party_state prefers the
 * state named by a GSTIN, and gstin_state_name reads a GSTIN's first two characters.
 */
#include "core/indian_states.h"

#include <gtest/gtest.h>

#include <set>

namespace indian_states_test {

namespace {

TEST(IndianStates, ThirtySixStatesWithUniqueCodesAndNames) {
    const auto& states = indian_states();
    EXPECT_EQ(states.size(), 36u);
    std::set<std::string> codes, names;
    for (const IndianState& s : states) {
        codes.insert(s.code);
        names.insert(s.name);
        // Each canonical name must come back unchanged from both lookups.
        EXPECT_EQ(state_code(s.name), s.code) << s.name;
        EXPECT_EQ(state_name(s.name), s.name);
    }
    EXPECT_EQ(codes.size(), 36u);
    EXPECT_EQ(names.size(), 36u);
    // The names come back sorted, so index 34 of 36 is Uttarakhand, just before West Bengal.
    const auto sorted = indian_state_names();
    ASSERT_EQ(sorted.size(), 36u);
    EXPECT_EQ(sorted.front(), "Andaman & Nicobar Islands");
    EXPECT_EQ(sorted[34], "Uttarakhand");
    EXPECT_EQ(sorted.back(), "West Bengal");
}

TEST(IndianStates, StateKeyReadsAndAsAmpersandAndDropsTheRest) {
    // Text is lowercased, the word "and" becomes &, and spaces and punctuation are dropped:
    // "Tamil-Nadu (TN)" becomes "tamilnadutn".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Jammu and Kashmir", "jammu&kashmir"},
        {"Jammu & Kashmir", "jammu&kashmir"},
        {"Andaman & Nicobar Islands", "andaman&nicobarislands"},
        {"Dadra & Nagar Haveli and Daman & Diu", "dadra&nagarhaveli&daman&diu"},
        {"N.C.T. of Delhi", "nctofdelhi"},
        {"Uttarakhand", "uttarakhand"},
        {"Tamil-Nadu (TN)", "tamilnadutn"},
        {"", ""},
    };
    for (const auto& [text, key] : cases) EXPECT_EQ(state_key(text), key) << text;
}

TEST(IndianStates, StateCodeTakesOnlyCanonicalNames) {
    // An alias, a spelling variant or a code gives an empty string here, although state_name
    // resolves some of them.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  tamil nadu \t", "33"},  {"Tamilnadu", ""},      {"Jammu and Kashmir", ""}, {"07", ""},
        {"RAJASTHAN", "08"},       {"Dadra & Nagar Haveli and Daman & Diu", "26"}, {"", ""},
    };
    for (const auto& [text, code] : cases) EXPECT_EQ(state_code(text), code) << text;
}

TEST(IndianStates, StateNameReadsCodesNamesAliasesAndPrefixes) {
    // A prefix counts only when one state matches, so "Daman" and "West" give nothing. A one-digit
    // code may skip its leading zero. 25 and 28 give nothing here, although gstin_state_name maps
    // 25. A misspelling is not corrected.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Orissa", "Odisha"},
        {"ODISHA", "Odisha"},
        {"J & K", "Jammu & Kashmir"},
        {"UP", "Uttar Pradesh"},
        {"New Delhi", "Delhi"},
        {"Daman", ""},
        {"Daman and Diu", "Dadra & Nagar Haveli and Daman & Diu"},
        {"Tamil", "Tamil Nadu"},
        {"Andaman", "Andaman & Nicobar Islands"},
        {"Jammu", "Jammu & Kashmir"},
        {"West", ""},
        {"5", "Uttarakhand"},
        {"7", "Delhi"},
        {"07", "Delhi"},
        {"25", ""},
        {"28", ""},
        {"1a", ""},
        {"", ""},
        {"--", ""},
        // The usual two-letter codes.
        {"MH", "Maharashtra"},
        {" ka ", "Karnataka"},
        {"TN", "Tamil Nadu"},
        {"DL", "Delhi"},
        {"Mh.", "Maharashtra"},
        {"TS", "Telangana"},
        {"XY", ""},
        {"Mahrashtra", ""},
    };
    for (const auto& [text, name] : cases) EXPECT_EQ(state_name(text), name) << text;
}

TEST(IndianStates, APartysStateIsItsGstinsElseTheNamedState) {
    struct Case {
        std::string given, gstin, state;
    };
    // A GSTIN wins only when its code names a state. With 99 the given name is used instead.
    const std::vector<Case> cases = {
        {"MH", "27AAPFU0939F1ZV", "Maharashtra"},
        {"Karnataka", "27AAPFU0939F1ZV", "Maharashtra"},  // the GSTIN decides
        {"Mahrashtra", "27AAPFU0939F1ZV", "Maharashtra"},
        {"", "29AAPFU0939F1ZV", "Karnataka"},
        {"MH", "", "Maharashtra"},
        {"Mahrashtra", "", ""},  // named nothing: the caller refuses it
        {"", "", ""},
        {"Goa", "99AAPFU0939F1ZV", "Goa"},  // no state has code 99
    };
    for (const Case& c : cases) EXPECT_EQ(party_state(c.given, c.gstin), c.state) << c.given << " " << c.gstin;
}

TEST(IndianStates, GstinStateNameFromTheFirstTwoCharacters) {
    // Codes 25 and 26 both give the merged territory, 28 gives none, and a leading space shifts
    // the code out of the first two characters.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"25AAAAA0000A1Z5", "Dadra & Nagar Haveli and Daman & Diu"},
        {"26AAAAA0000A1Z5", "Dadra & Nagar Haveli and Daman & Diu"},
        {"08ABCDE1234F1Z5", "Rajasthan"},
        {"38", "Ladakh"},
        {"28AAAAA0000A1Z5", ""},
        {"2", ""},
        {" 08ABCDE1234F1Z5", ""},
    };
    for (const auto& [gstin, name] : cases) EXPECT_EQ(gstin_state_name(gstin), name) << gstin;
}

}  // namespace

}  // namespace indian_states_test
