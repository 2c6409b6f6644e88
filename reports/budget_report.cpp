/*
 * Lists the company's budgets and compares one budget's lines with the actual figures of a period.
 * budget_variance reads the budget's own dates and works out a proration factor. It loads every
 * ledger's balances for the period into a hash map once, then walks the budget lines in id order.
 * Each line sums a group from that map or looks up a single ledger. Credit-natured figures are
 * flipped so they count as positive, and each row links back to its group or ledger.
 */
#include "reports/budget_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/dates.h"
#include "core/number_text.h"
#include "core/percent_text.h"
#include "reports/report_lines.h"

namespace {

std::string date_or_blank(int32_t date) { return date ? date_text(date) : std::string(); }

// The share of the budget's own days that falls inside the report period.
double proration(int32_t budget_from, int32_t budget_to, int32_t from, int32_t to) {
    // Raw dates are compared directly here, so their encoding must sort as the calendar does. For
    // example, a budget from 1 Apr to 31 Mar (365 days) and a report from 1 Apr to 30 Jun overlap
    // by 30+31+30 = 91 days, giving a factor of 91/365 ≈ 0.249.
    const int32_t lo = std::max(budget_from, from), hi = std::min(budget_to, to);
    if (lo > hi) return 0;
    const int32_t whole = date_to_days(budget_to) - date_to_days(budget_from) + 1;
    // A budget whose end date comes before its start gives 0 instead of dividing by zero or by a
    // negative number.
    if (whole <= 0) return 0;
    return static_cast<double>(date_to_days(hi) - date_to_days(lo) + 1) / whole;
}

}  // namespace

RTable budget_list(Books& books) {
    RTable t;
    t.title = "List of Budgets";
    t.subtitle = books.info.name;
    RPart part({"Name", "From", "To"}, {5, 2, 2}, "lll");
    // The id is read only to build each row's drill key.
    Stmt s(books.db, "SELECT id,name,from_d,to_d FROM budgets ORDER BY name");
    while (s.step())
        part.rows.emplace_back(
            std::vector<std::string>{column_text(s.stmt, 1),
                                     date_or_blank(static_cast<int32_t>(sqlite3_column_int64(s.stmt, 2))),
                                     date_or_blank(static_cast<int32_t>(sqlite3_column_int64(s.stmt, 3)))},
            0, false, drill_key("budget", sqlite3_column_int64(s.stmt, 0)));
    // With no budgets, a single hint row is shown in place of an empty table.
    if (part.rows.empty())
        part.rows.emplace_back(
            std::vector<std::string>{"No budgets. Create one: Alt+G > Create Master > Budget", "", ""});
    t.parts.push_back(std::move(part));
    return t;
}

RTable budget_variance(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Budget Variance";
    std::string name;
    int32_t budget_from = 0, budget_to = 0;
    {
        Stmt s(books.db, "SELECT name, from_d, to_d FROM budgets WHERE id=?");
        s.bind(q.id);
        // An unknown id returns a table with a subtitle and no parts.
        if (!s.step()) {
            t.subtitle = "Budget not found";
            return t;
        }
        name = column_text(s.stmt, 0);
        budget_from = static_cast<int32_t>(sqlite3_column_int64(s.stmt, 1));
        budget_to = static_cast<int32_t>(sqlite3_column_int64(s.stmt, 2));
    }
    t.subtitle = name + "   " + date_text(q.from) + " to " + date_text(q.to);
    RPart part({"Particulars", "Type", "Budget", "Actual", "Variance", "%"}, {5, 2, 2, 2, 2, 1}, "llrrrr");
    const double factor = proration(budget_from, budget_to, q.from, q.to);

    std::unordered_map<int64_t, Books::Triple> figures;
    // Here a, b and c hold the opening balance, the debit and the credit; group lines are summed
    // from this same map.
    for (const auto& [ledger, b] : books.all_balances(q.from, q.to)) figures[ledger] = {b.opening, b.debit, b.credit};

    Stmt s(books.db, "SELECT kind, ref, cc, btype, amount FROM budget_lines WHERE budget=? ORDER BY id");
    s.bind(q.id);
    while (s.step()) {
        const bool group = column_text(s.stmt, 0) == "group";
        const int64_t ref = sqlite3_column_int64(s.stmt, 1);
        const bool closing = column_text(s.stmt, 3) == "On Closing Balance";
        const int64_t amount = sqlite3_column_int64(s.stmt, 4);

        // If the group or ledger no longer exists, f stays default, the label is empty and nature
        // stays 0, so the row still appears.
        Books::Triple f;
        std::string label;
        char nature = 0;
        if (group) {
            const Group* g = books.group_by_id(ref);
            if (g) {
                f = books.group_sum(ref, figures);
                label = g->name;
                if (const Group* top = books.group_by_id(books.primary_group(ref))) nature = top->nature;
            }
        } else if (const Ledger* l = books.ledger_by_id(ref)) {
            if (const auto it = figures.find(ref); it != figures.end()) f = it->second;
            label = l->name;
            nature = books.ledger_nature(ref);
        }
        // On Closing Balance compares opening + debit − credit; otherwise only the period's
        // movement, debit − credit, is compared.
        int64_t actual = closing ? f.a + f.b - f.c : f.b - f.c;
        // Prorated to the days of the budget inside the period, halves away from zero.
        const int64_t budget = closing ? amount : std::llround(static_cast<double>(amount) * factor);
        // Credit balances of liabilities and income count as positive.
        if (nature == 'L' || nature == 'I') actual = -actual;
        // With a zero budget the percentage shows "-" so no division by zero happens.
        const std::string percent = budget == 0 ? "-" : percent_text(actual, budget) + "%";
        part.rows.emplace_back(std::vector<std::string>{label, closing ? "Closing" : "Nett Trans.",
                                                        money_text(budget, true), money_text(actual, true),
                                                        money_text(actual - budget, true), percent},
                               0, false, drill_key(group ? "group" : "ledger", ref));
    }
    t.parts.push_back(std::move(part));
    return t;
}
