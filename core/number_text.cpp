#include "core/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// The magnitude in unsigned arithmetic, so that INT64_MIN has one too.
uint64_t magnitude(int64_t n) { return n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n); }

// Commas after the last three digits, then after every two: 1,23,45,678.
std::string indian_grouping(const std::string& digits) {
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

std::string indian_digits(uint64_t n) { return indian_grouping(std::to_string(n)); }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

size_t scan_number(std::string_view t, double* value) {
    size_t i = 0;
    while (i < t.size() && is_blank(t[i])) ++i;
    const size_t sign = i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    const size_t body = i;
    bool digits = false;
    while (i < t.size() && is_digit(t[i])) ++i, digits = true;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && is_digit(t[i])) ++i, digits = true;
    }
    if (!digits) return 0;
    // An exponent counts only when digits follow its letter (and sign): "5e" is 5 and an "e".
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        if (j < t.size() && is_digit(t[j])) {
            while (j < t.size() && is_digit(t[j])) ++j;
            i = j;
        }
    }
    if (value) {
        // from_chars never looks at the locale; it takes no '+', so the sign is applied here.
        double v = 0;
        const auto [end, ec] = std::from_chars(t.data() + body, t.data() + i, v, std::chars_format::general);
        (void)end;
        if (ec == std::errc::result_out_of_range) {
            // Too large keeps the magnitude's side; too small to hold is zero.
            size_t e = body;
            while (e < i && t[e] != 'e' && t[e] != 'E') ++e;
            const bool huge = !(e < i && t[e + 1] == '-');
            v = huge ? std::numeric_limits<double>::max() : 0.0;
        }
        *value = sign < t.size() && t[sign] == '-' ? -v : v;
    }
    return i;
}

double number_at_start(std::string_view text) {
    double v = 0;
    return scan_number(text, &v) ? v : 0;
}

bool decimal_paise(std::string_view t, int64_t& paise) {
    size_t i = 0, end = t.size();
    while (i < end && is_blank(t[i])) ++i;
    while (end > i && is_blank(t[end - 1])) --end;
    bool negative = false;
    if (i < end && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    // Whole paise from the digits before the point and the first two after it; the third
    // decides the rounding, the rest only have to be digits.
    unsigned __int128 whole = 0;
    constexpr unsigned __int128 kCap = static_cast<unsigned __int128>(INT64_MAX) + 1;
    bool digits = false, point = false;
    int decimals = 0;
    bool round_up = false;
    for (; i < end; ++i) {
        const char c = t[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (!is_digit(c)) return false;
        digits = true;
        const unsigned d = static_cast<unsigned>(c - '0');
        if (!point || decimals < 2) {
            // Held below the cap, so a thousand digits cannot overflow the sum.
            if (whole < kCap) whole = whole * 10 + d;
            if (point) ++decimals;
        } else if (decimals == 2) {
            round_up = d >= 5;
            ++decimals;
        }
    }
    if (!digits) return false;
    for (; decimals < 2; ++decimals)
        if (whole < kCap) whole *= 10;
    if (round_up) ++whole;
    if (negative)
        paise = whole >= kCap ? INT64_MIN : -static_cast<int64_t>(whole);
    else
        paise = whole >= kCap ? INT64_MAX : static_cast<int64_t>(whole);
    return true;
}

int64_t to_paise(double rupees) {
    double p = rupees * 100.0;
    if (std::isnan(p)) return 0;
    if (p > 9e18) return 9000000000000000000LL;
    if (p < -9e18) return -9000000000000000000LL;
    return static_cast<int64_t>(std::round(p));
}

double round_rupees(double rupees) { return static_cast<double>(to_paise(rupees)) / 100.0; }

std::string plain_money_text(int64_t paise) {
    const uint64_t v = magnitude(paise);
    std::string out = paise < 0 ? "-" : "";
    out += std::to_string(v / 100);
    out += '.';
    out += static_cast<char>('0' + v % 100 / 10);
    out += static_cast<char>('0' + v % 10);
    return out;
}

std::string money_text(int64_t paise, bool blank_zero) {
    if (paise == 0 && blank_zero) return "";
    uint64_t v = magnitude(paise);
    std::string out = paise < 0 ? "(-)" : "";
    out += indian_digits(v / 100);
    // By hand rather than printf: reports show this for every amount of every row.
    const auto paise_part = static_cast<unsigned>(v % 100);
    out += '.';
    out += static_cast<char>('0' + paise_part / 10);
    out += static_cast<char>('0' + paise_part % 10);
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

std::string count_text(int64_t n, const std::string& one, const std::string& many) {
    return int_text(n) + " " + (n == 1 ? one : many);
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

std::string grouped_qty_text(double quantity, const std::string& unit) {
    std::string text = qty_text(quantity, "");
    const size_t start = text.rfind("(-)", 0) == 0 ? 3 : 0;
    const size_t end = std::min(text.find('.'), text.size());
    text.replace(start, end - start, indian_grouping(text.substr(start, end - start)));
    if (!text.empty() && !unit.empty()) text += " " + unit;
    return text;
}

double round_quantity(double q, int decimals) {
    if (!std::isfinite(q)) return q;
    static const double kScale[] = {1, 10, 100, 1000, 10000};
    const double scale = kScale[decimals < 0 ? 0 : decimals > kFinestQuantityDecimals ? kFinestQuantityDecimals : decimals];
    // Past 2^53 a double has no fraction left to round.
    if (std::fabs(q) * scale >= 9007199254740992.0) return q;
    const double r = std::round(q * scale) / scale;
    return r == 0 ? 0.0 : r;  // no "-0" left from a trace below zero
}
