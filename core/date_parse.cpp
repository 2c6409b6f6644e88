#include "core/date_parse.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/dates.h"

namespace {

bool is_separator(char c) { return c == '-' || c == '.' || c == '/' || c == ' '; }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }


// atoi without its undefined overflow: leading blanks, a sign and digits, clamped far
// outside any date so that a long run of digits simply fails the checks.
long long read_int(const std::string& part) {
    size_t i = 0;
    while (i < part.size() && (part[i] == ' ' || part[i] == '\t' || part[i] == '\n' || part[i] == '\r' ||
                               part[i] == '\v' || part[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == '+' || part[i] == '-')) negative = part[i++] == '-';
    long long v = 0;
    for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i) {
        if (v < 1000000000LL) v = v * 10 + (part[i] - '0');
    }
    return negative ? -v : v;
}

}  // namespace

int32_t parse_date_text(const char* text, size_t length, int32_t default_date, int32_t year_from) {
    std::vector<std::string> parts;
    std::string part;
    for (size_t i = 0; i < length; ++i) {
        if (is_separator(text[i])) {
            if (!part.empty()) parts.push_back(std::move(part));
            part.clear();
        } else {
            part += text[i];
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    if (parts.empty() || parts.size() > 3) return 0;

    const long long day = read_int(parts[0]);
    long long month = default_date / 100 % 100;
    long long year = default_date / 10000;
    if (parts.size() >= 2) month = is_letter(parts[1][0]) ? month_number(parts[1]) : read_int(parts[1]);
    if (parts.size() == 3) {
        const long long y = read_int(parts[2]);
        year = y >= 100 ? y : y + 2000;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
    // "15-1" typed in a year of April to March is the January inside that year, whatever the
    // calendar year of the day it was typed on.
    if (parts.size() < 3 && valid_date(year_from))
        year = year_from / 10000 + (month * 100 + day < year_from % 10000 ? 1 : 0);
    const long long r = year * 10000 + month * 100 + day;
    if (r <= 19009999 || r > 29999999) return 0;
    const int32_t date = static_cast<int32_t>(r);
    if (days_to_date(date_to_days(date)) != date) return 0;
    return date;
}

int month_number(const std::string& part) {
    static const char* const kMonths[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                            "jul", "aug", "sep", "oct", "nov", "dec"};
    if (part.size() < 3) return 0;
    for (int m = 0; m < 12; ++m) {
        if (fold(part[0]) == kMonths[m][0] && fold(part[1]) == kMonths[m][1] && fold(part[2]) == kMonths[m][2])
            return m + 1;
    }
    return 0;
}
