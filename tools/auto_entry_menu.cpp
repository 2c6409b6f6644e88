/*
 * Builds Home's Auto Entry menu and maps a tools key to the screen it opens. The menu's rows reach
 * the depreciation and sales tools, and rows starting with "#" carry no action. install_auto_entry
 * sets the App hook that pushes this menu, but only while a company is open.
 */
#include "tools/auto_entry_menu.h"

#include "app/app.h"
#include "app/menu_screen.h"
#include "core/report_records.h"
#include "reports/report_screen.h"
#include "tools/depreciation_form.h"
#include "tools/generate_sales_form.h"
#include "tools/item_setting.h"
#include "tools/profit_setting_screens.h"

// The query carries the catalogue key and the App's current From and To dates, and
// make_report_screen builds the screen from it.
std::unique_ptr<Screen> period_report(App& app, const std::string& key) {
    RQuery q;
    q.key = key;
    q.from = app.period_from;
    q.to = app.period_to;
    return make_report_screen(app, q);
}

// Only "history" and "auto" are matched, and every other key, including an empty one, falls
// through to the Profit Setting screen.
std::unique_ptr<Screen> tool_screen(App& app, const std::string& key) {
    if (key == "history") return period_report(app, "history");
    if (key == "auto") return tools_auto(app);
    return tools_profit(app);
}

std::unique_ptr<Screen> tools_auto(App& app) {
    // Each row's action captures this raw App pointer, so the App must outlive the menu.
    App* a = &app;
    // The menu stays below what its rows open, so it is on top again when they close.
    const MenuPairs rows = {
        {"#Depreciation on Fixed Assets", nullptr},
        {"Depreciation Schedule (preview)", [a] { depreciation_preview(*a); }},
        {"Post depreciation entry for the year", [a] { depreciation_form(*a); }},
        {"#Sales", nullptr},
        {"Generate Sales (from stock, cost + profit %)", [a] { open_generate_sales(*a); }},
        {"Profit Setting (profit % for Generate Sales)", [a] { a->push(tools_profit(*a)); }},
        {"Item Setting (quantity in one invoice, decimals)", [a] { item_setting_grid(*a); }},
    };
    return std::make_unique<MenuScreen>(app, "Auto Entry", rows, 0);
}

void install_auto_entry(App& app) {
    app.hooks.auto_entry_menu = [](App& a) {
        if (!a.company_open) return;
        if (auto s = tool_screen(a, "auto")) a.push(std::move(s));
    };
}
