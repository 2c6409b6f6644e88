#pragma once
// Accounts Info. and Inventory Info.: the master kinds by area, each leading to a small menu
// of single and, for groups, ledgers, stock groups and stock items, multiple creation and
// alteration.
#include <memory>
#include <string>

#include "app/menu_screen.h"

class App;

// The caller pushes them.
std::unique_ptr<MenuScreen> make_accounts_info(App& app);
std::unique_ptr<MenuScreen> make_inventory_info(App& app);
// Pushes the menu of one master kind under its plural title.
void master_menu(App& app, const std::string& key, const std::string& display, const std::string& plural,
                 bool multiple);
