#pragma once
// The report "GST Rate Setup" (key "gstsetup"): every stock item with its HSN/SAC, rate, unit
// and UQC (those lacking an HSN/SAC or a rate marked), and every ledger that takes part in
// GST with its role and rate or duty head; the masters as they stand, not their history.
#include "core/books.h"
#include "core/report_records.h"

void gst_rate_setup(RTable& out, Books& books);
