#include "print/ledger_account.h"

#include <algorithm>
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
#include "print/counting_page.h"
#include "print/layout_ops.h"
#include "print/page_flow.h"
#include "print/print_settings.h"

namespace {

// One stock line of a voucher as its account prints it: the name, the quantity, the rate per
// unit and the amount.
struct ItemLine {
    std::string name, qty, rate, amount;
    std::string middle() const { return qty + "  " + rate; }
};

// Text sizes and the steps between their lines.
constexpr double kNameSize = 9, kNameStep = 10;        // particulars
constexpr double kTypeSize = 6.4, kTypeStep = 7.5;     // voucher type
constexpr double kDetailSize = 7.8, kDetailStep = 9.6;  // the other ledgers
constexpr double kItemSize = 7, kItemStep = 9;          // stock lines
constexpr double kNarrSize = 7.4, kNarrStep = 9.6;
// The room under the lines of a page that the sums carried forward take; the last page, which
// carries nothing, gives it to the totals and the closing balance.
constexpr double kCarriedRoom = 15;

struct LedgerDrawing {
    Page& page;
    Books& books;
    const Ledger& ledger;
    int32_t from, to;
    bool details = true, items = true, narr = false, address = true, page_no = true;
    PageFlow flow{page};
    double& y = flow.y;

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
    // The particulars column, and the right edges of the detail and stock lines under it. Where
    // the particulars have room, the stock lines end 30 points into the Vch Type column and the
    // other ledgers' amounts 40 points short of it; on narrower paper both run on over the Vch
    // Type and Vch No. columns, which are empty on their lines, up to the Debit column.
    double D() const { return type_x() - part_x; }
    bool roomy() const { return D() - 40 >= 120; }
    double item_right() const { return roomy() ? type_x() + 30 : debit_x() - 6; }
    double detail_right() const { return roomy() ? part_x + D() - 40 : item_right(); }

    void debit_cell(double at, const std::string& text, bool bold, double size) {
        page.fit_figure(debit_x(), at, credit_x() - 4 - debit_x(), text, bold, size, 'r', false);
    }
    void credit_cell(double at, const std::string& text, bool bold, double size) {
        page.fit_figure(credit_x(), at, R() - credit_x(), text, bold, size, 'r', false);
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
            // Never narrower than the figures need at the least size: they are set smaller, never
            // drawn past their column.
            const double least_amount = page.text_width(money_text(largest), true, kLeastTextSize) + 10;
            double least_number = 0;
            for (const std::string& number : numbers)
                least_number = std::max(least_number, page.text_width(number, false, kLeastTextSize) + 10);
            const double scale = room / (2 * amount_w + number_w);
            amount_w = std::max({0.1 * N(), amount_w * scale, least_amount});
            number_w = std::max({0.12 * N(), number_w * scale, least_number});
        }
    }
    // Wrapped lines at regular 8.2 points, centred, y += 10 after each.
    void centred_lines(const std::string& text, double width) {
        for (const std::string& line : page.wrap_cell(text, width, false, 8.2)) {
            page.fit_text(30, y, N(), line, false, 8.2, 'c', false);
            y += 10;
        }
    }
    // A heading's text centred over the lines the text width needs, `step` apart; y moves `step`
    // for each line. Gives the lines.
    CellLines heading_lines(const std::string& text, bool bold, double size, double step) {
        const CellLines cell = page.fit_cell(text, N(), bold, size);
        page.draw_cell(30, y, N(), cell, bold, 'c', false, step);
        y += step * static_cast<double>(cell.lines.size());
        return cell;
    }

