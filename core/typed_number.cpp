/*
 * Parses numbers as typed into cells: typed_number checks and reads the text, the field helpers
 * trim the text and then read or refuse it through typed_number, and parse_amount checks with it
 * but takes its paise from the digits through decimal_paise.
 */
#include "core/typed_number.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/number_text.h"
#include "core/text_fold.h"

bool typed_number(std::string_view text, double* value) {
    std::string plain;
    plain.reserve(text.size());
    // Commas and spaces are dropped wherever they stand, so their places are not checked: "1 2,3"
    // reads as 123.
    for (char ch : text)
        if (ch != ',' && ch != ' ') plain += ch;
    std::string_view t = plain;
    bool minus = false;
    // Only one sign is taken: for "(-)-5" the '-' left after the prefix fails the digit loop.
    if (t.substr(0, 3) == "(-)") {
        minus = true;
        t.remove_prefix(3);
    } else if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        minus = t[0] == '-';
        t.remove_prefix(1);
    }
    bool digits = false, point = false;
    for (char ch : t) {
        if (ch >= '0' && ch <= '9') {
            digits = true;
        } else if (ch == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // "." and a bare sign have no digit and are refused; ".5" and "5." pass.
    if (!digits) return false;
    if (value) {
        // Plain digits and a point: scan_number reads all of them, held to a finite double.
        double v = 0;
        scan_number(t, &v);
        *value = minus ? -v : v;
    }
    return true;
}

double typed_number_or_zero(std::string_view text) {
    double v = 0;
    return typed_number(text, &v) ? v : 0;
}

double field_number(std::string_view text, const std::string& field) {
    const std::string t = trim(std::string(text));
    if (t.empty()) return 0;
    double v = 0;
    if (!typed_number(t, &v)) throw std::runtime_error(field + ": '" + t + "' is not a number");
    return v;
}

int32_t field_whole_number(std::string_view text, const std::string& field) {
    const std::string t = trim(std::string(text));
    if (t.empty()) return 0;
    double v = 0;
    // The range test comes before the cast, which would otherwise be undefined; "2.0" is taken as
    // 2.
    if (!typed_number(t, &v) || v != std::floor(v) || v < INT32_MIN || v > INT32_MAX)
        throw std::runtime_error(field + ": '" + t + "' is not a whole number");
    return static_cast<int32_t>(v);
}

int64_t parse_amount(const std::string& text, bool* ok) {
    // The digits go to paise as written: through a double the last paisa below the limit
    // would round up past it.
    std::string plain;
    plain.reserve(text.size());
    for (char ch : text)
        if (ch != ',' && ch != ' ') plain += ch;
    if (plain.rfind("(-)", 0) == 0) plain = "-" + plain.substr(3);
    int64_t paise = 0;
    const bool good = typed_number(text, nullptr) && decimal_paise(plain, paise);
    if (ok) *ok = good;
    // 9e18 sits just under the int64 limit of about 9.22e18.
    constexpr int64_t kHeld = 9'000'000'000'000'000'000;
    return good ? std::clamp(paise, -kHeld, kHeld) : 0;
}
