/*
 * Draws FORM GSTR-3B on pages from a period's figures. gstr3b_pdf runs the whole drawing three
 * times. The first pass is upright on a counting page, to learn whether any table was cramped and
 * the paper should turn to landscape. The second counts the pages, and the last draws on the real
 * page with that count in each footer. gstr3b_pages draws the heading, GSTIN and legal name, then
 * passes the running position to form_tables, which adds tables 3.1 to 7 through gstr3b_table. It
 * ends with the closing text, moved to a new page when it would not fit.
 */
#include "gst/gstr3b_form.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/dates.h"
#include "core/indian_states.h"
#include "gst/gstr3b.h"
#include "print/counting_page.h"
#include "print/gstr3b_tables.h"
#include "print/layout_ops.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A form line with no figures filled here: its label followed by count empty cells, so the row has
// as many cells as the table has columns.
std::vector<std::string> blanks(const std::string& first, size_t count) {
    std::vector<std::string> row(count + 1);
    row[0] = first;
    return row;
}

std::vector<std::string> sum_row(const std::string& first, const GstSum& s) {
    return {first, money_or_blank(s.taxable), money_or_blank(s.igst), money_or_blank(s.cgst), money_or_blank(s.sgst),
            money_or_blank(s.cess)};
}

// These tables have no taxable column, so the row is the label and the four taxes only.
std::vector<std::string> itc_row(const std::string& first, const ItcSum& s) {
    return {first, money_or_blank(s.igst), money_or_blank(s.cgst), money_or_blank(s.sgst), money_or_blank(s.cess)};
}

void form_tables(Gstr3bState& s, const Gstr3bFigures& f) {
    const std::vector<std::string> tax_heads = {"Integrated Tax", "Central Tax", "State/UT Tax", "Cess"};
    auto with_first = [&tax_heads](const std::string& first) {
        std::vector<std::string> heads = {first};
        heads.insert(heads.end(), tax_heads.begin(), tax_heads.end());
        return heads;
    };
    // The weights are for a label column and the four tax columns, matching the five headings
    // with_first gives.
    const std::vector<double> tax_weights = {4, 1.6, 1.6, 1.6, 1.2};

    gstr3b_table(s, "3.1 Details of Outward Supplies and inward supplies liable to reverse charge",
                 {"Nature of Supplies", "Total Taxable Value", "Integrated Tax", "Central Tax", "State/UT Tax", "Cess"},
                 {4, 1.6, 1.6, 1.6, 1.6, 1.2},
                 {sum_row("(a) Outward taxable supplies (other than zero rated, nil rated and exempted)", f.outward),
                  blanks("(b) Outward taxable supplies (zero rated)", 5),
                  {"(c) Other Outward supplies (Nil rated, exempted)", money_or_blank(f.nil_exempt), "", "", "", ""},
                  sum_row("(d) Inward supplies (liable to reverse charge)", f.inward_rcm),
                  {"(e) Non-GST outward supplies", money_or_blank(f.non_gst), "", "", "", ""}});

    Rows unreg;
    for (const auto& [state, sum] : f.unreg_inter)
        unreg.push_back({"Supplies made to Unregistered Persons", state_with_code(state), money_or_blank(sum.taxable),
                         money_or_blank(sum.igst)});
    // With no such supplies the line still appears once, blank, as on the form. The composition
    // and UIN lines are never filled here.
    if (unreg.empty()) unreg.push_back(blanks("Supplies made to Unregistered Persons", 3));
    unreg.push_back(blanks("Supplies made to Composition Taxable Persons", 3));
    unreg.push_back(blanks("Supplies made to UIN holders", 3));
    gstr3b_table(s,
                 "3.2 Of the supplies shown in 3.1 (a) above, details of inter-State supplies made to unregistered "
                 "persons, composition taxable persons and UIN holders",
                 {"", "Place of Supply (State/UT)", "Total Taxable Value", "Amount of Integrated Tax"}, {3, 2, 2, 2},
                 unreg);

    // Net ITC 4(C) adds the two filled lines of 4(A) without clamping, so unlike gst_set_off's
    // credit it can show below zero. 4(B) is left blank, so nothing is taken off.
    ItcSum net;
    net.igst = f.itc_rcm.igst + f.itc_other.igst;
    net.cgst = f.itc_rcm.cgst + f.itc_other.cgst;
    net.sgst = f.itc_rcm.sgst + f.itc_other.sgst;
    net.cess = f.itc_rcm.cess + f.itc_other.cess;
    gstr3b_table(s, "4. Eligible ITC", with_first("Details"), tax_weights,
                 {blanks("(A) ITC Available (whether in full or part)", 4), blanks("   (1) Import of goods", 4),
                  blanks("   (2) Import of services", 4),
                  itc_row("   (3) Inward supplies liable to reverse charge (other than 1 & 2 above)", f.itc_rcm),
                  blanks("   (4) Inward supplies from ISD", 4), itc_row("   (5) All other ITC", f.itc_other),
                  blanks("(B) ITC Reversed", 4), blanks("   (1) As per rules 42 & 43 of CGST Rules", 4),
                  blanks("   (2) Others", 4), itc_row("(C) Net ITC Available (A) - (B)", net),
                  blanks("(D) Ineligible ITC", 4), blanks("   (1) As per section 17(5)", 4), blanks("   (2) Others", 4)});

    // Only the first line of table 5 is filled, from the purchases' exempt values split by
    // inter-state.
    gstr3b_table(s, "5. Values of exempt, nil-rated and non-GST inward supplies",
                 {"Nature of supplies", "Inter-State Supplies", "Intra-State Supplies"}, {4, 2, 2},
                 {{"From a supplier under composition scheme, Exempt and Nil rated supply",
                   money_or_blank(f.exempt_in_inter), money_or_blank(f.exempt_in_intra)},
                  blanks("Non GST Supply", 2)});

    gstr3b_table(s, "5.1 Interest & late fee payable", with_first("Description"), tax_weights,
                 {blanks("Interest", 4), blanks("Late Fees", 4)});

    // Paid in the order of the law (gst_set_off): a credit may pay another tax, so each credit
    // has its column; reverse-charge tax is paid in cash only.
    const GstSetOff set_off = gst_set_off(f);
    Rows payment;
    // Heading rows take 7 blanks after the label to fill the table's eight columns.
    payment.push_back(blanks("(A) Other than reverse charge", 7));
    // Each tax is a row and each credit a column, so a row reads paid[c][t] down the credits; the
    // report shows it the other way round.
    for (size_t t = 0; t < 4; ++t) {
        std::vector<std::string> row = {tax_heads[t], money_or_blank(set_off.payable[t])};
        for (size_t c = 0; c < 4; ++c) row.push_back(money_or_blank(set_off.paid[c][t]));
        // cash includes the reverse charge, which 6(B) shows. Taking its non-negative part back
        // off leaves the forward-charge tax paid in cash.
        row.push_back(money_or_blank(set_off.cash[t] - std::max<int64_t>(set_off.reverse[t], 0)));
        row.push_back(money_or_blank(set_off.carried[t]));
        payment.push_back(std::move(row));
    }
    payment.push_back(blanks("(B) Reverse charge", 7));
    // Reverse charge fills no ITC or carried columns. Its cash is the tax itself, nothing when
    // below zero, just as gst_set_off adds it to cash.
    for (size_t t = 0; t < 4; ++t)
        payment.push_back({tax_heads[t], money_or_blank(set_off.reverse[t]), "", "", "", "",
                           money_or_blank(std::max<int64_t>(set_off.reverse[t], 0)), ""});
    gstr3b_table(s, "6. Payment of tax",
                 {"Description", "Tax Payable", "Paid through ITC: Integrated Tax", "Paid through ITC: Central Tax",
                  "Paid through ITC: State/UT Tax", "Paid through ITC: Cess", "Tax paid in cash",
                  "ITC carried forward"},
                 {2.2, 1.5, 1.4, 1.4, 1.4, 1.2, 1.5, 1.5}, payment);

    gstr3b_table(s, "7. TDS/TCS Credit", {"Details", "Integrated Tax", "Central Tax", "State/UT Tax"}, {4, 2, 2, 2},
                 {blanks("TDS", 3), blanks("TCS", 3)});
}

