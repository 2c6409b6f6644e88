#include "print/voucher_page.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/stock_journal_lines.h"
#include "core/text_fold.h"
#include "core/voucher.h"
#include "print/amount_words.h"
#include "print/company_block.h"
#include "print/layout_ops.h"
#include "print/page_flow.h"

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

// The room a cell's lines take down the page: `first` for the line the row starts with, `step`
// for each line under it.
double cell_height(const CellLines& cell, double first, double step) {
    return first + step * static_cast<double>(std::max<size_t>(cell.lines.size(), 1) - 1);
}

// A stock line's particulars over the lines their cell needs: the item's name, and its quantity
// with the mark of its side beside the name's last line where they fit, else under it.
CellLines stock_particulars(Page& page, const std::string& name, const std::string& quantity, double width,
                            double size) {
    CellLines cell = page.fit_cell(name, width, false, size);
    if (!cell.lines.empty() && page.text_width(cell.lines.back() + "   " + quantity, false, cell.size) <= width - 2) {
        cell.lines.back() += "   " + quantity;
        return cell;
    }
    for (std::string& line : page.wrap_cell(quantity, width, false, cell.size)) cell.lines.push_back(std::move(line));
    return cell;
}

// The company's lines from baseline y, each over the lines its width needs (the name bold at
// `name_size`, the others regular at 7.8), aligned as given; gives the y under the last.
double company_lines(Page& page, Books& books, double x, double y, double width, char align, double name_size,
                     double name_step) {
    for (const PrintLine& line : company_block(books)) {
        const double step = line.bold ? name_step : 9.6;
        const CellLines cell = page.fit_cell(line.text, width, line.bold, line.bold ? name_size : 7.8);
        page.draw_cell(x, y, width, cell, line.bold, align, false, step);
        y += step * static_cast<double>(cell.lines.size());
    }
    return y;
}

// A long voucher goes on over further pages: a page that breaks is framed, carries its sums
// forward and is marked "continued to page n"; the next starts with the title, the voucher's
// number and date (a loose page must still say whose lines it holds), the heads and the sums
// brought forward.
PageFlow voucher_flow(Page& page, const std::string& title, const std::string& number_and_date, double frame_top,
                      const std::function<double()>& heads, const std::function<void(double y, const char*)>& carry) {
    PageFlow flow{page};
    flow.close = [=](PageFlow& f) {
        Page& pg = f.page;
        const double n = pg.width - 60;
        carry(f.y + 2, "Carried Forward");
        page_box(pg, frame_top, n, pg.height - 50 - frame_top);
        pg.fit_text(30, pg.height - 40, n, "continued to page " + std::to_string(f.page_no + 1), false, 7.5, 'r',
                    true);
    };
    flow.open = [=](PageFlow& f) {
        Page& pg = f.page;
        pg.fit_text(30, 34, pg.width - 60,
                    title + " (page " + std::to_string(f.page_no) + ")   " + number_and_date, true, 11, 'c', false);
        f.y = heads();
        carry(f.y, "Brought Forward");
        f.y += 14;
    };
    return flow;
}

