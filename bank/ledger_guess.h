#pragma once
// A ledger for every statement row: remembered choices first, then the party's UPI id,
// account or mobile number, a ledger name in the narration, keywords and the row's class, and
// the default ledgers for money in and out. The bank ledger itself is never proposed.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/bank_records.h"

class Books;

struct BankOptions {
    std::string upi_mode = "each";  // "each", "common" or "none"
    bool analyse = true;
    int64_t big = 0;  // paise; 0 for no limit
};

BankBatch guess_ledgers(Books& books, const BankStatement& statement, int64_t bank, int32_t from, int32_t to,
                        int64_t in_ledger, int64_t out_ledger, const BankOptions& options);
// "Contra" for a cash or bank ledger, else "Receipt" for money in and "Payment" for money out.
std::string voucher_type_for(const Books& books, int64_t ledger, int64_t amount);
// The remembered (party key, ledger name) pairs in stored order.
std::vector<std::pair<std::string, std::string>> load_bank_rules(Books& books);
