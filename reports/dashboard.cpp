#include "reports/dashboard.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "core/dates.h"
#include "core/number_text.h"
#include "reports/profit_figures.h"
#include "reports/report_lines.h"

namespace {

// ASCII letters and digits in lower case; other ASCII dropped, bytes of 128 and above kept.
std::string reduced_name(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        if (c >= 128) {
            out += static_cast<char>(c);
        } else if (std::isalnum(c)) {
            out += static_cast<char>(std::tolower(c));
        }
    }
    return out;
}

bool is_tax_head(const std::string& head) {
    return head == "CGST" || head == "SGST/UTGST" || head == "SGST" || head == "IGST";
}

std::string signed_count(int64_t n, bool plus) { return (plus && n > 0 ? "+" : "") + std::to_string(n); }

// value x 10000 / sales as "12.34%"; "" without sales.
std::string share_text(int64_t value, int64_t sales) {
    if (sales == 0) return "";
    return money_text(static_cast<int64_t>(static_cast<__int128>(value) * 10000 / sales)) + "%";
}

struct TopEntry {
    int64_t id = 0;
    int64_t value = 0;
    double qty = 0;
};

void dash_top_list(const Books& books, RPart& part, const std::string& title, std::vector<TopEntry> list, bool items,
                   int64_t sales) {
    if (list.empty()) return;
    std::stable_sort(list.begin(), list.end(), [](const TopEntry& a, const TopEntry& b) { return a.value > b.value; });
    dash_heading(part, title);
    for (size_t i = 0; i < list.size() && i < 5; ++i) {
        const TopEntry& e = list[i];
        if (items) {
            const StockItem* it = books.item_by_id(e.id);
            part.rows.emplace_back(std::vector<std::string>{"  " + (it ? it->name : std::string()), money_text(e.value),
                                                            qty_text(e.qty, books.item_unit_symbol(e.id)), "",
                                                            share_text(e.value, sales)},
                                   0, false, drill_key("item", e.id));
        } else {
            const Ledger* l = books.ledger_by_id(e.id);
            part.rows.emplace_back(std::vector<std::string>{"  " + (l ? l->name : std::string()), money_text(e.value), "",
                                                            "", share_text(e.value, sales)},
                                   0, false, drill_key("ledger", e.id));
        }
    }
}

// The sales of the period by party and by item. A voucher is worth its inventory lines, or
// its party's entry when they come to nothing; read in one pass rather than voucher by voucher.
void top_lists(Books& books, RPart& part, const RQuery& q, int64_t sales) {
    std::map<int64_t, int64_t> parties;
    std::map<int64_t, TopEntry> by_item;
    std::vector<int64_t> without_lines;  // vouchers worth their party's entry
    {
        Stmt s(books.db,
               "SELECT v.id, COALESCE(v.party,0), i.item, i.qty, i.amount FROM vtypes t JOIN vouchers v ON "
               "v.vtype=t.id LEFT JOIN inv i ON i.voucher=v.id AND i.entry IS NOT NULL WHERE v.date BETWEEN ? AND ? "
               "AND t.base='Sales' AND v.optional=0 AND v.cancelled=0 ORDER BY v.id");
        s.bind(q.from).bind(q.to);
        int64_t voucher = 0, party = 0, value = 0;
        auto close = [&] {
            if (voucher == 0) return;
            if (value != 0) {
                parties[party] += value;
            } else {
                without_lines.push_back(voucher);
            }
        };
        while (s.step()) {
            const int64_t id = sqlite3_column_int64(s.stmt, 0);
            if (id != voucher) {
                close();
                voucher = id;
                party = sqlite3_column_int64(s.stmt, 1);
                value = 0;
            }
            if (sqlite3_column_type(s.stmt, 2) == SQLITE_NULL) continue;
            const int64_t item = sqlite3_column_int64(s.stmt, 2), amount = sqlite3_column_int64(s.stmt, 4);
            TopEntry& e = by_item[item];
            e.id = item;
            e.value += amount;
            e.qty += sqlite3_column_double(s.stmt, 3);
            value += amount;
        }
        close();
    }
    for (int64_t voucher : without_lines) {
        Stmt s(books.db,
               "SELECT COALESCE(v.party,0), (SELECT e.amount FROM entries e WHERE e.voucher=v.id AND e.ledger=v.party "
               "ORDER BY e.seq DESC, e.id DESC LIMIT 1) FROM vouchers v WHERE v.id=?");
        s.bind(voucher);
        if (s.step()) parties[sqlite3_column_int64(s.stmt, 0)] += sqlite3_column_int64(s.stmt, 1);
    }
    std::vector<TopEntry> items;
    for (const auto& [id, e] : by_item) items.push_back(e);
    std::vector<TopEntry> customers;
    for (const auto& [party, value] : parties) customers.push_back({party, value, 0});
    dash_top_list(books, part, "TOP CUSTOMERS (sales value, share)", std::move(customers), false, sales);
    dash_top_list(books, part, "TOP ITEMS (taxable value, quantity, share)", std::move(items), true, sales);
}

