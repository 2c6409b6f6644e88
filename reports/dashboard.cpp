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
// its party's entry when it has none; read in two statements rather than voucher by voucher.
void top_lists(Books& books, RPart& part, const RQuery& q, int64_t sales) {
    const std::string sales_of_period =
        " FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE v.date BETWEEN ? AND ? AND t.base='Sales' AND "
        "v.optional=0 AND v.cancelled=0";
    std::map<int64_t, int64_t> parties;
    {
        const std::string sql =
            "SELECT COALESCE(v.party,0), (SELECT COALESCE(SUM(i.amount),0) FROM inv i WHERE i.voucher=v.id AND "
            "i.entry IS NOT NULL), (SELECT e.amount FROM entries e WHERE e.voucher=v.id AND e.ledger=v.party ORDER "
            "BY e.seq DESC, e.id DESC LIMIT 1)" +
            sales_of_period;
        Stmt s(books.db, sql.c_str());
        s.bind(q.from).bind(q.to);
        while (s.step()) {
            const int64_t lines = sqlite3_column_int64(s.stmt, 1);
            parties[sqlite3_column_int64(s.stmt, 0)] += lines != 0 ? lines : sqlite3_column_int64(s.stmt, 2);
        }
    }
    std::vector<TopEntry> items;
    {
        const std::string sql =
            "SELECT i.item, SUM(i.amount), SUM(i.qty) FROM inv i JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON "
            "t.id=v.vtype WHERE i.entry IS NOT NULL AND v.date BETWEEN ? AND ? AND t.base='Sales' AND v.optional=0 "
            "AND v.cancelled=0 GROUP BY i.item ORDER BY i.item";
        Stmt s(books.db, sql.c_str());
        s.bind(q.from).bind(q.to);
        while (s.step())
            items.push_back({sqlite3_column_int64(s.stmt, 0), sqlite3_column_int64(s.stmt, 1),
                             sqlite3_column_double(s.stmt, 2)});
    }
    std::vector<TopEntry> customers;
    for (const auto& [party, value] : parties) customers.push_back({party, value, 0});
    dash_top_list(books, part, "TOP CUSTOMERS (sales value, share)", std::move(customers), false, sales);
    dash_top_list(books, part, "TOP ITEMS (taxable value, quantity, share)", std::move(items), true, sales);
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
    const PlFigures p = pl_figures(books, f, last);
    d.sales = p.sales;
    d.purchases = p.purchases;
    d.gross_profit = p.gross_profit;
    d.nett_profit = p.nett_profit;
    d.indirect_expenses = p.indirect_expenses;
    d.indirect_incomes = p.indirect_incomes;
    d.closing_stock = p.closing_stock;

    for (const auto& [id, b] : books.all_balances(books.info.books_from, last)) {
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
    for (const auto& [id, b] : books.all_balances(f, last)) {
        const Ledger* l = books.ledger_by_id(id);
        if (!l) continue;
        if (is_tax_head(l->duty_head)) {
            d.output_tax += b.credit;
            d.input_tax += b.debit;
        }
        if (reduced_name(l->name).find("bankcharge") != std::string::npos) d.bank_charges += b.debit - b.credit;
    }
    for (const RegisterRow& r : books.voucher_register(f, last, "", 0, 0, false)) {
        if (r.optional || r.cancelled) continue;
        const int64_t amount = std::max(r.debit, r.credit);
        if (r.base == "Sales") {
            ++d.sales_count;
        } else if (r.base == "Purchase") {
            ++d.purchase_count;
        } else if (r.base == "Receipt") {
            ++d.receipt_count;
            d.receipts += amount;
        } else if (r.base == "Payment") {
            ++d.payment_count;
            d.payments += amount;
        }
    }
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
