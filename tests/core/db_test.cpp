#include "core/db.h"

#include <gtest/gtest.h>

#include "tests/support/error_of.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "tests/support/folder_picture.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_folder.h"

namespace db_test {

namespace {

class DbTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.open(dir.file("books.db"));
        sql_check(db.handle, "CREATE TABLE t(a INTEGER, b TEXT)");
    }
    int64_t rows() { return db.scalar("SELECT COUNT(*) FROM t"); }
    void insert(int64_t a) { Stmt(db, "INSERT INTO t(a) VALUES(?)").bind(a).run(); }
    // The rows a copy of the file alone, without its log, holds.
    int64_t rows_in_copy(const std::string& name) {
        std::filesystem::copy_file(dir.file("books.db"), dir.file(name));
        Db copy;
        copy.open(dir.file(name));
        return copy.scalar("SELECT COUNT(*) FROM t");
    }
    // Another connection reading the present snapshot, kept open until it commits.
    void hold_snapshot(Db& reader, int64_t expected_rows) {
        reader.open(dir.file("books.db"));
        sql_check(reader.handle, "BEGIN");
        EXPECT_EQ(reader.scalar("SELECT COUNT(*) FROM t"), expected_rows);
    }

    TempFolder dir;
    Db db;
};


// A file this process may not write is read with nothing made beside it, whatever characters
// its folder's name holds; the rows are those the file holds.
TEST(DbRead, AFileThatMayNotBeWrittenIsReadWithoutFilesBesideIt) {
    TempFolder dir;
    const std::filesystem::path folder = dir.path() / "a?b#c%20d";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "books.db").string();
    {
        Db db;
        db.open(file);
        sql_check(db.handle, "CREATE TABLE t(a INTEGER); INSERT INTO t VALUES(1),(2)");
    }
    ReadOnlyFolder read_only(file);  // the file alone, bound over itself read-only
    if (!read_only.read_only()) GTEST_SKIP() << "no way to make a file read-only here";
    const auto before = folder_picture(folder);
    Db db;
    db.open_to_read(file);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM t"), 2);
    EXPECT_EQ(folder_picture(folder), before);
    db.close();
    EXPECT_EQ(folder_picture(folder), before);
}

TEST_F(DbTest, OpenAppliesConnectionSettings) {
    EXPECT_EQ(db.scalar("PRAGMA foreign_keys"), 1);
    Stmt s(db, "PRAGMA journal_mode");
    ASSERT_TRUE(s.step());
    EXPECT_EQ(column_text(s.stmt, 0), "wal");
    EXPECT_EQ(db.scalar("PRAGMA synchronous"), 2);  // FULL: a saved voucher survives a power cut
}

TEST_F(DbTest, OpenFailsWithPathAndReopenClosesFirstFile) {
    std::string bad = dir.file("missing/folder/books.db");
    EXPECT_EQ(error_of([&] { Db d; d.open(bad); }), "cannot open " + bad);

    insert(7);
    db.open(dir.file("other.db"));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name='t'"), 0);
    db.open(dir.file("books.db"));
    EXPECT_EQ(rows(), 1);
}

// Each opening is told apart from every other, also when a new connection takes the memory of
// one closed; a connection taken over keeps its number, its statements and what it sees.
TEST_F(DbTest, OpeningsAreToldApartAndAConnectionTakenOverGoesOn) {
    insert(5);
    const int64_t first = db.opening;
    db.open(dir.file("books.db"));
    EXPECT_GT(db.opening, first);
    Db probe;
    probe.open(dir.file("books.db"));
    EXPECT_GT(probe.opening, db.opening);
    const int64_t looked = probe.opening;
    EXPECT_EQ(probe.scalar("SELECT COUNT(*) FROM t"), 1);
    db.take_over(probe);
    EXPECT_FALSE(probe.is_open());
    EXPECT_EQ(probe.opening, 0);
    EXPECT_EQ(db.opening, looked);
    EXPECT_FALSE(db.cache.empty());
    insert(6);
    EXPECT_EQ(rows(), 2);
    db.close();
    EXPECT_EQ(db.opening, 0);
}

TEST_F(DbTest, CacheHandsBackIdleStatementsInStackOrder) {
    const char* q = "SELECT a FROM t WHERE a=?";
    sqlite3_stmt* first;
    sqlite3_stmt* second;
    {
        Stmt a(db, q);
        Stmt b(db, q);
        EXPECT_NE(a.stmt, b.stmt);  // the same text in use twice needs two statements
        first = a.stmt;
        second = b.stmt;
    }  // b goes back first, then a
    EXPECT_EQ(db.cache[q].size(), 2u);
    Stmt again1(db, q);
    Stmt again2(db, q);
    EXPECT_EQ(again1.stmt, first);
    EXPECT_EQ(again2.stmt, second);
    EXPECT_TRUE(db.cache[q].empty());
}

