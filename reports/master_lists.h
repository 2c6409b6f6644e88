#pragma once
// The reports that list masters rather than vouchers: the Chart of Accounts, the List of
// Voucher Types and the List of Ledgers.
#include "core/books.h"
#include "core/report_records.h"

RTable chart(Books& books, const RQuery& q);
RTable vtype_list(Books& books);
RTable ledger_list(Books& books, const RQuery& q);