// "On Account of :" and the narration wrapped to the width, in italic lines 10 points apart;
// gives the y after the last line.
double narration_lines(PageFlow& flow, const std::string& narration, double head_y, double y, double width) {
    Page& page = flow.page;
    page.text(36, head_y, "On Account of :", false, 7.6, false);
    flow.y = y;
    for (const std::string& text : page.wrap_cell(narration, width, false, 8.4)) {
        flow.need(10);
        page.fit_text(55, flow.y, width, text, false, 8.4, 'l', true);
        flow.y += 10;
    }
    return flow.y;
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
    // The title over the lines it needs; the blocks under it move down by the lines it adds.
    const CellLines title_cell = page.fit_cell(title, N, true, 12);
    page.draw_cell(30, 34, N, title_cell, true, 'c', false, 13);
    const double drop = cell_height(title_cell, 0, 13);
    // The company's lines keep clear of the number and date at R - 150.
    double l = company_lines(page, books, 34, 54 + drop, std::min(0.6 * N, R - 150 - 6 - 34), 'l', 9, 11);
    page.fit_figure(R - 151, 56 + drop, 152, "No. : " + shown_number(v), true, 8.6, 'l', false);
    page.fit_figure(R - 151, 68 + drop, 152, "Dated : " + date_text(v.date), true, 8.6, 'l', false);
    l = std::max(l, 68 + drop + 9.6);
    auto heads = [&page, R](double at) {
        page.line(30, at, R, at, 0.5);
        page.text(36, at + 12, "Particulars", true, 8.4, false);
        page.fit_text(R - 200, at + 12, 96, "Debit", true, 8.4, 'r', false);
        page.fit_text(R - 100, at + 12, 96, "Credit", true, 8.4, 'r', false);
        page.line(30, at + 17, R, at + 17, 0.5);
        return at + 30;
    };
    l += 2;
    int64_t debit = 0, credit = 0;
    auto carry = [&](double at, const char* caption) {
        page.text(56, at, caption, true, 8.6, false);
        page.fit_figure(R - 200, at, 96, money_text(debit, true), true, 8.6, 'r', false);
        page.fit_figure(R - 100, at, 96, money_text(credit, true), true, 8.6, 'r', false);
    };
    PageFlow flow = voucher_flow(page, title, number_and_date(v), 42, [&heads] { return heads(46); }, carry);
    // Lines stop 160 points above the page's bottom: the room of the totals, words and signatures.
    flow.foot = H - 148;
    flow.y = heads(l);
    flow.body_top = flow.y;
    double& P = flow.y;
    // Names and stock lines go over the lines the Particulars column needs, each line 10 under
    // the one before; the row after them 12 under the last.
    const double name_w = N - 240;
    for (const LedgerEntry& e : v.entries) {
        const CellLines name = page.fit_cell(ledger_name(books, e.ledger), name_w, true, 9);
        flow.need(cell_height(name, 12, 10));
        const bool dr = e.amount > 0;
        page.text(36, P, dr ? (by_to ? "By " : "Dr ") : (by_to ? "To " : "Cr "), false, 7.6, false);
        page.draw_cell(56, P, name_w, name, true, 'l', false, 10);
        if (dr) {
            page.fit_figure(R - 200, P, 96, money_text(e.amount, true), false, 8.6, 'r', false);
            debit += e.amount;
        } else {
            page.fit_figure(R - 100, P, 96, money_text(-e.amount, true), false, 8.6, 'r', false);
            credit -= e.amount;
        }
        P += cell_height(name, 12, 10);
        for (const BillAlloc& b : e.bills) {
            const CellLines bill = page.fit_cell(bill_text(b), N - 260, false, 7.4);
            flow.need(cell_height(bill, 10, 9));
            page.draw_cell(70, P, N - 260, bill, false, 'l', true, 9);
            P += cell_height(bill, 10, 9);
        }
    }
    for (const InvLine* at : lines_in_reading_order(v.inv)) {
        const InvLine& line = *at;
        const StockItem* item = books.item_by_id(line.item);
        const std::string quantity =
            grouped_qty_text(line.qty, books.item_unit_symbol(line.item)) + stock_role_mark(line.role);
        const CellLines text = stock_particulars(page, item ? item->name : std::string(), quantity, name_w, 8.6);
        flow.need(cell_height(text, 12, 10));
        page.draw_cell(56, P, name_w, text, false, 'l', false, 10);
        page.fit_figure(R - 100, P, 96, money_text(line.amount, true), false, 8.6, 'r', false);
        P += cell_height(text, 12, 10);
    }
    if (!v.narration.empty()) {
        flow.need(27);
        P = narration_lines(flow, v.narration, P + 6, P + 17, N - 250);
    }
    P += 10;
    // The totals, words and signatures need about 90 points below the last line, and more for
    // words over more than three lines.
    const std::vector<std::string> words = page.wrap_text(inr_words(debit), R - 6 - 36, true, 8.6);
    const double more = 10.5 * static_cast<double>(std::max<size_t>(words.size(), 3) - 3);
    flow.foot = H - 60;
    flow.need(90 + more);
    double rule = P - 9;
    if (flow.page_no == 1 && P < 272) {
        rule = 263;
        P = 272;
    }
    page.line(R - 210, rule, R, rule, 0.6);
    page.fit_figure(R - 200, P + 2, 96, money_text(debit, true), true, 9, 'r', false);
    page.fit_figure(R - 100, P + 2, 96, money_text(credit, true), true, 9, 'r', false);
    page.text(36, P + 14, "Amount (in words) :", false, 7.6, false);
    // The words over the lines the frame's width needs; the signatures stand below the last.
    for (size_t i = 0; i < words.size(); ++i)
        page.text(36, P + 25 + 10.5 * static_cast<double>(i), words[i], true, 8.6, false);
    const double S = P + 75 + more;
    page.text(36, S, "Receiver's Signature", false, 7.8, false);
    page.fit_text(30, S, N - 6, "Authorised Signatory", false, 7.8, 'r', false);
    page_box(page, 42, N, S + 10 - 42);
}

