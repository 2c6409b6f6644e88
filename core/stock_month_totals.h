#pragma once
// Every item's stock movements and sales kept per month in the company file, so valuing all
// items reads a few figures per item and month instead of every stock line since the books
// began; only the months a period cuts are read from the lines.
//
// Triggers on inventory lines, vouchers and voucher types keep them in the same transaction
// as any write that changes what counts (saving, altering, deleting, cancelling, bulk work,
// applying downloaded documents), whichever code path makes it. A line counts when its voucher
// is neither optional nor cancelled; quantities are in steps of the finest decimal the books
// keep (core/stock_movement.h), amounts in paise. The tables are strict tables of integers: a
// total that no longer fits fails the write that made it rather than turn into a floating-point
// value.
#include "core/db.h"
#include "core/kept_tables.h"

// stock_month_totals: (item, month yyyymm, day) -> figures of the lines of that month. day is
// 0 for ordinary vouchers and the voucher's date for post-dated ones, whose sales count only
// once the working date reaches them.
//   moves                 lines that move stock (physical counts apart)
//   counts                physical stock lines: their movement depends on what went before,
//                         so a month that has any is read from its lines
//   in_qty, in_value      movements into stock (quantity above 0) and their amounts
//   out_qty, out_value    the others: quantity 0 or below (a negative sum) and their amounts
//   debit_qty, debit_value  the part of out_qty and out_value made by debit notes
//   costed                movements into stock with an amount: the month holds a purchase cost
//                         (transfers and sales returns bring none)
//   moved_in_qty, moved_in_value  the part of in_qty and in_value made by the inward halves of
//                         transfers (an item on both sides of one stock journal), which move
//                         only its place and stay out of the average
//   returns               sales returns into stock: each comes back at the average cost of its
//                         own day, so a month that has any is read from its lines for an item
//                         valued at its average
//   sold                  lines of posting sales and credit notes, whatever they move
//   sold_qty, sold_value  their quantities and amounts, credit notes taken away
// stock_place_months: (item, month, godown, batch) -> moves, qty: the movements of each place,
// physical counts apart; stock_place_totals: (item, godown, batch) -> moves, qty: the same over
// all months, so the stock of each place at the last day of the books reads one row.
//
// A row whose lines all went is deleted.

// Creates the tables and triggers and fills them when any is missing (a new file, or one from
// before them); on a file that has them it writes nothing.
void install_stock_totals(Db& db);
// Its tables, triggers, search indexes and builder (Books::ensure_kept_tables).
extern const KeptTables kStockTotals;
// The start of the names of its triggers (drop_kept_triggers).
inline constexpr char kStockTotalsTriggers[] = "smt";
