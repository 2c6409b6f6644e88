#pragma once
// Where the money went: the Cash Flow Summary, the six-month Cash Flow Projection and the
// month-wise Funds Flow of working capital.
#include <cstdint>

#include "core/books.h"
#include "core/report_records.h"

RTable cash_flow(Books& books, const RQuery& q);
RTable cash_flow_projection(Books& books, const RQuery& q);
// The first day of the projection: the working date, or the period's start when that is later.
int32_t projection_start(const Books& books, const RQuery& q);
RTable funds_flow(Books& books, const RQuery& q);
// A ledger within "Cash-in-Hand", "Bank Accounts" or "Bank OD A/c".
bool is_cash_bank(const Books& books, int64_t ledger);
// Current assets less current liabilities at the end of the date, closing stock included.
int64_t working_capital_at(Books& books, int32_t date);
