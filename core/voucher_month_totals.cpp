#include "core/voucher_month_totals.h"

#include <initializer_list>
#include <string>

#include "core/kept_tables.h"

namespace {

// The names carry a version: changed trigger text gets new names, and a file with the old
// set is rebuilt.
const char* const kVoucherMonthTables[] = {"voucher_month_totals", "voucher_month_parts"};
const char* const kVoucherMonthTriggerNames[] = {
    "vmt3_vouchers_ai", "vmt3_vouchers_ad",    "vmt3_vouchers_bd", "vmt3_vouchers_bu", "vmt3_vouchers_au",
    "vmt3_vouchers_ap", "vmt3_entries_ai",     "vmt3_entries_ad",  "vmt3_entries_au",  "vmt3_inv_ai",
    "vmt3_inv_ad",      "vmt3_inv_au",         "vmt3_inv_ap",      "vmt3_inv_dp",      "vmt3_inv_up",
    "vmt3_vtypes_ai",   "vmt3_vtypes_ad",      "vmt3_vtypes_au"};

const char* const kCounted = "v.optional=0 AND v.cancelled=0";

// Row by row: a total past the int64 range fails the write (the tables are strict) instead of
// being held at the range's end as a SUM would. A row back at no vouchers drops what rounding
// left in qty.
std::string upsert(const std::string& select) {
    return "INSERT INTO voucher_month_totals(month,kind,key,vouchers,amount,qty) " + select +
           " ON CONFLICT(month,kind,key) DO UPDATE SET vouchers=vouchers+excluded.vouchers, "
           "amount=amount+excluded.amount, qty=CASE WHEN vouchers+excluded.vouchers=0 THEN 0 ELSE "
           "qty+excluded.qty END;";
}

// What the voucher v adds: the receipt or payment money and the sales value.
const char* const kMoney =
    "CASE WHEN t.base IN ('Receipt','Payment') THEN ABS(COALESCE((SELECT SUM(e.amount) FROM entries e WHERE "
    "e.voucher=v.id AND e.ledger=v.party AND v.party<>0), (SELECT e.amount FROM entries e WHERE e.voucher=v.id "
    "ORDER BY COALESCE(e.seq,0), e.id LIMIT 1), 0)) ELSE 0 END";
const char* const kSaleValue =
    "CASE WHEN t.base='Sales' THEN COALESCE(NULLIF((SELECT COALESCE(SUM(COALESCE(i.amount,0)),0) FROM inv i WHERE "
    "i.voucher=v.id AND i.entry IS NOT NULL),0), (SELECT e.amount FROM entries e WHERE e.voucher=v.id AND "
    "e.ledger=v.party ORDER BY COALESCE(e.seq,0) DESC, e.id DESC LIMIT 1), 0) ELSE 0 END";

// The part of the voucher with id `id` (an expression) as it now stands; none when it is gone
// or does not count.
std::string parts_of(const std::string& where) {
    return std::string("INSERT INTO voucher_month_parts(voucher,month,vtype,party,money,sale,value) SELECT v.id, "
                       "v.date/100, v.vtype, COALESCE(v.party,0), ") +
           kMoney + ", t.base IS 'Sales', " + kSaleValue +
           " FROM vouchers v LEFT JOIN vtypes t ON t.id=v.vtype WHERE " + where + " AND " + kCounted + ";";
}

// The kept part's rows at `sign` (1 adds, -1 takes away).
std::string month_rows(const std::string& where, const char* sign) {
    const std::string s(sign);
    return upsert("SELECT month, 1, vtype, " + s + ", " + s + "*money, 0 FROM voucher_month_parts WHERE " + where) +
           upsert("SELECT month, 2, party, " + s + ", " + s + "*value, 0 FROM voucher_month_parts WHERE sale=1 AND " +
                  where);
}

// Takes the voucher's kept part away and adds it again as the voucher now stands. The same
// result however often it runs, so every change may simply run it after itself.
std::string resync(const std::string& id) {
    const std::string where = "voucher=" + id;
    return month_rows(where, "-1") + "DELETE FROM voucher_month_parts WHERE " + where + ";" +
           parts_of("v.id=" + id) + month_rows(where, "1");
}

// The sales lines (kind 3) of stock line rows `from` (with its `where`) at `sign`.
std::string item_rows(const std::string& row, const std::string& from, const std::string& where, const char* sign) {
    const std::string s(sign);
    return upsert("SELECT v.date/100, 3, " + row + ".item, " + s + ", " + s + "*COALESCE(" + row + ".amount,0), " +
                  s + "*COALESCE(" + row + ".qty,0.0) FROM " + from +
                  " JOIN vtypes t ON t.id=v.vtype WHERE t.base='Sales' AND " + row + ".entry IS NOT NULL AND " +
                  kCounted + " AND " + where);
}
std::string line_rows(const char* row, const char* sign) {
    const std::string r(row);
    return item_rows(r, "vouchers v", "v.id=" + r + ".voucher", sign);
}
std::string voucher_lines(const std::string& id, const char* sign) {
    return item_rows("i", "inv i JOIN vouchers v ON v.id=i.voucher", "i.voucher=" + id, sign);
}

const char* const kMoneyBases = "('Sales','Receipt','Payment')";
const char* const kSalesBase = "('Sales')";

// True when the voucher `id` now exists with a type of one of `bases`.
std::string of_base(const std::string& id, const char* bases) {
    return "(SELECT t.base FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE v.id=" + id + ") IN " + bases;
}

// Everything from the rows, grouped: the sums stop at the ends of the int64 range, so a file
// written before totals were checked still opens.
std::string fill() {
    const std::string insert = "INSERT INTO voucher_month_totals(month,kind,key,vouchers,amount,qty) ";
    return parts_of("1") + insert +
           "SELECT month, 1, vtype, COUNT(*), SUM(money), 0 FROM voucher_month_parts GROUP BY month, vtype;" + insert +
           "SELECT month, 2, party, COUNT(*), SUM(value), 0 FROM voucher_month_parts WHERE sale=1 GROUP BY month, "
           "party;" +
           insert +
           "SELECT v.date/100, 3, i.item, COUNT(*), SUM(COALESCE(i.amount,0)), SUM(COALESCE(i.qty,0.0)) FROM inv i "
           "JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON t.id=v.vtype WHERE t.base='Sales' AND i.entry IS NOT "
           "NULL AND " +
           kCounted + " GROUP BY 1, 3;";
}

void create_all(Db& db) {
    sql_check(db.handle,
              "CREATE TABLE voucher_month_totals(month INTEGER NOT NULL, kind INTEGER NOT NULL, key INTEGER NOT "
              "NULL, vouchers INTEGER NOT NULL, amount INTEGER NOT NULL, qty REAL NOT NULL, PRIMARY "
              "KEY(month,kind,key)) STRICT, WITHOUT ROWID;"
              "CREATE TABLE voucher_month_parts(voucher INTEGER PRIMARY KEY, month INTEGER NOT NULL, vtype INTEGER "
              "NOT NULL, party INTEGER NOT NULL, money INTEGER NOT NULL, sale INTEGER NOT NULL, value INTEGER NOT "
              "NULL) STRICT;");
    const char* const voucher_columns = "id,vtype,date,party,optional,cancelled";
    const std::string changed =
        "OLD.id IS NOT NEW.id OR OLD.vtype IS NOT NEW.vtype OR OLD.date IS NOT NEW.date OR OLD.party IS NOT "
        "NEW.party OR OLD.optional IS NOT NEW.optional OR OLD.cancelled IS NOT NEW.cancelled";
    const std::string rebuild = "DELETE FROM voucher_month_totals; DELETE FROM voucher_month_parts;" + fill();
    // While the books write a voucher of their own (register_day_deferred holds its row), a
    // voucher's part is taken once, when it is whole (refresh_voucher_month), instead of again
    // for every line written; the sales lines by item are still counted line by line.
    const std::string undeferred = "NOT EXISTS(SELECT 1 FROM register_day_deferred)";
    // The voucher's part taken again when lines of a voucher of `bases` change (rows OLD, NEW).
    auto part = [&](const char* name, const char* on, std::initializer_list<const char*> rows, const char* bases) {
        std::string when, body;
        for (const std::string row : rows) {
            when += (when.empty() ? "" : " OR ") + of_base(row + ".voucher", bases);
            body += resync(row + ".voucher");
        }
        return std::string("CREATE TRIGGER ") + name + " " + on + " WHEN " + undeferred + " AND (" + when +
               ") BEGIN " + body + " END;";
    };
    const std::string triggers[] = {
        // A voucher just written has no lines yet, so while deferred this has nothing to do.
        "CREATE TRIGGER vmt3_vouchers_ai AFTER INSERT ON vouchers WHEN " + undeferred + " BEGIN " + resync("NEW.id") +
            voucher_lines("NEW.id", "1") + " END;",
        // The stock lines go before the row: its cascade deletes them once the voucher, whose
        // date and flags they are counted by, is gone.
        "CREATE TRIGGER vmt3_vouchers_bd BEFORE DELETE ON vouchers BEGIN " + voucher_lines("OLD.id", "-1") + " END;",
        "CREATE TRIGGER vmt3_vouchers_ad AFTER DELETE ON vouchers BEGIN " + resync("OLD.id") + " END;",
        "CREATE TRIGGER vmt3_vouchers_bu BEFORE UPDATE OF " + std::string(voucher_columns) + " ON vouchers WHEN " +
            changed + " BEGIN " + voucher_lines("OLD.id", "-1") + " END;",
        "CREATE TRIGGER vmt3_vouchers_au AFTER UPDATE OF " + std::string(voucher_columns) + " ON vouchers WHEN " +
            changed + " BEGIN " + voucher_lines("NEW.id", "1") + " END;",
        "CREATE TRIGGER vmt3_vouchers_ap AFTER UPDATE OF " + std::string(voucher_columns) + " ON vouchers WHEN (" +
            changed + ") AND " + undeferred + " BEGIN " + resync("OLD.id") + resync("NEW.id") + " END;",
        // A voucher's lines change its part only when it is a sale, receipt or payment; any
        // other keeps money and value at 0, and a voucher gone is its own row's business.
        part("vmt3_entries_ai", "AFTER INSERT ON entries", {"NEW"}, kMoneyBases),
        part("vmt3_entries_ad", "AFTER DELETE ON entries", {"OLD"}, kMoneyBases),
        part("vmt3_entries_au", "AFTER UPDATE OF voucher,seq,ledger,amount ON entries", {"OLD", "NEW"}, kMoneyBases),
        "CREATE TRIGGER vmt3_inv_ai AFTER INSERT ON inv WHEN " + of_base("NEW.voucher", kSalesBase) + " BEGIN " +
            line_rows("NEW", "1") + " END;",
        "CREATE TRIGGER vmt3_inv_ad AFTER DELETE ON inv WHEN " + of_base("OLD.voucher", kSalesBase) + " BEGIN " +
            line_rows("OLD", "-1") + " END;",
        "CREATE TRIGGER vmt3_inv_au AFTER UPDATE OF voucher,entry,item,qty,amount ON inv WHEN " +
            of_base("OLD.voucher", kSalesBase) + " OR " + of_base("NEW.voucher", kSalesBase) + " BEGIN " +
            line_rows("OLD", "-1") + line_rows("NEW", "1") + " END;",
        part("vmt3_inv_ap", "AFTER INSERT ON inv", {"NEW"}, kSalesBase),
        part("vmt3_inv_dp", "AFTER DELETE ON inv", {"OLD"}, kSalesBase),
        part("vmt3_inv_up", "AFTER UPDATE OF voucher,entry,item,qty,amount ON inv", {"OLD", "NEW"}, kSalesBase),
        // Which vouchers are sales, receipts or payments follows their type: a change of type
        // is rare, and counted again from the start.
        "CREATE TRIGGER vmt3_vtypes_ai AFTER INSERT ON vtypes WHEN EXISTS(SELECT 1 FROM vouchers WHERE "
        "vtype=NEW.id) BEGIN " + rebuild + " END;",
        "CREATE TRIGGER vmt3_vtypes_ad AFTER DELETE ON vtypes WHEN EXISTS(SELECT 1 FROM vouchers WHERE "
        "vtype=OLD.id) BEGIN " + rebuild + " END;",
        "CREATE TRIGGER vmt3_vtypes_au AFTER UPDATE OF id,base ON vtypes WHEN OLD.id IS NOT NEW.id OR OLD.base IS "
        "NOT NEW.base BEGIN " + rebuild + " END;",
    };
    for (const std::string& t : triggers) sql_check(db.handle, t.c_str());
    sql_check(db.handle, fill().c_str());
}

}  // namespace

// A voucher's money and sale value search its entries by voucher and party ledger.
const char* const kVoucherMonthIndexes[] = {"ix_e_vl"};

const KeptTables kVoucherMonthTotals{kVoucherMonthTables, kVoucherMonthTriggerNames, kVoucherMonthTriggers,
                                     kVoucherMonthIndexes, create_all};

void install_voucher_month_totals(Db& db) { install_kept_tables(db, kVoucherMonthTotals); }

void refresh_voucher_month(Db& db, int64_t voucher) {
    static const std::string again = resync("?1");
    run_each_for(db, again, voucher);
}
