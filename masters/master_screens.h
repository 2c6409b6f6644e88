#pragma once
// Connects the master forms and pick lists to the App: the hooks through which menus, Go To,
// pickers and list fields open master forms and list masters.
class App;

void install_master_screens(App& app);
