#pragma once
// The GSTR-1 return of a period as the JSON file the GST portal takes for upload: compact,
// members in the portal's fixed order, every text a valid JSON string.
#include <string>

#include "core/books.h"
#include "core/gst_records.h"

// What both GSTR-1 files need before anything is written: throws when the company's GSTIN is
// not set or a place of supply is not a known state (it must go out as a two-digit code).
void check_return_file(Books& books, const Gstr1Data& data);

// Throws, writing nothing, when the company's GSTIN is not set or a place of supply is not a
// known state (it must go into the file as a two-digit state code).
std::string gstr1_json(Books& books, const Gstr1Data& data);
