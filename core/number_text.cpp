#include "core/number_text.h"

#include <cmath>
#include <cstdio>

namespace {

// The magnitude in unsigned arithmetic, so that INT64_MIN has one too.
uint64_t magnitude(int64_t n) { return n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n); }

// Commas after the last three digits, then after every two: 1,23,45,678.
std::string indian_digits(uint64_t n) {
    std::string digits = std::to_string(n);
    if (digits.size() <= 3) return digits;
    std::string out;
    size_t head = digits.size() - 3;  // digits before the last group of three
    size_t first = head % 2 == 0 ? 2 : 1;
    out.append(digits, 0, first);
    for (size_t i = first; i < head; i += 2) {
        out += ',';
        out.append(digits, i, 2);
    }
    out += ',';
    out.append(digits, head, 3);
    return out;
}

}  // namespace

int64_t to_paise(double rupees) {
    double p = rupees * 100.0;
    if (std::isnan(p)) return 0;
    if (p > 9e18) return 9000000000000000000LL;
    if (p < -9e18) return -9000000000000000000LL;
    return static_cast<int64_t>(std::round(p));
}

std::string money_text(int64_t paise, bool blank_zero) {
    if (paise == 0 && blank_zero) return "";
    uint64_t v = magnitude(paise);
    std::string out = paise < 0 ? "(-)" : "";
    out += indian_digits(v / 100);
    char frac[8];
    std::snprintf(frac, sizeof frac, ".%02u", static_cast<unsigned>(v % 100));
    out += frac;
    return out;
}

std::string rupees_text(double rupees) {
    if (rupees == 0.0) return "";
    return money_text(to_paise(rupees), true);
}

std::string int_text(int64_t n) {
    std::string out = n < 0 ? "-" : "";
    out += indian_digits(magnitude(n));
    return out;
}

std::string fixed_text(double value, int decimals) {
    char buf[400];  // "%.6f" of the largest double needs 316 characters
    std::snprintf(buf, sizeof buf, "%.*f", decimals < 0 ? 0 : decimals > 6 ? 6 : decimals, value);
    std::string text = buf;
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

std::string qty_text(double quantity, const std::string& unit) {
    if (quantity == 0) return "";
    double r = std::round(quantity);
    char buf[400];  // "%.3f" of the largest double needs 313 characters
    if (std::fabs(quantity - r) < 1e-9) {
        // Beyond the range of long long the whole number is written from the double itself.
        if (std::fabs(r) < 9e18)
            std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(r));
        else
            std::snprintf(buf, sizeof buf, "%.0f", r);
    } else {
        std::snprintf(buf, sizeof buf, "%.3f", quantity);
    }
    std::string digits = buf;
    if (digits.find('.') != std::string::npos) {
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        if (!digits.empty() && digits.back() == '.') digits.pop_back();
    }
    if (quantity < 0) {
        if (!digits.empty() && digits[0] == '-')
            digits.replace(0, 1, "(-)");
        else
            digits.insert(0, "(-)");
    }
    if (!unit.empty()) digits += " " + unit;
    return digits;
}
