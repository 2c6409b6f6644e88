#pragma once
// Display More Reports and its seven sub-menus. Every row ends in a report: directly by its
// key (R), after one master is picked (RP), or as the register of a voucher type.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/menu_screen.h"

class App;

// Opens report key over the App's period at the moment the row is chosen; the key "register"
// opens the register of the voucher type named by text instead.
std::function<void()> R(App* app, std::string key, std::string text = "");
// Has one master of the kind picked ("Select " + title), then opens report key for it.
std::function<void()> RP(App* app, std::string kind, std::string title, std::string key);
// Pushes a docked sub-menu (min width 380) with its notes; rows beginning "GSTR-1", "GSTR-3B"
// and "CMP-08" answer to 1, 3 and 8.
void open_submenu(App& app, const std::string& title, const MenuPairs& pairs,
                  const std::vector<std::string>& notes = {});
// The Display More Reports menu; the caller pushes it.
std::unique_ptr<MenuScreen> make_display_more(App& app);

// The sub-menus, built and pushed when their row is chosen.
void account_books_menu(App& app);
void statements_of_accounts_menu(App& app);
void inventory_books_menu(App& app);
void statements_of_inventory_menu(App& app);
void cash_funds_flow_menu(App& app);
void gst_reports_menu(App& app);
void list_of_accounts_menu(App& app);
