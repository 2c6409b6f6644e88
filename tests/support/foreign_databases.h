#pragma once
// SQLite files of other programs, made with SQLite alone (the program's own connection would
// switch them to its log): the books.db a user or another program may leave in a data folder.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <string>

// Makes the database at `path` with the statements; with `wal` it keeps a write-ahead log, as
// many programs leave theirs.
inline void make_foreign_database(const std::string& path, const std::string& sql, bool wal) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const std::string all = (wal ? "PRAGMA journal_mode=WAL;" : "") + sql;
    const int rc = sqlite3_exec(db, all.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("cannot make " + path);
}

// Leaves the database at `path` as another program killed in the middle of a change leaves it:
// part of the change in the file, the rest of the way back in its rollback journal.
inline void leave_half_written(const std::string& path) {
    const pid_t pid = fork();
    if (pid == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db,
                     "PRAGMA cache_size=1; BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
                     "WHERE i<2000) INSERT INTO customers(name) SELECT hex(randomblob(200)) FROM n;",
                     nullptr, nullptr, nullptr);
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
}
