#include "core/kept_tables.h"

#include <string>
#include <vector>

namespace {

std::string quoted_list(std::span<const char* const> names) {
    std::string out;
    for (const char* n : names) out += std::string(out.empty() ? "'" : ",'") + n + "'";
    return out;
}

// Drops what there is of them and builds them again, inside the caller's transaction.
void rebuild(Db& db, std::span<const char* const> tables, const char* trigger_prefix,
             const std::function<void()>& create) {
    drop_kept_triggers(db, trigger_prefix);
    for (const char* t : tables) sql_check(db.handle, ("DROP TABLE IF EXISTS " + std::string(t)).c_str());
    create();
}

}  // namespace

void install_kept_tables(Db& db, std::span<const char* const> tables, std::span<const char* const> triggers,
                         const char* trigger_prefix, const std::function<void()>& create) {
    const std::string probe = "SELECT COUNT(*) FROM sqlite_master WHERE (type='table' AND name IN (" +
                              quoted_list(tables) + ")) OR (type='trigger' AND name IN (" + quoted_list(triggers) +
                              "))";
    // Another window opening the file at the same moment may have built them meanwhile.
    write_if_needed(
        db, [&] { return db.scalar(probe.c_str()) != static_cast<int64_t>(tables.size() + triggers.size()); },
        [&] { rebuild(db, tables, trigger_prefix, create); });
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
