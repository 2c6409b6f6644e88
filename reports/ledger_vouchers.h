#pragma once
// A ledger's account for a period: posting by posting (Ledger Vouchers) and month by month
// (Ledger Monthly Summary).
#include <memory>

#include "core/books.h"
#include "core/report_records.h"
#include "reports/list_window.h"

RTable ledger_vouchers(Books& books, const RQuery& q);
// The plain account read a window at a time, with its running balance when asked; null when
// the request needs the whole period (lines under the postings, narrations or a filter).
std::unique_ptr<ListWindow> ledger_window(Books& books, const RQuery& q);
RTable ledger_monthly(Books& books, const RQuery& q);
