#pragma once
// The Dashboard: a period against the period of the same length just before it, and the
// five largest customers and items of the period's sales.
#include <cstdint>
#include <string>

#include "core/books.h"
#include "core/report_records.h"

// Amounts in paise; positions at the period's end, the rest over the period.
struct DashFigures {
    int64_t sales = 0, purchases = 0, gross_profit = 0, nett_profit = 0, indirect_expenses = 0,
            indirect_incomes = 0, closing_stock = 0;
    int64_t cash = 0, bank = 0, receivables = 0, payables = 0;
    int64_t output_tax = 0, input_tax = 0, bank_charges = 0;
    int32_t sales_count = 0, purchase_count = 0, receipt_count = 0, payment_count = 0;
    int64_t receipts = 0, payments = 0;
};

RTable dashboard(Books& books, const RQuery& q);
DashFigures dashboard_figures(Books& books, int32_t first, int32_t last);
// The comparison period: the same number of days (or whole months) just before from..to.
std::pair<int32_t, int32_t> period_before(int32_t from, int32_t to);
// A comparison line: this value, the value before, the change and the change in percent.
void dash_row(RPart& part, const std::string& label, int64_t now, int64_t before, const std::string& key,
              bool amount);
void dash_heading(RPart& part, const std::string& title);