void cash_layout(Page& page, Books& books, const Voucher& v, const VoucherType& type) {
    const double W = page.width, H = page.height, R = W - 30, N = W - 60;
    const std::string title = title_of(v, &type);
    // The company's lines and the title, centred, each over the lines the width needs.
    const double h = company_lines(page, books, 30, 34, N, 'c', 11, 13);
    const CellLines title_cell = page.fit_cell(title, N, true, 11);
    page.draw_cell(30, h + 6, N, title_cell, true, 'c', false, 13);
    const double P = h + 22 + cell_height(title_cell, 0, 13);
    page.text(36, P, "No. : ", false, 8.4, false);
    page.fit_figure(63, P, R - 160 - 63 - 4, shown_number(v), true, 8.6, 'l', false);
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
    int64_t total = 0;
    auto carry = [&](double at, const char* caption) {
        page.text(56, at, caption, true, 8.6, false);
        page.fit_figure(R - 110, at, 104, money_text(total, true), true, 8.8, 'r', false);
    };
    PageFlow flow = voucher_flow(page, title, number_and_date(v), 22, [&heads] { return heads(46); }, carry);
    // Lines stop 200 points above the page's bottom: the room of the total, words and signatures.
    flow.foot = H - 188;
    flow.y = P + 51;
    flow.body_top = flow.y;
    // A ledger's name over the lines its room needs, each 10 under the one before.
    const double name_w = W - 210;
    auto name_of = [&](const LedgerEntry* e) { return page.fit_cell(ledger_name(books, e->ledger), name_w, true, 9); };
    for (const LedgerEntry* e : account) {
        const CellLines name = name_of(e);
        flow.need(cell_height(name, 12, 10));
        page.draw_cell(56, flow.y, name_w, name, true, 'l', false, 10);
        page.fit_figure(R - 110, flow.y, 104, money_text(std::llabs(e->amount), true), false, 8.8, 'r', false);
        total += std::llabs(e->amount);
        flow.y += cell_height(name, 12, 10);
        for (const BillAlloc& b : e->bills) {
            const CellLines bill = page.fit_cell(bill_text(b), W - 230, false, 7.4);
            flow.need(cell_height(bill, 10, 9));
            page.draw_cell(70, flow.y, W - 230, bill, false, 'l', true, 9);
            flow.y += cell_height(bill, 10, 9);
        }
    }
    flow.need(28);
    page.text(36, flow.y + 4, "Through :", false, 7.6, false);
    flow.y += 16;
    for (const LedgerEntry* e : through) {
        const CellLines name = name_of(e);
        flow.need(cell_height(name, 12, 10));
        page.draw_cell(56, flow.y, name_w, name, true, 'l', false, 10);
        flow.y += cell_height(name, 12, 10);
    }
    double U = flow.y;
    if (!trim(v.narration).empty()) {
        flow.need(26);
        U = narration_lines(flow, v.narration, flow.y + 4, flow.y + 16, W - 210);
    }
    flow.y = U;
    // The words beside the total, over the lines their room needs.
    const std::vector<std::string> words = page.wrap_text(inr_words(total), R - 116 - 56, true, 8.6);
    const double more = 10.5 * static_cast<double>(std::max<size_t>(words.size(), 1) - 1);
    flow.foot = H - 60;
    flow.need(70 + more);
    U = flow.y;
    page.text(36, U + 6, "Amount (in words) :", false, 7.6, false);
    const double A = U + 18;
    for (size_t i = 0; i < words.size(); ++i) page.text(56, A + 10.5 * static_cast<double>(i), words[i], true, 8.6, false);
    page.line(R - 110, A - 10, R, A - 10, 0.5);
    page.fit_figure(R - 110, A, 104, "\u20B9 " + money_text(total, true), true, 9.4, 'r', false);
    page.line(30, A + more + 5, R, A + more + 5, 0.6);
    const double S2 = A + more + 49;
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
