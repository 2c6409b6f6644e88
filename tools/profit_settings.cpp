#include "tools/profit_settings.h"

#include <cstdio>

#include "core/number_text.h"
#include "core/text_fold.h"

namespace {

std::string item_key(const char* prefix, int64_t item) { return prefix + std::to_string(item); }

// "%g": six significant digits, as the limits are shown and typed back.
std::string limit_text(double v) {
    if (!(v > 0)) return "";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

}  // namespace

ItemLimits item_limits(Books& books, int64_t item) {
    ItemLimits l;
    l.min = setting_number(books, item_key("gen_imin_", item), "0");
    l.max = setting_number(books, item_key("gen_imax_", item), "0");
    l.dec = books.meta(item_key("gen_idec_", item), "");
    return l;
}

void save_item_limits(Books& books, int64_t item, const ItemLimits& limits) {
    Tx tx(books.db);
    books.set_meta(item_key("gen_imin_", item), limit_text(limits.min));
    books.set_meta(item_key("gen_imax_", item), limit_text(limits.max));
    books.set_meta(item_key("gen_idec_", item), limits.dec);
    tx.commit();
}

double item_cost_at(Books& books, int64_t item, int32_t date) {
    const StockValue v = books.stock_value(item, books.info.books_from, date);
    const std::pair<double, int64_t> pairs[] = {
        {v.closing_qty, v.closing_value}, {v.in_qty, v.in_value}, {v.opening_qty, v.opening_value}};
    for (const auto& [qty, value] : pairs)
        if (qty > 0 && value > 0) return static_cast<double>(value) / 100.0 / qty;
    const StockItem* it = books.item_by_id(item);
    return it ? it->std_rate : 0;
}

