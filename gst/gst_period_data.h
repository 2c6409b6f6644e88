#pragma once
// Where every GST return starts: the vouchers of some base types in a period, on the dates the
// company had one GST registration type, each as a GstVoucher with its taxable lines, tax
// ledger sums, place of supply and e-commerce operator.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/gst_records.h"
#include "core/report_records.h"
#include "gst/period_vouchers.h"

// Range by range of the dates under reg_type ("Regular" or "Composition"), base by base in the
// order given, by date then id. Optional and cancelled vouchers are left out. With parts_text,
// every such range (also one without vouchers) is appended to it as "1-Apr-26 to 14-Jun-26",
// ranges joined by ", ".
std::vector<GstVoucher> gst_period_data(Books& books, int32_t from, int32_t to, const std::vector<std::string>& bases,
                                        const std::string& reg_type, std::string* parts_text = nullptr);
// The same vouchers in the same order, each given to `visit` as it is read rather than kept
// (a year's return of a busy company goes through hundreds of thousands of them). The visitor
// may take the voucher's parts: it is not used after. Every base but the notes is read a batch
// ahead on threads of their own, which make each voucher a GstVoucher (each_period_voucher_made):
// for those vouchers the visitor must not read the file. `numbered` is told of every voucher of
// the dates that is not optional, as each_period_voucher tells it.
void each_gst_voucher(Books& books, int32_t from, int32_t to, const std::vector<std::string>& bases,
                      const std::string& reg_type, const std::function<void(GstVoucher&)>& visit,
                      std::string* parts_text = nullptr, const NumberedVisit* numbered = nullptr);

// One loaded voucher as the returns see it, selected by the base given (which makes it a note
// for "Credit Note" and "Debit Note").
GstVoucher gst_voucher(Books& books, const Voucher& v, const std::string& base);

// The note under a return that names the dates of the other registration type (or says the
// company had none of reg_type); nothing when parts_text covers the whole query period.
void gst_regime_notice(const RQuery& query, RTable& table, const std::string& reg_type, const std::string& parts_text);
