#pragma once
// The GSTR-1 return as reports: the summary (key "gstr1"), one row per GSTR-1 table with its
// entries, figures and the net liability, and one table in detail (key "gstr1sec", the table
// named by the request's text). Figures come from gstr1_data.
#include <string>
#include <vector>

#include "core/books.h"
#include "core/gst_records.h"
#include "core/report_records.h"

// The running total of the summary's liability line.
struct Gstr1Totals {
    double taxable = 0, igst = 0, cgst = 0, sgst = 0, cess = 0;
};

void gstr1_summary(RTable& table, Books& books, const RQuery& query);
void gstr1_section(RTable& table, Books& books, const RQuery& query);

// One summary row for a list of invoices or notes; sign x each one's figures goes into the
// total, a debit note's the other way round from a credit note's.
void gstr1_sum_rows(Gstr1Totals& totals, RPart& part, const std::string& title, const std::vector<GstInvoice>& invoices,
                    const std::string& section, int sign);
// One summary row for an HSN-wise summary.
void gstr1_hsn_sum_row(RPart& part, const std::string& title, const std::vector<GstHsnRow>& rows,
                       const std::string& section);
// The columns, one row per rate line and the total of a list of invoices (registered or not)
// or notes.
void gstr1_invoice_rows(RPart& part, const std::vector<GstInvoice>& invoices, bool registered, bool notes);
void gstr1_hsn_rows(RPart& part, const std::vector<GstHsnRow>& rows);
