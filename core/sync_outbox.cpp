#include "core/sync_outbox.h"

#include <algorithm>

namespace docsync {

namespace {
const char* const kQuietCondition = "(SELECT applying FROM sync_ctl)=0";
}

const std::vector<std::string>& item_setting_prefixes() {
    static const std::vector<std::string> prefixes = {"profit_i_", "gen_imin_", "gen_imax_", "gen_idec_"};
    return prefixes;
}

bool setting_travels(std::string_view key) {
    return key != "today" && key.substr(0, 5) != "sync_" && key.substr(0, 4) != "cfg.";
}

std::string setting_travels_sql(const std::string& key) {
    return "(" + key + "<>'today' AND substr(" + key + ",1,5)<>'sync_' AND substr(" + key + ",1,4)<>'cfg.')";
}

std::string setting_uid_sql(const std::string& key) {
    std::string sql = "CASE";
    for (const std::string& p : item_setting_prefixes()) {
        const std::string n = std::to_string(p.size());
        sql += " WHEN substr(" + key + ",1," + n + ")='" + p + "' THEN '" + p + "@'||(SELECT uid FROM items WHERE id=CAST(substr(" +
               key + "," + std::to_string(p.size() + 1) + ") AS INTEGER) AND substr(" + key + "," +
               std::to_string(p.size() + 1) + ") NOT GLOB '*[^0-9]*')";
    }
    return sql + " ELSE " + key + " END";
}

const std::vector<DocKind>& doc_kinds() {
    static const std::vector<DocKind> kinds = {
        {"group", "groups", "name"},   {"vtype", "vtypes", "name"},         {"unit", "units", "symbol"},
        {"sgroup", "stock_groups", "name"}, {"category", "stock_cats", "name"}, {"godown", "godowns", "name"},
        {"cc", "cost_centres", "name"},  {"ledger", "ledgers", "name"},      {"item", "items", "name"},
        {"budget", "budgets", "name"},
        {"voucher", "vouchers", ""},
    };
    return kinds;
}

std::string queue_sql(const std::string& kind, const std::string& uid, const std::string& condition,
                      const std::string& deleted) {
    // Delete, then insert: a document changed again gets a new, larger outbox id, so a change
    // made while a batch is uploading is not removed with that batch.
    return "DELETE FROM sync_outbox WHERE kind='" + kind + "' AND uid=" + uid + " AND " + condition +
           "; INSERT INTO sync_outbox(kind,uid,deleted) SELECT '" + kind + "'," + uid + "," + deleted + " WHERE " +
           uid + " IS NOT NULL AND " + condition + "; ";
}

void install(Db& db) {
    sql_check(db.handle,
              "CREATE TABLE IF NOT EXISTS sync_ctl(applying INTEGER NOT NULL DEFAULT 0);"
              "CREATE TABLE IF NOT EXISTS sync_outbox(id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, "
              "uid TEXT NOT NULL, deleted INTEGER NOT NULL DEFAULT 0, UNIQUE(kind,uid));"
              // The last version of each document this copy uploaded, while no other copy's
              // version has replaced it.
              "CREATE TABLE IF NOT EXISTS sync_sent(kind TEXT NOT NULL, uid TEXT NOT NULL, version TEXT NOT NULL, "
              "rev INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(kind,uid));"
              // What the next upload of a document waiting here must say about what this copy
              // saw: the lowest revision of another copy's version it passed over while its own
              // change waited (0: none), and the kind of record here that uses a master whose
              // deletion by another copy it refused ("": none).
              "CREATE TABLE IF NOT EXISTS sync_notes(kind TEXT NOT NULL, uid TEXT NOT NULL, "
              "unseen INTEGER NOT NULL DEFAULT 0, kept_for TEXT NOT NULL DEFAULT '', PRIMARY KEY(kind,uid));");
    // Writes only what is missing: an open that changes nothing must not wait for another
    // window's save, nor hold that window up.
    // Each check is asked again under the lock: two windows may open an older file together.
    write_if_needed(
        db, [&] { return db.scalar("SELECT COUNT(*) FROM sync_ctl") == 0; },
        [&] { sql_check(db.handle, "INSERT INTO sync_ctl(applying) VALUES(0)"); });
    for (const DocKind& k : doc_kinds()) {
        const std::string t = k.table;
        write_if_needed(
            db,
            [&] {
                const auto cols = columns(db, t);
                return std::find(cols.begin(), cols.end(), "uid") == cols.end();
            },
            [&] {
                sql_check(db.handle, ("ALTER TABLE " + t + " ADD COLUMN " + kUidColumn).c_str());
                sql_check(db.handle,
                          ("UPDATE " + t + " SET uid=lower(hex(randomblob(16))) WHERE uid IS NULL").c_str());
            });
        sql_check(db.handle, ("CREATE UNIQUE INDEX IF NOT EXISTS ux_" + t + "_uid ON " + t + "(uid)").c_str());
        sql_check(db.handle, ("CREATE TRIGGER IF NOT EXISTS sz2_" + t + "_ai AFTER INSERT ON " + t + " BEGIN UPDATE " +
                              t + " SET uid=lower(hex(randomblob(16))) WHERE id=NEW.id AND uid IS NULL; " +
                              queue_sql(k.kind, "(SELECT uid FROM " + t + " WHERE id=NEW.id)", kQuietCondition, "0") +
                              "END;")
                                 .c_str());
        sql_check(db.handle, ("CREATE TRIGGER IF NOT EXISTS sz2_" + t + "_au AFTER UPDATE ON " + t +
                              " WHEN NEW.uid IS NOT NULL BEGIN " +
                              queue_sql(k.kind, "NEW.uid", kQuietCondition, "0") + "END;")
                                 .c_str());
        sql_check(db.handle, ("CREATE TRIGGER IF NOT EXISTS sz2_" + t + "_ad AFTER DELETE ON " + t +
                              " WHEN OLD.uid IS NOT NULL BEGIN " +
                              queue_sql(k.kind, "OLD.uid", kQuietCondition, "1") + "END;")
                                 .c_str());
    }
    // Each setting travels on its own, so two copies changing different keys both keep theirs.
    // The triggers of the older single settings document give way to these.
    write_if_needed(
        db,
        [&] {
            return db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type='trigger' AND name IN "
                             "('sz2_meta_ai','sz2_meta_au')") > 0 ||
                   db.scalar("SELECT COUNT(*) FROM sync_outbox WHERE kind='meta'") > 0;
        },
        [&] {
            sql_check(db.handle, "DROP TRIGGER IF EXISTS sz2_meta_ai; DROP TRIGGER IF EXISTS sz2_meta_au");
            if (db.scalar("SELECT COUNT(*) FROM sync_outbox WHERE kind='meta'") > 0) {
                sql_check(db.handle, "DELETE FROM sync_outbox WHERE kind='meta'");
                queue_settings(db);
            }
        });
    const std::string body_new = queue_sql("setting", setting_uid_sql("NEW.k"), kQuietCondition, "0");
    const std::string body_old = queue_sql("setting", setting_uid_sql("OLD.k"), kQuietCondition, "1");
    sql_check(db.handle, ("CREATE TRIGGER IF NOT EXISTS sz3_meta_ai AFTER INSERT ON meta WHEN " +
                          setting_travels_sql("NEW.k") + " BEGIN " + body_new + "END;")
                             .c_str());
    sql_check(db.handle, ("CREATE TRIGGER IF NOT EXISTS sz3_meta_au AFTER UPDATE ON meta WHEN " +
                          setting_travels_sql("NEW.k") + " BEGIN " + body_new + "END;")
                             .c_str());
    sql_check(db.handle, ("CREATE TRIGGER IF NOT EXISTS sz3_meta_ad AFTER DELETE ON meta WHEN " +
                          setting_travels_sql("OLD.k") + " BEGIN " + body_old + "END;")
                             .c_str());
    // Clears a flag left set by an interrupted apply.
    if (db.scalar("SELECT COUNT(*) FROM sync_ctl WHERE applying<>0") > 0)
        sql_check(db.handle, "UPDATE sync_ctl SET applying=0 WHERE applying<>0");
}

