#pragma once
// The company's budgets, and one budget's lines against the actual figures of a period.
#include "core/books.h"
#include "core/report_records.h"

RTable budget_list(Books& books);
RTable budget_variance(Books& books, const RQuery& q);
