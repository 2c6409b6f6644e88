#include "core/open_bill_groups.h"

#include <string>

namespace {

// The trigger names carry a version: a change to their text gets new names, and a file with
// the old set is rebuilt.
const char* const kGroupTables[] = {"open_bill_groups", "open_bill_marks"};
const char* const kGroupTriggers[] = {"obg2_bills_ai_raised", "obg2_bills_ai",    "obg1_bills_ad",
                                      "obg1_bills_au",        "obg1_vouchers_ai", "obg1_vouchers_ad",
                                      "obg1_vouchers_au",     "obg1_marks_ai"};

// The rows named "" and the On Account rows go together; those On Account rows that carry a
// name of their own (the books write them without) are found by this partial index, which
// is empty on most files.
const char* const kGroupIndexes[] = {
    "CREATE INDEX obg_bills_oa ON bills(ledger) WHERE kind='On Account' AND name IS NOT ''"};

// The columns of open_bill_groups, and after the key the figures of a bill over its rows b and
// their vouchers v.
const char kGroupColumns[] = "open_bill_groups(ledger,nul,name,amount,date,due,voucher,first_row,last_row)";
const char kGroupFigures[] =
    "SUM(b.amount), COALESCE(MIN(COALESCE(v.date,b.date)),0), COALESCE(MAX(CASE WHEN b.kind IN "
    "('New Ref','Advance') THEN b.due END),MAX(b.due),0), MIN(COALESCE(b.voucher,0)), MIN(b.id), MAX(b.id)";

// The kept row of the bill of the ledger and name key given, as a condition on open_bill_groups.
std::string same_bill(const std::string& ledger, const std::string& key) {
    return "ledger=" + ledger + " AND nul=((" + key + ") IS NULL) AND name=COALESCE(" + key + ",'')";
}

// The bill of the ledger and key given worked out again: its row taken away, and put back
// when it still comes to something.
std::string regroup(const std::string& ledger, const std::string& key) {
    return "DELETE FROM open_bill_groups WHERE " + same_bill(ledger, key) + ";INSERT INTO " + kGroupColumns + " " +
           bill_group_select(ledger, key, "1") + ";";
}

// A row that raises a bill (New Ref, Advance), or has no kind or no amount: its bill is worked
// out again from its rows, as every other change does. The rest go to add_row.
const char kRaisesOrOdd[] = "NEW.kind IS NULL OR NEW.kind IN ('New Ref','Advance') OR NEW.amount IS NULL";

// A row added at the end of its bill, as a save adds its rows, taken into the kept figures
// without reading the bill's other rows: the On Account bill of a busy party has thousands.
// Only where every figure follows from the kept row and the new one: the bill is kept, the row
// comes after its last one and counts, and its due and date cannot move a figure that the kept
// row alone cannot tell (a 0 there may stand for "none"; a bill raised by another row keeps
// that row's due). Any other row marks its bill to be worked out again from its rows.
std::string add_row() {
    const std::string key = bill_group_key("NEW");
    const std::string row_date = "COALESCE((SELECT date FROM vouchers WHERE id=NEW.voucher),NEW.date)";
    const std::string fits =
        same_bill("NEW.ledger", key) +
        " AND last_row<NEW.id AND (NEW.due IS NULL OR NEW.due=due OR NEW.due<due AND due<>0) AND (" + row_date +
        " IS NULL OR date<>0) AND (NEW.voucher IS NULL OR EXISTS(SELECT 1 FROM vouchers v WHERE v.id=NEW.voucher AND " +
        counted_voucher("v") + "))";
    // The mark's own trigger works the bill out whole, row included: it then no longer fits
    // (its last row is this one), so the update after it leaves it alone.
    return "INSERT INTO open_bill_marks(ledger,gkey) SELECT NEW.ledger, " + key +
           " WHERE NOT EXISTS(SELECT 1 FROM open_bill_groups WHERE " + fits +
           ");UPDATE open_bill_groups SET amount=amount+NEW.amount, date=CASE WHEN " + row_date +
           " IS NULL THEN date ELSE min(date," + row_date + ") END, voucher=min(voucher,COALESCE(NEW.voucher,0)), "
           "last_row=NEW.id WHERE " + fits + ";DELETE FROM open_bill_groups WHERE " + same_bill("NEW.ledger", key) +
           " AND amount=0;";
}

// Each bill that a voucher's rows belong to, worked out again through the marks' trigger.
std::string mark_bills_of(const std::string& voucher) {
    return "INSERT INTO open_bill_marks(ledger,gkey) SELECT DISTINCT ledger, " + bill_group_key("bills") +
           " FROM bills WHERE voucher=" + voucher + ";";
}

void create_groups(Db& db) {
    sql_check(db.handle,
              "CREATE TABLE open_bill_groups(ledger INTEGER NOT NULL, nul INTEGER NOT NULL, name TEXT NOT NULL, amount "
              "INTEGER NOT NULL, date INTEGER NOT NULL, due INTEGER NOT NULL, voucher INTEGER NOT NULL, first_row "
              "INTEGER NOT NULL, last_row INTEGER NOT NULL, PRIMARY KEY(ledger,nul,name)) STRICT, WITHOUT ROWID;"
              "CREATE TABLE open_bill_marks(ledger INTEGER, gkey TEXT);");
    const char* const bill_columns[] = {"id", "ledger", "voucher", "kind", "name", "date", "due", "amount"};
    const char* const voucher_columns[] = {"id", "date", "posting", "optional", "cancelled"};
    const std::string triggers[] = {
        // Exactly one of the two fires for a row: their conditions read the row alone.
        std::string("CREATE TRIGGER obg2_bills_ai_raised AFTER INSERT ON bills WHEN ") + kRaisesOrOdd + " BEGIN " +
            regroup("NEW.ledger", bill_group_key("NEW")) + " END;",
        std::string("CREATE TRIGGER obg2_bills_ai AFTER INSERT ON bills WHEN NOT (") + kRaisesOrOdd + ") BEGIN " +
            add_row() + " END;",
        "CREATE TRIGGER obg1_bills_ad AFTER DELETE ON bills BEGIN " + regroup("OLD.ledger", bill_group_key("OLD")) +
            " END;",
        "CREATE TRIGGER obg1_bills_au AFTER UPDATE OF id,ledger,voucher,kind,name,date,due,amount ON bills WHEN " +
            row_changed(bill_columns) + " BEGIN " +
            regroup("OLD.ledger", bill_group_key("OLD")) + regroup("NEW.ledger", bill_group_key("NEW")) + " END;",
        // Rows written before their voucher (with the foreign keys off) count from when it comes.
        "CREATE TRIGGER obg1_vouchers_ai AFTER INSERT ON vouchers BEGIN " + mark_bills_of("NEW.id") + " END;",
        // With the foreign keys off the rows outlive their voucher, and stop counting.
        "CREATE TRIGGER obg1_vouchers_ad AFTER DELETE ON vouchers BEGIN " + mark_bills_of("OLD.id") + " END;",
        "CREATE TRIGGER obg1_vouchers_au AFTER UPDATE OF id,date,posting,optional,cancelled ON vouchers WHEN " +
            row_changed(voucher_columns) + " BEGIN " + mark_bills_of("OLD.id") +
            mark_bills_of("NEW.id") + " END;",
        // A trigger cannot loop over a voucher's bills: each is marked, worked out here, and its
        // mark taken away again, so the table stays empty.
        "CREATE TRIGGER obg1_marks_ai AFTER INSERT ON open_bill_marks BEGIN " + regroup("NEW.ledger", "NEW.gkey") +
            "DELETE FROM open_bill_marks WHERE rowid=NEW.rowid; END;",
    };
    for (const std::string& t : triggers) sql_check(db.handle, t.c_str());
    const std::string fill =
        std::string("INSERT INTO ") + kGroupColumns + " SELECT b.ledger, (" + bill_group_key("b") +
        ") IS NULL, COALESCE(" + bill_group_key("b") + ",''), " + kGroupFigures +
        " FROM bills b LEFT JOIN vouchers v ON v.id=b.voucher WHERE b.voucher IS NULL OR (" + counted_voucher("v") +
        ") GROUP BY 1, 2, 3 HAVING SUM(b.amount)<>0";
    sql_check(db.handle, fill.c_str());
}

}  // namespace

