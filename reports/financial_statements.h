#pragma once
// The balance statements over the group tree: Trial Balance, Group Summary, Balance Sheet and
// the two-sided Profit & Loss A/c.
#include <cstdint>
#include <string>

#include "core/books.h"
#include "core/report_records.h"

RTable trial_balance(Books& books, const RQuery& q);
RTable group_summary(Books& books, const RQuery& q);
RTable balance_sheet(Books& books, const RQuery& q);
RTable profit_loss(Books& books, const RQuery& q);
// The group's name, its alias (mode 1) or "name (alias)" (mode 2); "" for no such group.
std::string group_label(const Books& books, int64_t group, int names);
