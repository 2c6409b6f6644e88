#include "print/ledger_account.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/books.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/ledger_line_reads.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "core/voucher.h"
#include "print/layout_ops.h"
#include "print/print_settings.h"

namespace {

struct ItemLine {
    std::string name, middle, amount;
};

struct LedgerDrawing {
    Page& page;
    Books& books;
    const Ledger& ledger;
    int32_t from, to;
    bool details = true, items = true, narr = false, address = true, page_no = true;
    int pages = 0;
    double y = 0;

    // The widths of the Debit and Credit columns and of the Vch No. column: a tenth and 0.12 of
    // the text width, or what the widest amount and number need (fit_columns).
    double amount_w = 0, number_w = 0;
    // Where "To"/"By" and the particulars start: after the widest date, so they never touch it.
    double side_x = 86, part_x = 100;
    // What each side adds up to so far, opening included: carried to the next page.
    int64_t debit = 0, credit = 0;

    double N() const { return page.width - 60; }
    double R() const { return page.width - 30; }
    double credit_x() const { return R() - amount_w; }
    double debit_x() const { return credit_x() - amount_w; }
    double no_x() const { return debit_x() - number_w; }
    double type_x() const { return no_x() - 0.12 * N(); }

    void debit_cell(const std::string& text, bool bold, double size) {
        page.fit_figure(debit_x(), y, credit_x() - 4 - debit_x(), text, bold, size, 'r', false);
    }
    void credit_cell(const std::string& text, bool bold, double size) {
        page.fit_figure(credit_x(), y, R() - credit_x(), text, bold, size, 'r', false);
    }

    // Amounts and voucher numbers print whole: their columns widen for the largest amount (the
    // totals row, bold 8.8) and the widest number, taking the room from the particulars, which
    // keep at least a fifth of the text width; past that the figures are drawn smaller.
    void fit_columns(const std::vector<std::string>& numbers, int64_t largest) {
        double date_w = 0;
        for (int month = 1; month <= 12; ++month)
            date_w = std::max(date_w, page.text_width(date_text(20260028 + month * 100), false, 7.4));
        side_x = std::max(86.0, 52 + date_w + 4);
        part_x = std::max(100.0, side_x + std::max(page.text_width("To", false, 7.4), page.text_width("By", false, 7.4)) + 6);
        amount_w = std::max(0.1 * N(), page.text_width(money_text(largest), true, 8.8) + 10);
        number_w = 0.12 * N();
        for (const std::string& number : numbers)
            number_w = std::max(number_w, page.text_width(number, false, 8) + 10);
        const double room = R() - (part_x + 0.2 * N() + 0.12 * N());
        if (2 * amount_w + number_w > room) {
            const double scale = room / (2 * amount_w + number_w);
            amount_w = std::max(0.1 * N(), amount_w * scale);
            number_w = std::max(0.12 * N(), number_w * scale);
        }
    }
    // Wrapped lines at regular 8.2 points, centred, y += 10 after each.
    void centred_lines(const std::string& text, double width) {
        for (const std::string& line : page.wrap_text(text, width, false, 8.2)) {
            page.fit_text(30, y, N(), line, false, 8.2, 'c', false);
            y += 10;
        }
    }

