#pragma once
// The figures every financial statement shares, defined once so that the Trial Balance, the
// Balance Sheet, the Profit & Loss A/c, Ratio Analysis and the Dashboard agree: the stock at a
// date, the period amount of income and expense groups, and the gross and nett profit.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/books.h"

using Balances = std::map<int64_t, LedgerBalance>;

// All in paise; incomes with credits positive, expenses with debits positive.
struct PlFigures {
    int64_t opening_stock = 0;
    int64_t closing_stock = 0;
    int64_t purchases = 0;
    int64_t other_direct_expenses = 0;
    int64_t sales = 0;
    int64_t other_direct_incomes = 0;
    int64_t indirect_expenses = 0;
    int64_t indirect_incomes = 0;
    int64_t gross_profit = 0;  // negative for a gross loss
    int64_t nett_profit = 0;   // negative for a nett loss
};

// The value of all stock at the start of the date: the items' opening rows on or before the
// first day of the books, else the closing value of the day before.
int64_t stock_value_at(Books& books, int32_t date);
// A ledger's amount for a period from `from`: its movement, plus its opening only when the
// period starts the books.
int64_t period_amount(const Books& books, const LedgerBalance& b, int32_t from);
// The period amount of the primary groups of one nature and gross flag; with a list, one
// (group id, amount) per such group in group order, zero amounts included.
int64_t nature_total(const Books& books, char nature, bool gross, const Balances& balances, int32_t from,
                     std::vector<std::pair<int64_t, int64_t>>* list = nullptr);
// The period amount of the named group with everything below it; 0 when there is none.
int64_t group_total(const Books& books, const std::string& name, const Balances& balances, int32_t from);
PlFigures pl_figures(Books& books, int32_t from, int32_t to);
// The same over balances the caller already read for from..to.
PlFigures pl_figures(Books& books, int32_t from, int32_t to, const Balances& balances);
