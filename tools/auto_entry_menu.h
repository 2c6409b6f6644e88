#pragma once
// Home's Auto Entry menu: the depreciation of fixed assets and the sales tools.
#include <memory>
#include <string>

class App;
class Screen;

// The screen Home opens for a tools key: "history" the history of changes over the current
// period, "auto" the Auto Entry menu, any other key the Profit Setting menu. May be null when
// the role cannot view reports.
std::unique_ptr<Screen> tool_screen(App& app, const std::string& key);
// The report screen of a catalogue key over the App's current period; null when the role
// cannot view reports.
std::unique_ptr<Screen> period_report(App& app, const std::string& key);
// The Auto Entry menu.
std::unique_ptr<Screen> tools_auto(App& app);
// Start-up: sets the App's hook of Home's Auto Entry row.
void install_auto_entry(App& app);
