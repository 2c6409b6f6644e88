#pragma once
// A ledger's account for a period: posting by posting (Ledger Vouchers) and month by month
// (Ledger Monthly Summary).
#include "core/books.h"
#include "core/report_records.h"

RTable ledger_vouchers(Books& books, const RQuery& q);
RTable ledger_monthly(Books& books, const RQuery& q);
