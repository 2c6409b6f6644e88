#pragma once
// What one voucher shows in a register (the Day Book, a voucher type's book, their month totals
// and every export of them): its amount, on which side, and what its particulars name. Every
// reader of register rows takes them from here, so a list, its month totals and kept sums of
// them agree.
#include <cstdint>
#include <string>

class Books;

// The register amount of the voucher row `v` (joined to its type row `t`) as an SQL expression:
// positive on the debit side, negative on the credit side.
// - A voucher that posts to ledgers: the sum of its party's entries when it has a party and
//   they exist, else its first entry (by seq).
// - A voucher of stock lines alone: the value of its lines that belong to no entry. A stock or
//   manufacturing journal counts what it made or moved in, its production lines (their value
//   carries any additional cost), and its consumption only when it produced nothing: adding
//   both sides would count the same goods twice. Purchase orders, receipt notes and rejections
//   in stand on the debit side, every other such voucher on the credit side.
std::string register_amount_sql(const std::string& v = "v", const std::string& t = "t");

// The particulars of a voucher of stock lines alone that has no party: the items of the lines
// its register amount counts (production, else every line), each named once in line order and
// joined by ", ". Empty when it has no such line.
std::string stock_only_particulars(Books& books, int64_t voucher);
