#pragma once
// Bills Receivable and Bills Payable: the parties' unsettled bills at a date, plain or by age.
#include "core/books.h"
#include "core/report_records.h"

RTable bills_outstanding(Books& books, const RQuery& q, bool receivable);
