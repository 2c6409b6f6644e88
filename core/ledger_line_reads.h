#pragma once
// Which way round to read one ledger's lines over a stretch of days. Through the ledger's own
// index every line the ledger ever had is passed; through the vouchers of the stretch (by
// date), every voucher of those days is looked into. The kept month totals tell which is
// fewer, so an account with a long history opens an empty year as quickly as a small one.
#include <cstdint>

#include "core/db.h"

// True when the ledger's lines are cheaper read by its index than by the stretch's vouchers.
bool ledger_lines_by_ledger(Db& db, int64_t ledger, int32_t from, int32_t to);
// The joins of entries e and vouchers v in that order, for a statement's FROM clause.
const char* ledger_lines_join(Db& db, int64_t ledger, int32_t from, int32_t to);
// The same joins, the way round chosen by the caller: through the ledger's index or the dates'.
const char* lines_join(bool by_ledger);
// The vouchers of the months the stretch touches, neither optional nor cancelled, from the
// kept month totals: a size for choosing a way to read, not a count to show.
int64_t counted_vouchers(Db& db, int32_t from, int32_t to);
