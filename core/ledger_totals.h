#pragma once
// Every ledger's counted debits and credits kept per month in the company file, so a
// balance report reads a few thousand totals instead of every entry of the period.
//
// Triggers on entries and vouchers keep the totals in the same transaction as any write that
// changes what counts (saving, altering, deleting, cancelling, bulk work, applying downloaded
// documents), whichever code path makes it. A voucher counts when it posts, is not optional
// and not cancelled; a post-dated voucher's lines are kept apart under its date, because
// whether they count depends on the working date of the report.
#include <cstdint>

#include "core/db.h"

// The table ledger_month_totals: (ledger, month yyyymm, day) -> lines, debit, credit. day
// is 0 for ordinary vouchers and the voucher's date for post-dated ones; debit and credit are
// both positive.

// Creates the table and its triggers and fills it from the entries, all in one savepoint,
// when any of them is missing (a new file, or one from before the totals). On a file that
// has them it writes nothing.
void install_ledger_totals(Db& db);
// The start of the names of its triggers (drop_kept_triggers).
inline constexpr char kLedgerTotalsTriggers[] = "lmt";
