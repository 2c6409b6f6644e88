#pragma once
// The F12 configuration of a screen: one yes/no or pick-list field per option the screen
// declares, stored in the open company's settings under "cfg." + scope + "." + key; and the
// readers of those settings.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "app/form_editor.h"
#include "app/screen.h"

class App;

// The configuration form of the screen, filled with the stored values (the defaults while no
// company is open). The caller pushes it. Accepting stores every value in one savepoint.
std::unique_ptr<FormEditor> make_config(App& app, Screen* screen);

// The stored setting "cfg." + scope + "." + key of the open company, else the default.
std::string config_text(App& app, const std::string& scope, const std::string& key, const std::string& def);
// config_text with the default "Yes" or "No"; true exactly when the setting is "Yes".
bool config_yes(App& app, const std::string& scope, const std::string& key, bool def);

// Pick-list rows of the texts, in order.
std::vector<Opt> option_list(std::initializer_list<const char*> texts);
std::vector<Opt> option_list(const std::vector<std::string>& texts);
// One pick-list row: its text and the text shown beside it.
Opt text_option(const std::string& text, const std::string& detail = "");
