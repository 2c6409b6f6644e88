#pragma once
// The lines of the plain parties (debtors and creditors kept without bills), with what the
// outstanding reports show of each line's voucher, kept in the company file in party order.
// Bills Receivable and Payable then read a party's lines from a few pages, where looking each
// line and its voucher up in the entries and vouchers reads a page of each for nearly every
// line once the books outgrow the page cache.
//
// Which ledgers are kept is a list of its own: a ledger not on it is read from its entries as
// before, so the list may lag behind a change of groups without any report going wrong. Triggers
// mark it due at any write to the groups or ledgers (another program's, a download's too), and
// the books bring a list that is due up to date at every open and after every group or ledger
// they save.
//
// Triggers on entries, vouchers and the list keep the lines in the same transaction as any
// write, whichever code path makes it.
#include "core/db.h"
#include "core/kept_tables.h"

// The table party_lines: (ledger, voucher, entry) -> amount, date, vtype, number, postdated, one
// row for each entry of a listed ledger whose voucher posts and is neither optional nor
// cancelled, whatever its date; number is the voucher's, "" when it has none. The list is
// party_line_ledgers(ledger).

// True when the list differs from the ledgers it should hold: those within the groups Sundry
// Debtors and Sundry Creditors (or their sub-groups) that are not bill-wise. Reads only.
bool party_line_ledgers_differ(Db& db);
// Brings the list up to date when it is due, and clears the mark; the triggers add and take away
// the lines of each ledger that joins or leaves it. Writes nothing when it is not due.
void sync_party_line_ledgers(Db& db);

// Its tables, triggers and builder (Books::ensure_kept_tables).
extern const KeptTables kPartyLines;
// The start of the names of its triggers (drop_kept_triggers).
inline constexpr char kPartyLinesTriggers[] = "pln";
// The mark that the list is due, kept apart: made on a file without it, due at once, without
// building the lines again. Install it after kPartyLines.
extern const KeptTables kPartyLineDue;
inline constexpr char kPartyLineDueTriggers[] = "pld";
