#pragma once
// The GSTR-1 return as one printed document: the summary followed by every GSTR-1 table in
// detail, built by the same report builders the screen shows, so paper and screen agree.
#include <cstdint>
#include <functional>

#include "core/report_records.h"
#include "print/page.h"

class Books;

using ReportBuilder = std::function<RTable(Books&, const RQuery&)>;

// Appends each part of a section report, titled with the section's table name: the report's
// title after its first colon and the blank that follows ("GSTR-1: B2B Invoices" gives
// "B2B Invoices"); a title without a colon is kept whole.
void add_gstr1_section(RTable& document, const RTable& section);
// The summary of the period without its notes, then the sections b2b, b2cl, b2cs, cdnr,
// cdnur, exemp, hsnb2b, hsnb2c and docs. A builder's failure reaches the caller.
RTable gstr1_tables(Books& books, int32_t from, int32_t to, const ReportBuilder& build);
// Draws that document with the report pages (builders of the report catalogue).
void gstr1_tables_pdf(Page& page, Books& books, int32_t from, int32_t to);
