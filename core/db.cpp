#include "core/db.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "core/compensated_sum.h"
#include "core/db_fault.h"
#include "core/sqlite_sanitized_memory.h"
#include "core/wal_batching_vfs.h"

namespace fs = std::filesystem;

namespace {

std::string errmsg(sqlite3* handle) {
    const char* m = handle ? sqlite3_errmsg(handle) : nullptr;
    return m ? m : "sql error";
}

bool busy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// A failure of the machine in the user's words, thrown; returns when the failure is not one.
void throw_if_machine_fault(sqlite3* handle, int rc, bool writing) {
    if (!handle) return;
    const int code = sqlite3_extended_errcode(handle) != SQLITE_OK ? sqlite3_extended_errcode(handle) : rc;
    const int os_errno = sqlite3_system_errno(handle);
    const std::string words = db_fault_message(code, os_errno, writing);
    if (!words.empty()) throw SqlFailure(words, code, os_errno);
}

// How long a statement waits for another window's write to end before it gives up.
constexpr int kBusyWaitMs = 5000;
// How long a change made while opening the company waits: windows opening an older file
// together queue behind each other's upgrade and first saves, which on a busy machine takes
// longer than one save, and refusing to open the company would help no one.
constexpr int kOpenBusyWaitMs = 60000;

// SUM over this connection: integers add exactly and a total beyond the int64 range stops at
// its end, so no report fails with "integer overflow"; otherwise as SQLite's own (NULL for no
// values, a real total once a real value comes, added with compensation).
struct SumState {
    unsigned char whole[16];  // an __int128, copied in and out: SQLite aligns to 8 bytes only
    CompensatedSum real;
    bool any;
    bool is_real;
};

void sum_step(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (!s || type == SQLITE_NULL) return;
    s->any = true;
    __int128 whole;
    std::memcpy(&whole, s->whole, sizeof whole);
    if (type == SQLITE_INTEGER && !s->is_real) {
        whole += sqlite3_value_int64(argv[0]);
        std::memcpy(s->whole, &whole, sizeof whole);
        return;
    }
    if (!s->is_real) {
        s->is_real = true;
        s->real.real = static_cast<double>(whole);
    }
    s->real.add(sqlite3_value_double(argv[0]));
}

void sum_final(sqlite3_context* ctx) {
    auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || !s->any) {
        sqlite3_result_null(ctx);
        return;
    }
    if (s->is_real) {
        sqlite3_result_double(ctx, s->real.value());
        return;
    }
    __int128 whole;
    std::memcpy(&whole, s->whole, sizeof whole);
    sqlite3_result_int64(ctx, whole > INT64_MAX   ? INT64_MAX
                              : whole < INT64_MIN ? INT64_MIN
                                                  : static_cast<int64_t>(whole));
}

void finalize_cache(Db& db) {
    for (auto& [text, stmts] : db.cache)
        for (sqlite3_stmt* s : stmts) sqlite3_finalize(s);
    db.cache.clear();
}

// SQLite's settings for the whole process, made before its first use. Its count of the memory
// it holds takes one lock around every allocation of every connection, so the threads reading a
// long report, and the connections they open, waited on each other there (four connections
// opened at once took longer than one after another). Nothing here reads that count.
void set_up_sqlite() {
    static std::once_flag once;
    std::call_once(once, [] {
        install_sqlite_sanitized_memory();
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    });
    install_wal_batching_vfs();
}

// A failure while the file was only being opened, in words that say nothing of the user's was
// being saved. SQLite tells a read-only folder only as a file it cannot open (its shared-memory
// file).
[[noreturn]] void opening_failed(const std::string& path, const SqlFailure& e) {
    const bool read_only = (e.code & 0xff) == SQLITE_CANTOPEN && folder_is_read_only(path);
    const int code = read_only ? SQLITE_READONLY_DIRECTORY : e.code;
    const std::string words = db_fault_message(code, e.system_errno, false);
    if (words.empty()) throw e;
    throw SqlFailure(words, code, e.system_errno);
}

// The file's name as SQLite reads a URI naming a file that nobody changes while it is open.
std::string unchanging_file_uri(const std::string& path) {
    // An absolute path follows an empty authority, so one that begins "//" is no host's name.
    std::string uri = path.starts_with("/") ? "file://" : "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static const char digits[] = "0123456789ABCDEF";
            const auto byte = static_cast<unsigned char>(c);
            uri += {'%', digits[byte >> 4], digits[byte & 15]};
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

}  // namespace

