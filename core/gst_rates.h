#pragma once
// Dated GST details. Items, ledgers and the company keep a history text beside their plain
// GST fields: rows "yyyymmdd|value|value..." separated by ";", each row in force from its date.
// Items: rate, HSN/SAC. Ledgers: rate, HSN/SAC, registration type, GSTIN. Company: registration
// type. The lookups by date and the tax of a voucher are members of Books (core/books.h).
#include <cstdint>
#include <string>
#include <vector>

struct GstHistRow {
    int from = 0;                     // yyyymmdd; 0 when the row's date is not a number
    std::vector<std::string> fields;  // the values after the date, empty ones included
};

// The rows of a history text, ordered by from-date; rows of one date keep their text order.
// Empty rows are skipped. Never throws for malformed text.
std::vector<GstHistRow> parse_gst_hist(const std::string& text);

// The value in the column (0 = first value after the date) of the row in force at the date:
// the last row starting on or before it, or the earliest row when all start later. The
// fallback when there are no rows or that row has no such column; an empty value is a value.
std::string gst_hist_value(const std::string& text, int32_t date, int column, const std::string& fallback);
