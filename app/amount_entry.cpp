/*
 * Checks that typed text is plain decimal notation and turns an amount into whole paise.
 * parse_amount strips commas and blanks and maps a leading "(-)" to a minus. decimal_number then
 * rejects anything but a sign, digits and one point, and decimal_paise converts the digits before
 * the result is clamped.
 */
#include "app/amount_entry.h"

#include <algorithm>
#include <cstdlib>

#include "core/number_text.h"

bool decimal_number(const std::string& s, double* value) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') {
            digits = true;
        } else if (s[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // An empty string, a lone sign or a lone point fails here, because no digit was seen.
    if (!digits) return false;
    if (value) *value = std::strtod(s.c_str(), nullptr);
    return true;
}

int64_t parse_amount(const std::string& text, bool* ok) {
    std::string plain;
    for (char ch : text)
        if (ch != ',' && ch != ' ') plain += ch;
    if (plain.rfind("(-)", 0) == 0) plain = "-" + plain.substr(3);
    // The digits go to paise as written: through a double the last paisa below the limit
    // would round up past it.
    int64_t paise = 0;
    const bool good = decimal_number(plain, nullptr) && decimal_paise(plain, paise);
    if (ok) *ok = good;
    constexpr int64_t kHeld = 9'000'000'000'000'000'000;
    return good ? std::clamp(paise, -kHeld, kHeld) : 0;
}