TEST_F(DbTest, CacheKeepsAtMostFourIdleStatementsPerText) {
    const char* q = "SELECT COUNT(*) FROM t";
    {
        std::vector<std::unique_ptr<Stmt>> held;
        for (int i = 0; i < 6; ++i) held.push_back(std::make_unique<Stmt>(db, q));
    }
    EXPECT_EQ(db.cache[q].size(), 4u);
}

TEST_F(DbTest, ReusedStatementComesBackResetAndUnbound) {
    insert(1);
    insert(2);
    const char* q = "SELECT a FROM t WHERE a>=? ORDER BY a";
    sqlite3_stmt* used;
    {
        Stmt s(db, q);
        s.bind(1);
        ASSERT_TRUE(s.step());  // left mid-way through its rows
        used = s.stmt;
    }
    Stmt s(db, q);
    EXPECT_EQ(s.stmt, used);
    EXPECT_EQ(sqlite3_bind_parameter_count(s.stmt), 1);
    s.bind(2);
    ASSERT_TRUE(s.step());
    EXPECT_EQ(sqlite3_column_int64(s.stmt, 0), 2);
    EXPECT_FALSE(s.step());
}

TEST_F(DbTest, RunResetsSoBindsStartAtTheFirstParameterAgain) {
    Stmt s(db, "INSERT INTO t(a, b) VALUES(?, ?)");
    s.bind(1).bind("one");
    s.run();
    EXPECT_EQ(s.bound, 0);
    s.bind(2).bind(std::string("two"));
    s.run();
    EXPECT_EQ(rows(), 2);
    Stmt q(db, "SELECT b FROM t WHERE a=?");
    q.bind(2);
    ASSERT_TRUE(q.step());
    EXPECT_EQ(column_text(q.stmt, 0), "two");
}

TEST_F(DbTest, BindsTextDoubleBoolAndNull) {
    sql_check(db.handle, "CREATE TABLE v(x, y, z, w)");
    std::string text("a\0b", 3);  // text with an embedded NUL keeps its length
    Stmt(db, "INSERT INTO v VALUES(?, ?, ?, ?)").bind(text).bind(2.5).bind(true).bind_null().run();
    Stmt s(db, "SELECT x, y, z, w, typeof(w) FROM v");
    ASSERT_TRUE(s.step());
    EXPECT_EQ(column_text(s.stmt, 0), text);
    EXPECT_DOUBLE_EQ(sqlite3_column_double(s.stmt, 1), 2.5);
    EXPECT_EQ(sqlite3_column_int64(s.stmt, 2), 1);
    EXPECT_EQ(column_text(s.stmt, 3), "");
    EXPECT_EQ(column_text(s.stmt, 4), "null");
}

TEST_F(DbTest, ScalarGivesZeroForNoRowAndNull) {
    EXPECT_EQ(db.scalar("SELECT a FROM t"), 0);
    EXPECT_EQ(db.scalar("SELECT NULL"), 0);
    insert(42);
    EXPECT_EQ(db.scalar("SELECT a FROM t WHERE a=?", 42, true), 42);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM t WHERE a=?", 41, true), 0);
}

TEST_F(DbTest, ErrorTexts) {
    const char* bad = "SELEC nothing";
    std::string msg = error_of([&] { Stmt s(db, bad); });
    EXPECT_EQ(msg.rfind("prepare: ", 0), 0u) << msg;
    EXPECT_NE(msg.find(" :: SELEC nothing"), std::string::npos) << msg;
    EXPECT_EQ(db.cache.count(bad), 0u);  // a failed prepare leaves nothing cached

    sql_check(db.handle, "CREATE TABLE u(k INTEGER PRIMARY KEY)");
    Stmt(db, "INSERT INTO u VALUES(1)").run();
    msg = error_of([&] { Stmt(db, "INSERT INTO u VALUES(1)").run(); });
    EXPECT_EQ(msg, "step: UNIQUE constraint failed: u.k");

    EXPECT_EQ(error_of([&] { sql_check(db.handle, "DROP TABLE nowhere"); }), "no such table: nowhere");
    EXPECT_EQ(error_of([] { require(false, "Name cannot be blank"); }), "Name cannot be blank");
    EXPECT_NO_THROW(require(true, "unused"));
}

