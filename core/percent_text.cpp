/*
 * Formats a percentage in whole numbers: the part is scaled by 100 and by 10 per place, the
 * divisor's sign moves onto the numerator, and the rounded quotient gets its point.
 */
#include "core/percent_text.h"

#include <algorithm>

std::string percent_text(int64_t part, int64_t whole, int decimals) {
    if (whole == 0) return "";
    decimals = std::clamp(decimals, 0, 4);
    __int128 scale = 100;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    __int128 num = static_cast<__int128>(part) * scale;
    __int128 den = whole;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const bool negative = num < 0;
    const __int128 mag = negative ? -num : num;
    // Halves away from zero: add half the divisor to the magnitude before dividing.
    const __int128 q = (mag * 2 + den) / (den * 2);
    std::string digits;
    // Pads to at least decimals+1 digits, so q=5 at 2 places prints "0.05".
    for (__int128 v = q; v > 0 || digits.size() <= static_cast<size_t>(decimals); v /= 10)
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    if (decimals > 0) digits.insert(digits.end() - decimals, '.');
    return (negative && q != 0 ? "-" : "") + digits;
}
