#pragma once
// The Excel import as the user meets it: choosing the workbook, the preview of the plan with
// its save, and the blank templates to fill in.
#include <memory>
#include <string>

#include "interchange/excel_import_plan.h"

class App;

// Asks for a workbook, reads its first sheet and shows the plan; every failure is a red
// message and changes nothing. `items` chooses stock items over ledgers.
void import_from_xlsx(App& app, bool items);
// Reads the chosen workbook and plans it on a background step behind the wait box, then
// shows the plan (the part of import_from_xlsx after the choice).
void import_workbook(App& app, bool items, const std::string& path);
// Pushes the preview of the plan; Ctrl+A saves it, Esc discards it. file is the workbook's name.
void show_plan(App& app, std::shared_ptr<import_xl::Plan> plan, const std::string& file);
// Writes Ledgers-Template.xlsx or StockItems-Template.xlsx into the Exports folder (the Data
// folder when none is set), opens it and says where it is.
void write_import_template(App& app, bool items);
// The sample row of a template, under template_headings.
const std::vector<std::string>& template_sample(bool items);
