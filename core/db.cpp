#include "core/db.h"

#include <stdexcept>

namespace {

std::string errmsg(sqlite3* handle) {
    const char* m = handle ? sqlite3_errmsg(handle) : nullptr;
    return m ? m : "sql error";
}

void finalize_cache(Db& db) {
    for (auto& [text, stmts] : db.cache)
        for (sqlite3_stmt* s : stmts) sqlite3_finalize(s);
    db.cache.clear();
}

}  // namespace

void Db::open(const std::string& path) {
    close();
    sqlite3* h = nullptr;
    int rc = sqlite3_open(path.c_str(), &h);
    handle = h;
    if (rc != SQLITE_OK) throw std::runtime_error("cannot open " + path);
    sql_check(handle, "PRAGMA foreign_keys=ON; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    // Folding the log back into the file costs about as much as a save itself, so a save
    // leaves it to the idle moments (checkpoint_idle) and to the close; only a long bulk
    // run without a pause reaches this larger threshold.
    sqlite3_wal_autocheckpoint(handle, kAutoCheckpointPages);
}

void Db::close() {
    if (!handle) return;
    finalize_cache(*this);
    // close_v2: a statement still checked out keeps the connection until it is finalized,
    // which Stmt's destructor does once it sees the Db closed.
    sqlite3_close_v2(handle);
    handle = nullptr;
}

sqlite3_stmt* Db::prepare(const char* sql) {
    if (!handle) throw std::runtime_error(std::string("prepare: no open file :: ") + sql);
    auto it = cache.find(sql);
    if (it != cache.end() && !it->second.empty()) {
        sqlite3_stmt* s = it->second.back();
        it->second.pop_back();
        return s;
    }
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &s, nullptr) != SQLITE_OK || !s) {
        std::string msg = "prepare: " + errmsg(handle) + " :: " + sql;
        sqlite3_finalize(s);
        throw std::runtime_error(msg);
    }
    return s;
}

void Db::give_back(sqlite3_stmt* stmt) noexcept {
    if (!stmt) return;
    if (!handle) {
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    try {
        auto& idle = cache[sqlite3_sql(stmt)];
        if (idle.size() >= kIdlePerText) {
            sqlite3_finalize(stmt);
        } else {
            idle.push_back(stmt);
        }
    } catch (...) {
        sqlite3_finalize(stmt);  // out of memory: drop it rather than leak it
    }
}

int64_t Db::scalar(const char* sql, int64_t arg, bool bind_arg) {
    Stmt s(*this, sql);
    if (bind_arg) s.bind(arg);
    if (s.step()) return sqlite3_column_int64(s.stmt, 0);
    return 0;
}

Stmt::Stmt(Db& d, const char* sql) : stmt(d.prepare(sql)), db(d) {}

Stmt::~Stmt() { db.give_back(stmt); }

Stmt& Stmt::bind(std::string_view text) {
    sqlite3_bind_text64(stmt, ++bound, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

Stmt& Stmt::bind(double value) {
    sqlite3_bind_double(stmt, ++bound, value);
    return *this;
}

Stmt& Stmt::bind_int(int64_t value) {
    sqlite3_bind_int64(stmt, ++bound, value);
    return *this;
}

Stmt& Stmt::bind_null() {
    sqlite3_bind_null(stmt, ++bound);
    return *this;
}

bool Stmt::step() {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error("step: " + errmsg(db.handle));
}

void Stmt::run() {
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) throw std::runtime_error("step: " + errmsg(db.handle));
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    bound = 0;
}

std::string column_text(sqlite3_stmt* stmt, int col) {
    const unsigned char* t = sqlite3_column_text(stmt, col);
    if (!t) return {};
    return std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(stmt, col)));
}

void sql_check(sqlite3* handle, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(handle, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "sql error";
        sqlite3_free(err);
        throw std::runtime_error(msg);
    }
}

Tx::Tx(Db& d) : db(d) { sql_check(db.handle, "SAVEPOINT tx"); }

void Tx::commit() {
    sql_check(db.handle, "RELEASE tx");
    done = true;
}

Tx::~Tx() {
    if (done || !db.handle) return;
    try {
        sql_check(db.handle, "ROLLBACK TO tx; RELEASE tx");
    } catch (...) {
    }
}

void checkpoint_wal(Db& db) {
    Stmt s(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    // The row is (busy, log frames, frames checkpointed); busy means a reader held it back.
    if (s.step() && sqlite3_column_int64(s.stmt, 0) != 0)
        throw std::runtime_error("The company's file is in use by another program; close it there and try again");
}

bool checkpoint_idle(Db& db) {
    // Inside a transaction (a savepoint held across steps) a checkpoint cannot run.
    if (!db.handle || !sqlite3_get_autocommit(db.handle)) return false;
    int log = 0, done = 0;
    return sqlite3_wal_checkpoint_v2(db.handle, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &done) == SQLITE_OK &&
           log == done;
}

void require(bool condition, const std::string& message) {
    if (!condition) throw std::runtime_error(message);
}
