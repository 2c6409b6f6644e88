#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/db.h"
#include "core/db_fault.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_folder.h"

namespace db_fault_test {

namespace {

TEST(DbFault, SqliteCodesInPlainWords) {
    const struct Case {
        int code;
        int system_errno;
        bool writing;
        std::string message;
    } cases[] = {
        {SQLITE_FULL, 0, true, "The disk is full: nothing was saved; free some space and save again"},
        {SQLITE_FULL, 0, false, "The disk is full: free some space and try again"},
        // A log or shared-memory file that could not grow is a full disk, whatever SQLite calls it.
        {SQLITE_IOERR_WRITE, ENOSPC, true, "The disk is full: nothing was saved; free some space and save again"},
        {SQLITE_IOERR_SHMSIZE, 0, false, "The disk is full: free some space and try again"},
        {SQLITE_CANTOPEN, ENOSPC, false, "The disk is full: free some space and try again"},
        {SQLITE_READONLY, 0, true,
         "The file is read-only: nothing was saved; ask for the right to write to it, then save again"},
        {SQLITE_READONLY_DIRECTORY, 0, true,
         "The folder is read-only: nothing was saved; copy the company to a folder you may write to, or ask for "
         "the right to write here"},
        {SQLITE_READONLY, EROFS, true,
         "The folder is read-only: nothing was saved; copy the company to a folder you may write to, or ask for "
         "the right to write here"},
        {SQLITE_CANTOPEN, EACCES, false,
         "The folder is read-only: copy the company to a folder you may write to, or ask for the right to write here"},
        {SQLITE_CANTOPEN, ENOENT, false,
         "The file cannot be opened: check that its folder is there and you may write to it"},
        {SQLITE_CORRUPT, 0, true, "The file is damaged: nothing was saved; restore the company from a backup"},
        {SQLITE_CORRUPT_INDEX, 0, false, "The file is damaged: restore the company from a backup"},
        {SQLITE_NOTADB, 0, false, "The file is damaged: restore the company from a backup"},
        {SQLITE_IOERR_READ, EIO, false, "The disk could not be read or written: check the disk and try again"},
        {SQLITE_IOERR_FSYNC, 0, true,
         "The disk could not be read or written: nothing was saved; check the disk and save again"},
        {SQLITE_NOMEM, 0, true,
         "The computer is out of memory: nothing was saved; close other programs and save again"},
        // Not the machine's: the caller's own words or SQLite's stay. A reason left over from an
        // earlier call of the connection does not turn a constraint into a full disk.
        {SQLITE_CONSTRAINT_UNIQUE, ENOSPC, true, ""},
        {SQLITE_CONSTRAINT_TRIGGER, 0, true, ""},
        {SQLITE_ERROR, EROFS, true, ""},
        {SQLITE_MISMATCH, 0, true, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(db_fault_message(c.code, c.system_errno, c.writing), c.message) << c.code << " " << c.system_errno;
        EXPECT_EQ(db_fault_reason(c.code, c.system_errno).empty(), c.message.empty()) << c.code;
    }
    EXPECT_EQ(db_fault_reason(SQLITE_FULL, 0), "the disk is full");
    EXPECT_EQ(db_fault_reason(SQLITE_NOTADB, 0), "the file is damaged");
    EXPECT_EQ(db_fault_reason(SQLITE_READONLY_DIRECTORY, 0), "the folder is read-only");

    // Books an open could not make ready for this version: nothing was saved, since the user
    // saved nothing, but nothing was changed, and the company opens once the fault is mended.
    const struct {
        int code, system_errno;
        std::string message;
    } preparing[] = {
        {SQLITE_FULL, 0, "the disk is full. Nothing was changed; the company opens once some space is freed"},
        {SQLITE_IOERR_WRITE, ENOSPC,
         "the disk is full. Nothing was changed; the company opens once some space is freed"},
        {SQLITE_IOERR_WRITE, EIO, "the disk could not be read or written. Nothing was changed; check the disk and try again"},
        {SQLITE_CONSTRAINT_UNIQUE, 0, ""},
    };
    for (const auto& c : preparing)
        EXPECT_EQ(db_fault_preparing_message(c.code, c.system_errno), c.message) << c.code << " " << c.system_errno;
}

// The words reach the user from the statements themselves, never SQLite's own text.
TEST(DbFault, StatementsOfAFullOrDamagedFileSayWhatHappened) {
    TempFolder dir;
    Db db;
    db.open(dir.file("books.db"));
    sql_check(db.handle, "CREATE TABLE t(x)");
    // The file may grow no further: a disk that is full as far as SQLite can tell.
    const int64_t pages = db.scalar("PRAGMA page_count");
    sql_check(db.handle, ("PRAGMA max_page_count=" + std::to_string(pages)).c_str());
    const std::string full = "The disk is full: nothing was saved; free some space and save again";
    EXPECT_EQ(error_of([&] { sql_check(db.handle, "INSERT INTO t VALUES(zeroblob(100000))"); }), full);
    EXPECT_EQ(error_of([&] { Stmt(db, "INSERT INTO t VALUES(zeroblob(100000))").run(); }), full);
    try {
        Stmt(db, "INSERT INTO t VALUES(zeroblob(100000))").run();
    } catch (const SqlFailure& e) {
        EXPECT_EQ(e.code & 0xff, SQLITE_FULL);
    }
    db.close();

    std::ofstream(dir.file("junk.db")) << "not a database at all, just some text here";
    EXPECT_EQ(error_of([&] { db.open(dir.file("junk.db"), false); }),
              "The file is damaged: restore the company from a backup");
}

}  // namespace

}  // namespace db_fault_test
