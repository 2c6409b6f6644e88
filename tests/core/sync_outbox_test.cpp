/*
 * Tests for the triggers and helpers that queue changed records from the books database into
 * sync_outbox as a kind, a uid and a deleted flag. The Outbox fixture adds readers over that table
 * to a fresh BooksFile. The tests expect each document to keep at most one pending entry, which
 * moves to the end of the queue whenever the document changes again. They also cover drop_sent's
 * id cut-off, the applying flag, per-key settings, upgrading older files with install, the fixed
 * order of queue_all, reserved uids, column lookup and the trigger SQL text.
 */
#include "core/sync_outbox.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/books_file.h"

namespace sync_outbox_test {

namespace {

using Names = std::vector<std::string>;

// Each test builds its own fixture, so the outbox starts from the state BooksFile leaves it in;
// strings, count and set_meta come from BooksFile.
struct Outbox : BooksFile {
    void exec(const char* sql) { sql_check(books.db.handle, sql); }
    // The outbox as "kind|uid|deleted" in queue order.
    Names queue() { return strings("SELECT kind||'|'||uid||'|'||deleted FROM sync_outbox ORDER BY id"); }
    // COALESCE makes an empty outbox report 0, so the value can serve as a batch boundary even
    // before anything is queued.
    int64_t max_id() { return count("SELECT COALESCE(MAX(id),0) FROM sync_outbox"); }
    // at(0) throws when the query returns no row, which fails the test instead of reading past the
    // end.
    std::string uid_of(const std::string& sql) { return strings(sql).at(0); }
};

// With no uid given, the insert is expected to fill in 32 lowercase hex characters, while a uid
// supplied in the INSERT is kept as it is.
TEST(SyncOutbox, InsertGivesARandomUidAndQueuesOnce) {
    Outbox o;
    o.exec("INSERT INTO ledgers(name,grp) VALUES('Mehta & Sons',1)");
    std::string uid = o.uid_of("SELECT uid FROM ledgers WHERE name='Mehta & Sons'");
    EXPECT_EQ(uid.size(), 32u);
    EXPECT_EQ(uid.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(o.queue(), Names{"ledger|" + uid + "|0"});

    o.exec("INSERT INTO ledgers(name,grp,uid) VALUES('Bank',1,'given-uid')");
    EXPECT_EQ(o.uid_of("SELECT uid FROM ledgers WHERE name='Bank'"), "given-uid");
    EXPECT_EQ(o.queue().back(), "ledger|given-uid|0");
}

// Each update deletes g1's entry and inserts a new one, so g1's id ends up above every id that
// existed before the updates and it sorts after g2.
TEST(SyncOutbox, ChangeAgainMovesTheEntryBehindEverything) {
    Outbox o;
    o.exec("INSERT INTO groups(name,nature,uid) VALUES('G1','A','g1'); INSERT INTO groups(name,nature,uid) "
           "VALUES('G2','A','g2')");
    int64_t before = o.max_id();
    o.exec("UPDATE groups SET alias='x' WHERE uid='g1'");
    o.exec("UPDATE groups SET alias='y' WHERE uid='g1'");
    EXPECT_EQ(o.queue(), (Names{"group|g2|0", "group|g1|0"}));
    EXPECT_GT(o.count("SELECT id FROM sync_outbox WHERE uid='g1'"), before);
}

// drop_sent is expected to remove only entries whose id is at most the given id. If A and B hold
// ids 1 and 2, the update re-queues A as id 3, and drop_sent(2) removes only B; drop_sent(0) then
// matches nothing.
TEST(SyncOutbox, ChangeDuringAnUploadSurvivesDropSent) {
    Outbox o;
    o.exec("INSERT INTO ledgers(name,grp,uid) VALUES('A',1,'a'); INSERT INTO ledgers(name,grp,uid) VALUES('B',1,'b')");
    int64_t batch_last = o.max_id();  // the sync round takes this batch ...
    o.exec("UPDATE ledgers SET opening=500 WHERE uid='a'");  // ... while the user changes A again
    docsync::drop_sent(o.books.db, batch_last);
    EXPECT_EQ(o.queue(), Names{"ledger|a|0"});
    docsync::drop_sent(o.books.db, 0);
    EXPECT_EQ(o.queue().size(), 1u);
}

// The delete replaces the pending insert entry for r with one whose deleted flag is 1.
TEST(SyncOutbox, DeletesReplaceThePendingEntry) {
    Outbox o;
    o.exec("INSERT INTO items(name,uid) VALUES('Rice','r')");
    o.exec("DELETE FROM items WHERE uid='r'");
    EXPECT_EQ(o.queue(), Names{"item|r|1"});
    // A row without a uid takes no part.
    o.exec("DROP TRIGGER sz2_items_ai; INSERT INTO items(name) VALUES('Dal'); DELETE FROM items WHERE name='Dal'");
    EXPECT_EQ(o.queue(), Names{"item|r|1"});
}

// With applying set, inserts, updates and deletes on godowns and inserts into meta queue nothing;
// once the flag is cleared, a meta update queues again.
TEST(SyncOutbox, ApplyingSilencesEveryTrigger) {
    Outbox o;
    docsync::set_applying(o.books.db, true);
    o.exec("INSERT INTO godowns(name,uid) VALUES('Back','gb'); UPDATE godowns SET address='x';"
           "DELETE FROM godowns WHERE uid='gb'; INSERT INTO meta(k,v) VALUES('gstin','X')");
    EXPECT_TRUE(o.queue().empty());
    docsync::set_applying(o.books.db, false);
    o.exec("UPDATE meta SET v='Y' WHERE k='gstin'");
    EXPECT_EQ(o.queue(), Names{"setting|gstin|0"});
}

// The keys today, sync_… and cfg.… are never queued. Setting gstin a second time moves it behind
// prt.logo.
TEST(SyncOutbox, SettingsQueueExceptWorkingDateSyncAndScreenKeys) {
    Outbox o;
    for (const char* key : {"today", "sync_rev", "sync_company", "cfg.data_ver", "cfg.last_vtype.1"})
        o.books.set_meta(key, "1");
    EXPECT_TRUE(o.queue().empty());
    o.books.set_meta("gstin", "08AAAAA0000A1Z5");
    o.books.set_meta("prt.logo", "1");
    o.books.set_meta("gstin", "08AAAAA0000A1Z6");
    EXPECT_EQ(o.queue(), (Names{"setting|prt.logo|0", "setting|gstin|0"}));
    // A removed key travels as a deletion; an item's key names the item by its uid.
    o.exec("DELETE FROM sync_outbox; DELETE FROM meta WHERE k='gstin'; DELETE FROM meta WHERE k='today'");
    EXPECT_EQ(o.queue(), Names{"setting|gstin|1"});
    o.exec("DELETE FROM sync_outbox; INSERT INTO items(id,name,uid) VALUES(41,'Rice','rice-uid')");
    o.exec("DELETE FROM sync_outbox");
    // An item-numbered key is sent with the number replaced by that item's uid after '@'. A number
    // with no matching item, or a suffix that is not a number, queues nothing.
    o.books.set_meta("profit_i_41", "12");
    o.books.set_meta("gen_imax_99", "3");  // no such item: nothing to send
    o.books.set_meta("profit_i_4x", "1");  // names no item either
    EXPECT_EQ(o.queue(), (Names{"setting|profit_i_@rice-uid|0"}));
}

// The setup turns the file into an older one: the sz3 meta triggers are removed, a placeholder sz2
// meta trigger is added, and a single whole-document 'meta' entry is queued. install must remove
// both the placeholder trigger and that entry, queue gstin as its own setting, and restore per-key
// triggers.
TEST(SyncOutbox, AnOlderFileQueuesEachSettingInPlaceOfTheSingleDocument) {
    Outbox o;
    o.exec("DROP TRIGGER sz3_meta_ai; DROP TRIGGER sz3_meta_au; DROP TRIGGER sz3_meta_ad;"
           "CREATE TRIGGER sz2_meta_au AFTER UPDATE ON meta BEGIN SELECT 1; END;"
           "DELETE FROM sync_outbox; INSERT INTO sync_outbox(kind,uid,deleted) VALUES('meta','company',0)");
    o.books.set_meta("gstin", "X");
    docsync::install(o.books.db);
    EXPECT_EQ(o.count("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'sz2_meta%'"), 0);
    EXPECT_EQ(o.count("SELECT COUNT(*) FROM sync_outbox WHERE kind='meta'"), 0);
    EXPECT_EQ(o.count("SELECT COUNT(*) FROM sync_outbox WHERE kind='setting' AND uid='gstin'"), 1);
    o.exec("DELETE FROM sync_outbox");
    o.books.set_meta("state", "Goa");
    EXPECT_EQ(o.queue(), Names{"setting|state|0"});
}

// Units and all but the first vtype are deleted so that only known rows remain. Ledgers follow id
// order, so L2, inserted first, comes before L1.
TEST(SyncOutbox, QueueAllPutsSettingsFirstThenKindsInOrder) {
    Outbox o;
    docsync::clear_outbox(o.books.db);
    o.exec("DELETE FROM units; DELETE FROM vtypes WHERE id>1;"
           "INSERT INTO budgets(name,uid) VALUES('B','bud');"
           "INSERT INTO vouchers(vtype,date,uid) VALUES(1,20260401,'vch');"
           "INSERT INTO items(name,uid) VALUES('I','itm');"
           "INSERT INTO ledgers(name,grp,uid) VALUES('L2',1,'led2'),('L1',1,'led1');"
           "INSERT INTO cost_centres(name,uid) VALUES('C','cc');"
           "INSERT INTO godowns(name,uid) VALUES('G','gd');"
           "INSERT INTO stock_groups(name,uid) VALUES('S','sg');"
           "INSERT INTO stock_cats(name,uid) VALUES('Premium','cat');"
           "INSERT INTO units(symbol,uid) VALUES('U','un');"
           "INSERT INTO groups(name,nature,uid) VALUES('Gr','A','gr');"
           "DELETE FROM sync_outbox;");
    docsync::queue_all(o.books.db);
    docsync::queue_all(o.books.db);  // twice: still one entry per document
    auto queued = o.queue();
    // Settings first, each key on its own.
    const auto settings = o.count("SELECT COUNT(*) FROM meta WHERE k<>'today' AND k NOT LIKE 'sync^_%' ESCAPE '^' "
                                  "AND k NOT LIKE 'cfg.%'");
    ASSERT_GT(settings, 0);
    for (int64_t i = 0; i < settings; ++i) EXPECT_EQ(queued[static_cast<size_t>(i)].rfind("setting|", 0), 0u);
    queued.erase(queued.begin(), queued.begin() + settings);
    EXPECT_EQ(queued, (Names{"group|gr|0", "vtype|sys-v-contra|0", "unit|un|0", "sgroup|sg|0", "category|cat|0",
                             "godown|gd|0", "cc|cc|0", "ledger|led2|0", "ledger|led1|0", "item|itm|0", "budget|bud|0",
                             "voucher|vch|0"}));
    // The 12 are the documents listed above, so a second queue_all adds nothing.
    EXPECT_EQ(docsync::outbox_count(o.books.db), settings + 12);
    docsync::clear_outbox(o.books.db);
    EXPECT_EQ(docsync::outbox_count(o.books.db), 0);
}

// fix_reserved_uids is expected to give reserved groups "sys-g-" plus the lowercased name, the
// named ledgers "sys-l-…", Sales "sys-v-sales" (overwriting a random uid) and the main godown
// "sys-gd-main". Other rows keep their 32-character random uid.
TEST(SyncOutbox, ReservedUidsAreTheSameInEveryCopy) {
    Outbox o;
    o.exec("INSERT INTO groups(name,nature,reserved) VALUES('Sundry Debtors','A',1),('My Group','A',0);"
           "INSERT INTO ledgers(name,grp) VALUES('Cash',1),('Profit & Loss A/c',1),('Other',1);"
           "INSERT INTO godowns(name) VALUES('Main Location');"
           "UPDATE vtypes SET uid='random' WHERE name='Sales'");
    docsync::fix_reserved_uids(o.books.db);
    EXPECT_EQ(o.strings("SELECT uid FROM groups ORDER BY id")[0], "sys-g-sundry debtors");
    EXPECT_EQ(o.strings("SELECT uid FROM groups ORDER BY id")[1].size(), 32u);
    EXPECT_EQ(o.strings("SELECT uid FROM ledgers ORDER BY id"),
              (Names{"sys-l-cash", "sys-l-profit & loss a/c", o.strings("SELECT uid FROM ledgers WHERE id=3")[0]}));
    EXPECT_EQ(o.uid_of("SELECT uid FROM vtypes WHERE name='Sales'"), "sys-v-sales");
    EXPECT_EQ(o.uid_of("SELECT uid FROM godowns"), "sys-gd-main");
}

// Running install on an already installed file must reset applying to 0 and keep a single sync_ctl
// row. It must also leave exactly 33 sz2 triggers (11 tables × 3), 3 sz3 meta triggers and 11 uid
// indexes.
TEST(SyncOutbox, InstallAgainAddsNothingAndClearsAStuckFlag) {
    Outbox o;
    o.exec("UPDATE sync_ctl SET applying=1");
    docsync::install(o.books.db);
    EXPECT_EQ(o.count("SELECT applying FROM sync_ctl"), 0);
    EXPECT_EQ(o.count("SELECT COUNT(*) FROM sync_ctl"), 1);
    EXPECT_EQ(o.count("SELECT COUNT(*) FROM sqlite_master WHERE type='trigger' AND name LIKE 'sz2_%'"), 11 * 3);
    EXPECT_EQ(o.count("SELECT COUNT(*) FROM sqlite_master WHERE type='trigger' AND name LIKE 'sz3_meta_%'"), 3);
    EXPECT_EQ(o.count("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name LIKE 'ux_%_uid'"), 11);
}

// columns must show a column added by ALTER TABLE, appended last. The thread checks that results
// for a table with the same name on a different connection never mix with ours.
TEST(SyncOutbox, ColumnsSeeMigrationsAndAreSafeAcrossThreads) {
    Outbox o;
    auto before = docsync::columns(o.books.db, "budgets");
    o.exec("ALTER TABLE budgets ADD COLUMN note TEXT");
    auto after = docsync::columns(o.books.db, "budgets");
    EXPECT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back(), "note");

    // Another connection on another thread reading its own columns does not disturb ours.
    TempFolder other_dir;
    std::thread other([&] {
        Db db;
        db.open(other_dir.file("other.db"));
        sql_check(db.handle, "CREATE TABLE budgets(x)");
        for (int i = 0; i < 200; ++i) ASSERT_EQ(docsync::columns(db, "budgets"), Names{"x"});
    });
    for (int i = 0; i < 200; ++i) ASSERT_EQ(docsync::columns(o.books.db, "budgets"), after);
    other.join();
}

// The third argument is appended to both statements and the fourth becomes the deleted value; the
// IS NOT NULL check is what keeps rows without a uid out of the queue.
TEST(SyncOutbox, QueueSqlText) {
    EXPECT_EQ(docsync::queue_sql("ledger", "NEW.uid", "c=0", "1"),
              "DELETE FROM sync_outbox WHERE kind='ledger' AND uid=NEW.uid AND c=0; INSERT INTO "
              "sync_outbox(kind,uid,deleted) SELECT 'ledger',NEW.uid,1 WHERE NEW.uid IS NOT NULL AND c=0; ");
}

}  // namespace

}  // namespace sync_outbox_test
