#pragma once
// Cost-centre allocations of a period: per cost centre (summary) or per ledger of one cost
// centre (breakup).
#include "core/books.h"
#include "core/report_records.h"

RTable cost_centre_summary(Books& books, const RQuery& q);
