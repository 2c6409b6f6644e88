#include "core/dates.h"

#include <ctime>

namespace {

// Proleptic Gregorian calendar in 400-year eras, each year taken to begin on 1 March so the
// leap day falls at its end. Worked in 64 bits so that no int32 input can overflow.
int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

int64_t days_from_date(int64_t date) {
    int64_t y = date / 10000;
    int64_t m = date / 100 % 100;
    int64_t d = date % 100;
    if (m <= 2) y -= 1;
    int64_t era = floor_div(y, 400);
    int64_t yoe = y - era * 400;
    int64_t mp = m > 2 ? m - 3 : m + 9;
    int64_t doy = (153 * mp + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int64_t date_from_days(int64_t days) {
    int64_t z = days + 719468;
    int64_t era = floor_div(z, 146097);
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t d = doy - (153 * mp + 2) / 5 + 1;
    int64_t m = mp < 10 ? mp + 3 : mp - 9;
    int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return y * 10000 + m * 100 + d;
}

}  // namespace

int32_t date_to_days(int32_t date) { return static_cast<int32_t>(days_from_date(date)); }

int32_t days_to_date(int32_t days) { return static_cast<int32_t>(date_from_days(days)); }

int32_t add_days(int32_t date, int32_t days) {
    return static_cast<int32_t>(date_from_days(days_from_date(date) + days));
}

int32_t month_end(int32_t date) {
    int64_t y = date / 10000;
    int64_t m = date / 100 % 100;
    if (m >= 12) {
        y += 1;
        m = 1;
    } else {
        m += 1;
    }
    return static_cast<int32_t>(date_from_days(days_from_date(y * 10000 + m * 100 + 1) - 1));
}

bool valid_date(int32_t date) {
    int32_t m = date / 100 % 100;
    if (m < 1 || m > 12) return false;
    if (date < 19010000) return false;
    if (date % 100 == 0) return false;
    if (date_from_days(days_from_date(date)) != date) return false;
    return date % 100 <= 31 && date <= 29999999;
}

std::string date_text(int32_t date) {
    if (date == 0) return "";
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int m = date / 100 % 100;
    // Callers pass only valid dates; a month out of range must still not read past the table.
    const char* name = (m >= 1 && m <= 12) ? kMonths[m - 1] : "???";
    // Built by hand: long reports show tens of thousands of dates, and printf's parsing cost
    // more than all the rest of a row. The same text as "%d-%s-%02d".
    std::string out = std::to_string(date % 100);
    out += '-';
    out += name;
    out += '-';
    const int year = date / 10000 % 100;
    if (year >= 0 && year < 10) out += '0';
    out += std::to_string(year);
    return out;
}

int32_t local_today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return 0;
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

std::string month_name(int month) {
    static const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    return month >= 1 && month <= 12 ? kMonthNames[month - 1] : "";
}
