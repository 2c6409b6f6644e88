#pragma once
// Everything in the books that deserves a second look at a date: negative stock, items below
// re-order, cash and ledgers on the unusual side, and optional, post-dated, cancelled or
// unnumbered vouchers.
#include "core/books.h"
#include "core/report_records.h"

RTable exception_reports(Books& books, const RQuery& q);
