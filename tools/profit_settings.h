#pragma once
// The company settings behind generated sales: the profit % on cost or on sale value, common
// or per item, and per item the quantity limits of one invoice and its use of decimals.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/profit_setting.h"

struct ItemLimits {
    double min = 0;   // fewest units in one invoice; 0 = none
    double max = 0;   // most units in one invoice; 0 = none
    std::string dec;  // "Yes", "No" or "" (as the run says)
};

ItemLimits item_limits(Books& books, int64_t item);
// Writes min, max and dec; a limit of 0 or less is stored blank. The caller checks the right.
void save_item_limits(Books& books, int64_t item, const ItemLimits& limits);
// Rupees a unit: closing, else inward, else opening value over quantity since the books began;
// the item's standard rate when none has both above 0; 0 for an unknown item.
double item_cost_at(Books& books, int64_t item, int32_t date);

// The choices of the Profit Setting form.
struct ProfitChoice {
    bool item_wise = false;  // "profit_mode" "item", else "same"
    double margin = 10;      // the common profit %
    bool on_sale = false;    // "profit_basis" "sale", else "cost"
    bool suggest = false;    // "profit_suggest"
};
// After the "alter_company" right, writes the mode, margin, suggestion and basis in one
// savepoint. A negative margin is refused ("The profit % cannot be negative"), nothing written.
void save_profit_choice(Books& books, const ProfitChoice& choice);
// The item-wise profit % texts by item id: after the "alter_company" right, writes every text
// that differs from the stored one, then "profit_mode" "item", in one savepoint. A negative %
// is refused with the item's name and nothing is written.
void save_item_profits(Books& books, const std::map<int64_t, std::string>& texts);

// One row of the Item Setting grid as typed: item name, limits and the decimals choice.
struct ItemSettingRow {
    std::string item, min, max, dec;
};
// After the "alter_company" right, in one savepoint: each row's limits for its item (a name
// not in the books is skipped), then blank limits for every other item that had some. A row
// whose "at most" is below its "at least" is refused and nothing is written.
void save_item_settings(Books& books, const std::vector<ItemSettingRow>& rows);
