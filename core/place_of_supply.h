#pragma once
// Where a voucher's supply takes place, by the one rule the GST returns and the printed
// invoice share.
#include <string>

class Books;
struct Ledger;
struct Voucher;

// The first non-blank of the ship-to state, the party's state and the company's, as stored.
std::string place_of_supply(const Books& books, const Voucher& v, const Ledger* party);