    void heading(bool first) {
        y = 40;
        if (first) {
            const CompanyInfo& info = books.info;
            heading_lines(company_print_name(books), true, 11, 12);
            std::string joined;
            for (const std::string& part : {info.address, info.city, info.state, info.pin}) {
                const std::string t = trim(part);
                if (!t.empty()) joined += (joined.empty() ? "" : ", ") + t;
            }
            if (!joined.empty()) centred_lines(joined, 0.6 * N());
            if (!info.email.empty()) {
                // Underlined, each line under its own text.
                const CellLines mail = heading_lines("E-Mail : " + info.email, false, 8.2, 12);
                for (size_t i = 0; i < mail.lines.size(); ++i) {
                    const double w = std::min(page.text_width(mail.lines[i], false, mail.size), N());
                    const double at = y - 12 * static_cast<double>(mail.lines.size() - i) + 2;
                    page.line(30 + (N() - w) / 2, at, 30 + (N() + w) / 2, at, 0.4);
                }
            }
            y += 4;
            heading_lines(ledger.name, true, 11, 11);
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
            heading_lines(company_print_name(books), true, 9.5, 11);
            heading_lines(ledger.name, true, 9.5, 10);
            page.fit_text(30, y, N(), date_text(from) + " to " + date_text(to), false, 8.2, 'c', false);
            y += 10;
        }
        if (page_no) page.fit_text(R() - 60, y, 60, "Page " + std::to_string(flow.page_no), false, 7.6, 'r', false);
        y += 9;
        page.text(34, y, "Sr", false, 8, false);
        page.text(58, y, "Date", false, 8, false);
        page.text(type_x(), y, "Vch Type", false, 8, false);
        page.text(part_x, y, "Particulars", true, 8.6, false);
        page.fit_text(no_x(), y, debit_x() - 6 - no_x(), "Vch No.", false, 8, 'r', false);
        debit_cell(y, "Debit", true, 8.6);
        credit_cell(y, "Credit", true, 8.6);
        y += 3;
        page.line(part_x - 6, y, R(), y, 0.5);
        y += 12;
    }

