#pragma once
// Go To (Alt+G): every report, the reports that open on a picked master, a new voucher of each
// active voucher type, creation and alteration of each master kind and three company entries;
// and Change Voucher Type (F10 in a voucher): the active voucher types by base type.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/pickers.h"

class App;

// kind "goto" for Go To, "voucher" for Change Voucher Type; the caller pushes it.
std::unique_ptr<GoTo> make_goto(App& app, const std::string& kind);
// The rows of the list, read from the books as they stand.
std::vector<Opt> goto_entries(App& app, const std::string& kind);
// Opens what a committed text of the list names (GoTo::go); kinds "create" and "alter" name a
// master kind's display name. An empty text opens nothing.
void goto_go(App& app, const std::string& kind, const std::string& text);
// A report over the App's period with the closing balances only.
void goto_open_report(App& app, const std::string& key, const std::string& text, int64_t id);
