#pragma once
// FORM GSTR-3B of a period drawn from its figures: heading, GSTIN and legal name, tables 3.1
// to 7, the verification and the instructions, on as many pages as it takes.
#include "core/books.h"
#include "core/gst_records.h"
#include "print/page.h"

// From begin_page of the first page to end_page of the last; reads only the company record.
void gstr3b_pdf(Page& page, Books& books, const Gstr3bFigures& figures);
