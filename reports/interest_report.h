#pragma once
// Simple interest on ledger balances: the ledgers that charge it, and one ledger's spans of
// constant balance with the interest of each.
#include <cstdint>

#include "core/books.h"
#include "core/report_records.h"

// What the spans of one ledger share while its table is built.
struct InterestSpans {
    int64_t balance = 0;  // paise, positive debit
    double rate = 0;      // percent a year
    double total = 0;     // rupees, unrounded
    RPart* part = nullptr;
};

RTable interest_list(Books& books);
RTable interest_ledger(Books& books, const RQuery& q);
// One row for start..end (both days included) at the context's balance, its interest added
// to the total; nothing when start is after end or the balance is zero.
void interest_span(InterestSpans& c, int32_t start, int32_t end);
