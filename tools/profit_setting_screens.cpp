/*
 * Provides the Profit Setting menu, its form and the item-wise grid. The form maps stored meta
 * values to choices and saves them, and choosing item-wise then opens the grid. The grid is loaded
 * once from the books with each item's profit text, its section (set or not yet set) and its
 * average cost today. Layout places one editable cell per item in the two sections, and
 * draw_header paints names, costs and the sales rate worked out from the text being typed.
 * Accepting saves all texts and closes, or leaves the error on the grid.
 */
#include "tools/profit_setting_screens.h"

#include <algorithm>
#include <exception>

#include "app/app.h"
#include "app/config_screen.h"
#include "app/form_editor.h"
#include "app/keys.h"
#include "app/menu_screen.h"
#include "app/painter.h"
#include "app/theme.h"
#include "core/number_text.h"
#include "core/profit_setting.h"
#include "core/text_fold.h"
#include "core/typed_number.h"
#include "core/utf16.h"
#include "tools/auto_entry_menu.h"
#include "tools/profit_settings.h"

namespace {

const char* const kSame = "Same profit % on all items";
const char* const kItemWise = "Item-wise profit %";

// The columns as built end at x 830; in a narrower window they move left by `shift`, the
// item's name giving up the room.
constexpr int kColumnsEnd = 830;

// Every x position after the name moves with shift, which is zero or negative.
void draw_section_head(Painter& p, int y, int width, int shift, const std::string& heading) {
    p.fill(16, y, width - 32, 22, Theme::tint);
    p.text(24, y, 300 + shift, 22, heading, Theme::accent_text, 3, 'l');
    p.text(360 + shift, y, 150, 22, "Average cost", Theme::label, 3, 'r');
    p.text(560 + shift, y, 80, 22, "Profit %", Theme::label, 3, 'r');
    p.text(680 + shift, y, 150, 22, "Sales rate", Theme::label, 3, 'r');
}

}  // namespace

// --- the item-wise grid ---

std::vector<Button> ProfitGrid::hints() {
    return {Button{"Esc", "Back", vk::Escape, false, false, true}, Button{"A", "Save (Ctrl+A)", 'A', true, false, true}};
}

// An item goes to the set section when its stored text is non-blank. Both sections keep the books'
// item order and stay fixed until the next load, so clearing a value does not move its row.
void ProfitGrid::load(Books& books) {
    texts.clear();
    set_items.clear();
    new_items.clear();
    costs.clear();
    for (const StockItem& it : books.items) {
        const std::string text = books.meta("profit_i_" + std::to_string(it.id), "");
        texts[it.id] = text;
        (trim(text).empty() ? new_items : set_items).push_back(it.id);
        costs[it.id] = item_cost_at(books, it.id, books.today);
    }
}

void ProfitGrid::layout(std::vector<Cell>& out) {
    auto row = [this, &out](int64_t id, int y) {
        Cell c;
        // The key is "p" followed by the item id; draw_header parses the id back from it.
        c.key = "p" + std::to_string(id);
        c.kind = CellKind::number;
        c.value_x = 560 + shift;
        c.value_w = 80;
        c.y = y;
        c.align = 'r';
        c.focusable = true;
        c.get = [this, id] { return texts[id]; };
        c.set = [this, id](const std::string& t) { texts[id] = trim(t); };
        out.push_back(std::move(c));
    };
    int y = 70;
    for (int64_t id : set_items) {
        row(id, y);
        y += 22;
    }
    // The second heading sits 8 below the last set row, and its rows start 26 below it. With two
    // set items, rows sit at 70 and 92, the heading at 122 and the first new item at 148.
    new_head_y = y + 8;
    y = new_head_y + 26;
    for (int64_t id : new_items) {
        row(id, y);
        y += 22;
    }
}

void ProfitGrid::draw(Painter& p, Rect a) {
    // shift is never positive: a 900-wide area gives min(0, 54) = 0, and a 700-wide one gives
    // -146. Only a change triggers relayout, since the cells' x positions depend on it.
    const int fitted = std::min(0, a.width() - 16 - kColumnsEnd);
    if (fitted != shift) {
        shift = fitted;
        relayout();
    }
    Editor::draw(p, a);
}

