#include "gst/cmp08_report.h"

#include <algorithm>

#include "core/dates.h"
#include "core/number_text.h"
#include "gst/gst_period_data.h"

namespace {

constexpr int kMostQuarters = 8;

// The first day of the month `months` after the date's month.
int32_t month_start_after(int32_t date, int months) {
    int y = date / 10000, m = date / 100 % 100 + months;
    while (m > 12) {
        m -= 12;
        ++y;
    }
    return y * 10000 + m * 100 + 1;
}

std::string amount(int64_t paise) { return money_text(paise, true); }

}  // namespace

void cmp08(RTable& out, Books& books, const RQuery& query) {
    const CompanyInfo& co = books.info;
    const double rate = co.gst_comp_rate;
    out.title = "CMP-08 (Composition)";
    out.subtitle = co.name + "  GSTIN " + co.gstin + "   " + date_text(query.from) + " to " + date_text(query.to) +
                   "   Rate " + qty_text(rate, "") + "%";
    RPart part({"Quarter / Particulars", "Invoices", "Turnover (net of credit notes)", "CGST", "SGST", "Total Tax"},
               {5, 1, 3, 2, 2, 2}, "lrrrrr");

    int32_t start = query.from / 10000 * 10000 + co.fy_from % 10000;
    if (start > query.from) start -= 10000;
    std::string collected;
    int64_t all_docs = 0, all_turnover = 0, all_tax = 0;
    for (int n = 0; n < kMostQuarters; ++n, start = month_start_after(start, 3)) {
        const int32_t end = month_end(month_start_after(start, 2));
        if (query.to < start) break;
        if (end < query.from) continue;
        const int32_t a = std::max(start, query.from), b = std::min(end, query.to);
        std::string sub;
        const auto sales = gst_period_data(books, a, b, {"Sales"}, "Composition", &sub);
        const auto credits = gst_period_data(books, a, b, {"Credit Note"}, "Composition");
        if (sub.empty()) continue;
        if (!collected.empty()) collected += ", ";
        collected += sub;
        int64_t turnover = 0;
        for (const GstVoucher& v : sales) turnover += v.party_amount;
        for (const GstVoucher& v : credits) turnover -= v.party_amount;
        const int64_t docs = static_cast<int64_t>(sales.size() + credits.size());
        const int64_t tax = to_paise(static_cast<double>(turnover) / 100.0 * rate / 100.0);
        const int64_t cgst = tax / 2;
        std::string label = "Quarter " + date_text(start) + " to " + date_text(end);
        if (sub != date_text(a) + " to " + date_text(b)) label += "  (" + sub + ")";
        part.rows.emplace_back(std::vector<std::string>{label, std::to_string(docs), amount(turnover), amount(cgst),
                                                        amount(tax - cgst), amount(tax)},
                               0, true, "daybook:0:" + std::to_string(a) + ":" + std::to_string(b) + ":Sales");
        all_docs += docs;
        all_turnover += turnover;
        all_tax += tax;
    }
    // The total's halves are split from the total tax, not added up from the quarters.
    part.set_total({"Total", std::to_string(all_docs), amount(all_turnover), amount(all_tax / 2),
                    amount(all_tax - all_tax / 2), amount(all_tax)});
    gst_regime_notice(query, out, "Composition", collected);
    out.parts.push_back(std::move(part));
}
