#pragma once
// Percentages as the program shows them. Every percentage on a screen or a page is rounded
// here, once, so two screens that show one figure agree to the last digit.
#include <cstdint>
#include <string>

// part / whole x 100 rounded to `decimals` places (0 to 4), halves away from zero, as digits
// with a leading "-" when below zero and no grouping: 1,000 of 18,000 at 2 places is "5.56",
// -1,000 of 18,000 is "-5.56". Worked out in whole numbers, so a half is a half. "" when
// whole is 0.
std::string percent_text(int64_t part, int64_t whole, int decimals = 2);
