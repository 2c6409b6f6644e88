/*
 * Checks a family of kept tables against the file's layout and builds what is lacking. KeptLayout
 * reads sqlite_master once and keeps each (type, name) pair and each index's stored statement.
 * install_kept_tables rechecks inside write_if_needed before each of its three steps, in this
 * order: search indexes, then a full rebuild when a table or trigger is missing, then own indexes
 * whose text differs.
 */
#include "core/kept_tables.h"

#include <string>
#include <vector>

#include "core/upgrade_indexes.h"

namespace {

// The name in "CREATE INDEX name ON ...".
std::string index_name(const std::string& create) {
    // From is 13, so for "CREATE INDEX ix ON t(a)" the next space is at 15, giving "ix".
    const size_t from = std::string("CREATE INDEX ").size();
    return create.substr(from, create.find(' ', from) - from);
}

// Makes again each own index that the file holds by another definition, or not at all.
void make_own_indexes(Db& db, const KeptTables& kept) {
    const KeptLayout layout(db);
    for (const char* create : kept.own_indexes) {
        // The comparison is with the statement text the file stores, character for character, so
        // only an exact match is left alone.
        if (!layout.index_differs(create)) continue;
        // Dropped first, since a CREATE INDEX under a name already taken fails.
        sql_check(db.handle, ("DROP INDEX IF EXISTS \"" + index_name(create) + "\"").c_str());
        sql_check(db.handle, create);
    }
}

// Drops what there is of them and builds them again, inside the caller's transaction.
void rebuild(Db& db, const KeptTables& kept) {
    // Triggers are dropped by prefix, so an older set goes too and create can make the current
    // ones under their own names.
    drop_kept_triggers(db, kept.trigger_prefix);
    for (const char* t : kept.tables) sql_check(db.handle, ("DROP TABLE IF EXISTS " + std::string(t)).c_str());
    kept.create(db);
    // After create, as these may be on the tables it has just made.
    make_own_indexes(db, kept);
}

}  // namespace

KeptLayout::KeptLayout(Db& db) {
    Stmt s(db, "SELECT type, name, CASE WHEN type='index' THEN sql END FROM sqlite_master");
    while (s.step()) {
        const std::string type = column_text(s.stmt, 0), name = column_text(s.stmt, 1);
        if (type == "index") index_sql_[name] = column_text(s.stmt, 2);
        names_.emplace(type, name);
    }
}

bool KeptLayout::has(const char* type, const char* name) const { return names_.count({type, name}) != 0; }

bool KeptLayout::index_differs(const char* create) const {
    const auto found = index_sql_.find(index_name(create));
    return found == index_sql_.end() || found->second != create;
}

bool KeptLayout::indexes_missing(const KeptTables& kept) const {
    for (const char* index : kept.search_indexes)
        if (!has("index", index)) return true;
    return false;
}

bool KeptLayout::tables_missing(const KeptTables& kept) const {
    for (const char* table : kept.tables)
        if (!has("table", table)) return true;
    for (const char* trigger : kept.triggers)
        if (!has("trigger", trigger)) return true;
    return false;
}

bool KeptLayout::own_indexes_differ(const KeptTables& kept) const {
    for (const char* create : kept.own_indexes)
        if (index_differs(create)) return true;
    return false;
}

bool KeptLayout::missing(const KeptTables& kept) const {
    return indexes_missing(kept) || tables_missing(kept) || own_indexes_differ(kept);
}

bool kept_tables_missing(Db& db, const KeptTables& kept) { return KeptLayout(db).missing(kept); }

void install_kept_tables(Db& db, const KeptTables& kept) {
    // Another window opening the file at the same moment may have built them meanwhile.
    write_if_needed(
        db, [&] { return KeptLayout(db).indexes_missing(kept); },
        [&] {
            for (const char* index : kept.search_indexes)
                sql_check(db.handle, upgrade_index_statement(index).c_str());
        });
    // After the search indexes, so that create's fill can search by them.
    write_if_needed(db, [&] { return KeptLayout(db).tables_missing(kept); }, [&] { rebuild(db, kept); });
    // After a rebuild these were just made, so the check finds nothing and nothing is written.
    write_if_needed(db, [&] { return KeptLayout(db).own_indexes_differ(kept); }, [&] { make_own_indexes(db, kept); });
}

void install_kept_tables(Db& db, const KeptTables& kept, const KeptLayout& seen) {
    if (seen.missing(kept)) install_kept_tables(db, kept);
}

void drop_kept_triggers(Db& db, const char* trigger_prefix) {
    std::vector<std::string> names;
    {
        // A prefix compare rather than LIKE, so an underscore in the prefix matches only itself;
        // the prefix is bound once for each placeholder.
        Stmt old(db, "SELECT name FROM sqlite_master WHERE type='trigger' AND substr(name,1,length(?))=?");
        old.bind(trigger_prefix).bind(trigger_prefix);
        while (old.step()) names.push_back(column_text(old.stmt, 0));
    }
    // The names are gathered and the reading statement closed before any trigger is dropped, so
    // the schema is not changed under a running read.
    for (const std::string& t : names) sql_check(db.handle, ("DROP TRIGGER \"" + t + "\"").c_str());
}

std::string counted_voucher(const std::string& v) {
    return v + ".posting=1 AND " + v + ".optional=0 AND " + v + ".cancelled=0";
}

std::string row_changed(std::span<const char* const> columns) {
    std::string out;
    // IS NOT also counts NULL against a value as a change; columns {"a","b"} give "OLD.a IS NOT
    // NEW.a OR OLD.b IS NOT NEW.b", and no columns give an empty string.
    for (const char* c : columns) out += std::string(out.empty() ? "" : " OR ") + "OLD." + c + " IS NOT NEW." + c;
    return out;
}

void run_each_for(Db& db, const std::string& statements, int64_t id) {
    size_t at = 0;
    while (at < statements.size()) {
        const size_t end = statements.find(';', at);
        const std::string one = statements.substr(at, end - at);
        // For "A;B;" the pieces are "A" and "B"; text after the last ';' runs too.
        at = end == std::string::npos ? statements.size() : end + 1;
        if (one.find_first_not_of(' ') == std::string::npos) continue;
        Stmt s(db, one.c_str());
        // Every piece gets the same ?1 and runs before the next is prepared, so it sees the
        // earlier pieces' writes.
        sqlite3_bind_int64(s.stmt, 1, id);
        s.run();
    }
}
