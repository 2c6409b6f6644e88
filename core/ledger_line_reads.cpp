/*
 * Picks which table leads the join for one ledger's lines, weighing its lines of all time against
 * the stretch's counted vouchers.
 */
#include "core/ledger_line_reads.h"

#include "core/voucher_month_totals.h"

int64_t counted_vouchers(Db& db, int32_t from, int32_t to) {
    Stmt s(db, "SELECT COALESCE(SUM(vouchers),0) FROM voucher_month_totals WHERE kind=? AND month>=? AND month<=?");
    // Both ends become whole months.
    s.bind(static_cast<int64_t>(VoucherMonthKind::kType)).bind(from / 100).bind(to / 100);
    return s.step() ? sqlite3_column_int64(s.stmt, 0) : 0;
}

bool ledger_lines_by_ledger(Db& db, int64_t ledger, int32_t from, int32_t to) {
    int64_t lines = 0;
    {
        Stmt s(db, "SELECT COALESCE(SUM(lines),0) FROM ledger_month_totals WHERE ledger=?");
        s.bind(ledger);
        if (s.step()) lines = sqlite3_column_int64(s.stmt, 0);
    }
    // A voucher has a few lines: its lines are looked up by the voucher's index in one step.
    return lines <= 2 * counted_vouchers(db, from, to);
}

const char* lines_join(bool by_ledger) {
    // SQLite does not reorder a CROSS JOIN, so the table named first is the outer loop.
    return by_ledger ? "entries e CROSS JOIN vouchers v ON v.id=e.voucher"
                     : "vouchers v CROSS JOIN entries e ON e.voucher=v.id";
}

const char* ledger_lines_join(Db& db, int64_t ledger, int32_t from, int32_t to) {
    return lines_join(ledger_lines_by_ledger(db, ledger, from, to));
}
