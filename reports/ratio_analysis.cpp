/*
 * Builds Ratio Analysis for q.from..q.to. It reads all ledger balances once, passes them to
 * pl_figures, and takes group closings from the same balances through group_closing. The first
 * part lists the principal group amounts, and the second the ratios formed from them. Most ratios
 * show "-" when their divisor is 0.
 */
#include "reports/ratio_analysis.h"

#include <cstdio>
#include <unordered_map>
#include <vector>

#include "core/dates.h"
#include "core/number_text.h"
#include "core/percent_text.h"
#include "reports/report_lines.h"

namespace {

std::string format_value(const char* format, double value) {
    // snprintf cuts the text to 63 characters and always ends it.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The text of a / b in the format; "-" when b is 0.
std::string ratio_text(const char* format, double a, int64_t b) {
    return b == 0 ? "-" : format_value(format, a / static_cast<double>(b));
}

// a / b as a percentage: "5.56 %"; "-" when b is 0.
std::string percent_of(int64_t a, int64_t b) { return b == 0 ? "-" : percent_text(a, b) + " %"; }

}  // namespace

int64_t group_closing(const Books& books, const Balances& balances, const std::string& name) {
    const Group* g = books.group_by_name(name);
    if (!g) return 0;
    int64_t sum = 0;
    for (const Ledger* l : books.ledgers_under(g->id)) {
        auto it = balances.find(l->id);
        // Opening plus debits less credits is the closing at the end of the balances' period,
        // debit positive.
        if (it != balances.end()) sum += it->second.opening + it->second.debit - it->second.credit;
    }
    return sum;
}

RTable ratio_analysis(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Ratio Analysis";
    t.subtitle = period_subtitle(books.info.name, q);
    const Balances balances = books.all_balances(q.from, q.to);
    const PlFigures f = pl_figures(books, q.from, q.to, balances);
    auto closing = [&](const char* name) { return group_closing(books, balances, name); };
    const int64_t ca = closing("Current Assets"), cs = f.closing_stock;
    // Credit balances are negated, so liabilities and creditors read as positive.
    const int64_t liabilities = -closing("Current Liabilities");
    const int64_t cash = closing("Cash-in-Hand");
    const int64_t bank = closing("Bank Accounts") + closing("Bank OD A/c");
    const int64_t debtors = closing("Sundry Debtors"), creditors = -closing("Sundry Creditors");
    const int64_t capital = closing("Capital Account"), loans = closing("Loans (Liability)");
    // The capital's credit balance is negative, so subtracting it adds it to the nett profit.
    const int64_t equity = f.nett_profit - capital;

    RPart groups({"Principal Groups", ""}, {6, 3}, "lr");
    const std::pair<const char*, int64_t> group_lines[] = {
        {"Working Capital", ca + cs - liabilities}, {"Cash-in-Hand", cash},
        {"Bank Accounts", bank},                    {"Sundry Debtors", debtors},
        {"Sundry Creditors", creditors},            {"Sales Accounts", f.sales},
        {"Purchase Accounts", f.purchases},         {"Stock-in-Hand", cs},
        {"Nett Profit", f.nett_profit}};
    for (const auto& [label, amount] : group_lines)
        groups.rows.emplace_back(std::vector<std::string>{label, money_text(amount)}, 0, false, "");

    // Both ends count: a one-day period gives 1.
    const double days = date_to_days(q.to) - date_to_days(q.from) + 1;
    const auto d = [](int64_t v) { return static_cast<double>(v); };
    RPart ratios({"Principal Ratios", ""}, {6, 3}, "lr");
    // loans is debit positive, so a loan in credit raises liabilities - loans. For receivables in
    // days, 365 days with debtors 100000 and sales 730000 give 50 days.
    const std::pair<const char*, std::string> ratio_lines[] = {
        {"Current Ratio", ratio_text("%.2f : 1", d(ca + cs), liabilities)},
        {"Quick Ratio", ratio_text("%.2f : 1", d(ca), liabilities)},
        {"Debt/Equity Ratio", ratio_text("%.2f : 1", d(liabilities - loans), equity)},
        {"Gross Profit %", percent_of(f.gross_profit, f.sales)},
        {"Nett Profit %", percent_of(f.nett_profit, f.sales)},
        {"Operating Cost %", percent_of(f.sales - f.nett_profit, f.sales)},
        {"Recv. Turnover in days",
         f.sales == 0 ? "0 days" : ratio_text("%.0f days", days * d(debtors), f.sales)},
        {"Return on Investment %", percent_of(f.nett_profit, equity)},
        {"Inventory Turnover", ratio_text("%.2f : 1", d(f.sales), cs)}};
    for (const auto& [label, text] : ratio_lines)
        ratios.rows.emplace_back(std::vector<std::string>{label, text}, 0, false, "");
    t.parts.push_back(std::move(groups));
    t.parts.push_back(std::move(ratios));
    return t;
}