TEST_F(DbTest, FailedStatementIsStillUsableAfterwards) {
    sql_check(db.handle, "CREATE TABLE u(k INTEGER PRIMARY KEY)");
    const char* ins = "INSERT INTO u VALUES(?)";
    Stmt(db, ins).bind(1).run();
    EXPECT_THROW(Stmt(db, ins).bind(1).run(), std::runtime_error);
    Stmt(db, ins).bind(2).run();  // the cached statement was reset after the failure
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM u"), 2);
}

TEST_F(DbTest, TxRollsBackUnlessCommitted) {
    {
        Tx tx(db);
        insert(1);
    }
    EXPECT_EQ(rows(), 0);
    {
        Tx tx(db);
        insert(1);
        tx.commit();
    }
    EXPECT_EQ(rows(), 1);
}

// Reads under one snapshot see the file as it stood at the first of them, whatever another
// window saves meanwhile; inside a transaction already open it changes nothing.
TEST_F(DbTest, ReadSnapshotKeepsItsReadsToOneMoment) {
    insert(1);
    Db other;
    other.open(dir.file("books.db"));
    {
        ReadSnapshot snapshot(db);
        EXPECT_EQ(rows(), 1);
        Stmt(other, "INSERT INTO t(a) VALUES(2)").run();  // another window saves, without waiting
        EXPECT_EQ(rows(), 1);
    }
    EXPECT_EQ(rows(), 2);
    {
        Tx tx(db);
        insert(3);
        {
            ReadSnapshot inside(db);
            EXPECT_EQ(rows(), 3);
        }
        insert(4);
        tx.commit();
    }
    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM t"), 4);
}

TEST_F(DbTest, NestedTxInnerCommitFoldsIntoOuterRollback) {
    {
        Tx outer(db);
        insert(1);
        {
            Tx inner(db);
            insert(2);
            inner.commit();
        }
    }
    EXPECT_EQ(rows(), 0);
}

TEST_F(DbTest, NestedTxInnerRollbackKeepsOuterWork) {
    {
        Tx outer(db);
        insert(1);
        {
            Tx inner(db);
            insert(2);
        }
        insert(3);
        outer.commit();
    }
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(db.scalar("SELECT SUM(a) FROM t"), 4);
}

TEST_F(DbTest, TxUndoesWorkWhenAnExceptionLeavesTheScope) {
    try {
        Tx tx(db);
        insert(1);
        require(false, "refused");
        tx.commit();
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(rows(), 0);
}

TEST_F(DbTest, CloseWithAStatementCheckedOutReleasesItLater) {
    insert(5);
    {
        Stmt held(db, "SELECT a FROM t");
        ASSERT_TRUE(held.step());
        db.close();
        EXPECT_FALSE(db.is_open());
        EXPECT_TRUE(db.cache.empty());
        EXPECT_EQ(sqlite3_column_int64(held.stmt, 0), 5);  // still readable until given back
    }  // finalized here; the connection goes with it (ASan would report the leak)
    EXPECT_TRUE(db.cache.empty());
    db.open(dir.file("books.db"));
    EXPECT_EQ(rows(), 1);
}

}  // namespace

namespace {

TEST_F(DbTest, CheckpointFoldsTheLogIntoTheFileOrRefuses) {
    insert(1);
    checkpoint_wal(db);
    EXPECT_EQ(std::filesystem::file_size(dir.file("books.db-wal")), 0u);
    // A copy of the file alone now holds the row.
    EXPECT_EQ(rows_in_copy("copy.db"), 1);

    // Another connection reading an older snapshot keeps the log from being folded in.
    Db reader;
    hold_snapshot(reader, 1);
    insert(2);
    EXPECT_EQ(error_of([&] { checkpoint_wal(db); }),
              "The company's file is in use by another program; close it there and try again");
    sql_check(reader.handle, "COMMIT");
    EXPECT_NO_THROW(checkpoint_wal(db));
}

}  // namespace

namespace {

// Saves never fold the log back themselves below the larger threshold; the idle moments
// do, without waiting on a reader and never inside a transaction.
TEST_F(DbTest, IdleCheckpointFoldsWhatItCanAndNeverWaits) {
    EXPECT_EQ(db.scalar("PRAGMA wal_autocheckpoint"), Db::kAutoCheckpointPages);
    insert(1);
    {
        Tx tx(db);
        insert(2);
        EXPECT_FALSE(checkpoint_idle(db));
        tx.commit();
    }
    EXPECT_TRUE(checkpoint_idle(db));
    EXPECT_EQ(rows_in_copy("copy.db"), 2);

    Db reader;
    hold_snapshot(reader, 2);
    insert(3);
    EXPECT_FALSE(checkpoint_idle(db));  // the reader's snapshot holds the last frames back
    sql_check(reader.handle, "COMMIT");
    EXPECT_TRUE(checkpoint_idle(db));
}

}  // namespace

}  // namespace db_test
