#pragma once
// The stock item form: GST details with the HSN/SAC description and rate suggestions, the
// dated GST history, the opening quantity, rate and value kept in step, and the opening
// stock held as allocations by godown and batch.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/form_editor.h"
#include "core/masters.h"
#include "masters/master_form.h"

class App;

// What the form's handlers share for the life of the form.
struct ItemFormState {
    App* app = nullptr;
    int64_t id = 0;
    MasterDone done;
    std::vector<ItemOpening> openings;
    int32_t from = -1;  // -1 until the applicability question was answered in this form
    int32_t upto = 0;
};

std::unique_ptr<FormEditor> item_form(App& app, int64_t id, MasterDone done, const std::string& name);
// The code's description from the HSN/SAC list, that of its nearest listed leading part, or
// "Not in the GST HSN/SAC list"; empty for an empty code or without a list.
std::string check_hsn(const std::string& code);
// The rows of the GST rate field: rates of items on the same code, then under its first four
// digits, then the chapter's usual rates; a fixed list when there is nothing to go on.
std::vector<Opt> gst_rate_options(App& app, FormEditor& form, int64_t id);
void item_form_on_change(App& app, FormEditor& form, const std::string& key);
void accept_item_form(FormEditor& form, const std::shared_ptr<ItemFormState>& state);
// Opening Value's follow-up: one allocation without asking, or the allocations grid.
void item_openings_grid(FormEditor& form, const std::shared_ptr<ItemFormState>& state);
