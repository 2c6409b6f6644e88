/*
 * Turns a period's GST vouchers into the GSTR-3B figures and the report built from them, with
 * amounts carried in paise. gstr3b_classify reads the vouchers once and sorts them by base into
 * sales, credit notes, purchases and debit notes. It then nets each pair with gst_add_signed, the
 * notes taking off what the invoices add. gst_set_off works from those figures alone and pays each
 * tax from the credits in a fixed order. gstr3b lays out the report's rows from both results.
 */
#include "gst/gstr3b.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/dates.h"
#include "core/number_text.h"
#include "gst/gst_checks.h"
#include "gst/gst_period_data.h"

namespace {

// The value of the lines at exactly 0 % that are within GST (nil rated, exempt), or of the
// lines outside GST, in paise.
int64_t zero_rate_value(const GstVoucher& v, bool non_gst = false) {
    // Each line counts by its size, so the result is never below zero; the callers give it its
    // sign.
    double sum = 0;
    for (const GstLine& line : v.lines)
        if (line.rate == 0 && line.non_gst == non_gst) sum += std::fabs(line.value);
    return to_paise(sum);
}

// Only the four taxes are kept and the taxable value is dropped, since the ITC lines show no
// value.
ItcSum taxes_of(const GstSum& s) { return ItcSum{s.igst, s.cgst, s.sgst, s.cess}; }

std::string amount(int64_t paise) { return money_text(paise, true); }

}  // namespace

void gst_add_signed(const std::vector<GstVoucher>& vouchers, int sign, GstSum& sum, bool reverse_charge) {
    for (const GstVoucher& v : vouchers) {
        // By this flag a voucher goes into exactly one of the two sums a caller builds from a
        // list: the reverse-charge one or the other.
        if (v.rcm != reverse_charge) continue;
        sum.taxable += sign * v.taxable;
        if (reverse_charge) {
            sum.igst += sign * v.rcm_igst;
            sum.cgst += sign * v.rcm_cgst;
            sum.sgst += sign * v.rcm_sgst;
        } else {
            sum.igst += sign * v.igst;
            sum.cgst += sign * v.cgst;
            sum.sgst += sign * v.sgst;
            sum.cess += sign * v.cess;
        }
    }
}

Gstr3bFigures gstr3b_classify(Books& books, int32_t from, int32_t to, std::vector<GstProblem>* checks) {
    Gstr3bFigures f;
    f.from = from;
    f.to = to;
    std::vector<GstVoucher> sales, credits, purchases, debits;
    // The checks come from this same reading. Every base other than Sales, Credit Note and
    // Purchase lands among the debit notes.
    each_gst_voucher_checked(
        books, from, to, gst_check_bases(),
        [&](const std::string& base, GstVoucher& v) {
            (base == "Sales"         ? sales
             : base == "Credit Note" ? credits
             : base == "Purchase"    ? purchases
                                     : debits)
                .push_back(std::move(v));
        },
        nullptr, checks);

    // Forward charge gives 3.1(a): sales less credit notes. The same lists taken with the
    // reverse-charge flag give the outward reverse-charge line, which is shown but not payable.
    gst_add_signed(sales, 1, f.outward, false);
    gst_add_signed(credits, -1, f.outward, false);
    gst_add_signed(sales, 1, f.outward_rcm, true);
    gst_add_signed(credits, -1, f.outward_rcm, true);
    // Inward reverse charge, 3.1(d), is reverse-charge purchases less debit notes, and its taxes
    // are also the ITC of 4A(3).
    gst_add_signed(purchases, 1, f.inward_rcm, true);
    gst_add_signed(debits, -1, f.inward_rcm, true);
    f.itc_rcm = taxes_of(f.inward_rcm);
    // Other ITC, 4A(5), is forward-charge purchases less debit notes; only its taxes are kept.
    GstSum other;
    gst_add_signed(purchases, 1, other, false);
    gst_add_signed(debits, -1, other, false);
    f.itc_other = taxes_of(other);

    // Only forward-charge vouchers feed 3.1(c) and 3.1(e), the same vouchers that make up outward.
    for (const GstVoucher& v : sales)
        if (!v.rcm) {
            f.nil_exempt += zero_rate_value(v);
            f.non_gst += zero_rate_value(v, true);
        }
    for (const GstVoucher& v : credits)
        if (!v.rcm) {
            f.nil_exempt -= zero_rate_value(v);
            f.non_gst -= zero_rate_value(v, true);
        }
    // Taking the zero-rate values off outward leaves 3.1(a) only the taxed value. A sale with
    // taxable 10,000 and a nil-rated line of 2,000 ends with 8,000 in 3.1(a) and 2,000 in 3.1(c).
    f.outward.taxable -= f.nil_exempt + f.non_gst;

    // Table 3.2 takes inter-state vouchers with no GSTIN, grouped by place of supply. Their value
    // is net of zero-rate and non-GST lines, as in 3.1(a), and credit notes come off the same
    // state.
    auto unregistered = [&f](const std::vector<GstVoucher>& list, int sign) {
        for (const GstVoucher& v : list) {
            if (!v.interstate || !v.gstin.empty()) continue;
            PosSum& p = f.unreg_inter[v.pos_state];
            p.taxable += sign * (v.taxable - zero_rate_value(v) - zero_rate_value(v, true));
            p.igst += sign * v.igst;
        }
    };
    unregistered(sales, 1);
    unregistered(credits, -1);

    // Table 5 counts a composition supplier's purchase in full and any other purchase only for its
    // zero-rate and non-GST lines. The value is split by whether the purchase is inter-state.
    for (const GstVoucher& v : purchases) {
        const int64_t value =
            v.reg_type == "Composition" ? v.taxable : zero_rate_value(v) + zero_rate_value(v, true);
        if (value == 0) continue;
        (v.interstate ? f.exempt_in_inter : f.exempt_in_intra) += value;
    }
    return f;
}

