#include "core/register_day_totals.h"

#include <algorithm>
#include <map>
#include <string>

#include "core/kept_tables.h"
#include "core/number_text.h"
#include "core/register_figures.h"

namespace {

// The names carry a version: changed trigger text gets new names, and a file with the old set
// is rebuilt.
const char* const kDayTables[] = {"register_day_totals", "register_day_parts", "register_day_deferred"};
const char* const kDayTriggers[] = {"rdt5_vouchers_ai", "rdt5_vouchers_ad", "rdt5_vouchers_au", "rdt5_entries_ai",
                                    "rdt5_entries_ad",  "rdt5_entries_au",  "rdt5_inv_ai",      "rdt5_inv_ad",
                                    "rdt5_inv_au",      "rdt5_vtypes_ai",   "rdt5_vtypes_ad",   "rdt5_vtypes_au"};

const char* const kDayColumns = "date,vtype,vouchers,counted,debit_rows,credit_rows,debit,credit,entries,entry_lines,lines,narrated";

// The part of each voucher `where` picks, as it now stands: none for a voucher gone or of no type.
std::string day_parts_of(const std::string& where) {
    return "INSERT INTO register_day_parts(voucher,date,vtype,counted,amount,entries,entry_lines,lines,narrated) "
           "SELECT v.id, v.date, v.vtype, v.optional=0 AND v.cancelled=0, " +
           register_amount_sql() +
           ", (SELECT COUNT(*) FROM entries WHERE voucher=v.id), (SELECT COUNT(*) FROM inv i JOIN entries e ON "
           "e.id=i.entry WHERE i.voucher=v.id AND e.voucher=v.id), (SELECT COUNT(*) FROM inv WHERE voucher=v.id), "
           "COALESCE(v.narration,'')<>'' FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE " +
           where + ";";
}

// A part's figures as one day's row, times `sign`; the credit of the lowest amount is held at
// the top of the range, as the register shows it.
std::string day_figures(const std::string& sign) {
    return "date, vtype, " + sign + ", " + sign + "*counted, " + sign + "*(amount>0), " + sign + "*(amount<0), " + sign +
           "*(CASE WHEN counted AND amount>0 THEN amount ELSE 0 END), " + sign +
           "*(CASE WHEN NOT counted OR amount>=0 THEN 0 WHEN amount=-9223372036854775808 THEN 9223372036854775807 "
           "ELSE -amount END), " +
           sign + "*entries, " + sign + "*entry_lines, " + sign + "*lines, " + sign + "*narrated";
}

// Row by row: a total past the int64 range fails the write (the tables are strict).
std::string add_day_part(const std::string& id, const std::string& sign) {
    return std::string("INSERT INTO register_day_totals(") + kDayColumns + ") SELECT " + day_figures(sign) +
           " FROM register_day_parts WHERE voucher=" + id +
           " ON CONFLICT(date,vtype) DO UPDATE SET vouchers=vouchers+excluded.vouchers, counted=counted+excluded.counted, "
           "debit_rows=debit_rows+excluded.debit_rows, credit_rows=credit_rows+excluded.credit_rows, "
           "debit=debit+excluded.debit, credit=credit+excluded.credit, entries=entries+excluded.entries, "
           "entry_lines=entry_lines+excluded.entry_lines, lines=lines+excluded.lines, "
           "narrated=narrated+excluded.narrated;";
}

// Takes the voucher's kept part away and adds it again as the voucher now stands. The same result
// however often it runs, so every change may simply run it after itself.
std::string day_resync(const std::string& id) {
    return add_day_part(id, "-1") + "DELETE FROM register_day_parts WHERE voucher=" + id + ";" + day_parts_of("v.id=" + id) +
           add_day_part(id, "1");
}

// Everything from the rows: the sums stop at the ends of the int64 range, so a file written
// before totals were checked still opens.
std::string day_fill() {
    return day_parts_of("1") + "INSERT INTO register_day_totals(" + kDayColumns +
           ") SELECT date, vtype, COUNT(*), SUM(counted), SUM(amount>0), SUM(amount<0), SUM(CASE WHEN counted AND amount>0 THEN "
           "amount ELSE 0 END), SUM(CASE WHEN NOT counted OR amount>=0 THEN 0 WHEN amount=-9223372036854775808 THEN "
           "9223372036854775807 ELSE -amount END), SUM(entries), SUM(entry_lines), SUM(lines), SUM(narrated) FROM "
           "register_day_parts GROUP BY date, vtype;";
}

void create_day_tables(Db& db) {
    sql_check(db.handle,
              "CREATE TABLE register_day_totals(date INTEGER NOT NULL, vtype INTEGER NOT NULL, vouchers INTEGER NOT "
              "NULL, counted INTEGER NOT NULL, debit_rows INTEGER NOT NULL, credit_rows INTEGER NOT NULL, debit INTEGER NOT NULL, credit "
              "INTEGER NOT NULL, entries INTEGER NOT NULL, entry_lines INTEGER NOT NULL, lines INTEGER NOT NULL, "
              "narrated INTEGER NOT NULL, PRIMARY KEY(date,vtype)) STRICT, WITHOUT ROWID;"
              "CREATE TABLE register_day_parts(voucher INTEGER PRIMARY KEY, date INTEGER NOT NULL, vtype INTEGER NOT "
              "NULL, counted INTEGER NOT NULL, amount INTEGER NOT NULL, entries INTEGER NOT NULL, entry_lines "
              "INTEGER NOT NULL, lines INTEGER NOT NULL, narrated INTEGER NOT NULL) STRICT;"
              "CREATE TABLE register_day_deferred(one INTEGER PRIMARY KEY CHECK(one=1)) STRICT;");
    const std::string changed =
        "OLD.id IS NOT NEW.id OR OLD.vtype IS NOT NEW.vtype OR OLD.date IS NOT NEW.date OR OLD.party IS NOT "
        "NEW.party OR OLD.optional IS NOT NEW.optional OR OLD.cancelled IS NOT NEW.cancelled OR "
        "(COALESCE(OLD.narration,'')<>'') IS NOT (COALESCE(NEW.narration,'')<>'')";
    const std::string rebuild = "DELETE FROM register_day_totals; DELETE FROM register_day_parts;" + day_fill();
    // While the books write a voucher of their own (register_day_deferred holds its row), its
    // rows change nothing here: the voucher's part is taken once, when it is whole
    // (refresh_register_day), instead of once for every line written.
    const std::string mine = "NOT EXISTS(SELECT 1 FROM register_day_deferred)";
    const std::string triggers[] = {
        "CREATE TRIGGER rdt5_vouchers_ai AFTER INSERT ON vouchers WHEN " + mine + " BEGIN " + day_resync("NEW.id") +
            " END;",
        "CREATE TRIGGER rdt5_vouchers_ad AFTER DELETE ON vouchers BEGIN " + day_resync("OLD.id") + " END;",
        "CREATE TRIGGER rdt5_vouchers_au AFTER UPDATE OF id,vtype,date,party,optional,cancelled,narration ON "
        "vouchers WHEN (" +
            changed + ") AND " + mine + " BEGIN " + day_resync("OLD.id") + day_resync("NEW.id") + " END;",
        // A line of a voucher already gone (its cascade) finds no part left to change.
        "CREATE TRIGGER rdt5_entries_ai AFTER INSERT ON entries WHEN " + mine + " BEGIN " + day_resync("NEW.voucher") +
            " END;",
        "CREATE TRIGGER rdt5_entries_ad AFTER DELETE ON entries WHEN " + mine + " BEGIN " + day_resync("OLD.voucher") +
            " END;",
        "CREATE TRIGGER rdt5_entries_au AFTER UPDATE OF id,voucher,seq,ledger,amount ON entries WHEN " + mine +
            " BEGIN " + day_resync("OLD.voucher") + day_resync("NEW.voucher") + " END;",
        "CREATE TRIGGER rdt5_inv_ai AFTER INSERT ON inv WHEN " + mine + " BEGIN " + day_resync("NEW.voucher") + " END;",
        "CREATE TRIGGER rdt5_inv_ad AFTER DELETE ON inv WHEN " + mine + " BEGIN " + day_resync("OLD.voucher") + " END;",
        "CREATE TRIGGER rdt5_inv_au AFTER UPDATE OF voucher,entry,role,amount ON inv WHEN " + mine + " BEGIN " +
            day_resync("OLD.voucher") + day_resync("NEW.voucher") + " END;",
        // Which vouchers have a type, and which of them are of stock alone, follows the types:
        // a change of type is rare, and counted again from the start.
        "CREATE TRIGGER rdt5_vtypes_ai AFTER INSERT ON vtypes WHEN EXISTS(SELECT 1 FROM vouchers WHERE "
        "vtype=NEW.id) BEGIN " + rebuild + " END;",
        "CREATE TRIGGER rdt5_vtypes_ad AFTER DELETE ON vtypes WHEN EXISTS(SELECT 1 FROM vouchers WHERE "
        "vtype=OLD.id) BEGIN " + rebuild + " END;",
        "CREATE TRIGGER rdt5_vtypes_au AFTER UPDATE OF id,base ON vtypes WHEN OLD.id IS NOT NEW.id OR OLD.base IS "
        "NOT NEW.base BEGIN " + rebuild + " END;",
    };
    for (const std::string& t : triggers) sql_check(db.handle, t.c_str());
    sql_check(db.handle, day_fill().c_str());
}

}  // namespace

