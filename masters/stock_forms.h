#pragma once
// The small stock masters' forms: unit of measure (with its GST unit code), stock group,
// godown and stock category. The checks of the records themselves are Books'.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/form_editor.h"
#include "masters/master_form.h"

class App;

std::unique_ptr<FormEditor> unit_form(App& app, int64_t id, MasterDone done, const std::string& name);
std::unique_ptr<FormEditor> sgroup_form(App& app, int64_t id, MasterDone done, const std::string& name);
std::unique_ptr<FormEditor> godown_form(App& app, int64_t id, MasterDone done, const std::string& name);
std::unique_ptr<FormEditor> category_form(App& app, int64_t id, MasterDone done, const std::string& name);

// "Not Applicable", then the GST unit codes with their names.
std::vector<Opt> uqc_options();
// "Primary", then every godown.
std::vector<Opt> godown_parent_options(App& app);
// "Not Applicable", then every stock category: the stock item form's category list.
std::vector<Opt> category_options_na(App& app);
