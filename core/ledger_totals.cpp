#include "core/ledger_totals.h"

#include <string>

#include "core/kept_tables.h"

namespace {

// The trigger names carry a version: a change to their text gets new names, and a file with
// the old set is rebuilt.
const char* const kTriggers[] = {"lmt1_entries_ai", "lmt1_entries_ad", "lmt1_entries_au", "lmt1_vouchers_bd",
                                 "lmt1_vouchers_au"};

// Row by row, never a SUM: an upsert's + turns a total beyond int64 into a real instead of
// failing the write that caused it.
std::string upsert(const std::string& select) {
    return "INSERT INTO ledger_month_totals(ledger,month,day,lines,debit,credit) " + select +
           " ON CONFLICT(ledger,month,day) DO UPDATE SET lines=lines+excluded.lines, "
           "debit=debit+excluded.debit, credit=credit+excluded.credit;";
}

// The columns of one entry's totals row, at `sign` (1 adds, -1 takes away), for a voucher
// whose date and post-dated flag are the given expressions.
std::string row_columns(const std::string& ledger, const std::string& amount, const std::string& date,
                        const std::string& postdated, const char* sign) {
    return "SELECT " + ledger + ", " + date + "/100, CASE WHEN " + postdated + "=0 THEN 0 ELSE " + date + " END, " +
           sign + ", " + sign + "*MAX(" + amount + ",0), " + sign + "*MAX(-(" + amount + "),0)";
}

std::string counted(const std::string& v) {
    return v + ".posting=1 AND " + v + ".optional=0 AND " + v + ".cancelled=0";
}

// One entry of the voucher as it now stands in the file; nothing when the voucher is gone
// (its lines were taken away before it was deleted) or does not count.
std::string entry_change(const char* row, const char* sign) {
    const std::string r(row);
    std::string sql = upsert(row_columns(r + ".ledger", r + ".amount", "v.date", "v.postdated", sign) +
                             " FROM vouchers v WHERE v.id=" + r + ".voucher AND " + counted("v"));
    if (std::string(sign) == "-1") sql += "DELETE FROM ledger_month_totals WHERE ledger=" + r + ".ledger AND lines=0;";
    return sql;
}

// Every entry of a voucher, counted by the voucher's row as given (OLD or NEW).
std::string voucher_change(const char* row, const char* sign) {
    const std::string r(row);
    std::string sql = upsert(row_columns("e.ledger", "e.amount", r + ".date", r + ".postdated", sign) +
                             " FROM entries e WHERE e.voucher=" + r + ".id AND " + counted(r));
    if (std::string(sign) == "-1")
        sql += "DELETE FROM ledger_month_totals WHERE lines=0 AND ledger IN (SELECT ledger FROM entries WHERE voucher=" +
               r + ".id);";
    return sql;
}

void create_all(Db& db) {
    sql_check(db.handle,
              "CREATE TABLE ledger_month_totals(ledger INTEGER NOT NULL, month INTEGER NOT NULL, day INTEGER NOT "
              "NULL, lines INTEGER NOT NULL, debit INTEGER NOT NULL, credit INTEGER NOT NULL, PRIMARY "
              "KEY(ledger,month,day)) WITHOUT ROWID");
    const std::string triggers[] = {
        "CREATE TRIGGER lmt1_entries_ai AFTER INSERT ON entries BEGIN " + entry_change("NEW", "1") + " END;",
        "CREATE TRIGGER lmt1_entries_ad AFTER DELETE ON entries BEGIN " + entry_change("OLD", "-1") + " END;",
        "CREATE TRIGGER lmt1_entries_au AFTER UPDATE OF voucher,ledger,amount ON entries BEGIN " +
            entry_change("OLD", "-1") + entry_change("NEW", "1") + " END;",
        // Before: the cascade deletes the entries after the voucher row is gone, when their
        // own trigger can no longer see its date and flags.
        "CREATE TRIGGER lmt1_vouchers_bd BEFORE DELETE ON vouchers BEGIN " + voucher_change("OLD", "-1") + " END;",
        "CREATE TRIGGER lmt1_vouchers_au AFTER UPDATE OF id,date,posting,optional,cancelled,postdated ON vouchers "
        "WHEN OLD.id IS NOT NEW.id OR OLD.date IS NOT NEW.date OR OLD.posting IS NOT NEW.posting OR OLD.optional IS "
        "NOT NEW.optional OR OLD.cancelled IS NOT NEW.cancelled OR OLD.postdated IS NOT NEW.postdated BEGIN " +
            voucher_change("OLD", "-1") + voucher_change("NEW", "1") + " END;",
    };
    for (const std::string& t : triggers) sql_check(db.handle, t.c_str());
    const std::string fill =
        upsert(row_columns("e.ledger", "e.amount", "v.date", "v.postdated", "1") +
               " FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE " + counted("v"));
    sql_check(db.handle, fill.c_str());
}

}  // namespace

void install_ledger_totals(Db& db) {
    const char* const tables[] = {"ledger_month_totals"};
    install_kept_tables(db, tables, kTriggers, kLedgerTotalsTriggers, [&] { create_all(db); });
}
