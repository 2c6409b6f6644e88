/*
 * Records, in a temporary table, the ledger and item ids that this connection's writes touch,
 * filled by temporary triggers on the main tables, and hands them out through
 * take_touched_masters. Temporary objects belong to one connection, so each connection sets up its
 * own on its first call and reports everything as touched then. The primary key (kind, id) with
 * INSERT OR IGNORE keeps one mark per id however often it is written, and a unit change leaves the
 * single mark (0, 0). Each call empties the table, so a mark is handed out once.
 */
#include "core/touched_masters.h"

#include <cstring>
#include <string>

namespace {

// kind 1: a ledger, 2: a stock item, 0: everything (a unit's symbol shows beside every item).
const char* const kSetUp =
    "CREATE TEMP TABLE touched_marks(kind INTEGER NOT NULL, id INTEGER NOT NULL, PRIMARY KEY(kind, id)) WITHOUT ROWID;"
    "CREATE TEMP TRIGGER touched_entries_ai AFTER INSERT ON main.entries BEGIN "
    "INSERT OR IGNORE INTO touched_marks VALUES(1, NEW.ledger); END;"
    "CREATE TEMP TRIGGER touched_entries_ad AFTER DELETE ON main.entries BEGIN "
    "INSERT OR IGNORE INTO touched_marks VALUES(1, OLD.ledger); END;"
    "CREATE TEMP TRIGGER touched_entries_au AFTER UPDATE ON main.entries BEGIN "
    "INSERT OR IGNORE INTO touched_marks VALUES(1, OLD.ledger), (1, NEW.ledger); END;"
    // A voucher's date or flags move every one of its lines.
    "CREATE TEMP TRIGGER touched_vouchers_au AFTER UPDATE ON main.vouchers BEGIN "
    "INSERT OR IGNORE INTO touched_marks SELECT 1, ledger FROM main.entries WHERE voucher IN (OLD.id, NEW.id);"
    "INSERT OR IGNORE INTO touched_marks SELECT 2, item FROM main.inv WHERE voucher IN (OLD.id, NEW.id); END;"
    "CREATE TEMP TRIGGER touched_vouchers_bd BEFORE DELETE ON main.vouchers BEGIN "
    "INSERT OR IGNORE INTO touched_marks SELECT 1, ledger FROM main.entries WHERE voucher=OLD.id;"
    "INSERT OR IGNORE INTO touched_marks SELECT 2, item FROM main.inv WHERE voucher=OLD.id; END;"
    "CREATE TEMP TRIGGER touched_inv_ai AFTER INSERT ON main.inv BEGIN "
    "INSERT OR IGNORE INTO touched_marks VALUES(2, NEW.item); END;"
    "CREATE TEMP TRIGGER touched_inv_ad AFTER DELETE ON main.inv BEGIN "
    "INSERT OR IGNORE INTO touched_marks VALUES(2, OLD.item); END;"
    "CREATE TEMP TRIGGER touched_inv_au AFTER UPDATE ON main.inv BEGIN "
    "INSERT OR IGNORE INTO touched_marks VALUES(2, OLD.item), (2, NEW.item); END;"
    "CREATE TEMP TRIGGER touched_openings_ai AFTER INSERT ON main.item_openings BEGIN "
    "INSERT OR IGNORE INTO touched_marks VALUES(2, NEW.item); END;"
    "CREATE TEMP TRIGGER touched_openings_ad AFTER DELETE ON main.item_openings BEGIN "
    "INSERT OR IGNORE INTO touched_marks VALUES(2, OLD.item); END;"
    "CREATE TEMP TRIGGER touched_openings_au AFTER UPDATE ON main.item_openings BEGIN "
    "INSERT OR IGNORE INTO touched_marks VALUES(2, OLD.item), (2, NEW.item); END;"
    "CREATE TEMP TRIGGER touched_ledgers_ai AFTER INSERT ON main.ledgers BEGIN "
    "INSERT OR IGNORE INTO touched_marks VALUES(1, NEW.id); END;"
    "CREATE TEMP TRIGGER touched_ledgers_ad AFTER DELETE ON main.ledgers BEGIN "
    "INSERT OR IGNORE INTO touched_marks VALUES(1, OLD.id); END;"
    "CREATE TEMP TRIGGER touched_ledgers_au AFTER UPDATE ON main.ledgers BEGIN "
    "INSERT OR IGNORE INTO touched_marks VALUES(1, OLD.id), (1, NEW.id); END;"
    "CREATE TEMP TRIGGER touched_items_ai AFTER INSERT ON main.items BEGIN "
    "INSERT OR IGNORE INTO touched_marks VALUES(2, NEW.id); END;"
    "CREATE TEMP TRIGGER touched_items_ad AFTER DELETE ON main.items BEGIN "
    "INSERT OR IGNORE INTO touched_marks VALUES(2, OLD.id); END;"
    "CREATE TEMP TRIGGER touched_items_au AFTER UPDATE ON main.items BEGIN "
    "INSERT OR IGNORE INTO touched_marks VALUES(2, OLD.id), (2, NEW.id); END;"
    "CREATE TEMP TRIGGER touched_units_ai AFTER INSERT ON main.units BEGIN "
    "INSERT OR IGNORE INTO touched_marks VALUES(0, 0); END;"
    "CREATE TEMP TRIGGER touched_units_ad AFTER DELETE ON main.units BEGIN "
    "INSERT OR IGNORE INTO touched_marks VALUES(0, 0); END;"
    "CREATE TEMP TRIGGER touched_units_au AFTER UPDATE ON main.units BEGIN "
    "INSERT OR IGNORE INTO touched_marks VALUES(0, 0); END;";

}  // namespace

