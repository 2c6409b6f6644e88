/*
 * Checks the stock reports against a small shop built by the fixture below: the stock summary
 * condensed, detailed and filtered by name, a group's summary with its inward and outward columns,
 * the list of stock items, and item-wise gross profit. Each test builds a fresh Shop, asks
 * build_report for a key over the year's query, and compares chosen columns, row keys and total
 * cells as text. Money goes in as whole hundredths, so 60000 is 600.00 on screen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "reports/report_catalogue.h"
#include "reports/stock_reports.h"
#include "tests/support/company_fixture.h"
#include "tests/support/report_columns.h"

namespace stock_reports_test {

namespace {

using Texts = std::vector<std::string>;

// Beverages holds Sugar (5 Kg worth 200.00) and the group Hot Drinks with Tea (10 Nos opening
// worth 100.00, 60 Nos bought for 600.00, 40 sold for 1,000.00). Without a group: Cups (2 Nos
// for 50.00), Jam (9 bought for 225.00 and all sold for 200.00: a loss of 25.00) and Salt,
// which never moved.
struct Shop : CompanyFixture {
    int64_t cash = books.ledger_by_name("Cash")->id;
    int64_t sales = books.ledger_by_name("Sales")->id;
    int64_t purchase = books.ledger_by_name("Purchase")->id;
    // Ids the constructor fills in; 0 as a parent or group means none, so Cups, Jam and Salt stand
    // outside any group.
    int64_t beverages = 0, hot = 0, tea = 0, sugar = 0, cups = 0, jam = 0, salt = 0;

    int64_t stock_group(const std::string& name, int64_t parent) {
        StockGroup g;
        g.name = name;
        g.parent = parent;
        return books.save_stock_group(g);
    }
    int64_t grouped_item(const std::string& name, const std::string& unit, int64_t grp,
                         const std::vector<ItemOpening>* openings = nullptr) {
        StockItem it;
        it.name = name;
        it.unit = books.unit_by_symbol(unit)->id;
        it.grp = grp;
        return books.save_item(it, openings);
    }
    // Debits Purchase and credits Cash by the same amount so the voucher balances; the stock line
    // rides on the purchase entry.
    void buy(int64_t item, double qty, double rate, int64_t amount, int32_t date = 20260410) {
        LedgerEntry e = entry(purchase, amount);
        e.inv = {line(item, qty, rate, amount)};
        Voucher v = voucher("Purchase", date, {e, entry(cash, -amount)});
        books.save_voucher(v);
    }
    // The mirror of buy: Sales is credited (negative) and Cash debited.
    void sell(int64_t item, double qty, double rate, int64_t amount, int32_t date = 20260420) {
        LedgerEntry e = entry(sales, -amount);
        e.inv = {line(item, qty, rate, amount)};
        Voucher v = voucher("Sales", date, {entry(cash, amount), e});
        books.save_voucher(v);
    }
    Shop() {
        beverages = stock_group("Beverages", 0);
        hot = stock_group("Hot Drinks", beverages);
        ItemOpening o;
        o.qty = 10;
        o.rate = 10;
        o.amount = 10000;
        const std::vector<ItemOpening> openings{o};
        tea = grouped_item("Tea", "Nos", hot, &openings);
        sugar = grouped_item("Sugar", "Kg", beverages);
        cups = grouped_item("Cups", "Nos", 0);
        jam = grouped_item("Jam", "Nos", 0);
        salt = grouped_item("Salt", "Nos", 0);
        // Tea's 70 units cost 700.00, an average of 10.00, so selling 40 leaves 30 worth 300.00.
        buy(tea, 60, 10, 60000);
        sell(tea, 40, 25, 100000);
        buy(sugar, 5, 40, 20000);
        buy(cups, 2, 25, 5000);
        buy(jam, 9, 25, 22500);
        // 9 x 22.22 is 199.98, yet the profit report shows sales of 200.00, the amount this line
        // carries.
        sell(jam, 9, 22.22, 20000);
    }
    // A request for the key over the company's financial year.
    RQuery query(const std::string& key) {
        RQuery q;
        q.key = key;
        q.from = 20260401;
        q.to = 20270331;
        return q;
    }
};

TEST(StockSummary, GroupsWithMixedUnitsItemsWithoutGroupAndTotals) {
    Shop s;
    RQuery q = s.query("stock");
    RTable t = build_report(s.books, q);
    ASSERT_EQ(t.title, "Stock Summary");
    ASSERT_EQ(t.parts.size(), 1u);
    const RPart& p = t.parts[0];
    // Salt never moved: no row. Jam ended at nothing but moved: a row with a blank value.
    EXPECT_EQ(column(p, 0), (Texts{"Beverages", "Cups", "Jam"}));
    EXPECT_EQ(column(p, 3), (Texts{"", "2 Nos", ""}));  // Beverages mixes Nos and Kg
    EXPECT_EQ(column(p, 4), (Texts{"", "25.00", ""}));
    // Beverages is Tea's 300.00 plus Sugar's 200.00; Jam sold out, so its value is blank.
    EXPECT_EQ(column(p, 5), (Texts{"500.00", "50.00", ""}));
    EXPECT_EQ(p.rows[0].key, "stock:" + std::to_string(s.beverages));
    EXPECT_EQ(p.rows[1].key, "item:" + std::to_string(s.cups));
    // 550.00 is 500.00 plus Cups' 50.00, the same as the books' own closing figure of 55000
    // hundredths.
    EXPECT_EQ(p.total.cells.back(), "550.00");
    EXPECT_EQ(s.books.closing_stock_value(q.to), 55000);

    q.detailed = true;
    const RPart d = build_report(s.books, q).parts[0];
    // The detailed view nests rows under their group, two spaces per level.
    EXPECT_EQ(column(d, 0), (Texts{"Beverages", "  Hot Drinks", "    Tea", "  Sugar", "Cups", "Jam"}));
    // Hot Drinks holds only Nos, so unlike Beverages it shows a quantity and a rate of 300.00 / 30
    // = 10.00.
    EXPECT_EQ(column(d, 3)[1], "30 Nos");
    EXPECT_EQ(column(d, 4)[1], "10.00");
    EXPECT_EQ(column(d, 2)[2], "%");

    // The name filter hides item rows only.
    q.arg = "TE";
    const RPart f = build_report(s.books, q).parts[0];
    // The groups stay, while Sugar, Cups and Jam drop out. The match ignores case, and the total
    // still counts every item.
    EXPECT_EQ(column(f, 0), (Texts{"Beverages", "  Hot Drinks", "    Tea"}));
    EXPECT_EQ(f.total.cells.back(), "550.00");
}

// The summary's closing value is the books' closing stock and the statements' stock line.
TEST(StockSummary, GrandTotalAgreesWithTheStatements) {
    Shop s;
    const std::string total = build_report(s.books, s.query("stock")).parts.at(0).total.cells.back();
    EXPECT_EQ(total, money_text(s.books.closing_stock_value(20270331)));
    bool found = false;
    for (const RPart& p : build_report(s.books, s.query("pl")).parts)
        for (const RLine& l : p.rows)
            if (l.cells.at(0) == "Closing Stock") {
                found = true;
                // The profit and loss Closing Stock row must show the same text in one of its
                // cells.
                EXPECT_NE(std::find(l.cells.begin(), l.cells.end(), total), l.cells.end());
            }
    EXPECT_TRUE(found);
}

TEST(StockSummary, GroupSummaryAndTransactionsLayout) {
    Shop s;
    RQuery q = s.query("stock");
    q.id = s.beverages;
    q.c_trans = true;
    RTable t = build_report(s.books, q);
    EXPECT_EQ(t.title, "Stock Group Summary");
    const RPart& p = t.parts[0];
    EXPECT_EQ(column(p, 0), (Texts{"Hot Drinks", "Sugar"}));
    // Columns run opening, inward, outward and closing, each as a quantity then a value, with a
    // blank closing rate.
    EXPECT_EQ(p.rows[0].cells, (Texts{"Hot Drinks", "10 Nos", "100.00", "60 Nos", "600.00", "40 Nos", "1,000.00", "30 Nos",
                                      "", "300.00"}));
    EXPECT_EQ(p.total.cells[0], "Grand Total");
    EXPECT_EQ(p.total.cells[2], "100.00");
    // Inward is Tea's 600.00 plus Sugar's 200.00.
    EXPECT_EQ(p.total.cells[4], "800.00");
    EXPECT_EQ(p.total.cells[9], "500.00");
}

TEST(ItemReports, ListOfStockItemsAndGrossProfit) {
    Shop s;
    RQuery q = s.query("items");
    q.arg = "sug";
    RTable list = build_report(s.books, q);
    EXPECT_EQ(list.title, "List of Stock Items");
    EXPECT_EQ(list.parts[0].rows.at(0).cells,
              (Texts{"Sugar", "", "", "%", "5 Kg", "40.00", "200.00"}));
    q.arg.clear();
    // Five items, Salt among them although it never moved.
    EXPECT_EQ(build_report(s.books, q).parts[0].rows.size(), 5u);  // items without stock too

    RTable gp = build_report(s.books, s.query("profit"));
    EXPECT_EQ(gp.title, "Item-wise Gross Profit");
    const RPart& p = gp.parts[0];
    // Only the sold items appear: Tea and Jam.
    ASSERT_EQ(p.rows.size(), 2u);
    for (const RLine& l : p.rows) {
        if (l.cells[0] == "Jam") {
            // Cost is 9 x 25.00 = 225.00 against sales of 200.00. That is a loss of 25.00: -11.11%
            // of cost and -12.50% of sales.
            EXPECT_EQ(l.cells, (Texts{"Jam", "9 Nos", "200.00", "25.00", "225.00", "(-)25.00", "-11.11", "-12.50"}));
            // The sixth character colours the profit cell: r for a loss, g for a gain.
            EXPECT_EQ(l.colours, "     r");
        } else {
            // 40 units at the 10.00 average cost is 400.00; a profit of 600.00 is 150% of cost and
            // 60% of sales.
            EXPECT_EQ(l.cells, (Texts{"Tea", "40 Nos", "1,000.00", "10.00", "400.00", "600.00", "150.00", "60.00"}));
            EXPECT_EQ(l.colours, "     g");
        }
    }
    // 600.00 from Tea less Jam's 25.00.
    EXPECT_EQ(p.total.cells[5], "575.00");
}

TEST(ItemReports, NowAvailableInTheCatalogue) {
    for (const char* key : {"stock", "items", "profit"}) EXPECT_TRUE(report_available(key)) << key;
}

}  // namespace

}  // namespace stock_reports_test