// Both run at every save: kept prepared rather than parsed each time.
void defer_register_day(Db& db) { Stmt(db, "INSERT OR IGNORE INTO register_day_deferred VALUES(1)").run(); }

void refresh_register_day(Db& db, int64_t voucher) {
    static const std::string resync = day_resync("?1");
    run_each_for(db, resync, voucher);
    Stmt(db, "DELETE FROM register_day_deferred").run();
}

// A voucher's amount searches its entries by voucher and party ledger.
const char* const kRegisterDayIndexes[] = {"ix_e_vl"};

const KeptTables kRegisterDayTotals{kDayTables, kDayTriggers, kRegisterDayTriggers, kRegisterDayIndexes,
                                    create_day_tables};

void install_register_day_totals(Db& db) { install_kept_tables(db, kRegisterDayTotals); }

std::vector<RegisterDay> register_days(Db& db, int32_t from, int32_t to, const std::vector<int64_t>& vtypes) {
    std::map<int32_t, RegisterDay> days;
    auto read = [&](int64_t vtype) {
        Stmt s(db,
               "SELECT date, vouchers, counted, debit_rows, credit_rows, debit, credit, entries, entry_lines, lines, "
               "narrated "
               "FROM register_day_totals WHERE date BETWEEN ?1 AND ?2 AND (?3=0 OR vtype=?3) AND vouchers<>0");
        s.bind(from).bind(to).bind(vtype);
        while (s.step()) {
            auto c = [&](int i) { return sqlite3_column_int64(s.stmt, i); };
            const auto date = static_cast<int32_t>(c(0));
            RegisterDay& d = days.try_emplace(date, RegisterDay{date}).first->second;
            d.vouchers += c(1);
            d.counted += c(2);
            d.debit_rows += c(3);
            d.credit_rows += c(4);
            d.debit = add_clamped(d.debit, c(5));
            d.credit = add_clamped(d.credit, c(6));
            d.entries += c(7);
            d.entry_lines += c(8);
            d.lines += c(9);
            d.narrated += c(10);
        }
    };
    if (vtypes.empty()) read(0);
    for (int64_t t : vtypes) read(t);
    std::vector<RegisterDay> out;
    out.reserve(days.size());
    for (const auto& [date, d] : days) out.push_back(d);
    return out;
}

std::vector<RegisterPart> register_day_parts(Db& db, int32_t date, const std::vector<int64_t>& vtypes) {
    // Along the date's index, whose entries of one day stand in id order.
    Stmt s(db,
           "SELECT p.voucher, p.counted, p.amount, p.entries, p.entry_lines, p.lines, p.narrated, v.vtype FROM "
           "vouchers v CROSS JOIN register_day_parts p ON p.voucher=v.id WHERE v.date=? ORDER BY v.id");
    s.bind(date);
    std::vector<RegisterPart> out;
    while (s.step()) {
        auto c = [&](int i) { return sqlite3_column_int64(s.stmt, i); };
        if (!vtypes.empty() && std::find(vtypes.begin(), vtypes.end(), c(7)) == vtypes.end()) continue;
        out.push_back(RegisterPart{c(0), c(1) != 0, c(2), c(3), c(4), c(5), c(6)});
    }
    return out;
}
