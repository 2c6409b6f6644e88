#pragma once
// The inventory lines still open at a date: order lines not yet delivered or received in
// full, and delivery or receipt note lines not yet invoiced.
#include <string>

#include "core/books.h"
#include "core/report_records.h"

// base: "Sales Order", "Purchase Order", "Delivery Note" or "Receipt Note"; bills: the notes
// awaiting their invoices rather than orders awaiting delivery.
RTable orders_pending(Books& books, const RQuery& q, const std::string& base, bool bills);
