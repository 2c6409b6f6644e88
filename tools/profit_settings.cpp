/*
 * Stores the profit settings and the per-item invoice limits as company meta keys, and works out
 * an item's unit cost. Each save first calls the permission hook with "alter_company", then writes
 * inside a Tx that commits only at its end, so a throw before the commit leaves the stored
 * settings as they were. Per-item keys are a prefix plus the item id; item_limits reads back what
 * save_item_limits writes.
 */
#include "tools/profit_settings.h"

#include <cstdio>
#include <set>
#include <stdexcept>

#include "core/number_text.h"
#include "core/text_fold.h"
#include "core/typed_number.h"

namespace {

// Joins a prefix and an id: "gen_imin_" and item 42 give "gen_imin_42". The reader and the writer
// must use the same prefix.
std::string item_key(const char* prefix, int64_t item) { return prefix + std::to_string(item); }

// "%g": six significant digits, as the limits are shown and typed back.
std::string limit_text(double v) {
    // Zero, negative and NaN limits all fail v > 0, so they are stored as the blank text that
    // means no limit.
    if (!(v > 0)) return "";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

void require_alter_company(Books& books) {
    // With no hook set, nothing is checked. The check runs before any Tx is opened.
    if (books.permission_hook) books.permission_hook("alter_company");
}

}  // namespace

void save_profit_choice(Books& books, const ProfitChoice& choice) {
    require_alter_company(books);
    // Stored as "(-)5" a negative margin would read back as 0 %: refuse it instead.
    if (choice.margin < 0) throw std::runtime_error("The profit % cannot be negative");
    Tx tx(books.db);
    books.set_meta("profit_mode", choice.item_wise ? "item" : "same");
    books.set_meta("profit_margin", qty_text(choice.margin, ""));
    books.set_meta("profit_suggest", choice.suggest ? "1" : "0");
    books.set_meta("profit_basis", choice.on_sale ? "sale" : "cost");
    tx.commit();
}

void save_item_profits(Books& books, const std::map<int64_t, std::string>& texts) {
    require_alter_company(books);
    // Kept as plain digits ("1,500" as 1500), the form in which the % is read back.
    std::map<int64_t, std::string> kept;
    for (const auto& [id, text] : texts) {
        const StockItem* it = books.item_by_id(id);
        const std::string name = it ? it->name : std::to_string(id);
        const double pct = field_number(text, "Profit % of " + name);
        if (pct < 0) throw std::runtime_error(name + ": the profit % cannot be negative");
        // A blank text is kept as typed, which clears the item's %. Any other text is rewritten
        // from the parsed number.
        kept[id] = trim(text).empty() ? text : fixed_text(pct, 6);
    }
    Tx tx(books.db);
    for (const auto& [id, text] : kept) {
        const std::string key = item_key("profit_i_", id);
        // Only keys whose stored text differs are written, so an unchanged grid writes just the
        // mode.
        if (books.meta(key, "") != text) books.set_meta(key, text);
    }
    books.set_meta("profit_mode", "item");
    tx.commit();
}

void save_item_settings(Books& books, const std::vector<ItemSettingRow>& rows) {
    require_alter_company(books);
    Tx tx(books.db);
    std::set<int64_t> kept;
    for (const ItemSettingRow& row : rows) {
        // Names are matched after trimming. A name the books don't know is skipped, and its row
        // writes nothing.
        const StockItem* it = books.item_by_name(trim(row.item));
        if (!it) continue;
        ItemLimits l;
        l.min = field_number(row.min, "At least (" + it->name + ")");
        l.max = field_number(row.max, "At most (" + it->name + ")");
        // A max of 0 means no upper limit, so it is never compared: min 5 with max 0 passes, but
        // min 5 with max 3 throws before the commit.
        if (l.max > 0 && l.max < l.min) throw std::runtime_error(it->name + ": 'at least' is more than 'at most'");
        // Any text other than "Yes" or "No" is stored as "", which leaves the choice to the run.
        l.dec = row.dec == "Yes" || row.dec == "No" ? row.dec : "";
        save_item_limits(books, it->id, l);
        kept.insert(it->id);
    }
    // A row taken out of the grid takes the item's setting with it.
    for (const StockItem& it : books.items) {
        if (kept.count(it.id)) continue;
        const ItemLimits l = item_limits(books, it.id);
        if (l.min > 0 || l.max > 0 || !l.dec.empty()) save_item_limits(books, it.id, ItemLimits{});
    }
    tx.commit();
}

ItemLimits item_limits(Books& books, int64_t item) {
    ItemLimits l;
    l.min = setting_number(books, item_key("gen_imin_", item), "0");
    l.max = setting_number(books, item_key("gen_imax_", item), "0");
    l.dec = books.meta(item_key("gen_idec_", item), "");
    return l;
}

void save_item_limits(Books& books, int64_t item, const ItemLimits& limits) {
    require_alter_company(books);
    Tx tx(books.db);
    books.set_meta(item_key("gen_imin_", item), limit_text(limits.min));
    books.set_meta(item_key("gen_imax_", item), limit_text(limits.max));
    books.set_meta(item_key("gen_idec_", item), limits.dec);
    tx.commit();
}

double item_cost_at(Books& books, int64_t item, int32_t date) {
    // Values are in paise: a closing value of 25000 over 10 units gives 250 / 10 = 25 rupees a
    // unit. The first pair whose quantity and value are both above 0 wins.
    const StockValue v = books.stock_value(item, books.info.books_from, date);
    const std::pair<double, int64_t> pairs[] = {
        {v.closing_qty, v.closing_value}, {v.in_qty, v.in_value}, {v.opening_qty, v.opening_value}};
    for (const auto& [qty, value] : pairs)
        if (qty > 0 && value > 0) return static_cast<double>(value) / 100.0 / qty;
    const StockItem* it = books.item_by_id(item);
    return it ? it->std_rate : 0;
}

