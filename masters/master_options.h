#pragma once
// The pick lists of masters: every list field that offers masters takes its rows from
// master_options, sorted by master_order; the ledger form's Under list folds the two party
// groups into one row; and a cache of the ledgers' closing balances and the stock items'
// figures for the voucher pickers' columns.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "app/screen.h"

class App;
class Books;

// Rows of the masters of a kind ("ledger", "group+primary" ...); empty for an unknown kind.
std::vector<Opt> master_options(Books& books, const std::string& kind);
std::vector<Opt> master_options(App& app, const std::string& kind);
// Plain rows of the texts, in their order: the fixed lists of the master forms.
std::vector<Opt> text_options(std::initializer_list<const char*> list);
// The ledger form's Under list.
std::vector<Opt> ledger_group_options(App& app);

struct LedgerInfo {
    std::map<int64_t, std::string> balances;             // ledger id -> closing balance text
    std::map<int64_t, std::vector<std::string>> items;  // item id -> HSN/SAC, GST, closing, avg rate, value
};

// The figures over the current period, rebuilt only when the books, the company, the working
// date or the period changed since the last build; after this connection's own writes only the
// masters they touched are worked out again. Valid until the next call.
const LedgerInfo& ledger_info(App& app);
// One part of them, built when first asked for: a list of ledgers does not wait for the stock
// figures of every item, nor a list of items for every ledger's balance.
const std::map<int64_t, std::string>& ledger_balance_texts(App& app);
const std::map<int64_t, std::vector<std::string>>& item_figure_texts(App& app);