const char* const kVerification =
    "I hereby solemnly affirm and declare that the information given herein above is true and correct to the best of "
    "my knowledge and belief and nothing has been concealed there from.";
const char* const kInstructions[] = {
    "1) Value of Taxable Supplies = Value of invoices + value of Debit Notes - value of credit notes + value of "
    "advances received for which invoices have not been issued in the same month - value of advances adjusted "
    "against invoices",
    "2) Details of advances as well as adjustment of same against invoices to be adjusted and not shown separately",
    "3) Amendment in any details to be adjusted and not shown separately."};

// The verification and the instructions, drawn (or, with draw false, only measured) from y.
double closing_text(Page& page, double x, double y, double w, bool draw) {
    // The same steps run with draw false and with draw true, so the y a measuring pass returns is
    // exactly where the drawing ends.
    if (draw) page.text(x, y, "Verification (by Authorised signatory)", true, 8.6, false);
    y += 12;
    for (const std::string& line : page.wrap_text(kVerification, w, false, 7.8)) {
        if (draw) page.text(x, y, line, false, 7.8, false);
        y += 10;
    }
    // The lines the signatory fills in, as the form has them: place and date on the left,
    // signature, name and designation on the right.
    y += 8;
    const char* const left[] = {"Place :", "Date :"};
    const char* const right[] = {"Signature of Authorised Signatory :", "Name of Authorised Signatory :",
                                 "Designation / Status :"};
    // The loop advances three lines for the three right-hand labels; the left column has only two,
    // so its third line stays empty.
    for (int i = 0; i < 3; ++i) {
        if (draw && i < 2) page.fit_text(x, y, w * 0.4, left[i], false, 7.8, 'l', false);
        if (draw) page.fit_text(x + w * 0.45, y, w * 0.55, right[i], false, 7.8, 'l', false);
        y += 14;
    }
    y += 6;
    if (draw) page.text(x, y, "Instructions:", true, 8, false);
    y += 11;
    // Each instruction wraps to the full width at 9.6 per line, and the y returned lies under the
    // last one.
    for (const char* instruction : kInstructions)
        for (const std::string& line : page.wrap_text(instruction, w, false, 7.6)) {
            if (draw) page.text(x, y, line, false, 7.6, false);
            y += 9.6;
        }
    return y;
}

