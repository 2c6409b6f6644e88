#pragma once
// What one voucher shows in the Day Book and the registers: one amount, on the debit side or
// the credit side. Written once, as SQL, so the register's own reads and the figures the file
// keeps for it (core/register_day_totals.h) can never tell a voucher's amount two ways.
#include <string>

// The voucher's amount over the voucher alias `v` and its type's alias `t`, signed: positive
// on the debit side, negative on the credit side, 0 for none. A voucher of stock alone is worth
// its stock lines that belong to no entry, on the side its base moves stock (orders on the side
// of their kind); any other its party's entries, else its first entry.
std::string register_amount_sql(const std::string& v, const std::string& t);
// True (as SQL over the type's alias `t`) for the vouchers worth their stock lines alone.
std::string register_stock_only_sql(const std::string& t);
