/*
 * Builds the CMP-08 table from quarters of the financial year. It steps through up to eight
 * quarters that begin on the company's year start, clips each to the query, and reads only its
 * Composition dates through gst_period_data. The composition tax comes from sales net of credit
 * notes at the company rate. Reverse-charge purchases net of debit notes add their own tax. Each
 * quarter gets a payable row, with outward and inward detail rows only when reverse-charge
 * documents exist. Quarter sums add into one running total for the Total row, and the Composition
 * stretches met are joined for gst_regime_notice.
 */
#include "gst/cmp08_report.h"

#include <algorithm>

#include "core/dates.h"
#include "core/number_text.h"
#include "gst/gst_period_data.h"

namespace {

// At most two years of quarters are listed; a longer query stops after the eighth.
constexpr int kMostQuarters = 8;

// The first day of the month `months` after the date's month.
int32_t month_start_after(int32_t date, int months) {
    // Months only move forward, wrapping the year. 20241101 plus 2 gives month 13, which becomes
    // 20250101; 20240115 plus 3 gives 20240401.
    int y = date / 10000, m = date / 100 % 100 + months;
    while (m > 12) {
        m -= 12;
        ++y;
    }
    return y * 10000 + m * 100 + 1;
}

// money_text's second argument is the one payable_cells calls blank_zero; here it is always set,
// so zero amounts show blank.
std::string amount(int64_t paise) { return money_text(paise, true); }

// Tax payable of a quarter or of the whole period: the composition tax on the turnover, split
// in halves, and the tax on inward supplies under reverse charge, at the supplies' own rates.
struct Cmp08Sums {
    // Amounts are in paise, and docs counts sales and credit notes together.
    int64_t docs = 0, turnover = 0, tax = 0;
    int64_t rcm_docs = 0, rcm_value = 0;
    int64_t rcm_igst = 0, rcm_cgst = 0, rcm_sgst = 0;
};

std::vector<std::string> outward_cells(const std::string& label, int64_t docs, int64_t turnover, int64_t tax) {
    // CGST takes the truncated half and SGST the rest. A tax of 101 paise splits 50 and 51; -101
    // splits -50 and -51.
    const int64_t cgst = tax / 2;
    return {label, int_text(docs), amount(turnover), "", amount(cgst), amount(tax - cgst), amount(tax)};
}

std::vector<std::string> inward_cells(const std::string& label, const Cmp08Sums& s) {
    return {label,
            int_text(s.rcm_docs),
            amount(s.rcm_value),
            amount(s.rcm_igst),
            amount(s.rcm_cgst),
            amount(s.rcm_sgst),
            amount(s.rcm_igst + s.rcm_cgst + s.rcm_sgst)};
}

// Both rows together: what the statement pays. The halves of the composition tax are split
// from its total, not added up from parts. Figures of zero are blank, but a total over no
// document at all reads 0.00, as its count reads 0.
std::vector<std::string> payable_cells(const std::string& label, const Cmp08Sums& s, bool total = false) {
    const int64_t cgst = s.tax / 2;
    // Quarter rows always blank their zeros. Only the Total row over no document at all shows
    // 0.00.
    const bool blank_zero = !total || s.docs + s.rcm_docs != 0;
    auto figure = [blank_zero](int64_t paise) { return money_text(paise, blank_zero); };
    return {label,
            int_text(s.docs + s.rcm_docs),
            figure(s.turnover),
            figure(s.rcm_igst),
            figure(cgst + s.rcm_cgst),
            figure(s.tax - cgst + s.rcm_sgst),
            figure(s.tax + s.rcm_igst + s.rcm_cgst + s.rcm_sgst)};
}

constexpr const char* kOutwardRow = "    1 Outward supplies (including exempt supplies)";
constexpr const char* kInwardRow = "    2 Inward supplies liable to reverse charge";

}  // namespace