    // The sums of both sides so far, under the last line of a page and over the first of the next.
    void carried(const char* caption) {
        page.text(part_x, y, caption, true, 9, false);
        debit_cell(y, money_text(debit, true), true, 8.6);
        credit_cell(y, money_text(credit, true), true, 8.6);
        y += 13;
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
                out.push_back({item ? item->name : "", grouped_qty_text(line.qty, unit),
                               (rate == 0 ? "" : money_text(rate)) + "/" + unit, money_text(line.amount)});
            }
        return out;
    }

    // The lines of one stock line under a sales or purchase ledger. On wide paper the name, the
    // quantity and rate, and the amount stand side by side in their cells; where the name does
    // not fit its cell it takes lines of its own, and the quantity, the rate and the amount go on
    // the lines under it, as many on a line as fit there side by side: a figure is never drawn
    // over another.
    void item_rows(std::vector<FlowLine>& out, const ItemLine& line) {
        const double d = D();
        const double right = item_right();
        const std::string middle = line.middle();
        auto width = [this](const std::string& text) { return page.text_width(text, false, kItemSize); };
        auto amount = [this, right, text = line.amount, w = width(line.amount) + 4](double at) {
            page.fit_figure(right - w, at, w, text, false, kItemSize, 'r', false);
        };
        if (width(line.name) <= 0.4 * d - 7 && width(middle) <= 0.3 * d - 2 &&
            width(line.amount) + 6 <= right - (part_x + 0.7 * d)) {
            out.push_back({kItemStep, [this, d, line, middle, amount](double at) {
                               page.fit_text(part_x + 3, at, 0.4 * d - 5, line.name, false, kItemSize, 'l', false);
                               page.fit_text(part_x + 0.4 * d, at, 0.3 * d, middle, false, kItemSize, 'l', false);
                               amount(at);
                           }});
            return;
        }
        // A name on lines of its own runs on to where the amounts end.
        const double name_w = right - part_x - 3;
        for (const std::string& piece : page.wrap_cell(line.name, name_w, false, kItemSize))
            out.push_back({kItemStep,
                           [this, name_w, piece](double at) {
                               page.fit_text(part_x + 3, at, name_w, piece, false, kItemSize, 'l', false);
                           },
                           true});
        // The quantity and the rate with the amount beside them; or the quantity on a line of its
        // own and the rate with the amount; where even the rate and the amount do not fit side by
        // side, the amount takes a line of its own under them.
        const double room = right - (part_x + 8);
        const double amount_w = width(line.amount) + 8;
        std::vector<std::string> pieces = {middle};
        bool beside = width(middle) <= room - amount_w - 2;
        if (!beside) {
            beside = width(line.rate) <= room - amount_w - 2;
            if (beside || width(middle) > room - 2) pieces = {line.qty, line.rate};
        }
        for (size_t i = 0; i < pieces.size(); ++i) {
            const bool with_amount = beside && i + 1 == pieces.size();
            const double w = with_amount ? room - amount_w : room;
            out.push_back({kItemStep,
                           [this, w, text = pieces[i], with_amount, amount](double at) {
                               page.fit_figure(part_x + 8, at, w, text, false, kItemSize, 'l', false);
                               if (with_amount) amount(at);
                           },
                           !with_amount});
        }
        if (!beside) out.push_back({kItemStep, amount});
    }

    // One other ledger of a voucher: its name, wrapped where its room is short, and its amount
    // with " Dr" or " Cr" on the name's first line. A name with a word that does not fit beside
    // the amount but fits the whole line runs on to the amount's right edge, and the amount goes
    // on the line under it: no word is broken where moving the figure keeps it whole.
    void detail_rows(std::vector<FlowLine>& out, int64_t id, int64_t value) {
        const std::string name = ledger_name(id);
        const std::string figure = money_text(std::llabs(value)) + (value > 0 ? " Dr" : " Cr");
        const double figure_w = page.text_width(figure, true, kDetailSize) + 6;
        const double right = detail_right();
        const double beside = right - part_x - figure_w - 4;
        bool word_past_beside = false, word_past_line = false;
        for (size_t at = 0; at < name.size();) {
            const size_t end = std::min(name.find(' ', at), name.size());
            const double w = page.text_width(name.substr(at, end - at), true, kDetailSize);
            word_past_beside = word_past_beside || w > beside - 2;
            word_past_line = word_past_line || w > right - part_x - 2;
            at = end + 1;
        }
        const bool apart = word_past_beside && !word_past_line;
        const double room = apart ? right - part_x : beside;
        std::vector<std::string> lines = page.wrap_cell(name, room, true, kDetailSize);
        if (lines.empty() || apart) lines.emplace_back();
        const size_t figure_line = apart ? lines.size() - 1 : 0;
        for (size_t i = 0; i < lines.size(); ++i)
            out.push_back({kDetailStep,
                           [this, room, right, figure, figure_w, text = lines[i], with_figure = i == figure_line](
                               double at) {
                               if (!text.empty()) page.fit_text(part_x, at, room, text, true, kDetailSize, 'l', false);
                               if (with_figure)
                                   page.fit_figure(right - figure_w, at, figure_w, figure, true, kDetailSize, 'r', false);
                           },
                           i + 1 < lines.size()});
    }

    // The voucher's lines: its own line with the amount, then its detail, stock and narration
    // lines, and a gap.
    std::vector<FlowLine> voucher_rows(int serial, int32_t date, const std::string& type, const std::string& number,
                                       int64_t amount, const std::string& narration, const Voucher& v) {
        std::vector<std::pair<int64_t, int64_t>> others;
        for (const LedgerEntry& e : v.entries)
            if (e.ledger != ledger.id) others.emplace_back(e.ledger, e.amount);
        std::string first_item;
        for (const LedgerEntry& e : v.entries)
            if (!e.inv.empty()) {
                const StockItem* item = books.item_by_id(e.inv.front().item);
                first_item = item ? item->name : "";
                break;
            }
        const double d = D();
        const std::string particulars = others.size() == 1 ? ledger_name(others[0].first) : "(as per details)";
        // A word too wide for the column (an account number in a bank's name) is set smaller
        // before it is broken.
        const CellLines name_cell = page.fit_cell(particulars, d - 6, true, kNameSize);
        std::vector<std::string> names = name_cell.lines;
        if (names.empty()) names.emplace_back();
        const double name_size = name_cell.size > 0 ? name_cell.size : kNameSize;
        // The first item's name beside "(as per details)": shortened to two lines of its room
        // there, or on a line of its own under it where that room is too narrow for a word.
        // A voucher type's word too wide for its column is set smaller before it is broken.
        const CellLines types = page.fit_cell(type, no_x() - type_x() - 4, true, kTypeSize);
        CellLines beside, below;
        const double beside_x = part_x + page.text_width(names[0], true, name_size) + 20;
        const double beside_w = type_x() - 6 - beside_x;
        // Under the names the Vch Type and Vch No. columns are empty once the type's lines end:
        // on narrow paper a name there runs on over them, as the detail lines do.
        const double below_w =
            !roomy() && kTypeStep * static_cast<double>(types.lines.size() - 1) + 8 < kNameStep * names.size()
                ? item_right() - part_x - 6
                : d - 12;
        if (others.size() >= 2 && !first_item.empty()) {
            if (beside_w >= 40)
                beside = page.fit_cell(first_item, beside_w, true, 8.6);
            else
                below = page.fit_cell(first_item, below_w, true, 8.6);
        }
        const double name_h =
            kNameStep * static_cast<double>(std::max(names.size(), beside.lines.size()) + below.lines.size());
        const double height = std::max({11.0, name_h + 1, kTypeStep * static_cast<double>(types.lines.size()) + 3.5});

        std::vector<FlowLine> rows;
        rows.push_back({height, [=, this](double at) {
                            page.text(34, at, std::to_string(serial), true, 8.4, false);
                            page.text(52, at, date_text(date), false, 7.4, false);
                            page.text(side_x, at, amount > 0 ? "To" : "By", false, 7.4, false);
                            double line_y = at;
                            for (const std::string& text : names) {
                                page.fit_text(part_x, line_y, d - 6, text, true, name_size, 'l', false);
                                line_y += kNameStep;
                            }
                            page.draw_cell(beside_x, at, beside_w, beside, true, 'l', false, kNameStep);
                            page.draw_cell(part_x + 6, line_y, below_w, below, true, 'l', false, kNameStep);
                            for (size_t i = 0; i < types.lines.size(); ++i)
                                page.fit_text(type_x(), at + kTypeStep * static_cast<double>(i), no_x() - type_x() - 4,
                                              types.lines[i], true, types.size, 'l', false);
                            page.fit_figure(no_x(), at, debit_x() - 6 - no_x(), number, false, 8, 'r', false);
                            if (amount > 0)
                                debit_cell(at, money_text(amount), false, 8.6);
                            else
                                credit_cell(at, money_text(-amount), false, 8.6);
                        }});
        if (details && others.size() >= 2) {
            const std::vector<ItemLine> lines = item_lines(v);
            for (const auto& [id, value] : others) {
                detail_rows(rows, id, value);
                const Ledger* other = books.ledger_by_id(id);
                if (!items || !other ||
                    !(books.group_within(other->grp, "Sales Accounts") ||
                      books.group_within(other->grp, "Purchase Accounts")))
                    continue;
                for (const ItemLine& line : lines) item_rows(rows, line);
            }
        }
        if (narr && !narration.empty()) {
            const double w = debit_x() - part_x - 6;
            for (const std::string& text : page.wrap_cell(narration, w, false, kNarrSize))
                rows.push_back({kNarrStep, [this, w, text](double at) {
                                    page.fit_text(part_x, at, w, text, false, kNarrSize, 'l', true);
                                }});
        }
        rows.push_back({3});
        return rows;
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
        // The figures first, so the columns are wide enough before the first line is drawn, and
        // the closing block's height is known before the last voucher is placed.
        int64_t debit_sum = opening > 0 ? opening : 0, credit_sum = opening < 0 ? -opening : 0;
        std::vector<std::string> numbers;
        {
            Stmt st(books.db, sql.c_str());
            st.bind(ledger.id).bind(from).bind(to);
            while (st.step()) {
                if (only && !only->count(sqlite3_column_int64(st.stmt, 0))) continue;
                numbers.push_back(column_text(st.stmt, 3));
                const int64_t amount = sqlite3_column_int64(st.stmt, 4);
                (amount > 0 ? debit_sum : credit_sum) += std::llabs(amount);
            }
            fit_columns(numbers, std::max(debit_sum, credit_sum));
        }
        // Lines stop 15 points above the foot, which keeps room for the sums carried forward.
        flow.foot = page.height - 50 - kCarriedRoom;
        flow.close = [this](PageFlow&) {
            y += 2;
            carried("Carried Forward");
        };
        flow.open = [this](PageFlow&) {
            heading(false);
            carried("Brought Forward");
        };
        // A later page's lines begin under its shorter heading and the sums brought forward:
        // what a voucher kept whole is measured against.
        {
            CountingPage counting(page);
            LedgerDrawing later{counting, books, ledger, from, to};
            later.page_no = page_no;
            later.heading(false);
            later.carried("Brought Forward");
            flow.page_top = later.y;
        }
        // The totals and the closing balance, from the line above the totals to the double rule.
        const double closing = 4 + 11 + (debit_sum != credit_sum ? 4 : 0) + 11 + 3 + 1.6;
        page.begin_page();
        heading(true);
        flow.body_top = y;
        if (opening != 0) {
            page.text(side_x, y, opening > 0 ? "To" : "By", false, 7.4, false);
            page.text(part_x, y, "Opening Balance", true, 9, false);
            if (opening > 0) {
                debit_cell(y, money_text(opening), false, 8.6);
                debit = opening;
            } else {
                credit_cell(y, money_text(-opening), false, 8.6);
                credit = -opening;
            }
            y += 13;
        }
        Stmt st(books.db, sql.c_str());
        st.bind(ledger.id).bind(from).bind(to);
        int serial = 0;
        while (st.step()) {
            const int64_t vid = sqlite3_column_int64(st.stmt, 0);
            if (only && !only->count(vid)) continue;
            const int32_t date = sqlite3_column_int(st.stmt, 1);
            const std::string type = column_text(st.stmt, 2), number = column_text(st.stmt, 3);
            const int64_t amount = sqlite3_column_int64(st.stmt, 4);
            const std::string narration = column_text(st.stmt, 5);
            const Voucher v = books.load_voucher(vid);
            const std::vector<FlowLine> rows = voucher_rows(++serial, date, type, number, amount, narration, v);
            // The last voucher is kept with the closing block (its gap under it too), which never
            // stands alone on a page.
            if (serial == static_cast<int>(numbers.size())) {
                double with_gap = 0;
                for (const FlowLine& line : rows) with_gap += line.height;
                flow.keep(with_gap + closing - kCarriedRoom);
            }
            // The voucher's amount counts from its own line on: a page that breaks inside its
            // detail lines carries it forward.
            flow.keep(block_height(rows));
            flow.need(rows.front().height);
            (amount > 0 ? debit : credit) += std::llabs(amount);
            flow_lines(flow, rows);
        }
        // The closing block ends the page it fits on, in the room the sums carried forward would
        // have taken.
        flow.need(closing - kCarriedRoom);
        y += 4;
        page.line(debit_x() + 4, y - 8, R(), y - 8, 0.5);
        debit_cell(y, money_text(debit, true), false, 8.6);
        credit_cell(y, money_text(credit, true), false, 8.6);
        y += 11;
        const int64_t diff = debit - credit;
        if (diff != 0) {
            page.text(side_x, y, diff > 0 ? "By" : "To", false, 7.4, false);
            page.text(part_x, y, "Closing Balance", true, 9, false);
            if (diff > 0)
                credit_cell(y, money_text(diff), false, 8.6);
            else
                debit_cell(y, money_text(-diff), false, 8.6);
            y += 4;
        }
        page.line(debit_x() + 4, y, R(), y, 0.5);
        y += 11;
        const std::string total = money_text(std::max(debit, credit), true);
        debit_cell(y, total, true, 8.8);
        credit_cell(y, total, true, 8.8);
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
