#pragma once
// The yearly depreciation of fixed assets from the Auto Entry menu: the Depreciation Schedule
// as a preview, and the form that posts (or replaces) the year's depreciation journal.
#include <cstdint>
#include <utility>

class App;
class FormEditor;

// The company year that the journal is proposed for: the year starting on the financial
// year's month and day that holds the period's end (first and last day).
std::pair<int32_t, int32_t> depreciation_year(int32_t fy_from, int32_t period_end);
// Pushes the Depreciation Schedule over the current period.
void depreciation_preview(App& app);
// Pushes the form "Auto Entry: Depreciation".
void depreciation_form(App& app);
// The form's accept: checks the dates, posts the journal, closes the form and shows the
// journal. Throws the message for the form's error line.
void accept_depreciation_form(FormEditor& form, App& app);
