#pragma once
// What the Day Book and the registers show of each day, per voucher type, kept in the company
// file: how many vouchers and lines a day's list holds and what its amounts add up to, so a list
// of a year is counted, totalled and entered anywhere without reading every voucher before it.
//
// Triggers keep it in the same transaction as any write to vouchers, entries, stock lines or
// voucher types, whichever code path makes it.
#include <cstdint>
#include <vector>

#include "core/db.h"
#include "core/kept_tables.h"

// The table register_day_totals: (date, vtype) ->
//   vouchers      every voucher of the day and type, whatever its flags (each is a line of the
//                 lists, optional, post-dated and cancelled ones too);
//   debit_rows    of those, the ones whose amount (register_amount_sql, core/register_figures.h) is on the debit side,
//   credit_rows   and on the credit side;
//   debit, credit the amounts of the counted ones (neither optional nor cancelled; post-dated
//                 ones count), each side positive;
//   entries       ledger entries of every voucher;
//   entry_lines   stock lines of every voucher that belong to one of its entries;
//   lines         every stock line of every voucher;
//   narrated      vouchers with a narration.
// A row whose vouchers came back to 0 may stay with nothing in it; readers add it as it is.
//
// register_day_parts holds what each voucher adds now, so a change anywhere in a voucher takes
// its old part away and adds the new one.

// Creates the tables and triggers and fills them when any is missing (a new file, or one from
// before them); on a file that has them it writes nothing.
void install_register_day_totals(Db& db);
// The start of the names of its triggers (drop_kept_triggers).
inline constexpr char kRegisterDayTriggers[] = "rdt";
extern const KeptTables kRegisterDayTotals;

// The books writing one voucher of their own: from defer_register_day until
// refresh_register_day, inside the same transaction, the triggers leave the voucher's rows to
// the one refresh at the end (the voucher's part as it then stands). The months' voucher figures
// read the same mark (refresh_voucher_month, called before this clears it). A rolled-back write
// takes the mark back with it.
void defer_register_day(Db& db);
void refresh_register_day(Db& db, int64_t voucher);

// One day's figures, summed over the voucher types asked for.
struct RegisterDay {
    int32_t date = 0;
    int64_t vouchers = 0, counted = 0, debit_rows = 0, credit_rows = 0;
    int64_t debit = 0, credit = 0;
    int64_t entries = 0, entry_lines = 0, lines = 0, narrated = 0;
};
// The days from..to that have any vouchers of the types (of every type when `vtypes` is empty),
// in date order.
std::vector<RegisterDay> register_days(Db& db, int32_t from, int32_t to, const std::vector<int64_t>& vtypes);

// What one voucher adds to its day, as kept.
struct RegisterPart {
    int64_t voucher = 0;
    bool counted = false;
    int64_t amount = 0;  // signed, as register_amount_sql
    int64_t entries = 0, entry_lines = 0, lines = 0, narrated = 0;
};
// The vouchers of one day of the types (of every type when `vtypes` is empty), by id.
std::vector<RegisterPart> register_day_parts(Db& db, int32_t date, const std::vector<int64_t>& vtypes);
