#pragma once
// The company settings behind generated sales: the profit % on cost or on sale value, common
// or per item, and per item the quantity limits of one invoice and its use of decimals.
#include <cstdint>
#include <string>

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
