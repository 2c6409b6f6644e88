#pragma once
// The item table of a printed invoice: columns chosen by the print settings and the voucher,
// one row per stock line with its batch and description lines, the ledger lines (taxes,
// charges, or the service rows of an invoice without items), continuation pages, and the
// totals row with the grand total; and the HSN/SAC tax summary worked out while it draws.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "print/company_block.h"
#include "print/page.h"

class Books;
struct InvLine;
struct Ledger;
struct Voucher;

// The taxable value of the lines under one HSN/SAC and the GST rate of the last one added;
// then the voucher's tax ledger amounts shared out to those lines as the books tax them.
struct HsnSum {
    int64_t total = 0;
    double rate = 0;
    int64_t igst = 0, cgst = 0, sgst = 0, cess = 0;
    int64_t other = 0;  // tax ledgers of a duty head that is none of those
};

// The drawing state the item table shares with the invoice page and the tax summary.
struct InvoiceTable {
    // y, the table's top on this page, edges, page number, title, columns and their left edges.
    ItemsTable flow;
    std::vector<double> edges{};  // each column's left edge, then the right edge
    // Column indices; -1 for a column that is not printed.
    int sl = 0, descr = 1, hsn = -1, igst_rate = -1, qty = -1, incl_rate = -1, rate = -1, per = -1, disc = -1,
        amount = -1;
    bool interstate = false;  // the voucher carries IGST: each line shows its IGST rate
    int serial = 0;
    double qty_total = 0;
    std::string last_unit{};
    int item_rows = 0;
    bool mixed_units = false;  // the item lines have more than one unit: no total quantity
    std::map<std::string, HsnSum> hsn_sums{};
    std::map<std::string, int64_t> duty_sums{};  // signed tax amounts by duty head ("IGST", "CGST" ...)
    bool has_items = false;
    int sign = 1;  // -1 for Sales and Debit Note, so their credits print positive
    int64_t item_total = 0;
    int64_t grand_total = 0;
    int64_t printed = 0;  // the amounts printed in the table so far, carried from page to page
    bool summary = false;  // the HSN/SAC tax summary is printed under the table
    int32_t rate_date = 0;  // whose GST rates the lines take (gst_rate_date)

    explicit InvoiceTable(Page& page) : flow{{page}} {}
};

// Draws the whole table from `top` (page breaks included) for the voucher of that base type.
// `extra_reserve` is room kept free under the table beyond the usual (for a declaration that
// wraps); `least_reserve`, when given, the least room its caller's blocks need under the table
// once the sums are known. The table stretches down to that room, or, when its last rows leave
// less, closes under them (the caller's blocks then go on over the next page). Leaves flow.y on
// the rule under the totals row.
void invoice_items(InvoiceTable& table, Books& books, const Voucher& voucher, const std::string& base,
                   bool composition, double top, double extra_reserve,
                   const std::function<double(const InvoiceTable&)>& least_reserve = {});
// The rows of the tax summary: the HSN/SAC sums that are not zero.
int summary_rows(const InvoiceTable& table);
// One stock line, booked to `ledger` (nullptr: to none), as a row with its batch and
// description lines; adds it to the sums.
void invoice_item_row(InvoiceTable& table, Books& books, const Voucher& voucher, const InvLine& line,
                      const Ledger* ledger);
// The room the HSN/SAC tax summary and the tax in words take.
double tax_summary_height(const InvoiceTable& table, Books& books);
// The HSN/SAC tax summary and the tax in words from y; gives the y under them.
double invoice_tax_summary(InvoiceTable& table, Books& books, double y);