void Db::open(const std::string& path, bool create) {
    open_file(path, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0));
    try {
        configure();
        start_writing();
    } catch (const SqlFailure& e) {
        opening_failed(path, e);
    }
}

void Db::open_to_read(const std::string& path) {
    std::error_code ec;
    // Beside a rollback journal SQLite, allowed to write, would roll another program's half
    // written change back; read-only it refuses to read instead.
    const bool journal = fs::exists(fs::symlink_status(fs::path(path + "-journal"), ec));
    const bool log = fs::exists(fs::symlink_status(fs::path(path + "-wal"), ec));
    // A file this process may not write, with no log or journal beside it, holds all there is of
    // it: it is read as a file nobody changes, so SQLite makes no log and no shared memory
    // beside it, which it could not remove again as it closes.
    if (!journal && !log && (::access(path.c_str(), W_OK) != 0 || folder_is_read_only(path))) {
        open_file(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, unchanging_file_uri(path));
        try {
            configure();
        } catch (const SqlFailure& e) {
            opening_failed(path, e);
        }
        return;
    }
    // Otherwise the connection may write as far as SQLite goes, so that a log and shared memory
    // it makes to read are removed again as it closes; nothing it runs may write.
    open_file(path, journal ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    try {
        if (!journal) sql_check(handle, "PRAGMA query_only=1");
        // A log that was there is left as it was, never folded into the file at the close.
        if (!journal && log) sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        configure();
    } catch (const SqlFailure& e) {
        opening_failed(path, e);
    }
}

void Db::allow_writing(const std::string& path) {
    if (sqlite3_db_readonly(handle, "main") == 1) {
        open(path, false);
        return;
    }
    try {
        sql_check(handle, "PRAGMA query_only=0");
        sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        start_writing();
    } catch (const SqlFailure& e) {
        opening_failed(path, e);
    }
}

void Db::start_writing() {
    // FULL: a save the user was told about survives a power cut, not only a crash.
    sql_check(handle, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
}

void Db::open_file(const std::string& path, int flags, const std::string& name) {
    close();
    set_up_sqlite();
    sqlite3* h = nullptr;
    // One owner at a time uses a connection (the App lock hands Books, its masters in memory
    // and this connection over whole), so SQLite's own lock around every call, a fifth of
    // reading a table row by row, guards nothing here.
    int rc = sqlite3_open_v2((name.empty() ? path : name).c_str(), &h, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    handle = h;
    static std::atomic<int64_t> openings{0};
    opening = ++openings;
    if (rc != SQLITE_OK) {
        // A file or folder that is not there is best told by its path.
        if (!handle || sqlite3_system_errno(handle) != ENOENT) throw_if_machine_fault(handle, rc, false);
        throw std::runtime_error("cannot open " + path);
    }
}

void Db::configure() {
    // Another window on the same company holds the write lock only for one save: wait for it.
    sqlite3_busy_timeout(handle, kBusyWaitMs);
    sqlite3_create_function_v2(handle, "sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               nullptr, sum_step, sum_final, nullptr);
    sql_check(handle, "PRAGMA foreign_keys=ON");
    // Every save is a savepoint, often nested in a long run's transaction (a generated year
    // of invoices, an import): their undo pages and temporary objects stay in memory instead
    // of a temporary file written at every save. The company's file and log are unchanged.
    sql_check(handle, "PRAGMA temp_store=MEMORY");
    // Reports read whole tables; with the default 2 MB of pages each one fetched them all
    // from the system again. Up to 128 MB stays here between reports (taken only as pages
    // are read; dropped by SQLite itself when another connection writes).
    sql_check(handle, "PRAGMA cache_size=-131072");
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
    opening = 0;
}

sqlite3_stmt* Db::prepare(const char* sql) {
    if (!handle) throw std::runtime_error(std::string("prepare: no open file :: ") + sql);
    if (lent_from == std::this_thread::get_id())
        throw std::logic_error(std::string("prepare: the file is being read by another thread :: ") + sql);
    auto it = cache.find(sql);
    if (it != cache.end() && !it->second.empty()) {
        sqlite3_stmt* s = it->second.back();
        it->second.pop_back();
        return s;
    }
    sqlite3_stmt* s = nullptr;
    const int rc = sqlite3_prepare_v2(handle, sql, -1, &s, nullptr);
    if (rc != SQLITE_OK || !s) {
        sqlite3_finalize(s);
        if (!busy(rc)) throw_if_machine_fault(handle, rc, false);
        std::string msg = busy(rc) ? std::string(kCompanyBusy) : "prepare: " + errmsg(handle) + " :: " + sql;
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

void Db::take_over(Db& other) {
    if (&other == this) return;
    close();
    handle = std::exchange(other.handle, nullptr);
    opening = std::exchange(other.opening, 0);
    cache = std::move(other.cache);
    other.cache.clear();
    rollbacks = std::exchange(other.rollbacks, 0);
}

void Db::give_back_cache() {
    if (handle) sqlite3_db_release_memory(handle);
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

namespace {

[[noreturn]] void step_failed(sqlite3* handle, sqlite3_stmt* stmt, int rc) {
    if (busy(rc)) throw std::runtime_error(kCompanyBusy);
    throw_if_machine_fault(handle, rc, !sqlite3_stmt_readonly(stmt));
    throw SqlFailure("step: " + errmsg(handle), sqlite3_extended_errcode(handle));
}

}  // namespace

bool Stmt::step() {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    step_failed(db.handle, stmt, rc);
}

void Stmt::run() {
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) step_failed(db.handle, stmt, rc);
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
    const int rc = sqlite3_exec(handle, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = busy(rc) ? kCompanyBusy : err ? err : "sql error";
        sqlite3_free(err);
        if (!busy(rc)) throw_if_machine_fault(handle, rc, true);
        throw std::runtime_error(msg);
    }
}

ReadSnapshot::ReadSnapshot(Db& d) : db(d), began(db.handle && sqlite3_get_autocommit(db.handle) != 0) {
    if (began) sql_check(db.handle, "BEGIN");
}

ReadSnapshot::~ReadSnapshot() {
    if (!began || sqlite3_get_autocommit(db.handle) != 0) return;
    // Nothing was written: ending it cannot lose anything, and a failure leaves it to rollback.
    if (sqlite3_exec(db.handle, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db.handle, "ROLLBACK", nullptr, nullptr, nullptr);
}

// The outermost guard takes the write lock at once (BEGIN IMMEDIATE), waiting for another
// window's save: a transaction that read first and wrote later could meet that window's
// commit in between, and then fails at once without waiting. Inner guards are savepoints.
Tx::Tx(Db& d)
    : db(d),
      outermost(db.handle && sqlite3_get_autocommit(db.handle) != 0),
      changes_at_start(db.handle ? sqlite3_total_changes64(db.handle) : 0) {
    sql_check(db.handle, outermost ? "BEGIN IMMEDIATE" : "SAVEPOINT tx");
}

void Tx::commit() {
    sql_check(db.handle, outermost ? "COMMIT" : "RELEASE tx");
    done = true;
}

Tx::~Tx() {
    if (done || !db.handle) return;
    if (sqlite3_total_changes64(db.handle) != changes_at_start) ++db.rollbacks;
    try {
        sql_check(db.handle, outermost ? "ROLLBACK" : "ROLLBACK TO tx; RELEASE tx");
    } catch (...) {
    }
}

void write_if_needed(Db& db, const std::function<bool()>& needed, const std::function<void()>& write) {
    if (!needed()) return;
    struct LongerWait {
        sqlite3* handle;
        explicit LongerWait(sqlite3* h) : handle(h) { sqlite3_busy_timeout(handle, kOpenBusyWaitMs); }
        ~LongerWait() { sqlite3_busy_timeout(handle, kBusyWaitMs); }
    } longer_wait(db.handle);
    Tx tx(db);
    if (!needed()) return;
    write();
    tx.commit();
}

void checkpoint_wal(Db& db) {
    // Called, unlike the pragma, it needs no statement, so a connection that has not read the
    // file's layout yet (a new company's, just copied) does not read it for this.
    const int rc = sqlite3_wal_checkpoint_v2(db.handle, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // Busy: another connection's reader or writer held it back.
    if (rc == SQLITE_BUSY)
        throw std::runtime_error("The company's file is in use by another program; close it there and try again");
    if (rc == SQLITE_OK) return;
    if (busy(rc)) throw std::runtime_error(kCompanyBusy);
    throw_if_machine_fault(db.handle, rc, true);
    throw SqlFailure("checkpoint: " + errmsg(db.handle), sqlite3_extended_errcode(db.handle));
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
