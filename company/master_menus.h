#pragma once
// The master menus of Home's Create and Alter rows, the alteration picker of one master, and
// the opening of a voucher type from its base type (the last one used in a group first).
#include <functional>
#include <string>
#include <utility>
#include <vector>

class App;

// The twelve master kinds as (display name, key), in menu order: five accounting masters,
// five inventory masters, two payroll masters.
const std::vector<std::pair<std::string, std::string>>& master_types();

// Pushes "Master Creation" (alter false) or "Master Alteration".
void masters_menu(App& app, bool alter);
// Has one master of the kind picked, then opens its alteration form.
void open_alter_list(App& app, const std::string& kind);
// A new voucher of one active voucher type of the base, or a choice among them handed to
// on_pick; refuses a base whose company feature is off. The number is not used.
void open_vtype(App& app, const std::string& base, int unused, std::function<void(const std::string&)> on_pick);
// The voucher type last saved in the group ("acc", "inv"), else open_vtype of the base.
void open_last_vtype(App& app, const std::string& group, const std::string& default_base);
