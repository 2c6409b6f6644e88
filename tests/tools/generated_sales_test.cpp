// Saving a list of generated vouchers in one savepoint, a batch per step: all or nothing,
// one history line, receipts remembered as sold.
#include "tools/generated_sales.h"

#include <gtest/gtest.h>

#include "core/dates.h"
#include "tests/support/error_of.h"
#include "tests/support/sales_shop.h"

namespace generated_sales_test {

namespace {

// A list of n cash sales of one shirt each, on consecutive April days, some from a receipt.
std::vector<PlannedSale> cash_sales(SalesShop& s, int n, int64_t receipt = 0) {
    std::vector<PlannedSale> list;
    for (int i = 0; i < n; ++i) {
        PlannedSale p;
        LedgerEntry sale = SalesShop::entry(s.sales, -40000);
        InvLine l = SalesShop::line(s.items[0], 1, 400, 40000);
        l.godown = s.books.godowns.front().id;
        sale.inv.push_back(l);
        p.voucher = s.voucher("Sales", add_days(20260401, i), {SalesShop::entry(s.cash, 40000), sale});
        p.taxable = 40000;
        p.total = 40000;
        p.lines = 1;
        p.receipt = receipt;
        list.push_back(std::move(p));
    }
    return list;
}

// What a save writes, as text: rows and row ids of its tables, and whether gen_links exists.
std::string books_dump(SalesShop& s) {
    std::string out;
    for (const char* table : {"vouchers", "entries", "inv", "history", "meta"}) {
        Stmt st(s.books.db, (std::string("SELECT COUNT(*), COALESCE(SUM(rowid),0) FROM ") + table).c_str());
        st.step();
        out += std::string(table) + "=" + std::to_string(sqlite3_column_int64(st.stmt, 0)) + "/" +
               std::to_string(sqlite3_column_int64(st.stmt, 1)) + ";";
    }
    Stmt links(s.books.db, "SELECT COUNT(*) FROM sqlite_master WHERE name='gen_links'");
    links.step();
    out += "gen_links=" + std::to_string(sqlite3_column_int64(links.stmt, 0));
    return out;
}

int64_t history_count(SalesShop& s) { return s.count("SELECT COUNT(*) FROM history"); }

}  // namespace

TEST(SalesSaver, SavesInBatchesAndCommitsWithOneHistoryLine) {
    SalesShop s;
    auto list = cash_sales(s, 250);
    const int64_t vouchers = s.count("SELECT COUNT(*) FROM vouchers");
    const int64_t history = history_count(s);
    {
        SalesSaver saver(s.books, &list);
        EXPECT_EQ(saver.name, "Generate Sales");
        EXPECT_TRUE(s.books.step_write_open);
        EXPECT_TRUE(saver.step(100));
        EXPECT_EQ(saver.next, 100u);
        EXPECT_FALSE(s.books.quiet);
        EXPECT_TRUE(saver.step(100));
        EXPECT_FALSE(saver.step(100));
        EXPECT_EQ(saver.next, 250u);
        EXPECT_EQ(saver.tx, nullptr);
        EXPECT_FALSE(s.books.step_write_open);
        // A committed saver writes nothing more.
        EXPECT_FALSE(saver.step(100));
    }
    EXPECT_EQ(s.count("SELECT COUNT(*) FROM vouchers"), vouchers + 250);
    EXPECT_EQ(history_count(s), history + 1);
    EXPECT_EQ(s.strings("SELECT action||' / '||name||' / '||info FROM history ORDER BY id DESC LIMIT 1")[0],
              "Generated / 250 Sales vouchers / 1-Apr-26 to 6-Dec-26  (Generate Sales)");
    // The list keeps its own vouchers unnumbered.
    EXPECT_TRUE(list[0].voucher.number.empty());
    EXPECT_EQ(list[0].voucher.id, 0);
}

TEST(SalesSaver, EdgesOfTheList) {
    SalesShop s;
    const int64_t history = history_count(s);
    {
        std::vector<PlannedSale> none;
        SalesSaver saver(s.books, &none);
        EXPECT_FALSE(saver.step(100));
        EXPECT_EQ(history_count(s), history);
    }
    {
        // Exactly one batch: saved and committed in the same call.
        auto list = cash_sales(s, 100);
        SalesSaver saver(s.books, &list);
        EXPECT_FALSE(saver.step(100));
        EXPECT_EQ(saver.tx, nullptr);
    }
    {
        // Another owner's name: the count and "entries", whatever the types.
        auto list = cash_sales(s, 3);
        SalesSaver saver(s.books, &list);
        saver.name = "Bank statement";
        EXPECT_TRUE(saver.step(2));
        EXPECT_TRUE(saver.step(0));
        EXPECT_FALSE(saver.step(1));
        EXPECT_EQ(s.strings("SELECT name||' / '||info FROM history ORDER BY id DESC LIMIT 1")[0],
                  "3 entries / 1-Apr-26 to 3-Apr-26  (Bank statement)");
    }
    // Receipt 0 writes no link; the table is made only for a link.
    EXPECT_EQ(s.count("SELECT COUNT(*) FROM sqlite_master WHERE name='gen_links'"), 0);
}

TEST(SalesSaver, AStopHalfwayLeavesTheBooksExactlyAsBefore) {
    SalesShop s;
    const int64_t r = s.receipt(20260401, s.cash, s.customer, 40000);
    auto list = cash_sales(s, 250, r);
    const std::string before = books_dump(s);
    const std::string next_number = s.books.next_number(s.vtype("Sales"));
    {
        SalesSaver saver(s.books, &list);
        EXPECT_TRUE(saver.step(100));
        EXPECT_TRUE(saver.step(100));
        EXPECT_NE(books_dump(s), before);
        saver.stop();
        EXPECT_FALSE(s.books.step_write_open);
        EXPECT_FALSE(saver.step(100));  // a stopped saver writes nothing, not even unguarded
    }
    EXPECT_EQ(books_dump(s), before);
    EXPECT_EQ(s.books.next_number(s.vtype("Sales")), next_number);
    {
        // Dropped with its savepoint open: the same.
        SalesSaver saver(s.books, &list);
        EXPECT_TRUE(saver.step(100));
    }
    EXPECT_EQ(books_dump(s), before);
    EXPECT_FALSE(s.books.step_write_open);
}

TEST(SalesSaver, AFailureKeepsItsPlaceAndSavesNothing) {
    SalesShop s;
    auto list = cash_sales(s, 5);
    list[3].voucher.entries[0].amount = 1;  // does not balance
    const std::string before = books_dump(s);
    {
        SalesSaver saver(s.books, &list);
        EXPECT_EQ(error_of([&] { saver.step(100); }).rfind("Debit and Credit totals do not match", 0), 0u);
        EXPECT_EQ(saver.next, 3u);
        EXPECT_NE(saver.tx, nullptr);
        EXPECT_FALSE(s.books.quiet);
    }
    EXPECT_EQ(books_dump(s), before);
}

TEST(SalesSaver, SoldReceiptsFollowTheirSales) {
    SalesShop s;
    const int64_t r1 = s.receipt(20260401, s.cash, s.customer, 40000);
    const int64_t r2 = s.receipt(20260402, s.cash, s.customer, 40000);
    EXPECT_TRUE(sold_receipts(s.books.db).empty());
    std::vector<PlannedSale> list = cash_sales(s, 1, r1);
    auto second = cash_sales(s, 1, r2);
    list.push_back(second[0]);
    {
        SalesSaver saver(s.books, &list);
        EXPECT_FALSE(saver.step(100));
    }
    EXPECT_EQ(sold_receipts(s.books.db), (std::set<int64_t>{r1, r2}));
    const int64_t sale = s.books.db.scalar("SELECT sale FROM gen_links WHERE receipt=?", r1, true);
    s.books.delete_voucher(sale);
    EXPECT_EQ(sold_receipts(s.books.db), (std::set<int64_t>{r2}));
    EXPECT_EQ(s.count("SELECT COUNT(*) FROM gen_links"), 2);
}

// Sales planned with negative stock not allowed are saved only while the books, under the
// save's write lock, still hold what each takes by its date: another window may have sold the
// goods since the plan was made. A sale the other window dated after the plan's last sale is not
// the plan's concern, as it was not when the plan was made.
TEST(SalesSaver, SalesPlannedFromStockAnotherWindowSoldAreRefusedWhole) {
    struct Case {
        const char* what;
        int32_t other_date;  // 0: no other sale
        double other_qty;
        bool batch;
        std::string refusal;
    } cases[] = {
        {"nothing sold meanwhile", 0, 0, false, ""},
        {"sold before the plan's sales", 20260410, 6, false,
         "Steel Rod: the invoices sell 4 Nos by 11-Apr-26, but the books hold 1 Nos by then - another window has sold "
         "or moved it since the invoices were made. Nothing was saved: make the invoices again"},
        {"sold between them", 20260411, 1, false,
         "Steel Rod: the invoices sell 7 Nos by 12-Apr-26, but the books hold 6 Nos by then - another window has sold "
         "or moved it since the invoices were made. Nothing was saved: make the invoices again"},
        {"sold after them", 20260420, 6, false, ""},
        {"sold from the line's batch, with another batch in stock", 20260405, 5, true,
         "Steel Rod (batch B1): the invoices sell 4 Nos by 11-Apr-26, but the books hold 2 Nos by then - another "
         "window has sold or moved it since the invoices were made. Nothing was saved: make the invoices again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SalesShop s;
        const int64_t rod = s.stocked("Steel Rod", 18, 100, 7, c.batch, c.batch ? "B1" : "");
        const int64_t godown = s.books.godowns.front().id;
        if (c.batch) {
            // Ten more in a second batch: the item holds plenty, batch B1 does not.
            StockItem item = *s.books.item_by_id(rod);
            std::vector<ItemOpening> openings = s.books.item_openings(rod);
            ItemOpening more = openings.front();
            more.id = 0;
            more.batch = "B2";
            more.qty = 10;
            more.amount = 100000;
            openings.push_back(more);
            s.books.save_item(item, &openings);
        }
        auto sale = [&](int32_t date, double qty) {
            PlannedSale p;
            const auto amount = static_cast<int64_t>(qty * 10000);
            LedgerEntry goods = SalesShop::entry(s.sales, -amount);
            InvLine l = SalesShop::line(rod, qty, 100, amount);
            l.godown = godown;
            l.batch = c.batch ? "B1" : "";
            goods.inv.push_back(l);
            p.voucher = s.voucher("Sales", date, {SalesShop::entry(s.cash, amount), goods});
            return p;
        };
        std::vector<PlannedSale> list = {sale(20260411, 4), sale(20260412, 3)};
        if (c.other_date != 0) {
            // The other window, on its own connection.
            Books other;
            other.open(s.file);
            Voucher v = sale(c.other_date, c.other_qty).voucher;
            other.save_voucher(v);
        }
        const std::string before = books_dump(s);
        {
            SalesSaver saver(s.books, &list);
            saver.keep_stock = true;
            if (c.refusal.empty()) {
                EXPECT_FALSE(saver.step(100));
            } else {
                EXPECT_EQ(error_of([&] { saver.step(100); }), c.refusal);
                EXPECT_EQ(saver.next, 0u);
            }
        }
        if (!c.refusal.empty()) {
            EXPECT_EQ(books_dump(s), before);
        }
    }
}

}  // namespace generated_sales_test
