#pragma once
// The principal groups at the end of a period and the ratios worked out from them.
#include <cstdint>
#include <string>

#include "core/books.h"
#include "core/report_records.h"
#include "reports/profit_figures.h"

RTable ratio_analysis(Books& books, const RQuery& q);
// The closing (debit positive) of the named group with everything below it; 0 for none.
int64_t group_closing(const Books& books, const Balances& balances, const std::string& name);
