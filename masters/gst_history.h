#pragma once
// The dated history of a master's GST details as its forms see it: rows "date|value|..."
// joined by ";" (read by parse_gst_hist, core/gst_rates.h), the values in force at a date, a
// change applied over a range of dates, the question from when a change applies, and the grid
// in which the user edits the history itself.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/gst_rates.h"

class App;
class FormEditor;

// The values of the row in force at the date: the last row dated on or before it, else the
// first row; empty for an empty history.
std::vector<std::string> hist_at(const std::string& history, int32_t date);
// The rows written back as a history text.
std::string hist_text(const std::vector<GstHistRow>& rows);
// The history with the change (a values line, "a|b|...") in force from `from` up to `upto`
// (0 = onwards); before is the values line in force before the change, used when the history
// was empty.
std::string hist_format(const std::string& previous, int32_t from, int32_t upto, const std::string& before,
                        const std::string& change);
// Asks from which date (and up to which) the changed detail applies; done gets (from, upto).
void ask_applicable(App& app, const std::string& what, std::function<void(int32_t, int32_t)> done);
// The history grid over a master form: its acceptance leaves the edited text in the form's
// value "__hist" ("-" for an emptied history). columns: (key, heading) per value of a row.
void edit_history(App& app, FormEditor* form, const std::vector<std::pair<std::string, std::string>>& columns,
                  std::function<std::string()> stored);
