#include "core/master_writes.h"

#include <exception>
#include <iterator>
#include <string>

namespace {

const char* const kMasterTables[] = {"groups", "ledgers",  "vtypes", "units",       "stock_groups",
                                     "stock_cats", "godowns", "items", "cost_centres"};
const char* const kWrites[] = {"INSERT", "UPDATE", "DELETE"};
constexpr int64_t kTriggers = std::size(kMasterTables) * std::size(kWrites);

}  // namespace

void install_master_writes(Db& db) {
    write_if_needed(
        db,
        [&] {
            return db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='master_writes'") == 0 ||
                   db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type='trigger' AND name LIKE 'mw\\_%' "
                             "ESCAPE '\\'") != kTriggers;
        },
        [&] {
            std::string sql =
                "CREATE TABLE IF NOT EXISTS master_writes(n INTEGER NOT NULL);"
                "INSERT INTO master_writes(n) SELECT 0 WHERE NOT EXISTS(SELECT 1 FROM master_writes);";
            for (const char* table : kMasterTables)
                for (const char* write : kWrites)
                    sql += std::string("CREATE TRIGGER IF NOT EXISTS mw_") + table + "_" + write + " AFTER " + write +
                           " ON " + table + " BEGIN UPDATE master_writes SET n=n+1; END;";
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
