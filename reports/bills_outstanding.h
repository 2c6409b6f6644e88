#pragma once
// Bills Receivable and Bills Payable: the parties' unsettled bills at a date, plain or by age.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/books.h"
#include "core/report_records.h"
#include "reports/list_window.h"

// With the query's id set (Ledger Outstanding) the one ledger's open items show on the side
// where they lie, whichever side the report was asked for, and the title names that side.
RTable bills_outstanding(Books& books, const RQuery& q, bool receivable);
// The same read a window of rows at a time: the open items are worked out at once, their rows
// made as they are shown.
std::unique_ptr<ListWindow> bills_window(Books& books, const RQuery& q, bool receivable);
// The open items at the date of the ledgers, in the order given and each ledger's own order
// within it: one ledger reads its own lines, several are one read of the books.
std::vector<PendingBill> open_items_of(Books& books, const std::vector<int64_t>& ledgers, int32_t date);
