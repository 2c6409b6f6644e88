#pragma once
// Wires the company session's screens into the App's hooks: the company list, Home, the
// company, data, import and switch menus, the company form, the period, the exit menu of
// Alt+F1 at Home, shutting a company, the panel beside docked menus, the company login and
// the features form (F11).
class App;

void install_company_screens(App& app);
