#pragma once
// Each month's vouchers by type and its sales by party and by item, kept in the company file
// so the Dashboard reads months instead of every voucher of the period.
//
// Triggers keep them in the same transaction as any write to vouchers, entries, stock lines or
// voucher types, whichever code path makes it. A voucher counts when it is neither optional
// nor cancelled, whatever its posting or post-dated flags.
#include <cstdint>

#include "core/db.h"
#include "core/kept_tables.h"

// The table voucher_month_totals: (month yyyymm, kind, key) -> vouchers, amount, qty.
enum class VoucherMonthKind : int64_t {
    // key: voucher type; vouchers: the count; amount: for receipts and payments, their money
    // (the party's lines, else the first line, without sign).
    kType = 1,
    // key: party (0 for none); vouchers: the sales; amount: their value (the stock lines that
    // have an entry, else when those come to nothing the party's last entry).
    kSalesParty = 2,
    // key: item; vouchers: the sales lines that have an entry; amount and qty: their sums.
    kSalesItem = 3,
};
// A row whose vouchers came back to 0 may stay with amount and qty 0; readers skip it.
//
// voucher_month_parts holds what each counted voucher now adds to the months, so a change
// anywhere in the voucher takes its old part away and adds the new one.

// Creates the tables and triggers and fills them when any is missing (a new file, or one
// from before them); on a file that has them it writes nothing.
void install_voucher_month_totals(Db& db);
// Its tables, triggers, search indexes and builder (Books::ensure_kept_tables).
extern const KeptTables kVoucherMonthTotals;
// The start of the names of its triggers (drop_kept_triggers).
inline constexpr char kVoucherMonthTriggers[] = "vmt";

// While the books write a voucher of their own (defer_register_day until refresh_register_day,
// whose mark these triggers read too), a voucher's part is left to this one refresh, called
// before refresh_register_day when the voucher is whole.
void refresh_voucher_month(Db& db, int64_t voucher);
