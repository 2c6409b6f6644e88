#pragma once
// The profit % a company sets for its sales: common, or per item when the mode is "item". The
// voucher screen suggests sales rates from it and the sales generator prices with it.
#include <cstdint>
#include <string>

#include "core/books.h"

// A number setting as stored text: the number at its start in the "C" locale, 0 when none.
double setting_number(Books& books, const std::string& key, const std::string& def);

// The profit % in force for one item: its own % when the mode is "item" and it has one, else
// the common margin (10 when unset). The basis (cost or sale) is the caller's to read.
double load_profit_settings(Books& books, int64_t item);

// A sales rate at cost with profit %: a margin on the sale value when on_sale (and pct below
// 99), else a mark-up on cost.
double sales_rate(double cost, double pct, bool on_sale);
