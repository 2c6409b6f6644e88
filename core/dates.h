#pragma once
// Calendar arithmetic on yyyymmdd dates (0 = no date) through a day number counted from
// 1 January 1970, and the one short text form in which dates are shown.
#include <cstdint>
#include <string>

// True for a day that exists, from 19010101 to 29991231.
bool valid_date(int32_t date);
// Days since 19700101 (negative before it). Accepts any value and computes with it as plain
// numbers: a day past its month's end counts on into the next month.
int32_t date_to_days(int32_t date);
int32_t days_to_date(int32_t days);
int32_t add_days(int32_t date, int32_t days);
// The last day of the date's month.
int32_t month_end(int32_t date);
// Today on this computer's clock, in local time; 0 when the clock cannot be read.
int32_t local_today();
// "5-Apr-24"; "" for 0.
std::string date_text(int32_t date);
// "January" .. "December" for 1 .. 12; "" for any other number.
std::string month_name(int month);
