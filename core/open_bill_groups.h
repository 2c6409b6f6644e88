#pragma once
// Every bill still open over all counted vouchers, kept in the company file, so Bills
// Receivable and Payable read the few open bills instead of every bill row and voucher.
//
// A bill is the rows of one ledger under one name, as the outstanding reports group them:
// every On Account row of a ledger goes with its rows named "", and rows without a name
// (that are not On Account) are a bill of their own. A row counts when it has no voucher or
// its voucher posts, is neither optional nor cancelled, whatever its date or post-dated flag:
// a report at an earlier date, or one that leaves out post-dated vouchers, works out afresh the
// few bills those vouchers touch.
//
// Triggers on bills and vouchers keep it in the same transaction as any write, whichever code
// path makes it: each works out the bills a change touches again from their rows.
#include <cstdint>
#include <string>

#include "core/db.h"
#include "core/kept_tables.h"

// The table open_bill_groups: (ledger, nul, name) -> amount, date, due, voucher, first_row,
// last_row, for the bills whose counted rows come to something other than 0. nul is 1 for the
// bill of unnamed rows (name then ""); date is the earliest of the rows' voucher dates (a row
// without a voucher, its own date), 0 when none; due the latest due date of the rows that
// raised the bill (New Ref, Advance), else of any row, 0 for none; voucher the lowest voucher
// id (0 when a row has none); first_row and last_row the lowest and highest row ids.
// open_bill_marks stays empty: a trigger marks there each bill of a changed voucher in turn.

// The SELECT of the columns of one bill worked out from its rows, in the table's order, for the
// ledger and the name key given as SQL expressions (the key NULL for the unnamed bill), over
// the rows that also pass `extra` (a condition on the voucher v, or "1"). One row when the
// bill comes to something other than 0, none otherwise.
std::string bill_group_select(const std::string& ledger, const std::string& key, const std::string& extra);
// The name key of a bill row (NEW, OLD or an alias) as SQL: "" for On Account, NULL for an
// unnamed row, else its name.
std::string bill_group_key(const std::string& row);

// Creates the tables and triggers and fills them when any is missing (a new file, or one
// from before them); on a file that has them it writes nothing.
void install_open_bill_groups(Db& db);
// Its tables, triggers and builder (Books::ensure_kept_tables).
extern const KeptTables kOpenBillGroups;
// The start of the names of its triggers (drop_kept_triggers).
inline constexpr char kOpenBillGroupTriggers[] = "obg";
