#pragma once
// Dated GST details. Items, ledgers and the company keep a history text beside their plain
// GST fields: rows "yyyymmdd|value|value..." separated by ";", each row in force from its date.
// Items: rate, HSN/SAC. Ledgers: rate, HSN/SAC, registration type, GSTIN. Company: registration
// type. The lookups by date and the tax of a voucher are members of Books (core/books.h).
#include <cstdint>
#include <string>
#include <string_view>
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

// A GST rate is a per cent from 0 to 100; a figure beyond (an HSN code typed one field too far,
// 1006) would tax every invoice of the master at ten times its value. Cess keeps fields of its
// own and may be higher.
bool gst_rate_allowed(double rate);
// The words that refuse a rate outside 0 to 100: "<what> '<shown>' is not between 0 and 100"
// ("GST rate '1006' ...", or after a field's name and a colon, as a field's refusals read).
std::string gst_rate_out_of_range(const std::string& what, const std::string& shown);
// Why a GST rate typed into a field is refused: "" for a blank text or a typed number from 0 to
// 100, else "<field>: '<text>' is not a number" or "<field>: '<text>' is not between 0 and 100".
std::string gst_rate_refusal(std::string_view text, const std::string& field);
// The GST rate typed into a field, 0 when it is blank; the refusal of gst_rate_refusal is thrown
// (std::runtime_error).
double field_gst_rate(std::string_view text, const std::string& field);
