#pragma once
// A stock journal's lines as a person reads them, in every report and print that lists them:
// what was consumed first, then what was made, each marked, as the voucher screen shows them
// under "Source (Consumption)" and "Destination (Production)".
#include <string>
#include <vector>

#include "core/voucher.h"

// The lines with the consumed ones (role 1) first and the made ones (role 2) last, each kind in
// its own order; lines of neither role keep theirs between.
std::vector<const InvLine*> lines_in_reading_order(const std::vector<InvLine>& lines);
// "  (consumed)" for a consumed line, "  (produced)" for a made one, "" for any other.
std::string stock_role_mark(int32_t role);