TouchedMasters take_touched_masters(Db& db) {
    TouchedMasters out;
    // The table and every trigger: a trigger lost with its table would leave writes unmarked.
    static const int64_t kObjects = [] {
        int64_t n = 0;
        for (const char* at = kSetUp; (at = std::strstr(at, "CREATE TEMP ")) != nullptr; at += 12) ++n;
        return n;
    }();
    // A different count means the objects are absent (a new connection) or only partly there;
    // either way everything is rebuilt.
    if (db.scalar("SELECT COUNT(*) FROM temp.sqlite_master WHERE substr(name,1,8)='touched_'") != kObjects) {
        std::vector<std::string> objects;
        {
            Stmt found(db, "SELECT type, name FROM temp.sqlite_master WHERE substr(name,1,8)='touched_' AND type IN "
                           "('table','trigger')");
            while (found.step())
                objects.push_back("DROP " + column_text(found.stmt, 0) + " IF EXISTS temp." +
                                  column_text(found.stmt, 1));
        }
        // Each trigger is dropped by name, since the triggers sit on the main tables and would
        // outlive the drop of touched_marks, and kSetUp's plain CREATE statements would fail on
        // any object left behind.
        for (const std::string& sql : objects) sql_check(db.handle, sql.c_str());
        sql_check(db.handle, kSetUp);
        // Writes made before the triggers existed were never marked, so the caller must treat
        // every ledger and item as touched.
        out.all = true;
        return out;
    }
    {
        Stmt s(db, "SELECT kind, id FROM temp.touched_marks");
        while (s.step()) {
            const int64_t kind = sqlite3_column_int64(s.stmt, 0), id = sqlite3_column_int64(s.stmt, 1);
            // A (0, 0) mark sets all, but the ledger and item marks are still collected.
            if (kind == 0) out.all = true;
            if (kind == 1) out.ledgers.push_back(id);
            if (kind == 2) out.items.push_back(id);
        }
    }
    // Cleared after reading, so the next call answers only the writes made since.
    sql_check(db.handle, "DELETE FROM temp.touched_marks");
    return out;
}