// Counts of sales, purchases, receipts and payments, and the amounts of the last two as
// their register rows give them (the party's lines, else the first line): two plain reads.
void activity(Books& books, int32_t first, int32_t last, DashFigures& d) {
    {
        Stmt s(books.db,
               "SELECT t.base, COUNT(*) FROM vtypes t JOIN vouchers v ON v.vtype=t.id WHERE v.date BETWEEN ? AND ? "
               "AND v.optional=0 AND v.cancelled=0 AND t.base IN ('Sales','Purchase','Receipt','Payment') GROUP BY "
               "t.base");
        s.bind(first).bind(last);
        while (s.step()) {
            const std::string base = column_text(s.stmt, 0);
            const auto count = static_cast<int32_t>(sqlite3_column_int64(s.stmt, 1));
            (base == "Sales" ? d.sales_count : base == "Purchase" ? d.purchase_count
                                           : base == "Receipt"    ? d.receipt_count
                                                                  : d.payment_count) = count;
        }
    }
    Stmt s(books.db,
           "SELECT v.id, t.base='Receipt', COALESCE(v.party,0), e.ledger, e.amount FROM vtypes t JOIN vouchers v ON "
           "v.vtype=t.id JOIN entries e ON e.voucher=v.id WHERE v.date BETWEEN ? AND ? AND v.optional=0 AND "
           "v.cancelled=0 AND t.base IN ('Receipt','Payment') ORDER BY v.id, e.seq");
    s.bind(first).bind(last);
    int64_t voucher = 0, first_line = 0, party_sum = 0;
    bool receipt = false, party_lines = false;
    auto close = [&] {
        if (voucher == 0) return;
        const int64_t amount = party_lines ? party_sum : first_line;
        (receipt ? d.receipts : d.payments) += amount < 0 ? -amount : amount;
    };
    while (s.step()) {
        const int64_t id = sqlite3_column_int64(s.stmt, 0);
        const int64_t amount = sqlite3_column_int64(s.stmt, 4);
        if (id != voucher) {
            close();
            voucher = id;
            receipt = sqlite3_column_int64(s.stmt, 1) != 0;
            first_line = amount;
            party_sum = 0;
            party_lines = false;
        }
        const int64_t party = sqlite3_column_int64(s.stmt, 2);
        if (party != 0 && sqlite3_column_int64(s.stmt, 3) == party) {
            party_sum += amount;
            party_lines = true;
        }
    }
    close();
}

}  // namespace

std::pair<int32_t, int32_t> period_before(int32_t from, int32_t to) {
    const int32_t before_to = add_days(from, -1);
    if (from % 100 == 1 && to == month_end(to) && to >= from) {
        const int n = (12 * (to / 10000) + to / 100 % 100) - (12 * (from / 10000) + from / 100 % 100) + 1;
        int months = 12 * (from / 10000) + (from / 100 % 100 - 1) - n;
        return {(months / 12) * 10000 + (months % 12 + 1) * 100 + 1, before_to};
    }
    const int32_t n = to < from ? 0 : std::min(date_to_days(to) - date_to_days(from) + 1, 4000);
    return {add_days(from, -n), before_to};
}

DashFigures dashboard_figures(Books& books, int32_t first, int32_t last) {
    DashFigures d;
    if (last < books.info.books_from) return d;
    const int32_t f = std::max(books.info.books_from, first);
    const Balances movements = books.all_balances(f, last);
    const PlFigures p = pl_figures(books, f, last, movements);
    d.sales = p.sales;
    d.purchases = p.purchases;
    d.gross_profit = p.gross_profit;
    d.nett_profit = p.nett_profit;
    d.indirect_expenses = p.indirect_expenses;
    d.indirect_incomes = p.indirect_incomes;
    d.closing_stock = p.closing_stock;

    const Balances positions = f == books.info.books_from ? Balances() : books.all_balances(books.info.books_from, last);
    for (const auto& [id, b] : f == books.info.books_from ? movements : positions) {
        const Ledger* l = books.ledger_by_id(id);
        if (!l) continue;
        const int64_t c = b.opening + b.debit - b.credit;
        if (books.group_within(l->grp, "Cash-in-Hand")) {
            d.cash += c;
        } else if (books.group_within(l->grp, "Bank Accounts") || books.group_within(l->grp, "Bank OD A/c")) {
            d.bank += c;
        } else if (books.group_within(l->grp, "Sundry Debtors") || books.group_within(l->grp, "Sundry Creditors")) {
            if (c > 0) {
                d.receivables += c;
            } else {
                d.payables += -c;
            }
        }
    }
    for (const auto& [id, b] : movements) {
        const Ledger* l = books.ledger_by_id(id);
        if (!l) continue;
        if (is_tax_head(l->duty_head)) {
            d.output_tax += b.credit;
            d.input_tax += b.debit;
        }
        if (reduced_name(l->name).find("bankcharge") != std::string::npos) d.bank_charges += b.debit - b.credit;
    }
    activity(books, f, last, d);
    return d;
}

