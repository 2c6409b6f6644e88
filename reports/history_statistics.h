#pragma once
// Two reports about the books as a whole: the change log (History) and the counts of
// vouchers and masters (Statistics).
#include "core/books.h"
#include "core/report_records.h"

RTable history_report(Books& books, const RQuery& q);
RTable statistics(Books& books, const RQuery& q);
