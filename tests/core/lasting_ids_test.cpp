// Ids that other windows hold are never given to another row: not in new books, and not in books
// of earlier builds, whose tables are rebuilt at their first open with every row as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/lasting_ids.h"
#include "tests/support/company_fixture.h"
#include "tests/support/error_of.h"
#include "tests/support/older_books.h"
#include "tests/support/reused_ids.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_folder.h"

namespace lasting_ids_test {

namespace {

// The layout as the file declares it, in a fixed order (where a rebuilt object lies in the file
// is no part of it).
std::vector<std::string> layout(Db& db) {
    std::vector<std::string> out;
    Stmt s(db, "SELECT type||' '||name||' '||tbl_name||' '||COALESCE(sql,'') FROM sqlite_master ORDER BY 1");
    while (s.step()) out.push_back(column_text(s.stmt, 0));
    return out;
}

// Every row of every table but SQLite's own, column by column, in a fixed order.
std::vector<std::string> rows(Db& db) {
    std::vector<std::string> tables;
    {
        Stmt s(db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
        while (s.step()) tables.push_back(column_text(s.stmt, 0));
    }
    std::vector<std::string> out;
    for (const std::string& t : tables) {
        Stmt s(db, ("SELECT * FROM " + t).c_str());
        while (s.step()) {
            std::string row = t;
            for (int c = 0; c < sqlite3_column_count(s.stmt); ++c)
                row += "|" + (sqlite3_column_type(s.stmt, c) == SQLITE_NULL ? "NULL" : column_text(s.stmt, c));
            out.push_back(row);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// Books of an earlier build: at the first open every table is declared as new books declare
// it, every row, index and trigger as it was, nothing cascades, and no id is given twice from
// the highest one on; the next open writes nothing.
TEST(LastingIds, BooksOfEarlierBuildsKeepEveryRowAndGiveNoIdTwice) {
    CompanyFixture f;
    f.books.set_meta("f_costcentre", "1");
    Ledger rent;
    rent.name = "Rent";
    rent.grp = f.group("Indirect Expenses");
    rent.cost_centres = true;
    rent.id = f.books.save_ledger(rent);
    const int64_t branch = f.cost_centre("Delhi Branch");
    StockItem rice;
    rice.name = "Rice";
    rice.unit = f.books.unit_by_symbol("Kg")->id;
    ItemOpening o;
    o.godown = f.books.godown_by_name("Main Location")->id;
    o.qty = 10;
    o.rate = 50;
    o.amount = 50000;
    const std::vector<ItemOpening> openings{o};
    f.books.save_item(rice, &openings);
    Voucher pay = f.voucher("Payment", 20260410,
                            {f.entry(rent.id, 100000), f.entry(f.books.ledger_by_name("Cash")->id, -100000)});
    pay.entries[0].ccs.push_back(CcAlloc{branch, 100000});
    f.books.save_voucher(pay);
    const int64_t spare_ledger = f.ledger("Spare", "Indirect Expenses");
    Voucher last = f.voucher("Payment", 20260411,
                             {f.entry(rent.id, 500), f.entry(f.books.ledger_by_name("Cash")->id, -500)});
    const int64_t last_voucher = f.books.save_voucher(last);
    const std::vector<std::string> new_layout = layout(f.books.db);
    const std::vector<std::string> new_rows = rows(f.books.db);
    f.books.close();

    make_ids_reused(f.file);
    {
        Db earlier;
        earlier.open(f.file);
        ASSERT_EQ(earlier.scalar(("SELECT COUNT(*) FROM sqlite_master WHERE instr(sql,'AUTOINCREMENT')>0 AND name IN (" +
                                  lasting_id_tables() + ")").c_str()),
                  0);
    }

    Books b;
    b.open(f.file);
    EXPECT_EQ(layout(b.db), new_layout);
    EXPECT_EQ(rows(b.db), new_rows);
    EXPECT_EQ(b.db.scalar("SELECT COUNT(*) FROM item_openings"), 1);
    EXPECT_EQ(b.db.scalar("SELECT COUNT(*) FROM cc_allocs"), 1);
    {
        Stmt check(b.db, "PRAGMA integrity_check");
        ASSERT_TRUE(check.step());
        EXPECT_EQ(column_text(check.stmt, 0), "ok");
        Stmt keys(b.db, "PRAGMA foreign_key_check");
        EXPECT_FALSE(keys.step());
    }
    const int64_t before = sqlite3_total_changes64(b.db.handle);
    b.ensure_schema();
    EXPECT_EQ(sqlite3_total_changes64(b.db.handle), before);

    // The highest ledger and voucher deleted, the next ones made take ids of their own.
    b.delete_master("ledger", spare_ledger);
    Ledger next;
    next.name = "Staff Welfare";
    next.grp = b.group_by_name("Indirect Expenses")->id;
    EXPECT_GT(b.save_ledger(next), spare_ledger);
    b.delete_voucher(last_voucher);
    Voucher again;
    again.vtype = b.vtype_by_name("Payment")->id;
    again.date = 20260412;
    again.entries = {f.entry(rent.id, 700), f.entry(b.ledger_by_name("Cash")->id, -700)};
    EXPECT_GT(b.save_voucher(again), last_voucher);
}

// Books of an earlier build on a disk without room for what their first open builds (their
// tables rebuilt to lasting ids, a column and the kept totals they lack): the open says the
// company could not be prepared for this version, and the file keeps its layout and rows
// exactly as they were, nothing of the preparation kept. Once space is freed it opens, prepared.
TEST(LastingIds, AFullDiskAtTheFirstOpenChangesNothingAndSaysSo) {
    TempFolder dir;
    const std::filesystem::path disk_folder = dir.path() / "Disk";
    SmallDisk disk(disk_folder, 16 << 20);
    if (!disk.mounted()) GTEST_SKIP() << "no small disk can be mounted here";
    CompanyInfo info;
    info.name = "Kavya Stores";
    const std::string file = Books::create_company(disk_folder.string(), info, 0);
    add_party_receipts(file, 5000);
    make_older_structure(file, true);
    make_ids_reused(file);
    {
        Db earlier;
        earlier.open(file);
        sql_check(earlier.handle, "ALTER TABLE ledgers DROP COLUMN upi");
    }
    std::vector<std::string> layout_before, rows_before;
    {
        Db look;
        look.open_to_read(file);
        layout_before = layout(look);
        rows_before = rows(look);
    }
    disk.leave(64 << 10);

    Books b;
    EXPECT_EQ(error_of([&] { b.open(file); }),
              "The books of Kavya Stores could not be prepared for this version: the disk is full. Nothing was "
              "changed; the company opens once some space is freed");
    b.close();
    {
        Db look;
        look.open_to_read(file);
        EXPECT_EQ(layout(look), layout_before);
        EXPECT_EQ(rows(look), rows_before);
        EXPECT_TRUE(ids_reused(look));
    }

    std::filesystem::remove(disk_folder / "filler");
    b.open(file);
    EXPECT_FALSE(ids_reused(b.db));
    EXPECT_TRUE(b.has_column("ledgers", "upi"));
    EXPECT_EQ(b.db.scalar("SELECT SUM(vouchers) FROM voucher_month_totals WHERE kind=1"), 5000);
}

// New books: whatever the kind, a master made after the highest one was deleted takes an id no
// master had.
TEST(LastingIds, NewBooksGiveADeletedHighestIdToNoOtherMaster) {
    CompanyFixture f;
    const int64_t ledger = f.ledger("Gupta Traders", "Sundry Debtors");
    f.books.delete_master("ledger", ledger);
    EXPECT_GT(f.ledger("Zeta Agencies", "Sundry Debtors"), ledger);
    const int64_t item = f.item("Copper Wire");
    f.books.delete_master("item", item);
    EXPECT_GT(f.item("Zinc Bar"), item);
    const int64_t centre = f.cost_centre("Branch East");
    f.books.delete_master("cc", centre);
    EXPECT_GT(f.cost_centre("Branch West"), centre);
}

}  // namespace lasting_ids_test
