#pragma once
// Home's Import menu: ledgers and stock items from Excel, the two blank templates, and the
// bank statement import.
class App;

// Opens the menu; with no company open it does nothing, and a role without the right to
// import says "Your role cannot import data into this company".
void import_tools_menu(App& app);
// Start-up: sets the App's hook of the menu.
void install_import_menu(App& app);
