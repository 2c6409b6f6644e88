#pragma once
// The frame and the text forms of the XML files Tally imports: the import envelope, one
// message per object, escaped texts, field elements, amounts, numbers, quantities and the GST
// rate list. Both the masters and the vouchers documents are written with these.
#include <cstdint>
#include <string>
#include <string_view>

class Books;

// The whole document: the import envelope around the body. `report` goes in as given, the
// company name escaped, the body unchanged.
std::string tally_envelope(std::string_view report, std::string_view company, std::string_view body);
// One object wrapped as a message of its own.
std::string tally_message(std::string_view element);

// "&", "<", ">", the double quote and the apostrophe become entity references. Control
// characters XML cannot carry are dropped and broken UTF-8 becomes U+FFFD, so whatever the
// books hold, the file stays well-formed.
std::string xml_escape(std::string_view text);
// The escaped name of a master found by id, or "" when the id names nothing.
template <class T>
std::string tally_name(const T* record) {
    return record ? xml_escape(record->name) : std::string();
}
// "<tag>value</tag>"; the value is put in as given.
std::string xml_tag(std::string_view tag, std::string_view value);
// "Yes" or "No".
const char* tally_flag(bool on);

// Rupees and two paise digits of the absolute value; a debit (positive) carries "-", a credit
// or zero none: 123450 gives "-1234.50", -5 gives "0.05".
std::string tally_amount(int64_t paise);
// Four decimals with trailing zeros (and a trailing point) taken off: 18 gives "18".
std::string tally_number(double value);
// " " + number + " " + the escaped unit symbol of the item (empty when it has none).
std::string tally_qty(const Books& books, int64_t item, double qty);
// One GSTDETAILS.LIST of a rate in percent from a date: the CGST, SGST/UTGST and IGST rows.
std::string tally_gst_details(double rate, int32_t date);
