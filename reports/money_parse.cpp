#include "reports/money_parse.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/number_text.h"

int64_t parse_money(const char* text, size_t length, bool* ok) {
    std::string s;
    for (size_t i = 0; i < length; ++i)
        if (text[i] != ',' && text[i] != ' ') s += text[i];
    if (s.rfind("(-)", 0) == 0) s = "-" + s.substr(3);
    // Only plain decimals: no hexadecimal, exponents, infinities or NaN from strtod.
    bool readable = !s.empty();
    bool digit = false;
    for (size_t i = 0; i < s.size() && readable; ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (!((c == '-' || c == '+') && i == 0) && c != '.') {
            readable = false;
        }
    }
    char* end = nullptr;
    const double value = readable && digit ? std::strtod(s.c_str(), &end) : 0;
    readable = readable && digit && end == s.c_str() + s.size();
    if (ok) *ok = readable;
    return readable ? to_paise(value) : 0;
}
