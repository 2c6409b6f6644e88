#include "print/voucher_page.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "core/voucher.h"
#include "print/amount_words.h"
#include "print/company_block.h"
#include "print/layout_ops.h"

namespace {

std::string ledger_name(Books& books, int64_t id) {
    const Ledger* l = books.ledger_by_id(id);
    return l ? l->name : "";
}

std::string bill_text(const BillAlloc& b) {
    std::string text = b.kind;
    if (!b.name.empty()) text += "  " + b.name;
    return text + "   " + money_text(std::llabs(b.amount), true);
}

// Moves a long voucher onto further pages: when a line would pass the limit, the page is
// framed, marked "continued to page n", and the next page starts with the title, the
// voucher's number and date (a loose page must still say whose lines it holds) and the heads.
struct PageFlow {
    Page& page;
    std::string title;
    std::string number_and_date;
    double frame_top;
    double limit;
    std::function<double()> heads;  // draws the column heads on a new page, gives the first line's y
    int number = 1;

    void need(double& y) {
        if (y <= limit) return;
        const double n = page.width - 60;
        page_box(page, frame_top, n, page.height - 50 - frame_top);
        page.fit_text(30, page.height - 40, n, "continued to page " + std::to_string(number + 1), false, 7.5, 'r',
                      true);
        page.end_page();
        page.begin_page();
        ++number;
        page.fit_text(30, 34, n, title + " (page " + std::to_string(number) + ")   " + number_and_date, true, 11, 'c',
                      false);
        y = heads();
    }
};

// "On Account of :" and the narration wrapped to the width, in italic lines 10 points apart;
// gives the y after the last line.
double narration_lines(PageFlow& flow, const std::string& narration, double head_y, double y, double width) {
    Page& page = flow.page;
    page.text(36, head_y, "On Account of :", false, 7.6, false);
    for (const std::string& text : page.wrap_text(narration, width, false, 8.4)) {
        flow.need(y);
        page.text(56, y, text, false, 8.4, true);
        y += 10;
    }
    return y;
}

std::string title_of(const Voucher& v, const VoucherType* type) {
    return (type ? type->name : std::string()) + " Voucher" + (v.cancelled ? " (Cancelled)" : "");
}

std::string shown_number(const Voucher& v) { return v.number.empty() ? std::string("-") : v.number; }

std::string number_and_date(const Voucher& v) { return "No. : " + shown_number(v) + "   Dated : " + date_text(v.date); }

void journal_layout(Page& page, Books& books, const Voucher& v, const VoucherType* type) {
    const double W = page.width, H = page.height, R = W - 30, N = W - 60;
    const bool by_to = books.meta("f_toby", "0") == "1";
    const std::string title = title_of(v, type);
    page.fit_text(30, 34, N, title, true, 12, 'c', false);
    double l = 54;
    for (const PrintLine& line : company_block(books)) {
        page.fit_text(34, l, 0.6 * N, line.text, line.bold, line.bold ? 9 : 7.8, 'l', false);
        l += line.bold ? 11 : 9.6;
    }
    page.text(R - 150, 56, "No. : " + shown_number(v), true, 8.6, false);
    page.text(R - 150, 68, "Dated : " + date_text(v.date), true, 8.6, false);
    auto heads = [&page, R](double at) {
        page.line(30, at, R, at, 0.5);
        page.text(36, at + 12, "Particulars", true, 8.4, false);
        page.fit_text(R - 200, at + 12, 96, "Debit", true, 8.4, 'r', false);
        page.fit_text(R - 100, at + 12, 96, "Credit", true, 8.4, 'r', false);
        page.line(30, at + 17, R, at + 17, 0.5);
        return at + 30;
    };
    l += 2;
    double P = heads(l);
    PageFlow flow{page, title, number_and_date(v), 42, H - 160, [&heads] { return heads(46); }};
    int64_t debit = 0, credit = 0;
    for (const LedgerEntry& e : v.entries) {
        flow.need(P);
        const bool dr = e.amount > 0;
        page.text(36, P, dr ? (by_to ? "By " : "Dr ") : (by_to ? "To " : "Cr "), false, 7.6, false);
        page.fit_text(56, P, N - 240, ledger_name(books, e.ledger), true, 9, 'l', false);
        if (dr) {
            page.fit_figure(R - 200, P, 96, money_text(e.amount, true), false, 8.6, 'r', false);
            debit += e.amount;
        } else {
            page.fit_figure(R - 100, P, 96, money_text(-e.amount, true), false, 8.6, 'r', false);
            credit -= e.amount;
        }
        P += 12;
        for (const BillAlloc& b : e.bills) {
            flow.need(P);
            page.fit_text(70, P, N - 260, bill_text(b), false, 7.4, 'l', true);
            P += 10;
        }
    }
    for (const InvLine& line : v.inv) {
        flow.need(P);
        const StockItem* item = books.item_by_id(line.item);
        std::string text = (item ? item->name : std::string()) + "   " +
                           grouped_qty_text(line.qty, books.item_unit_symbol(line.item));
        if (line.role == 1) text += "  (consumed)";
        if (line.role == 2) text += "  (produced)";
        page.fit_text(56, P, N - 240, text, false, 8.6, 'l', false);
        page.fit_figure(R - 100, P, 96, money_text(line.amount, true), false, 8.6, 'r', false);
        P += 12;
    }
    if (!v.narration.empty()) {
        flow.need(P);
        P = narration_lines(flow, v.narration, P + 6, P + 17, N - 250);
    }
    P += 10;
    // The totals, words and signatures need about 90 points below the last line.
    double room = P + 90;
    if (room > H - 60) {
        flow.limit = H - 150;
        flow.need(P);
    }
    double rule = P - 9;
    if (flow.number == 1 && P < 272) {
        rule = 263;
        P = 272;
    }
    page.line(R - 210, rule, R, rule, 0.6);
    page.fit_figure(R - 200, P + 2, 96, money_text(debit, true), true, 9, 'r', false);
    page.fit_figure(R - 100, P + 2, 96, money_text(credit, true), true, 9, 'r', false);
    page.text(36, P + 14, "Amount (in words) :", false, 7.6, false);
    page.text(36, P + 25, inr_words(debit), true, 8.6, false);
    const double S = P + 75;
    page.text(36, S, "Receiver's Signature", false, 7.8, false);
    page.fit_text(30, S, N - 6, "Authorised Signatory", false, 7.8, 'r', false);
    page_box(page, 42, N, S + 10 - 42);
}

void cash_layout(Page& page, Books& books, const Voucher& v, const VoucherType& type) {
    const double W = page.width, H = page.height, R = W - 30, N = W - 60;
    const std::string title = title_of(v, &type);
    double h = 34;
    for (const PrintLine& line : company_block(books)) {
        page.fit_text(30, h, N, line.text, line.bold, line.bold ? 11 : 7.8, 'c', false);
        h += line.bold ? 13 : 9.6;
    }
    page.fit_text(30, h + 6, N, title, true, 11, 'c', false);
    const double P = h + 22;
    page.text(36, P, "No. : ", false, 8.4, false);
    page.text(64, P, shown_number(v), true, 8.6, false);
    page.fit_text(R - 160, P, 154, "Dated : " + date_text(v.date), true, 8.6, 'r', false);
    auto heads = [&page, R](double at) {
        page.line(30, at, R, at, 0.6);
        page.text(36, at + 12, "Particulars", true, 8.6, false);
        page.fit_text(R - 110, at + 12, 104, "Amount", true, 8.6, 'r', false);
        page.line(30, at + 17, R, at + 17, 0.6);
        return at + 31;
    };
    heads(P + 8);
    const bool receipt = type.base == "Receipt";
    std::vector<const LedgerEntry*> account, through;
    for (const LedgerEntry& e : v.entries) {
        const bool negative = e.amount < 0;
        (negative == receipt ? account : through).push_back(&e);
    }
    page.text(36, P + 39, "Account :", false, 7.6, false);
    double S = P + 51;
    PageFlow flow{page, title, number_and_date(v), 22, H - 200, [&heads] { return heads(46); }};
    int64_t total = 0;
    for (const LedgerEntry* e : account) {
        flow.need(S);
        page.fit_text(56, S, W - 210, ledger_name(books, e->ledger), true, 9, 'l', false);
        page.fit_figure(R - 110, S, 104, money_text(std::llabs(e->amount), true), false, 8.8, 'r', false);
        total += std::llabs(e->amount);
        S += 12;
        for (const BillAlloc& b : e->bills) {
            flow.need(S);
            page.fit_text(70, S, W - 230, bill_text(b), false, 7.4, 'l', true);
            S += 10;
        }
    }
    flow.need(S);
    page.text(36, S + 4, "Through :", false, 7.6, false);
    double U = S + 16;
    for (const LedgerEntry* e : through) {
        flow.need(U);
        page.fit_text(56, U, W - 210, ledger_name(books, e->ledger), true, 9, 'l', false);
        U += 12;
    }
    if (!trim(v.narration).empty()) {
        flow.need(U);
        U = narration_lines(flow, v.narration, U + 4, U + 16, W - 210);
    }
    if (U + 70 > H - 60) {
        flow.limit = H - 130;
        flow.need(U);
    }
    page.text(36, U + 6, "Amount (in words) :", false, 7.6, false);
    const double A = U + 18;
    page.text(56, A, inr_words(total), true, 8.6, false);
    page.line(R - 110, A - 10, R, A - 10, 0.5);
    page.fit_figure(R - 110, A, 104, "\u20B9 " + money_text(total, true), true, 9.4, 'r', false);
    page.line(30, A + 5, R, A + 5, 0.6);
    const double S2 = A + 49;
    if (receipt) page.text(36, S2, "Received by :", false, 7.8, false);
    if (type.base == "Payment") page.text(36, S2, "Receiver's Signature :", false, 7.8, false);
    page.fit_text(30, S2, N - 6, "Authorised Signatory", false, 7.8, 'r', false);
    page_box(page, 22, N, S2 + 10 - 22);
}

}  // namespace

void voucher_page(Page& page, Books& books, const Voucher& voucher, const VoucherType* type) {
    if (type && (type->base == "Payment" || type->base == "Receipt" || type->base == "Contra"))
        cash_layout(page, books, voucher, *type);
    else
        journal_layout(page, books, voucher, type);
}
