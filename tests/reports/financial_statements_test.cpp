/*
 * Builds a small trading company and checks, cell by cell, the Profit & Loss A/c, Trial Balance,
 * Balance Sheet and Group Summary it produces, together with the figure helpers behind them.
 * Trader, a CompanyFixture, posts a fixed set of vouchers in its constructor and gives each test a
 * query helper. Every test builds its own Trader, so no test sees another's postings. Amounts are
 * integers in hundredths, with debits positive and credits negative, so 10000 prints as 100.00.
 * Several tests check the statements against each other, such as the nett profit matching the
 * Balance Sheet's profit line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "reports/financial_statements.h"
#include "reports/profit_figures.h"
#include "reports/report_catalogue.h"
#include "tests/support/company_fixture.h"
#include "tests/support/report_columns.h"

namespace financial_statements_test {

namespace {

using Texts = std::vector<std::string>;

// Opening stock 10 Nos worth 100.00 against capital of 100.00; 60 Nos bought on credit for
// 600.00, 40 Nos sold for cash for 1,000.00 (30 Nos worth 300.00 left) and rent of 50.00.
struct Trader : CompanyFixture {
    // These are looked up before the constructor body runs, so they must already exist in a fresh
    // CompanyFixture; the zeroed ids are filled in by the constructor.
    int64_t cash = books.ledger_by_name("Cash")->id;
    int64_t sales = books.ledger_by_name("Sales")->id;
    int64_t purchase = books.ledger_by_name("Purchase")->id;
    int64_t capital = 0, supplier = 0, rent = 0, tea = 0;

    int64_t save(Voucher v) { return books.save_voucher(v); }
    // Saves a ledger under the named group with the given opening, which is negative for a credit,
    // and returns the id from save_ledger.
    int64_t with_opening(const std::string& name, const std::string& group_name, int64_t opening) {
        Ledger l;
        l.name = name;
        l.grp = group(group_name);
        l.opening = opening;
        return books.save_ledger(l);
    }
    Trader() {
        // A credit opening of 100.00 matches the 100.00 of opening stock, so the first year starts
        // without a difference.
        capital = with_opening("Capital", "Capital Account", -10000);
        supplier = ledger("Gupta Supplies", "Sundry Creditors");
        rent = ledger("Rent", "Indirect Expenses");
        // The opening is 10 Nos at 10.00, worth 100.00, and is passed to save_item as the item's
        // opening.
        ItemOpening o;
        o.qty = 10;
        o.rate = 10;
        o.amount = 10000;
        const std::vector<ItemOpening> openings{o};
        StockItem it;
        it.name = "Tea";
        it.unit = books.unit_by_symbol("Nos")->id;
        tea = books.save_item(it, &openings);
        // The purchase debits Purchase with 60 Nos of Tea, and the sale credits Sales with 40 Nos
        // at 25.00. Together they leave 30 Nos out of the 70 Nos taken in.
        LedgerEntry bought = entry(purchase, 60000);
        bought.inv = {line(tea, 60, 10, 60000)};
        save(voucher("Purchase", 20260410, {bought, entry(supplier, -60000)}));
        LedgerEntry sold = entry(sales, -100000);
        sold.inv = {line(tea, 40, 25, 100000)};
        save(voucher("Sales", 20260420, {entry(cash, 100000), sold}));
        save(voucher("Payment", 20260425, {entry(rent, 5000), entry(cash, -5000)}));
    }
    RQuery query(const std::string& key, int32_t from = 20260401, int32_t to = 20270331) {
        RQuery q;
        q.key = key;
        q.from = from;
        q.to = to;
        return q;
    }
    RTable build(const std::string& key) { return build_report(books, query(key)); }
};

// Gross profit is sales 1,000.00 + closing 300.00 − opening 100.00 − purchases 600.00 = 600.00.
// The nett profit is 600.00 − rent 50.00 = 550.00. Each side sub-totals 1,300.00 on row 3.
TEST(ProfitLoss, TheWorkedExampleComesOutExactly) {
    Trader f;
    const RTable t = f.build("pl");
    EXPECT_EQ(t.title, "Profit & Loss A/c");
    EXPECT_EQ(t.subtitle, "Sharma Traders  1-Apr-26 to 31-Mar-27");
    ASSERT_EQ(t.parts.size(), 2u);
    const RPart& dr = t.parts[0];
    const RPart& cr = t.parts[1];
    EXPECT_EQ(column(dr, 0), (Texts{"Opening Stock", "Purchase Accounts", "Gross Profit c/o", "", "Indirect Expenses",
                                    "Nett Profit"}));
    EXPECT_EQ(column(dr, 1), (Texts{"100.00", "600.00", "600.00", "1,300.00", "50.00", "550.00"}));
    EXPECT_EQ(column(cr, 0), (Texts{"Sales Accounts", "Closing Stock", "", "", "Gross Profit b/f"}));
    EXPECT_EQ(column(cr, 1), (Texts{"1,000.00", "300.00", "", "1,300.00", "600.00"}));
    // The blank filler stands before the sub-total, so both sub-totals share a row.
    EXPECT_TRUE(dr.rows[3].rule && cr.rows[3].rule);
    EXPECT_EQ(dr.total.cells, (Texts{"Total", "1,300.00"}));
    EXPECT_EQ(cr.total.cells, (Texts{"Total", "1,300.00"}));
    // Stock rows are keyed stock:0 and group rows group:<id>.
    EXPECT_EQ(dr.rows[0].key, "stock:0");
    EXPECT_EQ(dr.rows[1].key, "group:" + std::to_string(f.group("Purchase Accounts")));

    const PlFigures p = pl_figures(f.books, 20260401, 20270331);
    EXPECT_EQ(p.sales, 100000);
    EXPECT_EQ(p.purchases, 60000);
    EXPECT_EQ(p.opening_stock, 10000);
    EXPECT_EQ(p.closing_stock, 30000);
    EXPECT_EQ(p.gross_profit, 60000);
    EXPECT_EQ(p.nett_profit, 55000);

    // Detailed: every income and expense group, the ledgers that moved below their group.
    RQuery q = f.query("pl");
    // Detailed mode also lists Direct Expenses though nothing was posted there, and indents each
    // ledger that moved by two spaces below its group.
    q.detailed = true;
    const RTable d = build_report(f.books, q);
    const Texts debit = column(d.parts[0], 0);
    EXPECT_EQ(debit, (Texts{"Opening Stock", "Purchase Accounts", "  Purchase", "Direct Expenses", "Gross Profit c/o",
                            "", "Indirect Expenses", "  Rent", "Nett Profit"}));
}

TEST(ProfitLoss, LossesChangeSides) {
    Trader f;
    // Rent of 700.00 more turns the nett profit of 550.00 into a loss of 200.00; a write-down
    // sale of the remaining stock below cost makes a gross loss in the second quarter.
    f.save(f.voucher("Payment", 20260426, {f.entry(f.rent, 75000), f.entry(f.cash, -75000)}));
    RTable t = f.build("pl");
    EXPECT_EQ(column(t.parts[1], 0).back(), "Nett Loss");
    EXPECT_EQ(column(t.parts[1], 1).back(), "200.00");

    // The remaining 30 Nos are sold for 10.00 in all. In July to September the opening stock is
    // 300.00 and no closing stock is left, so the gross loss is 300.00 − 10.00 = 290.00. With no
    // other costs in the quarter, that is also the nett loss.
    LedgerEntry sold = f.entry(f.sales, -1000);
    sold.inv = {f.line(f.tea, 30, 0.33, 1000)};
    f.save(f.voucher("Sales", 20260710, {f.entry(f.cash, 1000), sold}));
    t = build_report(f.books, f.query("pl", 20260701, 20260930));
    EXPECT_EQ(column(t.parts[0], 0), (Texts{"Opening Stock", "", "", "Gross Loss b/f"}));
    EXPECT_EQ(column(t.parts[0], 1), (Texts{"300.00", "", "300.00", "290.00"}));
    EXPECT_EQ(column(t.parts[1], 0), (Texts{"Sales Accounts", "Gross Loss c/o", "", "Nett Loss"}));
    EXPECT_EQ(column(t.parts[1], 1), (Texts{"10.00", "290.00", "300.00", "290.00"}));

    // No vouchers and no stock: the gross lines show with blank amounts.
    CompanyFixture empty;
    // The empty fixture has no item, so no stock lines appear at all; only the gross and nett
    // lines and the sub-total row remain.
    RQuery q;
    q.key = "pl";
    q.from = 20260401;
    q.to = 20270331;
    t = build_report(empty.books, q);
    EXPECT_EQ(column(t.parts[0], 0), (Texts{"Gross Profit c/o", "", "Nett Profit"}));
    EXPECT_EQ(column(t.parts[0], 1), (Texts{"", "", ""}));
    EXPECT_EQ(column(t.parts[1], 0), (Texts{"", "", "Gross Profit b/f"}));
    EXPECT_EQ(t.parts[0].total.cells, (Texts{"Total", ""}));
}

TEST(FinancialStatements, TrialBalanceBalanceSheetAndProfitAgree) {
    Trader f;
    // Debits are cash 950.00 + 600.00 + 50.00 + opening stock 100.00 = 1,700.00, and credits are
    // 100.00 + 600.00 + 1,000.00 = 1,700.00. The closing stock stays out of this report.
    const RTable tb = f.build("tb");
    EXPECT_EQ(tb.title, "Trial Balance");
    const RPart& p = tb.parts[0];
    EXPECT_EQ(p.heads, (Texts{"Particulars", "Debit", "Credit"}));
    EXPECT_EQ(column(p, 0), (Texts{"Capital Account", "Current Liabilities", "Current Assets", "Sales Accounts",
                                   "Purchase Accounts", "Indirect Expenses", "Opening Stock"}));
    EXPECT_EQ(column(p, 1), (Texts{"", "", "950.00", "", "600.00", "50.00", "100.00"}));
    EXPECT_EQ(column(p, 2), (Texts{"100.00", "600.00", "", "1,000.00", "", "", ""}));
    EXPECT_EQ(p.total.cells, (Texts{"Grand Total", "1,700.00", "1,700.00"}));
    EXPECT_TRUE(p.rows[0].bold);
    EXPECT_EQ(p.rows.back().key, "stock:0");

    // Liabilities are 100.00 + 600.00 + profit 550.00 = 1,250.00, matching cash 950.00 + stock
    // 300.00. In the plain view the indented line below a group is italic; the detailed check
    // below shows it is not italic there.
    const RTable bs = f.build("bs");
    EXPECT_EQ(bs.subtitle, "Sharma Traders  as at 31-Mar-27");
    const RPart& liab = bs.parts[0];
    const RPart& assets = bs.parts[1];
    EXPECT_EQ(column(liab, 0), (Texts{"Capital Account", "  Capital", "Current Liabilities", "  Sundry Creditors",
                                      "Profit & Loss A/c"}));
    EXPECT_EQ(column(liab, 1), (Texts{"100.00", "100.00", "600.00", "600.00", "550.00"}));
    EXPECT_EQ(column(assets, 0), (Texts{"Current Assets", "  Cash-in-Hand", "  Stock-in-Hand"}));
    EXPECT_EQ(column(assets, 1), (Texts{"1,250.00", "950.00", "300.00"}));
    EXPECT_TRUE(liab.rows[1].italic);
    EXPECT_EQ(liab.total.cells, (Texts{"Total", "1,250.00"}));
    EXPECT_EQ(assets.total.cells, (Texts{"Total", "1,250.00"}));

    // The nett profit of the P&L is the Balance Sheet's profit line; detailed mode splits it.
    const RTable pl = f.build("pl");
    EXPECT_EQ(column(pl.parts[0], 1).back(), liab.rows.back().cells[1]);
    RQuery q = f.query("bs");
    q.detailed = true;
    const RTable detailed = build_report(f.books, q);
    const Texts names = column(detailed.parts[0], 0);
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(Texts(names.end() - 3, names.end()),
              (Texts{"Profit & Loss A/c", "  Opening Balance", "  Current Period"}));
    const Texts amounts = column(detailed.parts[0], 1);
    // In the first year the profit has no opening balance, so the whole 550.00 is the current
    // period.
    EXPECT_EQ(Texts(amounts.end() - 3, amounts.end()), (Texts{"550.00", "", "550.00"}));
    EXPECT_FALSE(detailed.parts[1].rows[1].italic);
}

TEST(FinancialStatements, ASecondYearCarriesTheProfitAndOpeningStock) {
    Trader f;
    // From any day of the second year: the first year's profit on the profit line, the stock
    // of the year's first day as the opening stock.
    for (int32_t from : {20270401, 20270615}) {
        const RTable tb = build_report(f.books, f.query("tb", from, 20280331));
        const RPart& p = tb.parts[0];
        const Texts names = column(p, 0);
        EXPECT_EQ(Texts(names.end() - 2, names.end()), (Texts{"Opening Stock", "Profit & Loss A/c"})) << from;
        EXPECT_EQ(p.rows[names.size() - 2].cells[1], "300.00");
        EXPECT_EQ(p.rows[names.size() - 1].cells[2], "550.00");
        EXPECT_EQ(p.total.cells[1], p.total.cells[2]);

        const RTable bs = build_report(f.books, f.query("bs", from, 20280331));
        EXPECT_EQ(bs.parts[0].total.cells, bs.parts[1].total.cells);
        EXPECT_EQ(bs.parts[0].rows.back().cells, (Texts{"Profit & Loss A/c", "550.00"}));
    }
}

TEST(TrialBalance, DifferenceInOpeningBalancesColumnsAndLabels) {
    Trader f;
    // A credit opening of 500.00 with no matching debit leaves the debit side short. The
    // difference line fills it, italic, not bold and without a key, and raises both totals from
    // 1,700.00 to 2,200.00.
    f.with_opening("Loan from Bank", "Loans (Liability)", -50000);
    RTable t = f.build("tb");
    const RLine& diff = t.parts[0].rows.back();
    EXPECT_EQ(diff.cells, (Texts{"Difference in opening balances", "500.00", ""}));
    EXPECT_TRUE(diff.italic);
    EXPECT_FALSE(diff.bold);
    EXPECT_TRUE(diff.key.empty());
    EXPECT_EQ(t.parts[0].total.cells, (Texts{"Grand Total", "2,200.00", "2,200.00"}));

    // Balance Sheet: the gap closes on the smaller side, both totals the same.
    t = f.build("bs");
    EXPECT_EQ(t.parts[1].rows.back().cells, (Texts{"Difference in opening balances", "500.00"}));
    EXPECT_EQ(t.parts[0].total.cells, t.parts[1].total.cells);

    // Chosen columns and names.
    CompanyFixture g;
    Group sd = *g.books.group_by_name("Sundry Debtors");
    sd.alias = "SD";
    g.books.save_group(sd);
    const int64_t party = g.ledger("Mehta", "Sundry Debtors");
    const int64_t cash = g.books.ledger_by_name("Cash")->id;
    Voucher in = g.voucher("Receipt", 20260405, {g.entry(cash, 1000), g.entry(party, -1000)});
    Voucher out = g.voucher("Payment", 20260406, {g.entry(party, 1000), g.entry(cash, -1000)});
    g.books.save_voucher(in);
    g.books.save_voucher(out);
    // The third argument picks the label form: 0 gives the name, 1 the alias and 2 both. A group
    // without an alias gives its name in every form, and an unknown id gives an empty label.
    for (auto [names, label] : {std::pair{0, "Sundry Debtors"}, {1, "SD"}, {2, "Sundry Debtors (SD)"}}) {
        EXPECT_EQ(group_label(g.books, sd.id, names), label);
        EXPECT_EQ(group_label(g.books, g.group("Sundry Creditors"), names), "Sundry Creditors");
    }
    EXPECT_EQ(group_label(g.books, 999999, 0), "");
    RQuery q;
    q.key = "tb";
    q.from = 20260401;
    q.to = 20270331;
    q.detailed = true;
    q.c_trans = true;
    q.c_close = false;
    t = build_report(g.books, q);
    EXPECT_EQ(t.parts[0].heads, (Texts{"Particulars", "Debit", "Credit"}));
    // Transactions only: the debtor's cancelling movement counts as non-zero.
    const Texts names = column(t.parts[0], 0);
    EXPECT_NE(std::find(names.begin(), names.end(), "    Mehta"), names.end());
    // With the plain pair a party whose movements cancel is left out of the detailed TB ...
    q.c_trans = false;
    q.c_close = true;
    t = build_report(g.books, q);
    const Texts plain = column(t.parts[0], 0);
    EXPECT_EQ(std::find(plain.begin(), plain.end(), "    Mehta"), plain.end());
    // ... while every group of the tree shows, blank, in detailed mode.
    EXPECT_EQ(static_cast<size_t>(std::count_if(t.parts[0].rows.begin(), t.parts[0].rows.end(),
                                                [](const RLine& l) { return l.key.rfind("group:", 0) == 0; })),
              g.books.groups.size());
    // ... but shows, blank, in the Group Summary of Sundry Debtors, which has no stock line.
    q.key = "group";
    q.id = sd.id;
    q.detailed = false;
    t = build_report(g.books, q);
    EXPECT_EQ(t.title, "Group Summary");
    EXPECT_EQ(t.subtitle, "Sundry Debtors  1-Apr-26 to 31-Mar-27");
    EXPECT_EQ(column(t.parts[0], 0), Texts{"Mehta"});
    EXPECT_EQ(column(t.parts[0], 1), Texts{""});
    // An id that matches no group leaves the name out of the subtitle and gives no rows, only the
    // Grand Total label.
    q.id = 999999;
    t = build_report(g.books, q);
    EXPECT_EQ(t.subtitle, "  1-Apr-26 to 31-Mar-27");
    EXPECT_TRUE(t.parts[0].rows.empty());
    EXPECT_EQ(t.parts[0].total.cells[0], "Grand Total");
}

TEST(GroupSummary, CurrentAssetsEndsWithTheStockMovement) {
    Trader f;
    RQuery q = f.query("group");
    q.id = f.group("Current Assets");
    const RTable t = build_report(f.books, q);
    // The stock line comes last in the Current Assets summary and carries the same stock:0 key as
    // the other reports.
    const RLine& stock = t.parts[0].rows.back();
    EXPECT_EQ(stock.cells[0], "Closing Stock");
    EXPECT_EQ(stock.key, "stock:0");
    // Plain pair: the closing of 300.00 (opening 100.00, growth 200.00) on the debit side.
    EXPECT_EQ(stock.cells[1], "300.00");
    // With opening, transaction and closing columns, the line shows opening 100.00 Dr, the growth
    // of 200.00 in the first movement column with the second blank, and closing 300.00 Dr.
    q.c_open = q.c_trans = true;
    q.c_close = true;
    const RTable cols = build_report(f.books, q);
    EXPECT_EQ(cols.parts[0].rows.back().cells, (Texts{"Closing Stock", "100.00 Dr", "200.00", "", "300.00 Dr"}));
}

TEST(PlFigures, StockAtADateAndOpeningsOfTheFirstDay) {
    Trader f;
    // A date before the books start still gives the opening stock. By the 11th, the 60 Nos bought
    // at 10.00 add 600.00 to it.
    EXPECT_EQ(stock_value_at(f.books, 20260401), 10000);  // the masters' opening stock
    EXPECT_EQ(stock_value_at(f.books, 20250101), 10000);
    EXPECT_EQ(stock_value_at(f.books, 20260411), 70000);  // after the purchase of the 10th
    // An income ledger's opening counts only in a period that starts the books.
    f.with_opening("Old Commission", "Indirect Incomes", -2000);
    EXPECT_EQ(pl_figures(f.books, 20260401, 20270331).indirect_incomes, 2000);
    EXPECT_EQ(pl_figures(f.books, 20260402, 20270331).indirect_incomes, 0);
    // nature_total for 'E' with the flag set sums 600.00 of purchases. It fills the list with each
    // group and its amount, including the zero of Direct Expenses.
    const Balances b = f.books.all_balances(20260401, 20270331);
    std::vector<std::pair<int64_t, int64_t>> list;
    EXPECT_EQ(nature_total(f.books, 'E', true, b, 20260401, &list), 60000);
    ASSERT_EQ(list.size(), 2u);  // Purchase Accounts and Direct Expenses, zero included
    EXPECT_EQ(list[1], (std::pair<int64_t, int64_t>{f.group("Direct Expenses"), 0}));
    // The group name matches despite the surrounding spaces and lower case. A credit total comes
    // back negative, and an unknown name gives 0.
    EXPECT_EQ(group_total(f.books, " sales accounts ", b, 20260401), -100000);
    EXPECT_EQ(group_total(f.books, "No Such Group", b, 20260401), 0);
}

TEST(BalanceSheet, APartyInCreditStandsWithTheCreditorsOnlyForTheReport) {
    Trader f;
    const int64_t mehta = f.ledger("Mehta & Sons", "Sundry Debtors");
    // A receipt of 200.00 puts the debtor in credit. The detailed Balance Sheet lists it after
    // Gupta Supplies under Sundry Creditors and not among the assets. The ledger itself stays in
    // Sundry Debtors, and no regroup is counted.
    f.save(f.voucher("Receipt", 20260412, {f.entry(f.cash, 20000), f.entry(mehta, -20000)}));
    RQuery q = f.query("bs");
    q.detailed = true;
    const RTable t = build_report(f.books, q);
    const Texts liab = column(t.parts[0], 0);
    const auto creditors = std::find(liab.begin(), liab.end(), "  Sundry Creditors");
    ASSERT_NE(creditors, liab.end());
    EXPECT_EQ(*(creditors + 1), "    Gupta Supplies");
    EXPECT_EQ(*(creditors + 2), "    Mehta & Sons");
    const Texts assets = column(t.parts[1], 0);
    EXPECT_EQ(std::find(assets.begin(), assets.end(), "    Mehta & Sons"), assets.end());
    EXPECT_EQ(t.parts[0].total.cells, t.parts[1].total.cells);
    EXPECT_EQ(f.books.ledger_by_id(mehta)->grp, f.group("Sundry Debtors"));
    EXPECT_EQ(f.books.party_regroups, 0);
}

TEST(BalanceSheet, AStockValueKeptBetweenBuildsGivesWayToAnyChange) {
    Trader f;
    EXPECT_EQ(f.build("bs").parts[1].rows[2].cells, (Texts{"  Stock-in-Hand", "300.00"}));
    LedgerEntry bought = f.entry(f.purchase, 20000);
    bought.inv = {f.line(f.tea, 20, 10, 20000)};
    f.save(f.voucher("Purchase", 20260501, {bought, f.entry(f.supplier, -20000)}));
    EXPECT_EQ(f.build("bs").parts[1].rows[2].cells, (Texts{"  Stock-in-Hand", "500.00"}));
    // A write through another connection to the same file counts too.
    {
        Db other;
        other.open(f.file);
        // Among Trader's own lines only the new purchase has a quantity of 20, so it becomes 20
        // Nos at 20.00, worth 400.00, without going through f.books.
        sql_check(other.handle, "UPDATE inv SET amount=amount*2, rate=rate*2 WHERE qty=20");
    }
    // The 1,100.00 is 100.00 + 600.00 + 400.00 of stock taken in, and the 90 is its 10 + 60 + 20
    // Nos. The 50 Nos left at that average come to 611.11, kept as 61111. Reopening the file must
    // give the same value.
    EXPECT_EQ(f.books.closing_stock_value(20270331), 61111);  // 50 Nos at 1,100.00 / 90
    f.books.close();
    f.books.open(f.file);
    EXPECT_EQ(f.books.closing_stock_value(20270331), 61111);  // 50 Nos at 1,100.00 / 90
}

}  // namespace

}  // namespace financial_statements_test