GstSetOff gst_set_off(const Gstr3bFigures& f) {
    enum { kIgst, kCgst, kSgst, kCess };
    GstSetOff s;
    // outward holds forward charge only. net is the total ITC of table 4, which is below zero when
    // debit notes exceed purchases.
    const std::array<int64_t, 4> outward = {f.outward.igst, f.outward.cgst, f.outward.sgst, f.outward.cess};
    const std::array<int64_t, 4> net = {f.itc_rcm.igst + f.itc_other.igst, f.itc_rcm.cgst + f.itc_other.cgst,
                                        f.itc_rcm.sgst + f.itc_other.sgst, f.itc_rcm.cess + f.itc_other.cess};
    s.reverse = {f.inward_rcm.igst, f.inward_rcm.cgst, f.inward_rcm.sgst, f.inward_rcm.cess};
    std::array<int64_t, 4> left{};
    for (int t = 0; t < 4; ++t) {
        // Credit below zero is added to the tax and counts as no credit: IGST of 500 with net IGST
        // credit of -100 gives payable 600 and credit 0. A payable below zero, from credit notes
        // over sales, leaves nothing to pay because left is 0.
        s.payable[t] = outward[t] - std::min<int64_t>(net[t], 0);
        s.credit[t] = std::max<int64_t>(net[t], 0);
        left[t] = std::max<int64_t>(s.payable[t], 0);
        s.carried[t] = s.credit[t];
    }
    // pay moves from one credit to one tax no more than most, the credit's balance or the tax
    // still owed. A limit at or below zero, as a negative shortfall gives, does nothing.
    auto pay = [&](int credit, int tax, int64_t most) {
        const int64_t amount = std::min({s.carried[credit], left[tax], most});
        if (amount <= 0) return;
        s.paid[credit][tax] += amount;
        s.carried[credit] -= amount;
        left[tax] -= amount;
    };
    constexpr int64_t kAll = INT64_MAX;
    // Worked through: tax IGST 100, CGST 300, SGST 300 against credit IGST 500, CGST 100, SGST
    // 250. IGST credit pays IGST 100, then CGST's shortfall of 200 (300 less its own 100) and
    // SGST's of 50. The remaining 150 then goes 100 to CGST and 50 to SGST. SGST credit pays
    // SGST's last 200, leaving CGST 100 and SGST 50 carried and no cash.
    pay(kIgst, kIgst, kAll);
    // After IGST the law leaves the order between CGST and SGST/UTGST to the taxpayer. Ours:
    // first the part of each that its own credit cannot pay (CGST's before SGST/UTGST's), so
    // the least cash is paid, then what remains of CGST, then of SGST/UTGST, so no IGST credit
    // is carried while either has tax left (IGST credit must be used up before the others).
    for (int tax : {kCgst, kSgst}) pay(kIgst, tax, left[tax] - s.carried[tax]);
    for (int tax : {kCgst, kSgst}) pay(kIgst, tax, kAll);
    pay(kCgst, kCgst, kAll);
    pay(kSgst, kSgst, kAll);
    // Cross-head credits pay IGST only after their own tax, and only what IGST credit left unpaid.
    pay(kCgst, kIgst, kAll);
    pay(kSgst, kIgst, kAll);
    pay(kCess, kCess, kAll);
    // Cash is the forward-charge tax that no credit paid, plus the reverse charge, never a
    // negative reverse charge.
    for (int t = 0; t < 4; ++t) s.cash[t] = left[t] + std::max<int64_t>(s.reverse[t], 0);
    return s;
}

