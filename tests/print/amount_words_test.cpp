/*
 * Checks that amounts in paise are spelled on the Indian scale of thousand, lakh and crore. Paise
 * words appear only when the paise are nonzero, and the sign is dropped.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "print/amount_words.h"

namespace amount_words_test {

namespace {

TEST(AmountInWords, IndianScale) {
    struct Case {
        int64_t paise;
        std::string words;
    };
    // Worked case: 1234567890 paise is 12345678 rupees and 90 paise, that is 1 crore, 23 lakh, 45
    // thousand and 678. Past a crore the crore count is itself spelled in lakh and thousand, as in
    // 123456 crore.
    const std::vector<Case> cases = {
        {0, "Indian Rupees Zero Only"},
        {50, "Indian Rupees Zero and Fifty paise Only"},
        {118000, "Indian Rupees One Thousand One Hundred Eighty Only"},
        {-118000, "Indian Rupees One Thousand One Hundred Eighty Only"},
        {1234567890,
         "Indian Rupees One Crore Twenty Three Lakh Forty Five Thousand Six Hundred Seventy Eight and Ninety paise Only"},
        {1000005, "Indian Rupees Ten Thousand and Five paise Only"},
        {100000000, "Indian Rupees Ten Lakh Only"},
        {1000000000, "Indian Rupees One Crore Only"},
        {1010000000, "Indian Rupees One Crore One Lakh Only"},
        {10500, "Indian Rupees One Hundred Five Only"},
        {99900000000000 / 100, "Indian Rupees Nine Hundred Ninety Nine Crore Only"},
        {1000000000000, "Indian Rupees One Thousand Crore Only"},
        {123456000000000, "Indian Rupees One Lakh Twenty Three Thousand Four Hundred Fifty Six Crore Only"},
        {1999, "Indian Rupees Nineteen and Ninety Nine paise Only"},
    };
    for (const Case& c : cases) EXPECT_EQ(amount_in_words(c.paise), c.words) << c.paise;
}

TEST(AmountInWords, ExtremesHaveWords) {
    // The most negative amount has no positive twin in int64; its words are still those of
    // its size.
    const std::string min = amount_in_words(std::numeric_limits<int64_t>::min());
    // The minimum ends in ...808, so its paise are eight.
    EXPECT_EQ(min.rfind("Indian Rupees ", 0), 0u);
    EXPECT_NE(min.find(" and Eight paise Only"), std::string::npos);
    EXPECT_EQ(amount_in_words(std::numeric_limits<int64_t>::max()).substr(0, 14), "Indian Rupees ");
}

TEST(NumberWords, Parts) {
    // Zero below a hundred spells as nothing, so it can sit inside larger numbers; on its own,
    // number_words spells it Zero.
    EXPECT_EQ(words_below_hundred(0), "");
    EXPECT_EQ(words_below_hundred(42), "Forty Two");
    EXPECT_EQ(words_below_hundred(90), "Ninety");
    EXPECT_EQ(words_below_hundred(13), "Thirteen");
    EXPECT_EQ(number_words(0), "Zero");
    EXPECT_EQ(number_words(100), "One Hundred");
    EXPECT_EQ(number_words(45), "Forty Five");
    EXPECT_EQ(number_words(100100), "One Lakh One Hundred");
}

}  // namespace

}  // namespace amount_words_test