void dash_row(RPart& part, const std::string& label, int64_t now, int64_t before, const std::string& key,
              bool amount) {
    const int64_t change = now - before;
    std::string percent;
    if (before != 0) {
        char text[48];
        std::snprintf(text, sizeof text, "%+.1f%%",
                      static_cast<double>(change) * 100.0 / std::fabs(static_cast<double>(before)));
        percent = text;
    } else if (now != 0) {
        percent = "new";
    }
    std::vector<std::string> cells;
    if (amount) {
        cells = {label, money_text(now), money_text(before), (change > 0 ? "+" : "") + money_text(change), percent};
    } else {
        cells = {label, signed_count(now, false), signed_count(before, false), signed_count(change, true), percent};
    }
    RLine line(std::move(cells), 0, false, key);
    const char code = now > before ? 'g' : now < before ? 'r' : ' ';
    line.colours = std::string("   ") + code + code;
    part.rows.push_back(std::move(line));
}

void dash_heading(RPart& part, const std::string& title) {
    RLine line({title, "", "", "", ""}, 0, true, "");
    line.rule = true;
    part.rows.push_back(std::move(line));
}

RTable dashboard(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Dashboard";
    const auto [before_from, before_to] = period_before(q.from, q.to);
    t.subtitle = books.info.name + "   " + date_text(q.from) + " to " + date_text(q.to) + "   against   " +
                 date_text(before_from) + " to " + date_text(before_to);
    const DashFigures a = dashboard_figures(books, q.from, q.to);
    const DashFigures b = dashboard_figures(books, before_from, before_to);
    RPart part({"Figure", "This Period", "Period Before", "Change", "Change %"}, {5, 2, 2, 2, 1}, "lrrrr");
    auto row = [&](const char* label, int64_t DashFigures::*field, const char* key) {
        dash_row(part, label, a.*field, b.*field, key, true);
    };
    auto percent_line = [&](const char* label, int64_t DashFigures::*field) {
        auto text = [&](const DashFigures& d) {
            const int64_t v = d.sales == 0 ? 0 : static_cast<int64_t>(static_cast<__int128>(d.*field) * 10000 / d.sales);
            return money_text(v) + "%";
        };
        part.rows.emplace_back(std::vector<std::string>{label, text(a), text(b), "", ""}, 0, false, "");
    };
    dash_heading(part, "TRADING");
    row("Sales", &DashFigures::sales, "register~Sales");
    row("Purchases", &DashFigures::purchases, "register~Purchase");
    row("Gross Profit", &DashFigures::gross_profit, "pl");
    row("Indirect Expenses", &DashFigures::indirect_expenses, "pl");
    row("Indirect Incomes", &DashFigures::indirect_incomes, "pl");
    row("Net Profit", &DashFigures::nett_profit, "pl");
    percent_line("Gross Profit % of sales", &DashFigures::gross_profit);
    percent_line("Net Profit % of sales", &DashFigures::nett_profit);
    dash_heading(part, "ACTIVITY");
    dash_row(part, "Sales invoices", a.sales_count, b.sales_count, "", false);
    auto average = [](const DashFigures& d) { return d.sales_count == 0 ? int64_t{0} : d.sales / d.sales_count; };
    dash_row(part, "Average sale", average(a), average(b), "", true);
    dash_row(part, "Purchase invoices", a.purchase_count, b.purchase_count, "", false);
    row("Receipts", &DashFigures::receipts, "");
    row("Payments", &DashFigures::payments, "");
    dash_heading(part, "POSITION AT THE END");
    row("Cash", &DashFigures::cash, "cashbank");
    row("Bank", &DashFigures::bank, "cashbank");
    row("Receivables (Sundry Debtors)", &DashFigures::receivables, "receivable");
    row("Payables (Sundry Creditors)", &DashFigures::payables, "payable");
    row("Closing Stock", &DashFigures::closing_stock, "stock");
    dash_heading(part, "GST");
    row("Output tax (on sales)", &DashFigures::output_tax, "gstr3b");
    row("Input tax (ITC)", &DashFigures::input_tax, "gstr3b");
    dash_row(part, "Net GST payable", a.output_tax - a.input_tax, b.output_tax - b.input_tax, "gstr3b", true);
    if (a.bank_charges != 0 || b.bank_charges != 0) row("Bank charges", &DashFigures::bank_charges, "");
    top_lists(books, part, q, a.sales);
    t.parts.push_back(std::move(part));
    return t;
}