void gstr3b(RTable& out, Books& books, const RQuery& query) {
    out.title = "GSTR-3B";
    out.subtitle = books.info.name + "  " + date_text(query.from) + " to " + date_text(query.to);
    std::string parts_text;
    // gst_period_data fills parts_text, which gst_regime_notice puts on the report for the Regular
    // regime.
    gst_period_data(books, query.from, query.to, {}, "Regular", &parts_text);
    gst_regime_notice(query, out, "Regular", parts_text);
    std::vector<GstProblem> checks;
    const Gstr3bFigures f = gstr3b_classify(books, query.from, query.to, &checks);
    // There are six columns, which sum_cells fills in full; itc_cells leaves the taxable column
    // blank.
    RPart part({"Particulars", "Taxable Value", "IGST", "CGST", "SGST", "Cess"}, {5, 2, 2, 2, 2, 1}, "lrrrrr");
    gst_problem_summary(checks, out);

    auto sum_cells = [](const std::string& text, const GstSum& s) {
        return std::vector<std::string>{text, amount(s.taxable), amount(s.igst), amount(s.cgst), amount(s.sgst),
                                        amount(s.cess)};
    };
    auto itc_cells = [](const std::string& text, const ItcSum& s) {
        return std::vector<std::string>{text, "", amount(s.igst), amount(s.cgst), amount(s.sgst), amount(s.cess)};
    };
    // The 3.1(a) row carries "gstr1:0", the key of the GSTR-1 summary report.
    part.rows.emplace_back(
        sum_cells("3.1(a) Outward taxable supplies (other than zero rated, nil rated and exempted)", f.outward), 0, true,
        "gstr1:0");
    part.rows.emplace_back(std::vector<std::string>{"3.1(c) Other outward supplies (nil rated, exempted)",
                                                    amount(f.nil_exempt), "", "", "", ""},
                           0, true);
    part.rows.emplace_back(sum_cells("3.1(d) Inward supplies liable to reverse charge", f.inward_rcm), 0, true);
    // This line appears only when there is such a value. Its cess is blanked because
    // gst_add_signed never adds cess under reverse charge.
    if (f.outward_rcm.taxable != 0) {
        std::vector<std::string> cells = sum_cells(
            "    Outward supplies on reverse charge (tax paid by the buyers - GSTR-1 4B, not payable here)", f.outward_rcm);
        cells[5] = "";
        part.rows.emplace_back(std::move(cells), 1, false);
    }
    part.rows.emplace_back(
        std::vector<std::string>{"3.1(e) Non-GST outward supplies", amount(f.non_gst), "", "", "", ""}, 0, true);
    // Each state gets one indented 3.2 row, in the order f.unreg_inter holds them.
    for (const auto& [state, p] : f.unreg_inter)
        part.rows.emplace_back(std::vector<std::string>{"    3.2 Inter-state to unregistered: " + state, amount(p.taxable),
                                                        amount(p.igst), "", "", ""},
                               1, false);
    part.rows.emplace_back(itc_cells("4A(3) ITC: inward supplies liable to reverse charge", f.itc_rcm), 0, true);
    part.rows.emplace_back(itc_cells("4A(5) ITC: all other ITC (net of debit notes)", f.itc_other), 0, true);
    part.rows.emplace_back(
        std::vector<std::string>{"5 Inward from composition suppliers / exempt / nil  (inter-state | intra-state)",
                                 amount(f.exempt_in_inter) + " | " + amount(f.exempt_in_intra), "", "", "", ""},
        0, true);
    const GstSetOff s = gst_set_off(f);
    auto taxes = [](const std::array<int64_t, 4>& a) { return ItcSum{a[0], a[1], a[2], a[3]}; };
    std::array<int64_t, 4> due{};
    // The payable line adds the reverse charge to the forward-charge payable, which may be below
    // zero.
    for (size_t t = 0; t < 4; ++t) due[t] = s.payable[t] + s.reverse[t];
    part.rows.emplace_back(itc_cells("Tax payable  (3.1(a) + 3.1(d))", taxes(due)), 0, true);
    const char* const credits[4] = {"    Paid through IGST credit", "    Paid through CGST credit",
                                    "    Paid through SGST/UTGST credit", "    Paid through Cess credit"};
    // Each credit gets one indented row, with paid[c] across the four taxes.
    for (size_t c = 0; c < 4; ++c) part.rows.emplace_back(itc_cells(credits[c], taxes(s.paid[c])), 1, false);
    part.rows.emplace_back(itc_cells("Tax to pay in cash  (reverse charge always in cash)", taxes(s.cash)), 0, true);
    part.rows.emplace_back(itc_cells("ITC carried forward", taxes(s.carried)), 0, true);
    out.parts.push_back(std::move(part));
}
