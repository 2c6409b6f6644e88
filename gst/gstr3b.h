#pragma once
// The GSTR-3B figures of a period (Gstr3bFigures, core/gst_records.h) and the report
// "GSTR-3B" (key "gstr3b") built from them.
#include <cstdint>
#include <vector>

#include "core/books.h"
#include "core/gst_records.h"
#include "core/report_records.h"

// Reads only; the dates under Composition belong to CMP-08 and are left out.
Gstr3bFigures gstr3b_classify(Books& books, int32_t from, int32_t to);
// Adds sign x the figures of every voucher whose reverse-charge flag equals reverse_charge:
// under reverse charge its reverse-charge taxes (no cess), otherwise its tax ledgers.
void gst_add_signed(const std::vector<GstVoucher>& vouchers, int sign, GstSum& sum, bool reverse_charge);
void gstr3b(RTable& out, Books& books, const RQuery& query);
