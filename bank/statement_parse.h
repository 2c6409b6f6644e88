#pragma once
// A bank statement from the text of its PDF pages. No bank's layout is known: the rows that
// carry a transaction are found from the shape of their cells (a date and an amount), the
// continuation lines of each narration from the spacing of the rows, money in or out from the
// movement of the running balance and the columns the amounts stand in.
#include <cstdint>
#include <vector>

#include "bank/pdf/content.h"
#include "core/bank_records.h"

// `today` (yyyymmdd) gives the year of dates printed without one when nothing earlier on the
// statement does; 0 takes today's local date.
BankStatement parse_statement(const std::vector<pdf::PageText>& pages, int32_t today = 0);
// Removes the lines marked as opening rows, keeping the order of the others; the new end.
std::vector<StatementLine>::iterator drop_opening_lines(std::vector<StatementLine>& lines);
