#pragma once
// The whole GSTR-1 return of a period, computed once as one Gstr1Data (core/gst_records.h):
// B2B, B2C (Large), B2C (Others), registered and unregistered notes, nil-rated and exempt
// supplies, the HSN-wise summaries, documents issued and supplies through e-commerce
// operators. Every GSTR-1 report and file is written from this record.
#include <cstdint>
#include <vector>

#include "core/books.h"
#include "core/gst_records.h"
#include "gst/gst_checks.h"

// Only the dates on which the company was "Regular" count. Amounts are rupees, unrounded.
// The company meta "gst_zero_as" = "nil" counts zero-rated values as nil-rated, anything else
// as exempt. Built afresh at every call. With `checks`, the GST checks of the period are put
// there, from the same reading where they can be (each_gst_voucher_checked).
Gstr1Data gstr1_data(Books& books, int32_t from, int32_t to, std::vector<GstProblem>* checks = nullptr);

// The order of the invoice lists: party without regard to ASCII case, then date, then number
// byte by byte (so "10" before "9").
bool gstr1_row_order(const GstInvoice& a, const GstInvoice& b);

// +1 when the note adds to the return (a debit note), -1 when it reduces it (a credit note):
// decided by the base type of the voucher type so named, never by the name itself; a name
// that is no voucher type is taken as the base.
int gst_note_sign(const Books& books, const std::string& vtype);