void cmp08(RTable& out, Books& books, const RQuery& query) {
    const CompanyInfo& co = books.info;
    const double rate = co.gst_comp_rate;
    out.title = "CMP-08 (Composition)";
    out.subtitle = co.name + "  GSTIN " + co.gstin + "   " + date_text(query.from) + " to " + date_text(query.to) +
                   "   Rate " + qty_text(rate, "") + "%";
    RPart part({"Quarter / Particulars", "Invoices", "Turnover (net of credit notes)", "IGST", "CGST", "SGST",
                "Total Tax"},
               {5, 1, 3, 2, 2, 2, 2}, "lrrrrrr");

    // The year start falling on or before query.from. With fy_from 20230401, a from of 20240515
    // gives 20240401, and a from of 20240215 gives 20240401, which is after from, so it steps back
    // to 20230401.
    int32_t start = query.from / 10000 * 10000 + co.fy_from % 10000;
    if (start > query.from) start -= 10000;
    std::string collected;
    Cmp08Sums all;
    for (int n = 0; n < kMostQuarters; ++n, start = month_start_after(start, 3)) {
        // The last day of the quarter's third month, by month_end; a start of 20240401 ends at
        // month_end(20240601).
        const int32_t end = month_end(month_start_after(start, 2));
        // Quarters lying wholly after the query end the loop; those wholly before it are skipped.
        if (query.to < start) break;
        if (end < query.from) continue;
        const int32_t a = std::max(start, query.from), b = std::min(end, query.to);
        std::string sub;
        const auto sales = gst_period_data(books, a, b, {"Sales"}, "Composition", &sub);
        const auto credits = gst_period_data(books, a, b, {"Credit Note"}, "Composition");
        // The Sales call fills sub with the quarter's Composition dates. Left empty, the quarter
        // had none, and both readings are dropped.
        if (sub.empty()) continue;
        if (!collected.empty()) collected += ", ";
        collected += sub;
        Cmp08Sums q;
        for (const GstVoucher& v : sales) q.turnover += v.party_amount;
        for (const GstVoucher& v : credits) q.turnover -= v.party_amount;
        q.docs = static_cast<int64_t>(sales.size() + credits.size());
        // Paise become rupees, times rate percent, then back to paise. A turnover of 10,000,000
        // paise at 1% gives 100,000 paise. Net credits give a negative tax.
        q.tax = to_paise(static_cast<double>(q.turnover) / 100.0 * rate / 100.0);
        // Inward supplies under reverse charge: the company pays their tax at the supplies' rates.
        for (const auto& [list_base, sign] : {std::pair<const char*, int>{"Purchase", 1}, {"Debit Note", -1}})
            for (const GstVoucher& v : gst_period_data(books, a, b, {list_base}, "Composition")) {
                // Only reverse-charge vouchers count. Debit notes carry sign -1, so they reduce
                // value and tax, yet each still adds one to rcm_docs.
                if (!v.rcm) continue;
                ++q.rcm_docs;
                q.rcm_value += sign * v.taxable;
                q.rcm_igst += sign * v.rcm_igst;
                q.rcm_cgst += sign * v.rcm_cgst;
                q.rcm_sgst += sign * v.rcm_sgst;
            }
        std::string label = "Quarter " + date_text(start) + " to " + date_text(end);
        // When Composition covers only part of the clipped range, the label names the dates it
        // covers.
        if (sub != date_text(a) + " to " + date_text(b)) label += "  (" + sub + ")";
        // The clipped range goes into each row's daybook link, for example
        // "daybook:0:20240401:20240630:Sales".
        const std::string range = std::to_string(a) + ":" + std::to_string(b);
        part.rows.emplace_back(payable_cells(label, q), 0, true, "daybook:0:" + range + ":Sales");
        if (q.rcm_docs != 0) {
            part.rows.emplace_back(outward_cells(kOutwardRow, q.docs, q.turnover, q.tax), 1, false,
                                   "daybook:0:" + range + ":Sales");
            part.rows.emplace_back(inward_cells(kInwardRow, q), 1, false, "daybook:0:" + range + ":Purchase");
        }
        // Components add up unsplit, so the Total's CGST/SGST halves are split from the whole tax
        // and may differ by a paisa from the sum of the quarters' halves.
        all.docs += q.docs;
        all.turnover += q.turnover;
        all.tax += q.tax;
        all.rcm_docs += q.rcm_docs;
        all.rcm_value += q.rcm_value;
        all.rcm_igst += q.rcm_igst;
        all.rcm_cgst += q.rcm_cgst;
        all.rcm_sgst += q.rcm_sgst;
    }
    // total=true lets a period with no document show 0.00 instead of blanks.
    part.set_total(payable_cells("Total", all, true));
    gst_regime_notice(query, out, "Composition", collected);
    out.parts.push_back(std::move(part));
}
