// The log written a commit at a time: every commit is in the file before any other connection
// is told of it, whatever the synchronous setting, and what a crash leaves (the file and log as
// they stand, never closed) opens whole. A transaction larger than the page cache reads back
// what it spilled, and a write the disk refuses fails the commit and nothing else.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/types.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "core/db.h"
#include "tests/support/temp_folder.h"

namespace wal_batching_vfs_test {

namespace {

namespace fs = std::filesystem;

int64_t scalar(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK) << sql;
    int64_t v = -1;
    if (s && sqlite3_step(s) == SQLITE_ROW) v = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return v;
}

std::string text(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK) << sql;
    std::string v;
    if (s && sqlite3_step(s) == SQLITE_ROW) v = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    return v;
}

// The company's file and its log copied as they stand while the writer still has them open:
// what a crash or a power cut after the last commit's sync would leave.
std::string copy_as_after_a_crash(const TempFolder& from, const TempFolder& to) {
    for (const char* name : {"books.db", "books.db-wal"})
        if (fs::exists(from.path() / name))
            fs::copy_file(from.path() / name, to.path() / name, fs::copy_options::overwrite_existing);
    fs::remove(to.path() / "books.db-shm");
    return to.file("books.db");
}

// Commits of one small row, of pages enough to be written in pieces, and of more than the
// log is ever held in memory for, each read at once by a second connection.
TEST(WalBatching, EveryCommitIsReadByAnotherConnectionAtOnceAndSurvivesACrash) {
    for (const char* synchronous : {"OFF", "NORMAL", "FULL"}) {
        SCOPED_TRACE(synchronous);
        TempFolder folder, crashed;
        Db writer;
        writer.open(folder.file("books.db"));
        sql_check(writer.handle, (std::string("PRAGMA synchronous=") + synchronous).c_str());
        sql_check(writer.handle, "CREATE TABLE t(id INTEGER PRIMARY KEY, body BLOB)");
        Db reader;
        reader.open(folder.file("books.db"));
        int64_t rows = 0, bytes = 0;
        const std::vector<int> commits = {1, 40, 1, 500, 3000, 2, 0};
        for (size_t i = 0; i < commits.size(); ++i) {
            const int n = commits[i];
            // A commit of no rows still changes a page: a row updated to itself.
            const std::string sql =
                n == 0 ? "UPDATE t SET body=body WHERE id=1"
                       : "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<" + std::to_string(n) +
                             ") INSERT INTO t(body) SELECT randomblob(3000) FROM c";
            sql_check(writer.handle, sql.c_str());
            rows += n;
            bytes += 3000 * int64_t{n};
            EXPECT_EQ(scalar(reader.handle, "SELECT COUNT(*) FROM t"), rows) << "commit " << i;
            EXPECT_EQ(scalar(reader.handle, "SELECT SUM(length(body)) FROM t"), bytes) << "commit " << i;
        }
        const std::string body = text(writer.handle, "SELECT hex(body) FROM t WHERE id=541");
        ASSERT_EQ(body.size(), 6000u);
        EXPECT_EQ(text(reader.handle, "SELECT hex(body) FROM t WHERE id=541"), body);
        // The log holds every commit: nothing was folded into the file yet.
        ASSERT_GT(fs::file_size(folder.path() / "books.db-wal"), 3000u * 3000u);

        Db after;
        after.open(copy_as_after_a_crash(folder, crashed));
        EXPECT_EQ(text(after.handle, "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(scalar(after.handle, "SELECT COUNT(*) FROM t"), rows);
        EXPECT_EQ(text(after.handle, "SELECT hex(body) FROM t WHERE id=541"), body);
    }
}

// A transaction of far more pages than the cache holds spills them into the log before its
// commit, changes some of them again, and reads them back; rolled back, none of it stays.
TEST(WalBatching, ATransactionLargerThanTheCacheReadsBackWhatItSpilledAndRollsBackWhole) {
    TempFolder folder, crashed;
    Db db;
    db.open(folder.file("books.db"));
    sql_check(db.handle, "PRAGMA cache_size=20");
    sql_check(db.handle, "CREATE TABLE t(id INTEGER PRIMARY KEY, n INTEGER, body BLOB)");
    sql_check(db.handle,
              "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<2000) "
              "INSERT INTO t(n, body) SELECT x, randomblob(500) FROM c");
    const int64_t total = scalar(db.handle, "SELECT SUM(n) FROM t");

    sql_check(db.handle, "BEGIN");
    sql_check(db.handle, "UPDATE t SET n=n+1");
    sql_check(db.handle, "UPDATE t SET n=n*2 WHERE id%3=0");
    EXPECT_EQ(scalar(db.handle, "SELECT SUM(n) FROM t"), [&] {
        int64_t s = 0;
        for (int64_t id = 1; id <= 2000; ++id) s += id % 3 == 0 ? (id + 1) * 2 : id + 1;
        return s;
    }());
    sql_check(db.handle, "ROLLBACK");
    EXPECT_EQ(scalar(db.handle, "SELECT SUM(n) FROM t"), total);

    sql_check(db.handle, "BEGIN");
    sql_check(db.handle, "UPDATE t SET n=n+1");
    sql_check(db.handle, "UPDATE t SET n=n*2 WHERE id%3=0");
    sql_check(db.handle, "DELETE FROM t WHERE id%7=0");
    sql_check(db.handle, "COMMIT");
    int64_t expected = 0;
    for (int64_t id = 1; id <= 2000; ++id)
        if (id % 7 != 0) expected += id % 3 == 0 ? (id + 1) * 2 : id + 1;
    EXPECT_EQ(scalar(db.handle, "SELECT SUM(n) FROM t"), expected);
    EXPECT_EQ(text(db.handle, "PRAGMA integrity_check"), "ok");

    Db after;
    after.open(copy_as_after_a_crash(folder, crashed));
    EXPECT_EQ(scalar(after.handle, "SELECT SUM(n) FROM t"), expected);
    EXPECT_EQ(text(after.handle, "PRAGMA integrity_check"), "ok");
}

// After the log is folded into the file, the next commits write it again from its start.
TEST(WalBatching, TheLogStartsOverAfterACheckpointAndStaysWhole) {
    TempFolder folder, crashed;
    Db db;
    db.open(folder.file("books.db"));
    sql_check(db.handle, "CREATE TABLE t(id INTEGER PRIMARY KEY, body BLOB)");
    Db reader;
    reader.open(folder.file("books.db"));
    int64_t rows = 0;
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 5; ++i) {
            sql_check(db.handle, "INSERT INTO t(body) SELECT randomblob(6000)");
            ++rows;
            EXPECT_EQ(scalar(reader.handle, "SELECT COUNT(*) FROM t"), rows);
        }
        ASSERT_TRUE(checkpoint_idle(db));
    }
    sql_check(db.handle, "INSERT INTO t(body) SELECT randomblob(6000)");
    ++rows;
    Db after;
    after.open(copy_as_after_a_crash(folder, crashed));
    EXPECT_EQ(scalar(after.handle, "SELECT COUNT(*) FROM t"), rows);
    EXPECT_EQ(text(after.handle, "PRAGMA integrity_check"), "ok");
}