// The whole form; `pages` is its number of pages for the foot of each (0 while counting). Gives
// whether a table's figures needed more than the page's width.
bool gstr3b_pages(Page& real, Books& books, const Gstr3bFigures& f, int pages) {
    const CompanyInfo& c = books.info;
    const std::string made = "Made by Bexla ERP from the books of " + c.name + "  (" + date_text(f.from) + " to " +
                             date_text(f.to) + ")";
    // FootedPage calls this for each page with its number n; with pages 0, on the counting passes,
    // the number has no total.
    FootedPage page(real, [&](Page& p, int n) {
        const double w = p.width - 80;
        const std::string of = pages > 0 ? " of " + std::to_string(pages) : "";
        const std::string number = "Page " + std::to_string(n) + of;
        // The note over the lines it needs, centred; past one line they keep clear of the page
        // number under it at the right.
        const double side = p.text_width(number, false, 7) + 6;
        CellLines note = p.fit_cell(made, w, false, 7);
        // A note on one line keeps the full width. A note that wraps is refitted into the width
        // less the page number's room on both sides, which may give it more lines.
        const double inset = note.lines.size() > 1 ? side : 0;
        if (inset > 0) note = p.fit_cell(made, w - 2 * inset, false, 7);
        p.draw_cell(40 + inset, p.height - 28, w - 2 * inset, note, false, 'c', true, 8);
        p.fit_text(40, p.height - 18, w, number, false, 7, 'r', false);
    });
    page.begin_page();
    const double W = page.width, H = page.height, R = W - 40, w = W - 80;
    page.fit_text(40, 46, w, "FORM GSTR-3B", true, 12, 'c', false);
    page.fit_text(40, 58, w, "[See rule 61(5)]", false, 8, 'c', false);
    page.fit_text(R - 160, 74, 70, "Year", false, 8.6, 'l', false);
    // f.to is read as a year-month-day number. Dividing by 10000 gives the year, and dividing by
    // 100 then taking mod 100 gives the month, of the period's last day.
    page.fit_text(R - 90, 74, 90, std::to_string(f.to / 10000), true, 8.6, 'l', false);
    page.fit_text(R - 160, 86, 70, "Month", false, 8.6, 'l', false);
    page.fit_text(R - 90, 86, 90, month_name(f.to / 100 % 100), true, 8.6, 'l', false);
    page.text(40, 104, "1.   GSTIN", false, 8.6, false);
    page.text(180, 104, c.gstin, true, 8.6, false);
    page.text(40, 117, "2.   Legal name of the registered person", false, 8.6, false);
    // The name over the lines the room beside its label needs; the tables start under it.
    const CellLines legal = page.fit_cell(company_print_name(books), R - 240, true, 8.6);
    page.draw_cell(239, 117, R - 240, legal, true, 'l', false, 11);

    // Each legal-name line past the first pushes the tables down 11. The max with 1 keeps a name
    // fitted to no lines from taking the size_t below zero.
    Gstr3bState s{page, 137 + 11 * static_cast<double>(std::max<size_t>(legal.lines.size(), 1) - 1), 40, R, w};
    form_tables(s, f);
    // The whole closing text must end above the footer line, not only begin above H - 120.
    if (s.y > H - 120 || closing_text(page, 40, s.y, w, false) > H - 40) {
        // The closing text then goes alone at the top of a fresh page.
        page.end_page();
        page.begin_page();
        s.y = 50;
    }
    closing_text(page, 40, s.y, w, true);
    page.end_page();
    // cramped is what gstr3b_pdf reads to choose landscape.
    return s.cramped;
}

}  // namespace

void gstr3b_pdf(Page& page, Books& books, const Gstr3bFigures& f) {
    page.paper_size(books, false);
    // Paper too narrow upright for a table's figures (the payment of tax in crores on A5) turns
    // to landscape, unless the printer fixed it.
    if (CountingPage upright(page); gstr3b_pages(upright, books, f, 0) && !page.size_fixed && page.width < page.height)
        std::swap(page.width, page.height);
    // The pages are counted on the paper as now turned, so the real pass's footers carry the right
    // total.
    CountingPage counting(page);
    gstr3b_pages(counting, books, f, 0);
    // The real pass differs from the counting pass only in the page count, so it lays out the same
    // pages.
    gstr3b_pages(page, books, f, counting.pages);
}
