// Indian state names from typed text and from GSTINs.
#include <gtest/gtest.h>

#include "core/indian_states.h"

namespace state_lookup_test {

// Letter case and surrounding spaces are ignored, older and short forms such as Orissa, J & K and
// UP map to the current name, a leading word resolves for Tamil and Andaman but not for West or
// Daman, and a number of one or two digits is read as a code, with some numbers and any text
// mixing digits and letters giving empty.
TEST(StateLookup, NamesFromText) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Orissa", "Odisha"},
        {"ODISHA", "Odisha"},
        {"J & K", "Jammu & Kashmir"},
        {"Jammu and Kashmir", "Jammu & Kashmir"},
        {"UP", "Uttar Pradesh"},
        {"Daman", ""},
        {"Daman and Diu", "Dadra & Nagar Haveli and Daman & Diu"},
        {"5", "Uttarakhand"},
        {"07", "Delhi"},
        {"25", ""},
        {"28", ""},
        {"1a", ""},
        {"", ""},
        {"--", ""},
        {"Tamil", "Tamil Nadu"},
        {"Andaman", "Andaman & Nicobar Islands"},
        {"West", ""},
        {"  n.c.t. of delhi ", "Delhi"},
    };
    for (const auto& [text, name] : cases) EXPECT_EQ(state_name(text), name) << text;
    // state_key lowercases, drops spaces and turns the word "and" into "&", so both spellings of
    // the merged territory share one key.
    EXPECT_EQ(state_key("Uttarakhand"), "uttarakhand");
    EXPECT_EQ(state_key("Dadra & Nagar Haveli and Daman & Diu"), "dadra&nagarhaveli&daman&diu");
}

// Only the first two characters decide: 25 and 26 both give the merged territory although
// state_name gives empty for "25", 28 gives empty, and a single character or a leading space gives
// empty since the GSTIN is not trimmed.
TEST(StateLookup, NamesFromGstins) {
    EXPECT_EQ(gstin_state_name("25AAAAA0000A1Z5"), "Dadra & Nagar Haveli and Daman & Diu");
    EXPECT_EQ(gstin_state_name("26AAAAA0000A1Z5"), "Dadra & Nagar Haveli and Daman & Diu");
    EXPECT_EQ(gstin_state_name("27AAAAA0000A1Z5"), "Maharashtra");
    EXPECT_EQ(gstin_state_name("28AAAAA0000A1Z5"), "");
    EXPECT_EQ(gstin_state_name("2"), "");
    EXPECT_EQ(gstin_state_name(" 27AAAAA0000A1Z5"), "");
}

}  // namespace state_lookup_test
