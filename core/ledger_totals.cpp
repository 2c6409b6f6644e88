#include "core/ledger_totals.h"

#include <string>

#include "core/kept_tables.h"
#include "core/number_text.h"

namespace {

// The trigger names carry a version: a change to their text gets new names, and a file with
// the old set is rebuilt.
const char* const kLedgerTables[] = {"ledger_month_totals", "books_totals"};
const char* const kLedgerTriggers[] = {"lmt2_entries_ai",  "lmt2_entries_ad",  "lmt2_entries_au", "lmt2_vouchers_bd",
                                 "lmt2_vouchers_au", "lmt2_ledgers_ai",  "lmt2_ledgers_au", "lmt2_ledgers_ad"};

// Row by row: a total past the int64 range fails the write (the tables are strict) instead of
// being held at the range's end as a SUM would.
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

// Adds (sign 1) or takes away (-1) debits and credits in the books' grand totals.
std::string grand(const std::string& debit, const std::string& credit, const std::string& where, const char* sign) {
    const std::string s(sign);
    return "UPDATE books_totals SET debit=debit+" + s + "*(" + debit + "), credit=credit+" + s + "*(" + credit +
           ") WHERE " + where + ";";
}

// One entry of the voucher as it now stands in the file; nothing when the voucher is gone
// (its lines were taken away before it was deleted) or does not count.
std::string entry_change(const char* row, const char* sign) {
    const std::string r(row);
    std::string sql = upsert(row_columns(r + ".ledger", r + ".amount", "v.date", "v.postdated", sign) +
                             " FROM vouchers v WHERE v.id=" + r + ".voucher AND " + counted_voucher("v"));
    if (std::string(sign) == "-1") sql += "DELETE FROM ledger_month_totals WHERE ledger=" + r + ".ledger AND lines=0;";
    sql += grand("MAX(" + r + ".amount,0)", "MAX(-(" + r + ".amount),0)",
                 "EXISTS(SELECT 1 FROM vouchers v WHERE v.id=" + r + ".voucher AND " + counted_voucher("v") + ")", sign);
    return sql;
}

// Every entry of a voucher, counted by the voucher's row as given (OLD or NEW).
std::string voucher_change(const char* row, const char* sign) {
    const std::string r(row);
    std::string sql = upsert(row_columns("e.ledger", "e.amount", r + ".date", r + ".postdated", sign) +
                             " FROM entries e WHERE e.voucher=" + r + ".id AND " + counted_voucher(r));
    if (std::string(sign) == "-1")
        sql += "DELETE FROM ledger_month_totals WHERE lines=0 AND ledger IN (SELECT ledger FROM entries WHERE voucher=" +
               r + ".id);";
    const std::string of_voucher = " FROM entries e WHERE e.voucher=" + r + ".id";
    sql += grand("SELECT COALESCE(SUM(MAX(e.amount,0)),0)" + of_voucher,
                 "SELECT COALESCE(SUM(MAX(-e.amount,0)),0)" + of_voucher, counted_voucher(r), sign);
    return sql;
}

void create_all(Db& db) {
    sql_check(db.handle,
              "CREATE TABLE ledger_month_totals(ledger INTEGER NOT NULL, month INTEGER NOT NULL, day INTEGER NOT "
              "NULL, lines INTEGER NOT NULL, debit INTEGER NOT NULL, credit INTEGER NOT NULL, PRIMARY "
              "KEY(ledger,month,day)) STRICT, WITHOUT ROWID;"
              "CREATE TABLE books_totals(one INTEGER PRIMARY KEY CHECK(one=1), debit INTEGER NOT NULL, credit "
              "INTEGER NOT NULL, openings INTEGER NOT NULL) STRICT;");
    const std::string triggers[] = {
        "CREATE TRIGGER lmt2_entries_ai AFTER INSERT ON entries BEGIN " + entry_change("NEW", "1") + " END;",
        "CREATE TRIGGER lmt2_entries_ad AFTER DELETE ON entries BEGIN " + entry_change("OLD", "-1") + " END;",
        "CREATE TRIGGER lmt2_entries_au AFTER UPDATE OF voucher,ledger,amount ON entries BEGIN " +
            entry_change("OLD", "-1") + entry_change("NEW", "1") + " END;",
        // Before: the cascade deletes the entries after the voucher row is gone, when their
        // own trigger can no longer see its date and flags.
        "CREATE TRIGGER lmt2_vouchers_bd BEFORE DELETE ON vouchers BEGIN " + voucher_change("OLD", "-1") + " END;",
        "CREATE TRIGGER lmt2_vouchers_au AFTER UPDATE OF id,date,posting,optional,cancelled,postdated ON vouchers "
        "WHEN OLD.id IS NOT NEW.id OR OLD.date IS NOT NEW.date OR OLD.posting IS NOT NEW.posting OR OLD.optional IS "
        "NOT NEW.optional OR OLD.cancelled IS NOT NEW.cancelled OR OLD.postdated IS NOT NEW.postdated BEGIN " +
            voucher_change("OLD", "-1") + voucher_change("NEW", "1") + " END;",
        "CREATE TRIGGER lmt2_ledgers_ai AFTER INSERT ON ledgers BEGIN UPDATE books_totals SET "
        "openings=openings+ABS(COALESCE(NEW.opening,0)); END;",
        "CREATE TRIGGER lmt2_ledgers_au AFTER UPDATE OF opening ON ledgers WHEN OLD.opening IS NOT NEW.opening BEGIN "
        "UPDATE books_totals SET openings=openings-ABS(COALESCE(OLD.opening,0))+ABS(COALESCE(NEW.opening,0)); END;",
        "CREATE TRIGGER lmt2_ledgers_ad AFTER DELETE ON ledgers BEGIN UPDATE books_totals SET "
        "openings=openings-ABS(COALESCE(OLD.opening,0)); END;",
    };
    for (const std::string& t : triggers) sql_check(db.handle, t.c_str());
    // Grouped sums, which stop at the ends of the int64 range: a file whose totals are past it
    // (written before they were checked) still opens, and takes no further amounts.
    const std::string fill =
        "INSERT INTO ledger_month_totals(ledger,month,day,lines,debit,credit) SELECT e.ledger, v.date/100, CASE WHEN "
        "v.postdated=0 THEN 0 ELSE v.date END, COUNT(*), SUM(MAX(e.amount,0)), SUM(MAX(-(e.amount),0)) FROM entries "
        "e JOIN vouchers v ON v.id=e.voucher WHERE " +
        counted_voucher("v") +
        " GROUP BY 1, 2, 3;"
        "INSERT INTO books_totals(one,debit,credit,openings) SELECT 1, (SELECT COALESCE(SUM(debit),0) FROM "
        "ledger_month_totals), (SELECT COALESCE(SUM(credit),0) FROM ledger_month_totals), (SELECT "
        "COALESCE(SUM(ABS(opening)),0) FROM ledgers);";
    sql_check(db.handle, fill.c_str());
}

}  // namespace

// The fill joins each entry to its voucher by the voucher's key: no search index is needed.
const KeptTables kLedgerTotals{kLedgerTables, kLedgerTriggers, kLedgerTotalsTriggers, {}, create_all};

void install_ledger_totals(Db& db) { install_kept_tables(db, kLedgerTotals); }

bool BooksTotals::fit() const {
    if (debit < 0 || credit < 0 || openings < 0) return false;
    return openings + (debit > credit ? debit : credit) <= kBooksTotalLimit;
}

BooksTotals read_books_totals(Db& db) {
    BooksTotals t;
    Stmt s(db, "SELECT debit, credit, openings FROM books_totals");
    if (s.step()) {
        t.debit = sqlite3_column_int64(s.stmt, 0);
        t.credit = sqlite3_column_int64(s.stmt, 1);
        t.openings = sqlite3_column_int64(s.stmt, 2);
    }
    return t;
}
