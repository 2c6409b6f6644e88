#pragma once
// The App's menus: the company menu (Alt+K), the data menu (Alt+Y), the import menu (Alt+O),
// the Switch Company popup (F3, Alt+F1) and the exit menu of Alt+F1 at Home. Rows that name a
// right are left out for a role without it.
#include <string>

class App;

void company_menu(App& app);
void data_menu(App& app);
void import_menu(App& app);
// The Tally XML import (into the open company, or a new one) through its App hook.
void tally_xml_import(App& app, bool new_company);
// The form that imports from a running Tally (into the open company, or a new one).
void tally_live_import(App& app, bool new_company);
// The data menu's Tally export.
void export_to_tally(App& app);
void switch_company(App& app);
// Alt+F1 at Home: one row that leaves the company for the company list.
void exit_company_menu(App& app);

// The information message of a row whose screen comes with a later part of the program.
void not_available(App& app);
