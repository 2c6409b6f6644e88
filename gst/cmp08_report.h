#pragma once
// The report "CMP-08 (Composition)" (key "cmp08"): per quarter of the financial year that
// overlaps the period, the documents, the turnover net of credit notes and the tax at the
// company's composition rate, counted only on the dates under Composition.
#include "core/books.h"
#include "core/report_records.h"

void cmp08(RTable& out, Books& books, const RQuery& query);
