/*
 * Spells amounts in Indian English words: number_words splits a value into crore, lakh, thousand
 * and a last hundreds group, recursing when the crore count reaches a thousand; amount_in_words
 * wraps rupees and paise, and inr_words swaps its prefix.
 */
#include "print/amount_words.h"

namespace {

const char* const kUnits[20] = {"",        "One",     "Two",       "Three",    "Four",
                                "Five",    "Six",     "Seven",     "Eight",    "Nine",
                                "Ten",     "Eleven",  "Twelve",    "Thirteen", "Fourteen",
                                "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
const char* const kTens[10] = {"", "", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

// 1 to 999: "Nine Hundred Ninety Nine", with no "and".
std::string hundreds_group(int k) {
    std::string out;
    if (k > 99) out = std::string(kUnits[k / 100]) + " Hundred";
    if (k % 100 != 0) {
        if (!out.empty()) out += ' ';
        out += words_below_hundred(k % 100);
    }
    return out;
}

void join(std::string& out, const std::string& part) {
    if (!out.empty()) out += ' ';
    out += part;
}

}  // namespace

std::string words_below_hundred(int n) {
    if (n <= 0 || n > 99) return "";
    if (n < 20) return kUnits[n];
    std::string out = kTens[n / 10];
    if (n % 10 != 0) out += std::string(" ") + kUnits[n % 10];
    return out;
}

std::string number_words(uint64_t n) {
    if (n == 0) return "Zero";
    // 123456789 gives crore 12, lakh 34, thousand 56, rest 789: "Twelve Crore Thirty Four Lakh
    // Fifty Six Thousand Seven Hundred Eighty Nine".
    const uint64_t crore = n / 10'000'000;
    uint64_t r = n % 10'000'000;
    const int lakh = static_cast<int>(r / 100'000);
    r %= 100'000;
    const int thousand = static_cast<int>(r / 1'000);
    const int rest = static_cast<int>(r % 1'000);
    std::string out;
    // A crore count of 1500 recurses to "One Thousand Five Hundred Crore".
    if (crore != 0) join(out, (crore >= 1000 ? number_words(crore) : hundreds_group(static_cast<int>(crore))) + " Crore");
    if (lakh != 0) join(out, words_below_hundred(lakh) + " Lakh");
    if (thousand != 0) join(out, words_below_hundred(thousand) + " Thousand");
    if (rest != 0) join(out, hundreds_group(rest));
    return out;
}

std::string amount_in_words(int64_t paise) {
    // The magnitude as unsigned, so the most negative amount has one too.
    const uint64_t value = paise < 0 ? 0 - static_cast<uint64_t>(paise) : static_cast<uint64_t>(paise);
    const uint64_t rupees = value / 100, part = value % 100;
    std::string out = "Indian Rupees " + number_words(rupees);
    // The sign is not written; 5 paise gives "Indian Rupees Zero and Five paise Only".
    if (part != 0) out += " and " + number_words(part) + " paise";
    return out + " Only";
}

// substr(14) drops "Indian Rupees ", so 150 paise gives "INR One and Fifty paise Only".
std::string inr_words(int64_t paise) { return "INR " + amount_in_words(paise).substr(14); }