std::string bill_group_key(const std::string& row) {
    return "CASE WHEN " + row + ".kind='On Account' THEN '' ELSE " + row + ".name END";
}

std::string bill_group_select(const std::string& ledger, const std::string& key, const std::string& extra) {
    // Two reads by index: the rows of the name (every kind when the name is ""), and the On
    // Account rows named otherwise, for the key "".
    const std::string k = "(" + key + ")";
    const std::string columns = "SELECT id, ledger, voucher, kind, date, due, amount FROM bills WHERE ledger=" + ledger;
    return "SELECT " + ledger + ", " + k + " IS NULL, COALESCE(" + k + ",''), " + kGroupFigures + " FROM (" +
           columns + " AND name IS " + k + " AND (kind IS NOT 'On Account' OR " + k + " IS '') UNION ALL " + columns +
           " AND kind='On Account' AND name IS NOT '' AND " + k +
           " IS '') b LEFT JOIN vouchers v ON v.id=b.voucher WHERE (b.voucher IS NULL OR (" + counted_voucher("v") + ")) AND (" +
           extra + ") GROUP BY b.ledger HAVING SUM(b.amount)<>0";
}

const KeptTables kOpenBillGroups{kGroupTables, kGroupTriggers, kOpenBillGroupTriggers, {}, create_groups, kGroupIndexes};

void install_open_bill_groups(Db& db) { install_kept_tables(db, kOpenBillGroups); }
