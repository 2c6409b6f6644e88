#pragma once
// The forms of the account-side masters: account group, voucher type (with the offer to
// renumber saved vouchers), cost centre and employee, and budget with its lines grid.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/form_editor.h"
#include "masters/master_form.h"

class App;

std::unique_ptr<FormEditor> group_form(App& app, int64_t id, MasterDone done, const std::string& name);
std::unique_ptr<FormEditor> vtype_form(App& app, int64_t id, MasterDone done, const std::string& name);
// kind "employee" builds the employee form, anything else the cost centre form.
std::unique_ptr<FormEditor> cc_form(App& app, const std::string& kind, int64_t id, MasterDone done,
                                    const std::string& name);
std::unique_ptr<FormEditor> budget_form(App& app, int64_t id, MasterDone done, const std::string& name);

// One line of a budget while it is edited: "name", "type", "amt".
using BudgetLine = std::map<std::string, std::string>;
using BudgetLines = std::vector<BudgetLine>;

// "Groups" heading, every group, "Ledgers" heading, every ledger with a group.
std::vector<Opt> budget_line_options(App& app);
std::vector<Opt> budget_type_options();
// The grid of a budget's lines; its acceptance replaces the list and the form's line count.
void budget_lines_grid(App& app, const std::shared_ptr<BudgetLines>& lines, FormEditor& form);
// Saves the budget and its lines together, or nothing.
void accept_budget_form(App& app, FormEditor& form, int64_t id, const MasterDone& done, const BudgetLines& lines);
