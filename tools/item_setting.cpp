/*
 * Builds the Item Setting grid, listing each stock item that already has a minimum, maximum or
 * decimals choice. When the grid is accepted, its rows are saved back through save_item_settings.
 */
#include "tools/item_setting.h"

#include <memory>
#include <vector>

#include "app/app.h"
#include "app/config_screen.h"
#include "app/grid_popup.h"
#include "core/number_text.h"
#include "tools/profit_settings.h"

namespace {

// Shown for an item that has no decimals choice of its own.
const char* const kAsTheRunSays = "As the run says";

std::string cell_text(const GridPopup::Row& row, const std::string& key) {
    auto it = row.find(key);
    return it == row.end() ? std::string() : it->second;
}

}  // namespace

void item_setting_grid(App& app) {
    auto g = std::make_unique<GridPopup>();
    g->own_title = "Item Setting for Generate Sales - quantity in one invoice (blank = no limit)";
    Books* books = &app.books;
    GridColumn item{"item", "Stock Item", CellKind::list, 300, 'l', {}, "", "Stock Items", {}};
    item.options = [books](int) {
        std::vector<Opt> rows;
        for (const StockItem& it : books->items) {
            Opt o;
            o.text = it.name;
            rows.push_back(o);
        }
        return rows;
    };
    GridColumn min{"min", "At least", CellKind::number, 90, 'r', {}, "", "", {}, true};
    GridColumn max{"max", "At most", CellKind::number, 90, 'r', {}, "", "", {}, true};
    GridColumn dec{"dec", "Decimals", CellKind::list, 150, 'l', {}, "", "Quantity in decimals", {}};
    dec.options = [](int) { return option_list({kAsTheRunSays, "Yes", "No"}); };
    g->columns = {item, min, max, dec};
    GridPopup* grid = g.get();
    g->on_masters_read = [grid](int64_t since) { return grid->follow_column(since, "item", "item"); };
    for (const StockItem& it : app.books.items) {
        const ItemLimits l = item_limits(app.books, it.id);
        // A zero limit counts as no limit, so it shows as a blank cell.
        if (!(l.min > 0 || l.max > 0 || !l.dec.empty())) continue;
        g->rows.push_back({{"item", it.name},
                           {"min", l.min > 0 ? qty_text(l.min, "") : ""},
                           {"max", l.max > 0 ? qty_text(l.max, "") : ""},
                           {"dec", l.dec.empty() ? kAsTheRunSays : l.dec}});
    }
    App* a = &app;
    g->on_accept = [a](GridPopup& grid) { save_item_setting(grid, *a); };
    app.push(std::move(g));
}

void save_item_setting(GridPopup& grid, App& app) {
    // Esc on an unchanged grid only leaves: nothing to write, and a role without the right to
    // save must still be able to close it.
    if (!grid.dirty && !grid.in_accept) return;
    // Each grid row becomes one ItemSettingRow holding its four cell texts unparsed; reading them
    // is left to save_item_settings.
    std::vector<ItemSettingRow> rows;
    for (const GridPopup::Row& r : grid.rows)
        rows.push_back({cell_text(r, "item"), cell_text(r, "min"), cell_text(r, "max"), cell_text(r, "dec")});
    save_item_settings(app.books, rows);
    // The message appears only after save_item_settings has returned.
    app.message("Item setting saved");
}
