#pragma once
// Reading a date as a user types it: "7", "7-6", "7 jun 2025", "07.JUN.25" and the like,
// completed from a default date.
#include <cstddef>
#include <cstdint>
#include <string>

// The yyyymmdd date the text gives, taking the month that the text leaves out from the default
// date; 0 when the text is no date (it never fails otherwise). A year left out is the one that
// puts the date inside the twelve months beginning on year_from (the first day of the
// financial year the field belongs to); with no such day, the default date's year.
int32_t parse_date_text(const char* text, size_t length, int32_t default_date, int32_t year_from = 0);
inline int32_t parse_date_text(const std::string& text, int32_t default_date, int32_t year_from = 0) {
    return parse_date_text(text.data(), text.size(), default_date, year_from);
}
// 1 to 12 from the first three letters of an English month name in any case ("Sept" 9), 0 otherwise.
int month_number(const std::string& text);
