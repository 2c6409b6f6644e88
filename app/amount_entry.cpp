#include "app/amount_entry.h"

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
    if (!digits) return false;
    if (value) *value = std::strtod(s.c_str(), nullptr);
    return true;
}

int64_t parse_amount(const std::string& text, bool* ok) {
    std::string plain;
    for (char ch : text)
        if (ch != ',' && ch != ' ') plain += ch;
    if (plain.rfind("(-)", 0) == 0) plain = "-" + plain.substr(3);
    double v = 0;
    const bool good = decimal_number(plain, &v);
    if (ok) *ok = good;
    return good ? to_paise(v) : 0;
}
