#pragma once
// The GSTR-1 return of a period as the workbook of the GST offline tool: a help sheet and the
// tool's 21 table sheets with its names, titles, summary rows and column heads.
#include <string>
#include <vector>

#include "core/books.h"
#include "core/gst_records.h"
#include "print/xlsx_workbook.h"

// The .xlsx bytes. Throws, as the JSON file does, when the company's GSTIN is not set or a
// place of supply is not a known state.
std::string gstr1_offline_xlsx(Books& books, const Gstr1Data& data);
// Appends one HSN summary sheet ("hsn(b2b)" or "hsn(b2c)").
void offline_hsn_sheet(std::vector<XlsxSheet>& sheets, const std::string& name, const std::vector<GstHsnRow>& rows);
