#pragma once
// The amount columns of a balance table (Trial Balance, Group Summary ...): which of them a
// report shows, their heads and the cells of one line and of the total line.
#include <cstdint>
#include <string>
#include <vector>

#include "core/balance_records.h"
#include "core/report_records.h"

// The running totals of a balance report; amounts in paise.
struct BalTotals {
    int64_t opening = 0;         // signed, positive debit
    int64_t debit = 0;
    int64_t credit = 0;
    int64_t closing_debit = 0;   // sum of the debit closing balances
    int64_t closing_credit = 0;  // sum of the credit closing balances, as a positive number
};

struct BalCols {
    bool opening = false;  // "Opening Balance"
    bool trans = false;    // "Debit" and "Credit" of the period
    bool net = false;      // "Net Transactions"
    bool closing = false;  // "Closing Balance"
    bool plain = false;    // instead of all the others: the closing split into Debit and Credit

    // Sets the heads, weights and alignment letters of the table, "Particulars" first.
    void heads(RPart& part) const;
    // The cells of one line: the name, then the chosen amount columns.
    std::vector<std::string> cells(const std::string& name, const LedgerBalance& balance) const;
    // The cells of the total line, the label first.
    static std::vector<std::string> total_cells(const BalCols& cols, const std::string& label,
                                                const BalTotals& totals);
};