    void heading(bool first) {
        page.begin_page();
        ++pages;
        y = 40;
        if (first) {
            const CompanyInfo& info = books.info;
            page.fit_text(30, y, N(), company_print_name(books), true, 11, 'c', false);
            y += 12;
            std::string joined;
            for (const std::string& part : {info.address, info.city, info.state, info.pin}) {
                const std::string t = trim(part);
                if (!t.empty()) joined += (joined.empty() ? "" : ", ") + t;
            }
            if (!joined.empty()) centred_lines(joined, 0.6 * N());
            if (!info.email.empty()) {
                const std::string text = "E-Mail : " + info.email;
                page.fit_text(30, y, N(), text, false, 8.2, 'c', false);
                const double w = std::min(page.text_width(text, false, 8.2), N());
                page.line(30 + (N() - w) / 2, y + 2, 30 + (N() + w) / 2, y + 2, 0.4);
                y += 12;
            }
            y += 4;
            page.fit_text(30, y, N(), ledger.name, true, 11, 'c', false);
            y += 11;
            page.fit_text(30, y, N(), "Ledger Account", false, 8.2, 'c', false);
            y += 12;
            if (address) {
                if (!ledger.phone.empty()) centred_lines("Ph " + ledger.phone, 0.7 * N());
                if (!ledger.address.empty())
                    centred_lines(ledger.address + (ledger.state.empty() ? "" : ", " + ledger.state), 0.7 * N());
                if (!ledger.gstin.empty()) centred_lines("GSTIN : " + ledger.gstin, 0.7 * N());
            }
            y += 6;
            page.fit_text(30, y, N(), date_text(from) + " to " + date_text(to), false, 8.2, 'c', false);
            y += 14;
        } else {
            // Every later page says whose account it is and for which period.
            page.fit_text(30, y, N(), company_print_name(books), true, 9.5, 'c', false);
            y += 11;
            page.fit_text(30, y, N(), ledger.name, true, 9.5, 'c', false);
            y += 10;
            page.fit_text(30, y, N(), date_text(from) + " to " + date_text(to), false, 8.2, 'c', false);
            y += 10;
        }
        if (page_no) page.fit_text(R() - 60, y, 60, "Page " + std::to_string(pages), false, 7.6, 'r', false);
        y += 9;
        page.text(34, y, "Sr", false, 8, false);
        page.text(58, y, "Date", false, 8, false);
        page.text(type_x(), y, "Vch Type", false, 8, false);
        page.text(part_x, y, "Particulars", true, 8.6, false);
        page.fit_text(no_x(), y, debit_x() - 6 - no_x(), "Vch No.", false, 8, 'r', false);
        debit_cell("Debit", true, 8.6);
        credit_cell("Credit", true, 8.6);
        y += 3;
        page.line(part_x - 6, y, R(), y, 0.5);
        y += 12;
    }

    // The sums of both sides so far, under the last line of a page and over the first of the next.
    void carried(const char* caption) {
        page.text(part_x, y, caption, true, 9, false);
        debit_cell(money_text(debit, true), true, 8.6);
        credit_cell(money_text(credit, true), true, 8.6);
        y += 13;
    }
    void next_page() {
        y += 2;
        carried("Carried Forward");
        page.end_page();
        heading(false);
        carried("Brought Forward");
    }

    std::string ledger_name(int64_t id) {
        const Ledger* l = books.ledger_by_id(id);
        return l ? l->name : "";
    }

    std::vector<ItemLine> item_lines(const Voucher& v) {
        std::vector<ItemLine> out;
        for (const LedgerEntry& e : v.entries)
            for (const InvLine& line : e.inv) {
                const StockItem* item = books.item_by_id(line.item);
                const std::string unit = books.item_unit_symbol(line.item);
                const int64_t rate = std::llround(line.rate * 100);
                out.push_back({item ? item->name : "",
                               grouped_qty_text(line.qty, unit) + "  " + (rate == 0 ? "" : money_text(rate)) + "/" + unit,
                               money_text(line.amount)});
            }
        return out;
    }

