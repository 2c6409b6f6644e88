/*
 * Builds the Import menu screen and sets it as the App's menu hook at start-up. The menu opens
 * only when a company is open and the role is granted "import_data". Rows starting with "#" have a
 * null action; the other rows call an Excel import, a template writer or the bank statement hook.
 */
#include "interchange/import_menu.h"

#include <memory>

#include "app/app.h"
#include "app/menu_screen.h"
#include "interchange/excel_import_screens.h"

void import_tools_menu(App& app) {
    if (!app.company_open) return;
    if (!app.can("import_data")) {
        app.message("Your role cannot import data into this company", true);
        return;
    }
    // Each row's action holds this pointer, so the App must outlive the pushed menu.
    App* a = &app;
    // The menu stays below what its rows open, so it is on top again when they close.
    const MenuPairs rows = {
        {"#Excel", nullptr},
        {"Ledgers from Excel (.xlsx)", [a] { import_from_xlsx(*a, false); }},
        {"Stock Items from Excel (.xlsx)", [a] { import_from_xlsx(*a, true); }},
        {"Blank Excel template - Ledgers", [a] { write_import_template(*a, false); }},
        {"Blank Excel template - Stock Items", [a] { write_import_template(*a, true); }},
        {"#Bank", nullptr},
        {"Bank Statement (PDF)",
         [a] {
             // The hook is checked when the row is picked rather than when the menu is built, so a
             // hook set after the menu opens is still used.
             if (a->hooks.import_bank_statement) {
                 a->hooks.import_bank_statement(*a);
             } else {
                 a->message("Not available yet");
             }
         }},
    };
    app.push(std::make_unique<MenuScreen>(app, "Import", rows));
}

void install_import_menu(App& app) { app.hooks.import_tools_menu = import_tools_menu; }
