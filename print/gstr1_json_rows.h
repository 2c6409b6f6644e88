#pragma once
// The repeated pieces of the GSTR-1 JSON file for the GST portal: the item array of an
// invoice or note, the HSN summary array, amount texts and the string escape.
#include <string>
#include <vector>

#include "core/gst_records.h"

// The text to put between double quotes: quotes and backslashes escaped, and, so the file
// stays valid JSON, control characters as \n, \t, \r or \u00XX and bytes that are not UTF-8
// as U+FFFD.
std::string json_quote_escape(const std::string& text);
// An amount of the GSTR-1 files (the JSON and the offline tool's workbook alike): rounded to
// paise as the books round (to_paise, halves away from zero), then written with two decimals,
// a point and "-" before a negative: 0.125 -> "0.13", 2.675 -> "2.68"; never "-0.00".
std::string fixed2_text(double value);
// A rate as a JSON number: 18, 12.5, 0.25, and 0 for no rate.
std::string json_rate(double rate);
// The "itms" array of one invoice or note.
std::string gstr1_json_items(const GstInvoice& invoice);
// The "data" array of one HSN summary table.
std::string gstr1_json_hsn_items(const std::vector<GstHsnRow>& rows);
