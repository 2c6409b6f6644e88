/*
 * Works out the profit figures that the statements share. period_amount gives a ledger's amount
 * for the period. nature_total and group_total sum it over the ledgers below a group, and
 * pl_figures combines those sums with stock values into PlFigures. Balances are debit positive, so
 * income sums arrive negative and are negated where PlFigures holds incomes.
 */
#include "reports/profit_figures.h"

#include "core/dates.h"

namespace {

// Ledgers absent from the balances add nothing.
int64_t ledgers_amount(const Books& books, const std::vector<const Ledger*>& ledgers, const Balances& balances,
                       int32_t from) {
    int64_t sum = 0;
    for (const Ledger* l : ledgers) {
        auto it = balances.find(l->id);
        if (it != balances.end()) sum += period_amount(books, it->second, from);
    }
    return sum;
}

}  // namespace

int64_t stock_value_at(Books& books, int32_t date) {
    // After the first day of the books, the stock at the start of a date is the closing of the day
    // before. On or before that day, it is the sum of the items' opening amounts.
    if (books.info.books_from < date) return books.closing_stock_value(add_days(date, -1));
    int64_t total = 0;
    for (const ItemOpening& o : books.item_openings(0)) total += o.amount;
    return total;
}

int64_t period_amount(const Books& books, const LedgerBalance& b, int32_t from) {
    const int64_t movement = b.debit - b.credit;
    // A period starting on or before the first day of the books carries the opening balance; a
    // later period shows movement only.
    return books.info.books_from >= from ? b.opening + movement : movement;
}

int64_t nature_total(const Books& books, char nature, bool gross, const Balances& balances, int32_t from,
                     std::vector<std::pair<int64_t, int64_t>>* list) {
    int64_t total = 0;
    for (const Group& g : books.groups) {
        // Only primary groups count; ledgers_under takes in everything below each one.
        if (g.parent != 0 || g.nature != nature || g.gross != gross) continue;
        const int64_t sum = ledgers_amount(books, books.ledgers_under(g.id), balances, from);
        total += sum;
        if (list) list->emplace_back(g.id, sum);
    }
    return total;
}

int64_t group_total(const Books& books, const std::string& name, const Balances& balances, int32_t from) {
    const Group* g = books.group_by_name(name);
    return g ? ledgers_amount(books, books.ledgers_under(g->id), balances, from) : 0;
}

PlFigures pl_figures(Books& books, int32_t from, int32_t to) {
    return pl_figures(books, from, to, books.all_balances(from, to));
}

PlFigures pl_figures(Books& books, int32_t from, int32_t to, const Balances& balances) {
    PlFigures f;
    f.opening_stock = stock_value_at(books, from);
    f.closing_stock = books.closing_stock_value(to);
    const int64_t de = nature_total(books, 'E', true, balances, from);
    const int64_t di = nature_total(books, 'I', true, balances, from);
    const int64_t ie = nature_total(books, 'E', false, balances, from);
    const int64_t ii = nature_total(books, 'I', false, balances, from);
    const int64_t p = group_total(books, "Purchase Accounts", balances, from);
    const int64_t s = group_total(books, "Sales Accounts", balances, from);
    f.purchases = p;
    f.other_direct_expenses = de - p;
    f.sales = -s;
    // di includes the sales too, so s - di is the other direct incomes with credits positive.
    f.other_direct_incomes = s - di;
    f.indirect_expenses = ie;
    f.indirect_incomes = -ii;
    // Incomes are negative, so subtracting them adds them. Closing 100, opening 50, de 300 and di
    // -500 give 250.
    f.gross_profit = f.closing_stock - f.opening_stock - de - di;
    // Indirect incomes are negative too, so subtracting ii adds them to the nett profit.
    f.nett_profit = f.gross_profit - ii - ie;
    return f;
}
