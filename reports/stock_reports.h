#pragma once
// The inventory reports over the valued stock: the Stock Summary (and Stock Group Summary),
// the List of Stock Items and the Item-wise Gross Profit.
#include "core/books.h"
#include "core/report_records.h"

RTable stock_summary(Books& books, const RQuery& q);
RTable item_list(Books& books, const RQuery& q);
RTable item_profit(Books& books, const RQuery& q);
