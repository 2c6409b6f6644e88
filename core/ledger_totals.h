#pragma once
// Every ledger's counted debits and credits kept per month in the company file, so a
// balance report reads a few thousand totals instead of every entry of the period; and the
// books' grand totals, so a save can be refused before any sum a report takes would pass what
// it can add exactly.
//
// Triggers on entries, vouchers and ledgers keep them in the same transaction as any write that
// changes what counts (saving, altering, deleting, cancelling, bulk work, applying downloaded
// documents), whichever code path makes it. A voucher counts when it posts, is not optional
// and not cancelled; a post-dated voucher's lines are kept apart under its date, because
// whether they count depends on the working date of the report.
#include <cstdint>

#include "core/db.h"
#include "core/kept_tables.h"

// The table ledger_month_totals: (ledger, month yyyymm, day) -> lines, debit, credit. day
// is 0 for ordinary vouchers and the voucher's date for post-dated ones; debit and credit are
// both positive.
//
// The one-row table books_totals: debit and credit, every counted entry's of the whole books
// (post-dated ones included), and openings, the ledgers' opening balances without sign.
//
// Both are strict tables of integers: a total that no longer fits fails the write that made
// it rather than turn into a floating-point value.

// Creates the tables and their triggers and fills them from the entries, all in one
// savepoint, when any of them is missing (a new file, or one from before them). On a file
// that has them it writes nothing.
void install_ledger_totals(Db& db);
// Its tables, triggers and builder (Books::ensure_kept_tables).
extern const KeptTables kLedgerTotals;

// The books' grand totals as kept, or as a save would leave them.
struct BooksTotals {
    __int128 debit = 0;
    __int128 credit = 0;
    __int128 openings = 0;
    // True while the openings with either side stay within kBooksTotalLimit: then every
    // balance, and every sum of balances, debits or credits a report takes, fits an int64.
    bool fit() const;
};
BooksTotals read_books_totals(Db& db);
// The start of the names of its triggers (drop_kept_triggers).
inline constexpr char kLedgerTotalsTriggers[] = "lmt";