void ProfitGrid::draw_header(Painter& p, Rect a) {
    if (!app) return;
    Books& books = app->books;
    const int y0 = a.top;
    const int s = scroll;
    const double common = setting_number(books, "profit_margin", "10");
    p.text(24, y0 + 6 - s, a.width() - 48, 24, "Profit Setting - Item-wise profit %", Theme::accent_text, 4, 'l');
    p.text(24, y0 + 32 - s, a.width() - 48, 18, "Blank = the common profit " + qty_text(common, "") +
               "%.  Sales rate = average cost + profit %.  Ctrl+A saves.", Theme::label, 2, 'l');
    draw_section_head(p, y0 + 48 - s, a.width(), shift, "ITEMS WITH PROFIT SET (" + std::to_string(set_items.size()) + ")");
    draw_section_head(p, y0 + new_head_y - s, a.width(), shift, "NEW ITEMS - PROFIT NOT SET YET (" + std::to_string(new_items.size()) + ")");

    for (const Cell& c : cells) {
        const int v = y0 + c.y - s;
        // Only rows below the top heading band and above the bottom edge are painted.
        if (!(y0 + 19 < v && v <= a.bottom)) continue;
        const int64_t id = std::stoll(c.key.substr(1));
        // The focused cell is read from the text being edited, so the rate follows each keystroke.
        // A blank text means the common %.
        const std::string typed = trim(c.key == focus_key ? utf16_to_utf8(edit) : texts[id]);
        const double pct = typed.empty() ? common : typed_number_or_zero(typed);
        const StockItem* it = books.item_by_id(id);
        p.text(24, v, 330 + shift, 22, it ? it->name : "", Theme::text, 0, 'l');
        const double k = costs.count(id) ? costs[id] : 0;
        std::string cost = "-", rate = "-";
        if (k != 0) {
            const Unit* u = it ? books.unit_by_id(it->unit) : nullptr;
            cost = money_text(to_paise(k), true) + " / " + (u ? u->symbol : "");
            // The rate is cost plus the % of cost: cost 100 at 10% gives 110. With no cost, both
            // cost and rate show "-".
            const double r = (1 + pct / 100) * k;
            rate = r == 0 ? "" : money_text(to_paise(r), true);
        }
        p.figure(360 + shift, v, 150, 22, cost, Theme::label, 0, 'r');
        p.figure(680 + shift, v, 150, 22, rate, Theme::text, 1, 'r');
    }
}

void ProfitGrid::accept() {
    App* a = app;
    if (!a) return;
    // On a failed save the message stays on the open grid; only a successful save pops it.
    try {
        save_item_profits(a->books, texts);
    } catch (const std::exception& e) {
        error = e.what();
        a->invalidate();
        return;
    }
    a->pop();
    a->message("Item-wise profit saved (Profit Setting: item-wise)");
}

// --- the menu and the form ---

std::unique_ptr<Screen> tools_profit(App& app) {
    App* a = &app;
    const MenuPairs rows = {
        {"#Settings", nullptr},
        {"Profit method and common profit %", [a] { profit_settings_form(*a); }},
        {"Item-wise profit % (all items; new items separately)", [a] { open_profit_grid(*a); }},
        {"#Reports", nullptr},
        {"Item-wise Gross Profit", [a] { show_item_profit(*a); }},
    };
    return std::make_unique<MenuScreen>(app, "Profit Setting", rows, 0);
}

void profit_settings_form(App& app) {
    Books& books = app.books;
    auto form = std::make_unique<FormEditor>();
    form->title = "Profit Setting";
    form->popup = true;
    form->box_width = 860;
    form->value_x = 360;
    Field mode = form_field("mode", "Profit", CellKind::list, 260);
    mode.list_title = "Profit";
    mode.options = [] { return option_list({kSame, kItemWise}); };
    Field basis = form_field("basis", "The % is of", CellKind::list, 260);
    basis.list_title = "Profit % of";
    basis.options = [] { return option_list({"Cost", "Sale value (margin)"}); };
    form->fields = {mode, form_field("pct", "Common profit % (items without their own)", CellKind::number, 260),
                    basis,
                    form_field("on", "Suggest sales rate = average cost + profit % in Sales", CellKind::yes_no, 260)};
    // Stored codes map to the shown choices; any stored mode other than "item" shows as the same
    // %.
    form->values["mode"] = books.meta("profit_mode", "same") == "item" ? kItemWise : kSame;
    form->values["pct"] = books.meta("profit_margin", "10");
    form->values["basis"] = books.meta("profit_basis", "cost") == "sale" ? "Sale value (margin)" : "Cost";
    form->values["on"] = books.meta("profit_suggest", "0") == "1" ? "Yes" : "No";
    form->show_notes = true;
    form->notes = {"Item-wise: set each item's % in 'Item-wise profit %'; items left blank use the common %.",
                   "Of cost: cost 100 + 10% = sale 110 (9.09% of the sale). Of sale value: cost 90 sells at 100 "
                   "(10% of the sale).",
                   "Generate Sales (Auto Entry) and the Sales rate suggestion both use these."};
    App* a = &app;
    form->on_accept = [a](FormEditor& f) { save_profit_settings(*a, f); };
    app.push(std::move(form));
}

void save_profit_settings(App& app, FormEditor& form) {
    ProfitChoice choice;
    choice.item_wise = form.values["mode"] == kItemWise;
    choice.margin = field_number(form.values["pct"], "Common profit %");
    choice.suggest = form.values["on"] == "Yes";
    choice.on_sale = form.values["basis"] != "Cost";
    save_profit_choice(app.books, choice);
    // The form is popped before the grid opens, so the grid replaces the form rather than covering
    // it.
    app.pop();
    app.message("Profit setting saved");
    if (choice.item_wise) open_profit_grid(app);
}

void open_profit_grid(App& app) {
    auto grid = std::make_unique<ProfitGrid>();
    // Each opening reloads texts and costs from the books, so the sections reflect what is saved.
    grid->load(app.books);
    app.push(std::move(grid));
}

void show_item_profit(App& app) { app.push(period_report(app, "profit")); }
