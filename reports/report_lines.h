#pragma once
// The small text helpers every report builder shares; the records themselves are in
// core/report_records.h, amount_text in core/amount_text.h and the balance totals in
// core/balance_columns.h.
#include <cstdint>
#include <string>
#include <vector>

#include "core/report_records.h"

// kind, ":" and n in decimal ("voucher:-7").
std::string drill_key(const std::string& kind, int64_t n);
// The texts of an array of NUL-terminated strings, in order.
std::vector<std::string> to_strings(const char* const* first, const char* const* last);
// head, two spaces, the first day, " to " and the last day of the request's period.
std::string period_subtitle(const std::string& head, const RQuery& q);
