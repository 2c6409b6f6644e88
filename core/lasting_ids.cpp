#include "core/lasting_ids.h"

#include <regex>
#include <vector>

const std::string& lasting_id_tables() {
    static const std::string list = "'groups','ledgers','vtypes','units','stock_cats','stock_groups','godowns','items',"
                                    "'cost_centres','budgets','vouchers'";
    return list;
}

namespace {

// The tables of the list that still reuse ids.
std::vector<std::string> reusing_tables(Db& db) {
    std::vector<std::string> out;
    Stmt s(db, ("SELECT name FROM sqlite_master WHERE type='table' AND name IN (" + lasting_id_tables() +
                ") AND instr(upper(sql),'AUTOINCREMENT')=0 ORDER BY name")
                   .c_str());
    while (s.step()) out.push_back(column_text(s.stmt, 0));
    return out;
}

// The statement that made the table, its id column declared AUTOINCREMENT; empty when its id is
// not declared as this program declares it.
std::string lasting_definition(const std::string& create) {
    static const std::regex id_key(R"(\bid\s+INTEGER\s+PRIMARY\s+KEY\b)", std::regex::icase);
    std::smatch m;
    if (!std::regex_search(create, m, id_key)) return "";
    return create.substr(0, m.position(0) + m.length(0)) + " AUTOINCREMENT" + create.substr(m.position(0) + m.length(0));
}

// Rebuilds one table, inside the caller's transaction: renamed aside (the legacy rename leaves
// the other tables' references and triggers naming it as they are), made again by its own
// statement with AUTOINCREMENT, filled with every row under its id, the old one dropped, its
// indexes and triggers made again afterwards so none fires for the copy.
void rebuild(Db& db, const std::string& table) {
    std::string create;
    std::vector<std::string> dependents;
    {
        Stmt s(db, "SELECT type, sql FROM sqlite_master WHERE tbl_name=? AND sql IS NOT NULL ORDER BY type<>'table', rowid");
        s.bind(table);
        while (s.step()) {
            if (column_text(s.stmt, 0) == "table") create = column_text(s.stmt, 1);
            else dependents.push_back(column_text(s.stmt, 1));
        }
    }
    const std::string lasting = lasting_definition(create);
    if (lasting.empty()) return;
    const std::string aside = table + "_reusing_ids";
    sql_check(db.handle, ("ALTER TABLE " + table + " RENAME TO " + aside).c_str());
    sql_check(db.handle, lasting.c_str());
    sql_check(db.handle, ("INSERT INTO " + table + " SELECT * FROM " + aside).c_str());
    sql_check(db.handle, ("DROP TABLE " + aside).c_str());
    for (const std::string& sql : dependents) sql_check(db.handle, sql.c_str());
}

}  // namespace

bool ids_reused(Db& db) { return !reusing_tables(db).empty(); }

void keep_ids_lasting(Db& db) {
    if (!ids_reused(db)) return;
    // The rebuild needs the foreign keys off, which a connection turns off only outside a
    // transaction: inside one that has them on, the file keeps its layout until an open that
    // is not. A caller may turn them off before its transaction.
    const bool keys_on = db.scalar("PRAGMA foreign_keys") != 0;
    if (keys_on && !sqlite3_get_autocommit(db.handle)) return;
    // Off, the tables that refer to one being rebuilt keep naming it, not the copy set aside,
    // and dropping the copy deletes and cascades to nothing; the legacy rename leaves the other
    // tables' triggers as they are.
    struct Rebuilding {
        Db& db;
        bool keys_on;
        Rebuilding(Db& d, bool on) : db(d), keys_on(on) {
            sql_check(db.handle, keys_on ? "PRAGMA foreign_keys=OFF; PRAGMA legacy_alter_table=ON"
                                         : "PRAGMA legacy_alter_table=ON");
        }
        ~Rebuilding() {
            sqlite3_exec(db.handle, keys_on ? "PRAGMA legacy_alter_table=OFF; PRAGMA foreign_keys=ON"
                                            : "PRAGMA legacy_alter_table=OFF",
                         nullptr, nullptr, nullptr);
        }
    } rebuilding(db, keys_on);
    write_if_needed(
        db, [&] { return ids_reused(db); },
        [&] {
            for (const std::string& table : reusing_tables(db)) rebuild(db, table);
        });
}
