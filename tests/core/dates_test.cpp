#include "core/dates.h"

#include <gtest/gtest.h>

#include <climits>

namespace dates_test {

namespace {

// An independent calendar for checking: month lengths with the Gregorian leap-year rule.
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int month_days(int y, int m) {
    static const int len[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : len[m];
}
int32_t next_day(int32_t date) {
    int y = date / 10000, m = date / 100 % 100, d = date % 100;
    if (d < month_days(y, m)) return date + 1;
    if (m < 12) return y * 10000 + (m + 1) * 100 + 1;
    return (y + 1) * 10000 + 101;
}

// Every day of the valid range, in order: day numbers run on by one, convert both ways and
// every one of them is valid.
TEST(Dates, WholeValidRangeRoundTrips) {
    int32_t date = 19010101;
    int32_t n = date_to_days(date);
    EXPECT_EQ(n, -25202);  // 69 years with 17 leap days before 1970
    int32_t count = 0;
    while (true) {
        ASSERT_EQ(date_to_days(date), n) << date;
        ASSERT_EQ(days_to_date(n), date) << n;
        ASSERT_TRUE(valid_date(date)) << date;
        ASSERT_EQ(add_days(date, 1), next_day(date)) << date;
        ++count;
        if (date == 29991231) break;
        date = next_day(date);
        ++n;
    }
    EXPECT_EQ(count, 1099 * 365 + 267);  // 1901..2999 holds 267 leap years
    EXPECT_FALSE(valid_date(next_day(date)));
}

// valid_date says yes exactly for the days that exist, across every year of the range and
// month and day numbers just outside theirs.
TEST(Dates, ValidDateAgreesWithTheCalendar) {
    for (int y = 1900; y <= 3000; ++y)
        for (int m = 0; m <= 13; ++m)
            for (int d = 0; d <= 32; ++d) {
                int32_t date = y * 10000 + m * 100 + d;
                bool exists = y >= 1901 && y <= 2999 && m >= 1 && m <= 12 && d >= 1 && d <= month_days(y, m);
                ASSERT_EQ(valid_date(date), exists) << date;
            }
}

TEST(Dates, ValidDateEdgeCases) {
    struct Case {
        int32_t date;
        bool valid;
    } cases[] = {
        {19010101, true},  {29991231, true},  {19001231, false}, {30000101, false}, {20230229, false},
        {20240230, false}, {20240431, false}, {20241301, false}, {20240100, false}, {0, false},
        {20240229, true},  {20000229, true},  {21000229, false}, {-20240101, false}, {INT32_MAX, false},
        {INT32_MIN, false}, {20240199, false},
    };
    for (const auto& c : cases) EXPECT_EQ(valid_date(c.date), c.valid) << c.date;
}

TEST(Dates, Arithmetic) {
    EXPECT_EQ(days_to_date(0), 19700101);
    EXPECT_EQ(date_to_days(19700101), 0);
    EXPECT_EQ(date_to_days(19691231), -1);
    EXPECT_EQ(date_to_days(301), -719468);  // 1 March of year 0
    struct Case {
        int32_t date, n, result;
    } adds[] = {
        {20240301, -1, 20240229}, {20231231, 1, 20240101}, {20240231, 0, 20240302},
        {20240101, 366, 20250101}, {20250101, -365, 20240102}, {19010101, -1, 19001231},
    };
    for (const auto& c : adds) EXPECT_EQ(add_days(c.date, c.n), c.result) << c.date << " + " << c.n;

    struct End {
        int32_t date, end;
    } ends[] = {
        {20241201, 20241231}, {20240131, 20240131}, {20240215, 20240229}, {20230215, 20230228},
        {21000215, 21000228}, {20000201, 20000229}, {20240430, 20240430}, {29991215, 29991231},
    };
    for (const auto& c : ends) EXPECT_EQ(month_end(c.date), c.end) << c.date;
}

// Day numbers far outside the calendar still convert both ways while the year fits a date.
TEST(Dates, WideRangeRoundTripsWithoutOverflow) {
    int32_t last = date_to_days(2140001231);
    for (int64_t n = -719468; n <= last; n += 9973)
        ASSERT_EQ(date_to_days(days_to_date(static_cast<int32_t>(n))), n) << n;
    // Extremes must not overflow (the sanitizers would stop here); their values mean nothing.
    (void)date_to_days(INT32_MAX);
    (void)date_to_days(INT32_MIN);
    (void)days_to_date(INT32_MAX);
    (void)days_to_date(INT32_MIN);
    (void)add_days(29991231, INT32_MAX);
    (void)add_days(19010101, INT32_MIN);
    (void)month_end(INT32_MAX);
    (void)month_end(INT32_MIN);
}

TEST(Dates, Text) {
    struct Case {
        int32_t date;
        const char* text;
    } cases[] = {
        {20240405, "5-Apr-24"}, {20001231, "31-Dec-00"}, {0, ""},          {19010101, "1-Jan-01"},
        {29991130, "30-Nov-99"}, {20090615, "15-Jun-09"}, {20240229, "29-Feb-24"},
        // Out of range, as printf's "%d-%s-%02d" wrote them.
        {20241301, "1-???" "-24"}, {-20240405, "-5-???" "--24"}, {20240007, "7-???" "-24"},
    };
    for (const auto& c : cases) EXPECT_EQ(date_text(c.date), c.text) << c.date;
    // No text is defined for a month out of range, but reading one must stay in bounds.
    (void)date_text(20241301);
    (void)date_text(20240001);
    (void)date_text(INT32_MIN);
}

}  // namespace

}  // namespace dates_test
