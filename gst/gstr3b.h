#pragma once
// The GSTR-3B figures of a period (Gstr3bFigures, core/gst_records.h) and the report
// "GSTR-3B" (key "gstr3b") built from them.
#include <array>
#include <cstdint>
#include <vector>

#include "core/books.h"
#include "core/gst_records.h"
#include "core/report_records.h"
#include "gst/gst_checks.h"

// Reads only; the dates under Composition belong to CMP-08 and are left out. With `checks`, the
// GST checks of the period are put there, from the same reading where they can be
// (each_gst_voucher_checked).
Gstr3bFigures gstr3b_classify(Books& books, int32_t from, int32_t to, std::vector<GstProblem>* checks = nullptr);
// Adds sign x the figures of every voucher whose reverse-charge flag equals reverse_charge:
// under reverse charge its reverse-charge taxes (no cess), otherwise its tax ledgers.
void gst_add_signed(const std::vector<GstVoucher>& vouchers, int sign, GstSum& sum, bool reverse_charge);
void gstr3b(RTable& out, Books& books, const RQuery& query);

// How a period's tax is paid, tax by tax; every array is indexed 0 IGST, 1 CGST, 2 SGST/UTGST,
// 3 Cess. Paise.
struct GstSetOff {
    // Forward-charge tax (3.1(a)) plus any credit that came out below zero, which is paid back;
    // below zero when credit notes exceed the sales, and then nothing of it is paid.
    std::array<int64_t, 4> payable{};
    std::array<int64_t, 4> reverse{};  // reverse-charge tax (3.1(d)), paid in cash only
    std::array<int64_t, 4> credit{};   // net ITC of table 4 (reverse charge and other), 0 when below zero
    std::array<std::array<int64_t, 4>, 4> paid{};  // paid[credit][tax]: what each credit pays of each tax
    std::array<int64_t, 4> cash{};     // forward charge left unpaid by credit, plus the reverse charge
    std::array<int64_t, 4> carried{};  // credit left for the next period
};
// The set-off in the order of the law: IGST credit first against IGST, then against CGST and
// SGST/UTGST; CGST credit against CGST, then IGST; SGST/UTGST credit against SGST/UTGST, then
// IGST; never CGST credit against SGST/UTGST or the reverse; cess credit against cess only;
// reverse-charge tax in cash only. The GSTR-3B report and FORM GSTR-3B both show this.
GstSetOff gst_set_off(const Gstr3bFigures& figures);