void set_applying(Db& db, bool on) {
    sql_check(db.handle, on ? "UPDATE sync_ctl SET applying=1" : "UPDATE sync_ctl SET applying=0");
}

void fix_reserved_uids(Db& db) {
    sql_check(db.handle,
              "UPDATE groups SET uid='sys-g-'||lower(name) WHERE reserved=1;"
              "UPDATE ledgers SET uid='sys-l-'||lower(name) WHERE name IN ('Cash','Profit & Loss A/c');"
              "UPDATE vtypes SET uid='sys-v-'||lower(name) WHERE name=base;"
              "UPDATE godowns SET uid='sys-gd-main' WHERE name='Main Location';");
}

void clear_outbox(Db& db) {
    sql_check(db.handle, "DELETE FROM sync_outbox; DELETE FROM sync_sent; DELETE FROM sync_notes");
}

void queue_settings(Db& db) {
    const std::string uid = setting_uid_sql("k");
    const std::string sql = "INSERT OR REPLACE INTO sync_outbox(kind,uid,deleted) SELECT 'setting'," + uid +
                            ",0 FROM meta WHERE " + setting_travels_sql("k") + " AND " + uid + " IS NOT NULL ORDER BY k";
    sql_check(db.handle, sql.c_str());
}

void queue_all(Db& db) {
    queue_settings(db);
    for (const DocKind& k : doc_kinds()) {
        std::string sql = std::string("INSERT OR REPLACE INTO sync_outbox(kind,uid,deleted) SELECT '") + k.kind +
                          "',uid,0 FROM " + k.table + " WHERE uid IS NOT NULL ORDER BY id";
        sql_check(db.handle, sql.c_str());
    }
}

int64_t outbox_count(Db& db) { return db.scalar("SELECT COUNT(*) FROM sync_outbox"); }

void drop_sent(Db& db, int64_t last_id) {
    Stmt s(db, "DELETE FROM sync_outbox WHERE id<=?");
    s.bind(last_id);
    s.run();
}

std::vector<std::string> columns(Db& db, const std::string& table) {
    std::vector<std::string> names;
    std::string sql = "PRAGMA table_info(" + table + ")";
    Stmt s(db, sql.c_str());
    while (s.step()) names.push_back(column_text(s.stmt, 1));
    return names;
}

}  // namespace docsync