// The disk refuses the log's writes: the commit fails as a full disk, the books keep what
// they had, and the same write goes through once there is room.
bool g_disk_full = false;
ssize_t refusing_pwrite(int fd, const void* data, size_t bytes, off_t offset) {
    if (g_disk_full) {
        errno = ENOSPC;
        return -1;
    }
    return pwrite(fd, data, bytes, offset);
}

TEST(WalBatching, ACommitTheDiskRefusesFailsAsAFullDiskAndLeavesTheBooksAsTheyWere) {
    TempFolder folder;
    Db db;
    db.open(folder.file("books.db"));
    sql_check(db.handle, "CREATE TABLE t(id INTEGER PRIMARY KEY, body BLOB)");
    sql_check(db.handle, "INSERT INTO t(body) SELECT randomblob(2000)");
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    ASSERT_EQ(vfs->xSetSystemCall(vfs, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&refusing_pwrite)),
              SQLITE_OK);
    struct Restore {
        sqlite3_vfs* vfs;
        ~Restore() {
            g_disk_full = false;
            vfs->xSetSystemCall(vfs, "pwrite64", nullptr);
        }
    } restore{vfs};
    const char* insert = "INSERT INTO t(body) SELECT randomblob(2000) FROM (SELECT 1 UNION ALL SELECT 2)";
    g_disk_full = true;
    try {
        sql_check(db.handle, insert);
        ADD_FAILURE() << "the commit was not refused";
    } catch (const SqlFailure& e) {
        EXPECT_EQ(e.code & 0xff, SQLITE_FULL) << e.what();
        EXPECT_STREQ(e.what(), "The disk is full: nothing was saved; free some space and save again");
    }
    g_disk_full = false;
    EXPECT_EQ(scalar(db.handle, "SELECT COUNT(*) FROM t"), 1);
    Db reader;
    reader.open(folder.file("books.db"));
    EXPECT_EQ(scalar(reader.handle, "SELECT COUNT(*) FROM t"), 1);
    sql_check(db.handle, insert);
    EXPECT_EQ(scalar(reader.handle, "SELECT COUNT(*) FROM t"), 3);
    EXPECT_EQ(text(reader.handle, "PRAGMA integrity_check"), "ok");
}

}  // namespace

}  // namespace wal_batching_vfs_test