    void draw(const std::set<int64_t>* only) {
        details = print_setting_yes(books, "led_details");
        items = print_setting_yes(books, "led_items");
        narr = print_setting_yes(books, "led_narr");
        address = print_setting_yes(books, "led_address");
        page_no = print_setting_yes(books, "led_pageno");
        page.paper_size(books, false);
        const int64_t opening = books.ledger_balance(ledger.id, from, to).opening;
        // The joins in the cheaper order for this ledger and period (core/ledger_line_reads.h).
        const std::string sql =
            std::string("SELECT v.id, v.date, t.name, COALESCE(v.number,''), e.amount, COALESCE(v.narration,'') FROM ") +
            ledger_lines_join(books.db, ledger.id, from, to) +
            " JOIN vtypes t ON t.id=v.vtype WHERE e.ledger=? AND v.date BETWEEN ? AND ? AND " +
            books.posted_filter("v") + " ORDER BY v.date, v.id";
        {
            // The figures first, so the columns are wide enough before the first line is drawn.
            int64_t debit = opening > 0 ? opening : 0, credit = opening < 0 ? -opening : 0;
            std::vector<std::string> numbers;
            Stmt st(books.db, sql.c_str());
            st.bind(ledger.id).bind(from).bind(to);
            while (st.step()) {
                if (only && !only->count(sqlite3_column_int64(st.stmt, 0))) continue;
                numbers.push_back(column_text(st.stmt, 3));
                const int64_t amount = sqlite3_column_int64(st.stmt, 4);
                (amount > 0 ? debit : credit) += std::llabs(amount);
            }
            fit_columns(numbers, std::max(debit, credit));
        }
        heading(true);
        if (opening != 0) {
            page.text(side_x, y, opening > 0 ? "To" : "By", false, 7.4, false);
            page.text(part_x, y, "Opening Balance", true, 9, false);
            if (opening > 0) {
                debit_cell(money_text(opening), false, 8.6);
                debit = opening;
            } else {
                credit_cell(money_text(-opening), false, 8.6);
                credit = -opening;
            }
            y += 13;
        }
        Stmt st(books.db, sql.c_str());
        st.bind(ledger.id).bind(from).bind(to);
        int serial = 0;
        const double D = type_x() - part_x;
        while (st.step()) {
            const int64_t vid = sqlite3_column_int64(st.stmt, 0);
            if (only && !only->count(vid)) continue;
            const int32_t date = sqlite3_column_int(st.stmt, 1);
            const std::string type = column_text(st.stmt, 2), number = column_text(st.stmt, 3);
            const int64_t amount = sqlite3_column_int64(st.stmt, 4);
            const std::string narration = column_text(st.stmt, 5);
            const Voucher v = books.load_voucher(vid);
            std::vector<std::pair<int64_t, int64_t>> others;
            for (const LedgerEntry& e : v.entries)
                if (e.ledger != ledger.id) others.emplace_back(e.ledger, e.amount);
            const std::vector<ItemLine> lines = item_lines(v);
            std::string first_item;
            for (const LedgerEntry& e : v.entries)
                if (!e.inv.empty() && first_item.empty()) {
                    const StockItem* item = books.item_by_id(e.inv.front().item);
                    first_item = item ? item->name : "";
                    break;
                }
            double estimate = 1;
            if (details && others.size() >= 2)
                estimate = static_cast<double>(others.size()) + (items ? 2.0 * static_cast<double>(lines.size()) : 0) + 1;
            if (narr && !narration.empty()) estimate += 1;
            // Room is kept under the lines for the sums carried forward.
            if (y + 12 * estimate + 4 > page.height - 65) next_page();
            page.text(34, y, std::to_string(++serial), true, 8.4, false);
            page.text(52, y, date_text(date), false, 7.4, false);
            page.text(side_x, y, amount > 0 ? "To" : "By", false, 7.4, false);
            const std::string particulars = others.size() == 1 ? ledger_name(others[0].first) : "(as per details)";
            page.fit_text(part_x, y, D - 6, particulars, true, 9, 'l', false);
            if (others.size() >= 2 && !first_item.empty()) {
                const double w = page.text_width(particulars, true, 9);
                page.fit_text(part_x + w + 20, y, D - w - 26, first_item, true, 8.6, 'l', false);
            }
            page.fit_text(type_x(), y, no_x() - type_x() - 4, type, true, 6.4, 'l', false);
            page.fit_figure(no_x(), y, debit_x() - 6 - no_x(), number, false, 8, 'r', false);
            if (amount > 0) {
                debit_cell(money_text(amount), false, 8.6);
                debit += amount;
            } else {
                credit_cell(money_text(-amount), false, 8.6);
                credit -= amount;
            }
            y += 11;
            if (details && others.size() >= 2) {
                for (const auto& [id, value] : others) {
                    // The name gives way to the amount beside it.
                    const std::string figure = money_text(std::llabs(value)) + (value > 0 ? " Dr" : " Cr");
                    const double figure_w = std::min(page.text_width(figure, true, 7.8) + 6, D - 40);
                    page.fit_text(part_x, y, D - 40 - figure_w - 4, ledger_name(id), true, 7.8, 'l', false);
                    page.fit_figure(part_x + D - 40 - figure_w, y, figure_w, figure, true, 7.8, 'r', false);
                    y += 9.6;
                    const Ledger* other = books.ledger_by_id(id);
                    if (!items || !other ||
                        !(books.group_within(other->grp, "Sales Accounts") ||
                          books.group_within(other->grp, "Purchase Accounts")))
                        continue;
                    // Name, quantity and rate, amount: each in its own cell where they fit, so
                    // the figures print whole; on narrow paper the name takes its own lines and
                    // the quantity and rate the line under it, at their own size.
                    for (const ItemLine& line : lines) {
                        const bool side_by_side = page.text_width(line.name, false, 7) <= 0.4 * D - 5 &&
                                                  page.text_width(line.middle, false, 7) <= 0.3 * D;
                        if (side_by_side) {
                            page.fit_text(part_x + 3, y, 0.4 * D - 5, line.name, false, 7, 'l', false);
                            page.fit_figure(part_x + 0.4 * D, y, 0.3 * D, line.middle, false, 7, 'l', false);
                        } else {
                            for (const std::string& piece : page.wrap_text(line.name, D - 8, false, 7)) {
                                page.fit_text(part_x + 3, y, D - 6, piece, false, 7, 'l', false);
                                y += 9;
                            }
                            const double middle_w = std::max(0.6 * D, D - page.text_width(line.amount, false, 7) - 40);
                            page.fit_figure(part_x + 8, y, middle_w - 8, line.middle, false, 7, 'l', false);
                        }
                        page.fit_figure(part_x + 0.7 * D, y, 0.3 * D + 30, line.amount, false, 7, 'r', false);
                        y += 9;
                    }
                }
            }
            if (narr && !narration.empty()) {
                page.fit_text(part_x, y, debit_x() - part_x - 6, narration, false, 7.4, 'l', true);
                y += 9.6;
            }
            y += 3;
        }
        if (y + 60 > page.height - 65) next_page();
        y += 4;
        page.line(debit_x() + 4, y - 8, R(), y - 8, 0.5);
        debit_cell(money_text(debit, true), false, 8.6);
        credit_cell(money_text(credit, true), false, 8.6);
        y += 11;
        const int64_t diff = debit - credit;
        if (diff != 0) {
            page.text(side_x, y, diff > 0 ? "By" : "To", false, 7.4, false);
            page.text(part_x, y, "Closing Balance", true, 9, false);
            if (diff > 0)
                credit_cell(money_text(diff), false, 8.6);
            else
                debit_cell(money_text(-diff), false, 8.6);
            y += 4;
        }
        page.line(debit_x() + 4, y, R(), y, 0.5);
        y += 11;
        const std::string total = money_text(std::max(debit, credit), true);
        debit_cell(total, true, 8.8);
        credit_cell(total, true, 8.8);
        y += 3;
        page.line(debit_x() + 4, y, R(), y, 0.6);
        page.line(debit_x() + 4, y + 1.6, R(), y + 1.6, 0.6);
        page.end_page();
    }
};

}  // namespace

void ledger_account_print(Page& page, Books& books, int64_t ledger, int32_t from, int32_t to,
                          const std::set<int64_t>* only) {
    const Ledger* l = books.ledger_by_id(ledger);
    if (!l) return;
    const Ledger copy = *l;
    LedgerDrawing d{page, books, copy, from, to};
    d.draw(only);
}
