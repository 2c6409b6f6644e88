/*
 * Builds the Accounts Info. and Inventory Info. menus and the per-kind menu each of their rows
 * leads to. Every kind row holds a closure that calls master_menu with its key and names.
 * master_menu pushes a submenu whose rows open the master form or the multiple-master screen. Rows
 * for cost centres, employees, pay heads and godowns are added only when feature_on reports their
 * switch while the menu is being built.
 */
#include "company/info_menus.h"

#include "app/app.h"
#include "app/pickers.h"
#include "company/company_menus.h"
#include "company/navigation.h"
#include "company/report_menus.h"

namespace {

std::function<void()> kind_menu(App* a, std::string key, std::string display, std::string plural, bool multiple) {
    // The strings are moved into the closure, which lives on after the caller's arguments.
    return [a, key = std::move(key), display = std::move(display), plural = std::move(plural), multiple] {
        master_menu(*a, key, display, plural, multiple);
    };
}

std::unique_ptr<MenuScreen> info_menu(App& app, const char* title, const MenuPairs& rows) {
    auto menu = std::make_unique<MenuScreen>(app, title, rows, 0);
    menu->min_width = 380;
    return menu;
}

}  // namespace

std::unique_ptr<MenuScreen> make_accounts_info(App& app) {
    App* a = &app;
    MenuPairs rows;
    rows.emplace_back("#Accounting Masters", nullptr);
    rows.emplace_back("Groups", kind_menu(a, "group", "Group", "Groups", true));
    rows.emplace_back("Ledgers", kind_menu(a, "ledger", "Ledger", "Ledgers", true));
    rows.emplace_back("Voucher Types", kind_menu(a, "vtype", "Voucher Type", "Voucher Types", false));
    // The switch is read only once, here, so turning it on or off later leaves a menu that is
    // already built unchanged.
    if (feature_on(app.books, "costcentre"))
        rows.emplace_back("Cost Centres", kind_menu(a, "cc", "Cost Centre", "Cost Centres", false));
    rows.emplace_back("Budgets", kind_menu(a, "budget", "Budget", "Budgets", false));
    if (feature_on(app.books, "payroll")) {
        rows.emplace_back("Employees", kind_menu(a, "employee", "Employee", "Employees", false));
        rows.emplace_back("Pay Heads", kind_menu(a, "payhead", "Pay Head", "Pay Heads", false));
    }
    return info_menu(app, "Accounts Info.", rows);
}

std::unique_ptr<MenuScreen> make_inventory_info(App& app) {
    App* a = &app;
    MenuPairs rows;
    rows.emplace_back("#Inventory Masters", nullptr);
    rows.emplace_back("Stock Groups", kind_menu(a, "sgroup", "Stock Group", "Stock Groups", true));
    rows.emplace_back("Stock Items", kind_menu(a, "item", "Stock Item", "Stock Items", true));
    rows.emplace_back("Units of Measure", kind_menu(a, "unit", "Unit", "Units", false));
    if (feature_on(app.books, "godowns"))
        rows.emplace_back("Godowns / Locations", kind_menu(a, "godown", "Godown", "Godowns", false));
    rows.emplace_back("Voucher Types", kind_menu(a, "vtype", "Voucher Type", "Voucher Types", false));
    return info_menu(app, "Inventory Info.", rows);
}

void master_menu(App& app, const std::string& key, const std::string& display, const std::string& plural,
                 bool multiple) {
    App* a = &app;
    MenuPairs rows;
    rows.emplace_back("#Single " + display, nullptr);
    rows.emplace_back("Create", [a, key] { push_master_form(*a, key, 0); });
    rows.emplace_back("Alter", [a, key, display] {
        // No picking for a form that cannot open yet.
        if (!a->hooks.master_form) return not_available(*a);
        // The picked id opens the same form that Create opens with id 0.
        pick_master(*a, key, display, [a, key](long long id) { push_master_form(*a, key, id); });
    });
    // Only kinds passed with multiple set to true (groups, ledgers, stock groups and stock items
    // in the menus above) get the Multiple section.
    if (multiple) {
        rows.emplace_back("#Multiple " + plural, nullptr);
        rows.emplace_back("Create", [a, key] { push_multi_master(*a, key, false); });
        rows.emplace_back("Alter", [a, key] { push_multi_master(*a, key, true); });
    }
    open_submenu(app, plural, rows);
}
