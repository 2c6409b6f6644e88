#pragma once
// The one way the program talks to a company's SQLite file: a connection with a cache of
// prepared statements (Db), a statement in use (Stmt) and a savepoint guard (Tx).
#include <sqlite3.h>

#include <concepts>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

// A statement that failed, with SQLite's extended result code, so a caller can put its own
// words on a constraint it knows (a name already used, a row gone meanwhile). A failure of the
// machine (a full disk, a read-only folder, a damaged file) carries db_fault_message's words.
class SqlFailure : public std::runtime_error {
public:
    SqlFailure(const std::string& text, int result_code, int os_errno = 0)
        : std::runtime_error(text), code(result_code), system_errno(os_errno) {}
    int code;
    int system_errno;  // the system's reason for a failure of the file itself; 0 when none
};

class Db {
public:
    Db() = default;
    ~Db() { close(); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Closes any open file, then opens (creating it when missing and create is set) and
    // applies the connection settings. Throws the machine's fault in words (a read-only
    // folder, a full disk, a damaged file), else "cannot open " + path.
    void open(const std::string& path, bool create = true);
    // Opens the file only to read it, writing nothing to it and leaving nothing new beside it
    // (but SQLite's shared memory for a log another program left without it): no log switched
    // on, no table made, no journal rolled back, no log folded in; a file this process may not
    // write is read as one nobody changes, without SQLite's files beside it. Throws as open does; a file
    // that another program left with a change half written (a hot rollback journal) cannot be
    // read without writing, and its reading throws SQLITE_READONLY_ROLLBACK.
    void open_to_read(const std::string& path);
    // Goes on from open_to_read to the connection open would have made (opened again only when
    // this one may not write), the file's layout already read.
    void allow_writing(const std::string& path);
    // Finalizes every idle statement and lets go of the connection. A statement still held
    // by a Stmt keeps the connection alive until that Stmt gives it back.
    void close();
    // Closes this connection and goes on with `other`'s, open and with its idle statements;
    // `other` is left closed.
    void take_over(Db& other);
    bool is_open() const { return handle != nullptr; }

    // An idle cached statement of exactly this text, else a newly prepared one.
    sqlite3_stmt* prepare(const char* sql);
    // Hands back the pages of the connection's cache that no statement is using: after one
    // read through much of the file (a year's list exported) they are pages no screen shows.
    void give_back_cache();
    // Column 0 of the first row as an integer; 0 when there is no row or it is NULL.
    int64_t scalar(const char* sql, int64_t arg = 0, bool bind_arg = false);
    // Takes a statement back from a Stmt: reset and cached, or finalized.
    void give_back(sqlite3_stmt* stmt) noexcept;

    sqlite3* handle = nullptr;
    // Which opening of a file this connection is: a number no other opening in the process had
    // (a new connection may take the freed memory, and so the handle, of an earlier one).
    int64_t opening = 0;
    // Idle statements by their exact SQL text, used as a stack; at most kIdlePerText each.
    std::unordered_map<std::string, std::vector<sqlite3_stmt*>> cache;
    static constexpr size_t kIdlePerText = 4;
    // Pages of write-ahead log after which a commit folds the log back by itself.
    static constexpr int kAutoCheckpointPages = 16384;
    // Guards rolled back after writing: what was known of the file inside them may be gone.
    int64_t rollbacks = 0;
    // Set while another thread reads the file on this thread's behalf (a return read a batch
    // ahead): this thread then prepares no statement until the reader is joined.
    std::thread::id lent_from;

private:
    // Opens the file at `path`, given to SQLite as `name` when one is given (a URI).
    void open_file(const std::string& path, int flags, const std::string& name = "");
    void configure();      // the connection settings, applied by every open
    void start_writing();  // and those of a connection that writes
};

// What every statement says when another window held the company's file longer than the
// connection waits for it.
inline constexpr char kCompanyBusy[] = "The company is busy in another window - try again";

class Stmt {
public:
    Stmt(Db& db, const char* sql);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    // Each bind fills the next parameter (1, 2, ...), so binds chain in parameter order.
    Stmt& bind(std::string_view text);
    Stmt& bind(const std::string& text) { return bind(std::string_view(text)); }
    Stmt& bind(const char* text) { return bind(std::string_view(text)); }
    Stmt& bind(double value);
    Stmt& bind(bool value) { return bind_int(value ? 1 : 0); }
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    Stmt& bind(T value) { return bind_int(static_cast<int64_t>(value)); }
    Stmt& bind_null();

    // True when a row is ready, false when done; throws kCompanyBusy when another window kept
    // the file locked past the wait, the machine's fault in words (db_fault_message), and
    // "step: " + SQLite's message otherwise.
    bool step();
    // Steps to the end, then resets so the statement can be bound and run again.
    void run();

    sqlite3_stmt* stmt;
    Db& db;
    int bound = 0;

private:
    Stmt& bind_int(int64_t value);
};

// The column's text; "" for NULL.
std::string column_text(sqlite3_stmt* stmt, int col);

// Runs one or more statements; throws the machine's fault in words, else the SQLite message
// ("sql error" when there is none).
void sql_check(sqlite3* handle, const char* sql);

// One read transaction over several statements, so they all see the file as it stood at the
// first of them (another window's save lands before or after, not between), and a look-up
// made row after row does not begin and end a transaction of its own each time. Does nothing
// inside a transaction already open. Holds no lock against another window's writes.
class ReadSnapshot {
public:
    explicit ReadSnapshot(Db& db);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    Db& db;
    bool began;
};

// A write transaction; rolled back when destroyed without commit. Guards nest: the outermost
// begins an immediate transaction, each inner one is a savepoint named "tx".
class Tx {
public:
    explicit Tx(Db& db);
    ~Tx();
    Tx(const Tx&) = delete;
    Tx& operator=(const Tx&) = delete;
    void commit();

    Db& db;
    bool outermost;
    int64_t changes_at_start;  // a rollback with nothing written since undoes nothing
    bool done = false;
};

// Runs `write` in a write transaction when `needed` says so, asking again once the lock is
// held: another window opening the same file at the same moment may have done it meanwhile.
// The lock is waited for longer than a save waits (windows opening an older file together queue
// behind each other); nothing is locked when nothing is needed.
void write_if_needed(Db& db, const std::function<bool()>& needed, const std::function<void()>& write);

// Folds the write-ahead log back into the database file, so a copy of the file alone holds
// every committed change. Throws when another connection keeps it from finishing.
void checkpoint_wal(Db& db);

// Folds as much of the write-ahead log back as no reader holds, when no transaction is
// open; never waits and never throws. True when the whole log was folded.
bool checkpoint_idle(Db& db);

// Throws std::runtime_error(message) when the condition does not hold.
void require(bool condition, const std::string& message);
