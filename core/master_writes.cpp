/*
 * Keeps a count of writes to the nine master tables inside the file: a one-row table and 27
 * triggers, one for each table and kind of write, each adding to it. install_master_writes makes
 * whatever is absent, and master_writes reads the count.
 */
#include "core/master_writes.h"

#include <exception>
#include <string>

namespace {

const char* const kMasterTables[] = {"groups", "ledgers",  "vtypes", "units",       "stock_groups",
                                     "stock_cats", "godowns", "items", "cost_centres"};
const char* const kWrites[] = {"INSERT", "UPDATE", "DELETE"};

std::string trigger_name(const char* table, const char* write) { return std::string("mw_") + table + "_" + write; }

bool writes_missing(const KeptLayout& layout) {
    if (!layout.has("table", "master_writes")) return true;
    for (const char* table : kMasterTables)
        for (const char* write : kWrites)
            if (!layout.has("trigger", trigger_name(table, write).c_str())) return true;
    return false;
}

}  // namespace

void install_master_writes(Db& db, const KeptLayout& seen) {
    if (!writes_missing(seen)) return;
    // The check is repeated on the layout read afresh from db, not on `seen`.
    write_if_needed(
        db, [&] { return writes_missing(KeptLayout(db)); },
        [&] {
            std::string sql =
                "CREATE TABLE IF NOT EXISTS master_writes(n INTEGER NOT NULL);"
                "INSERT INTO master_writes(n) SELECT 0 WHERE NOT EXISTS(SELECT 1 FROM master_writes);";
            for (const char* table : kMasterTables)
                for (const char* write : kWrites)
                    sql += "CREATE TRIGGER IF NOT EXISTS " + trigger_name(table, write) + " AFTER " + write + " ON " +
                           table + " BEGIN UPDATE master_writes SET n=n+1; END;";
            sql_check(db.handle, sql.c_str());
        });
}

int64_t master_writes(Db& db) {
    try {
        return db.scalar("SELECT COALESCE(MAX(n),0) FROM master_writes");
    } catch (const std::exception&) {
        return -1;  // a file not yet given its layout: nothing to follow
    }
}
