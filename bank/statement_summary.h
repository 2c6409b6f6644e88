#pragma once
// What a statement holds, for the note under the entries preview: bank charges, interest,
// EMIs, loans, cash, UPI, rows not matched, and payments that repeat month after month.
#include <cstdint>
#include <string>
#include <vector>

#include "core/bank_records.h"

struct BankSummary {
    int64_t charges = 0;
    int64_t interest = 0;
    int64_t emi = 0;
    int64_t loan = 0;
    int64_t cash_in = 0;
    int64_t cash_out = 0;
    int64_t upi_in = 0;
    int64_t upi_out = 0;
    int64_t not_known = 0;
    int charges_count = 0;
    int interest_count = 0;
    int emi_count = 0;
    int upi_count = 0;
    int not_known_count = 0;
    std::vector<std::string> repeats;
};

// Only rows to be saved take part.
BankSummary summarise_rows(const BankBatch& batch);
