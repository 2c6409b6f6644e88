#pragma once
// The road from the menus to the screens of the later parts of the program (reports, voucher
// entry, master forms and grids), through the App's hooks: a screen whose part is not there
// yet answers with the information message "Not available yet". install_navigation sets the
// App's Go To (Alt+G).
#include <cstdint>
#include <string>

class App;
struct RQuery;

void install_navigation(App& app);

// Each pushes the screen through its hook, or shows "Not available yet".
void push_report(App& app, RQuery& query);
void push_vtype_register(App& app, const std::string& vtype);
void push_voucher(App& app, const std::string& vtype, int64_t id);
// A master's creation form (id 0) or alteration form.
void push_master_form(App& app, const std::string& kind, int64_t id);
void push_multi_master(App& app, const std::string& kind, bool alter);
