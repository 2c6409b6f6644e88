#include "core/kept_tables.h"

#include <string>
#include <vector>

#include "core/upgrade_indexes.h"

namespace {

std::string quoted_list(std::span<const char* const> names) {
    std::string out;
    for (const char* n : names) out += std::string(out.empty() ? "'" : ",'") + n + "'";
    return out.empty() ? "''" : out;
}

// How many of the named objects of the type the file holds.
int64_t present(Db& db, const char* type, std::span<const char* const> names) {
    const std::string sql = std::string("SELECT COUNT(*) FROM sqlite_master WHERE type='") + type + "' AND name IN (" +
                            quoted_list(names) + ")";
    return db.scalar(sql.c_str());
}

bool indexes_missing(Db& db, const KeptTables& kept) {
    return present(db, "index", kept.search_indexes) != static_cast<int64_t>(kept.search_indexes.size());
}

bool tables_missing(Db& db, const KeptTables& kept) {
    return present(db, "table", kept.tables) + present(db, "trigger", kept.triggers) !=
           static_cast<int64_t>(kept.tables.size() + kept.triggers.size());
}

// The name in "CREATE INDEX name ON ...".
std::string index_name(const std::string& create) {
    const size_t from = std::string("CREATE INDEX ").size();
    return create.substr(from, create.find(' ', from) - from);
}

bool own_index_differs(Db& db, const char* create) {
    Stmt s(db, "SELECT 1 FROM sqlite_master WHERE type='index' AND name=? AND sql=?");
    s.bind(index_name(create)).bind(create);
    return !s.step();
}

bool own_indexes_differ(Db& db, const KeptTables& kept) {
    for (const char* create : kept.own_indexes)
        if (own_index_differs(db, create)) return true;
    return false;
}

// Makes again each own index that the file holds by another definition, or not at all.
void make_own_indexes(Db& db, const KeptTables& kept) {
    for (const char* create : kept.own_indexes) {
        if (!own_index_differs(db, create)) continue;
        sql_check(db.handle, ("DROP INDEX IF EXISTS \"" + index_name(create) + "\"").c_str());
        sql_check(db.handle, create);
    }
}

// Drops what there is of them and builds them again, inside the caller's transaction.
void rebuild(Db& db, const KeptTables& kept) {
    drop_kept_triggers(db, kept.trigger_prefix);
    for (const char* t : kept.tables) sql_check(db.handle, ("DROP TABLE IF EXISTS " + std::string(t)).c_str());
    kept.create(db);
    make_own_indexes(db, kept);
}

}  // namespace

bool kept_tables_missing(Db& db, const KeptTables& kept) {
    return indexes_missing(db, kept) || tables_missing(db, kept) || own_indexes_differ(db, kept);
}

void install_kept_tables(Db& db, const KeptTables& kept) {
    // Another window opening the file at the same moment may have built them meanwhile.
    write_if_needed(
        db, [&] { return indexes_missing(db, kept); },
        [&] {
            for (const char* index : kept.search_indexes)
                sql_check(db.handle, upgrade_index_statement(index).c_str());
        });
    write_if_needed(db, [&] { return tables_missing(db, kept); }, [&] { rebuild(db, kept); });
    write_if_needed(db, [&] { return own_indexes_differ(db, kept); }, [&] { make_own_indexes(db, kept); });
}

void drop_kept_triggers(Db& db, const char* trigger_prefix) {
    std::vector<std::string> names;
    {
        Stmt old(db, "SELECT name FROM sqlite_master WHERE type='trigger' AND substr(name,1,length(?))=?");
        old.bind(trigger_prefix).bind(trigger_prefix);
        while (old.step()) names.push_back(column_text(old.stmt, 0));
    }
    for (const std::string& t : names) sql_check(db.handle, ("DROP TRIGGER \"" + t + "\"").c_str());
}

std::string counted_voucher(const std::string& v) {
    return v + ".posting=1 AND " + v + ".optional=0 AND " + v + ".cancelled=0";
}

std::string row_changed(std::span<const char* const> columns) {
    std::string out;
    for (const char* c : columns) out += std::string(out.empty() ? "" : " OR ") + "OLD." + c + " IS NOT NEW." + c;
    return out;
}

void run_each_for(Db& db, const std::string& statements, int64_t id) {
    size_t at = 0;
    while (at < statements.size()) {
        const size_t end = statements.find(';', at);
        const std::string one = statements.substr(at, end - at);
        at = end == std::string::npos ? statements.size() : end + 1;
        if (one.find_first_not_of(' ') == std::string::npos) continue;
        Stmt s(db, one.c_str());
        sqlite3_bind_int64(s.stmt, 1, id);
        s.run();
    }
}
