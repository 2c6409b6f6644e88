/*
 * Covers the Cash Flow Summary, Cash Flow Projection, Funds Flow, Ratio Analysis and Dashboard
 * reports. Each test builds small books on a fixture, saves vouchers, then builds a report with
 * build_report from a query key and a period and compares the formatted cells. Amounts are held in
 * hundredths, so 10000 shows as "100.00", and large figures use lakh grouping ("2,00,000.00").
 * Some tests bypass save_voucher with raw SQL to plant unbalanced vouchers. One test compares
 * dashboard_figures against a recompute from the voucher register over randomly made books.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/dates.h"
#include "core/number_text.h"
#include "reports/cash_funds_flow.h"
#include "reports/dashboard.h"
#include "reports/ratio_analysis.h"
#include "reports/report_catalogue.h"
#include "tests/support/company_fixture.h"
#include "tests/support/mixed_parties.h"
#include "tests/support/report_columns.h"

namespace cash_funds_ratios_test {

namespace {

using Texts = std::vector<std::string>;

// The ledgers are created in member order when the fixture is constructed, so their ids and
// creation order are fixed for every test.
struct Shop : CompanyFixture {
    int64_t cash = books.ledger_by_name("Cash")->id;
    int64_t sales = books.ledger_by_name("Sales")->id;
    int64_t bank = ledger("State Bank", "Bank Accounts");
    int64_t tax = ledger("Output IGST", "Duties & Taxes");
    int64_t rent = ledger("Rent", "Indirect Expenses");

    int64_t save(Voucher v) { return books.save_voucher(v); }
    // Defaults to April 2026, the month the test vouchers fall in.
    RQuery query(const std::string& key, int32_t from = 20260401, int32_t to = 20260430) {
        RQuery q;
        q.key = key;
        q.from = from;
        q.to = to;
        return q;
    }
    RTable build(const RQuery& q) { return build_report(books, q); }
};

TEST(CashFlow, MoneyInAndOutByTheGroupsOnTheOtherSide) {
    Shop f;
    const int64_t a = f.ledger("Arora", "Sundry Debtors"), b = f.ledger("Bose", "Sundry Debtors");
    // Credit sales first, so the two debtors stay debtors; they move no cash.
    f.save(f.voucher("Sales", 20260403, {f.entry(a, 10000), f.entry(b, 20000), f.entry(f.sales, -30000)}));
    // A cash sale of 1,180.00: the 1,000.00 share goes to Sales Accounts and the 180.00 tax share
    // to the group holding Duties & Taxes, shown as Current Liabilities.
    f.save(f.voucher("Sales", 20260405, {f.entry(f.cash, 118000), f.entry(f.sales, -100000), f.entry(f.tax, -18000)}));
    f.save(f.voucher("Payment", 20260406, {f.entry(f.rent, 10000), f.entry(f.bank, -10000)}));
    // Cash received from the two debtors is 300.00 and appears once, under Current Assets, not
    // once per party.
    f.save(f.voucher("Receipt", 20260407, {f.entry(f.cash, 30000), f.entry(a, -10000), f.entry(b, -20000)}));
    // Moving money from cash to bank shows in neither part, since both sides are cash or bank.
    f.save(f.voucher("Contra", 20260408, {f.entry(f.bank, 5000), f.entry(f.cash, -5000)}));
    const RTable t = f.build(f.query("cashflow"));
    EXPECT_EQ(t.title, "Cash Flow Summary");
    ASSERT_EQ(t.parts.size(), 2u);
    // In the order the groups were made, not their sort order.
    EXPECT_EQ(column(t.parts[0], 0), (Texts{"Current Liabilities", "Current Assets", "Sales Accounts"}));
    EXPECT_EQ(column(t.parts[0], 1), (Texts{"180.00", "300.00", "1,000.00"}));
    EXPECT_EQ(t.parts[0].rows[0].key, "group:" + std::to_string(f.group("Current Liabilities")));
    EXPECT_EQ(column(t.parts[1], 0), Texts{"Indirect Expenses"});
    EXPECT_EQ(column(t.parts[1], 1), Texts{"100.00"});
    EXPECT_EQ(t.parts[0].total.cells, (Texts{"Total", "1,480.00"}));
    EXPECT_EQ(t.parts[1].total.cells, (Texts{"Total", "100.00"}));
    // Nett inflow = inflow total 1,480.00 - outflow total 100.00 = 1,380.00.
    EXPECT_EQ(t.notes, Texts{"Nett Inflow: 1,380.00"});

    // Nothing moved: empty parts, blank totals, a zero nett inflow.
    const RTable none = f.build(f.query("cashflow", 20260501, 20260531));
    // May has no vouchers, so both parts have no rows.
    EXPECT_TRUE(none.parts[0].rows.empty() && none.parts[1].rows.empty());
    EXPECT_EQ(none.parts[0].total.cells, (Texts{"Total", ""}));
    EXPECT_EQ(none.notes, Texts{"Nett Inflow: 0.00"});
}

TEST(CashFlow, SharesAddUpToTheCashAndCashWithNothingToShareIsShownUnderProfitAndLoss) {
    Shop f;
    // In a balanced voucher each share is exactly its line; one read from a damaged file is
    // not. 1.00 of cash over three equal credits of 1.00: 0.33, 0.33 and the 0.34 left, so
    // the shares add up to the cash moved.
    const int64_t commission = f.ledger("Commission", "Indirect Incomes");
    const int64_t freight = f.ledger("Freight In", "Direct Incomes");
    // Writes a voucher and its entries straight into the tables, bypassing save_voucher, so the
    // entries need not balance; seq counts from 1 in the given order.
    auto damaged = [&](int64_t id, int32_t date, const std::vector<std::pair<int64_t, int64_t>>& lines) {
        Stmt v(f.books.db, "INSERT INTO vouchers(id,vtype,number,date) VALUES(?,?,'X',?)");
        v.bind(id).bind(f.vtype("Receipt")).bind(date);
        v.step();
        int seq = 0;
        for (const auto& [ledger, amount] : lines) {
            Stmt s(f.books.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,?,?,?)");
            s.bind(id).bind(++seq).bind(ledger).bind(amount);
            s.step();
        }
    };
    // Cash of 100 against credits of 300 gives each credit 100 × 100 / 300 = 33 hundredths; the
    // last line, Freight In, takes the remaining 100 - 66 = 34.
    damaged(900, 20260405, {{f.cash, 100}, {f.sales, -100}, {commission, -100}, {freight, -100}});
    RTable t = f.build(f.query("cashflow"));
    EXPECT_EQ(column(t.parts[0], 1), (Texts{"0.33", "0.34", "0.33"}));  // Sales, Direct, Indirect Incomes
    EXPECT_EQ(t.parts[0].total.cells, (Texts{"Total", "1.00"}));

    // Other lines that cancel out cannot say where the money went: the cash is still shown,
    // under "Profit & Loss A/c", never dropped in silence.
    damaged(901, 20260520, {{f.cash, 50000}, {f.sales, -30000}, {f.rent, 30000}});
    t = f.build(f.query("cashflow", 20260501, 20260531));
    ASSERT_EQ(t.parts[0].rows.size(), 1u);
    EXPECT_EQ(t.parts[0].rows[0].cells, (Texts{"Profit & Loss A/c", "500.00"}));
    EXPECT_TRUE(t.parts[1].rows.empty());
    EXPECT_EQ(t.notes, Texts{"Nett Inflow: 500.00"});
}

TEST(CashFlowProjection, SixWindowsFromTheBalanceAndThePendingBills) {
    Shop f;
    const int64_t debtor = f.ledger("Arora", "Sundry Debtors", true);
    const int64_t creditor = f.ledger("Kapoor", "Sundry Creditors", true);
    f.save(f.voucher("Receipt", 20260402, {f.entry(f.cash, 100000), f.entry(f.sales, -100000)}));
    // Saves a voucher of the given type on 5 April with one New Ref bill on the party for the
    // whole amount, balanced against Sales.
    auto billed = [&](const std::string& type, int64_t party, int64_t amount, int32_t due, const std::string& name) {
        LedgerEntry e = f.entry(party, amount);
        BillAlloc b;
        b.kind = "New Ref";
        b.name = name;
        b.due = due;
        b.amount = amount;
        e.bills = {b};
        f.save(f.voucher(type, 20260405, {e, f.entry(f.sales, -amount)}));
    };
    billed("Sales", debtor, 20000, 20260410, "S1");    // overdue by the 15th: first window
    billed("Sales", debtor, 7000, 20261201, "S2");     // after the sixth window: nowhere
    billed("Sales", creditor, -30000, 20260520, "P1");  // a creditor's bill due in May
    // From 15 April to 30 September gives a part month and then five whole months, six windows.
    const RTable t = f.build(f.query("cfproj", 20260415, 20260930));
    EXPECT_EQ(t.subtitle, "Sharma Traders  from 15-Apr-26");
    const RPart& p = t.parts[0];
    EXPECT_EQ(p.heads, (Texts{"Particulars", "15-Apr-26 to 30-Apr-26", "1-May-26 to 31-May-26", "1-Jun-26 to 30-Jun-26",
                              "1-Jul-26 to 31-Jul-26", "1-Aug-26 to 31-Aug-26", "1-Sep-26 to 30-Sep-26"}));
    EXPECT_EQ(p.align, "lrrrrrr");
    ASSERT_EQ(p.rows.size(), 5u);
    EXPECT_EQ(p.rows[0].cells, (Texts{"A. Current Balance", "1,000.00", "1,200.00", "900.00", "900.00", "900.00",
                                      "900.00"}));
    EXPECT_EQ(p.rows[1].cells, (Texts{"B. Receivables", "200.00", "", "", "", "", ""}));
    EXPECT_EQ(p.rows[3].cells, (Texts{"C. Payables", "", "300.00", "", "", "", ""}));
    EXPECT_EQ(p.rows[4].cells[2], "900.00");
    // Row 2 is bold between the receivables and payables rows; only its style is checked here.
    EXPECT_TRUE(p.rows[0].bold && !p.rows[1].bold && p.rows[2].bold);

    // No cash, no bills: zeros written out, receivables and payables blank.
    CompanyFixture empty;
    RQuery q = f.query("cfproj", 20260415, 20260930);
    const RTable e = build_report(empty.books, q);
    // Column 6 is the last window, where even a zero balance is written out.
    EXPECT_EQ(e.parts[0].rows[0].cells[6], "0.00");
    EXPECT_EQ(e.parts[0].rows[1].cells[6], "");
    EXPECT_EQ(e.parts[0].rows[4].cells[1], "0.00");
}

// From the working date in the middle of the year: that day's cash, the months from there,
// the supplier filed among the debtors among the payables, and the customer not kept bill by
// bill among the receivables, due after its credit days.
TEST(CashFlowProjection, StartsAtTheWorkingDateAndReadsEveryParty) {
    // MixedParties comes with its own parties and balances. Only the working-day receipt added
    // here is visible in this test.
    MixedParties f;
    // Money of the working day itself is in its balance.
    f.save(f.voucher("Receipt", 20261127, {f.entry(f.cash, 50000), f.entry(f.capital, -50000)}));
    RTable t = build_report(f.books, f.query("cfproj"));
    EXPECT_EQ(t.subtitle, "Sharma Traders  from 27-Nov-26");
    const RPart& p = t.parts[0];
    EXPECT_EQ(p.heads, (Texts{"Particulars", "27-Nov-26 to 30-Nov-26", "1-Dec-26 to 31-Dec-26", "1-Jan-27 to 31-Jan-27",
                              "1-Feb-27 to 28-Feb-27", "1-Mar-27 to 31-Mar-27", "1-Apr-27 to 30-Apr-27"}));
    EXPECT_EQ(p.rows[0].cells, (Texts{"A. Current Balance", "90,500.00", "90,500.00", "86,960.00", "86,960.00",
                                      "86,960.00", "86,960.00"}));
    EXPECT_EQ(p.rows[1].cells, (Texts{"B. Receivables", "", "20,060.00", "", "", "", ""}));
    EXPECT_EQ(p.rows[3].cells, (Texts{"C. Payables", "", "23,600.00", "", "", "", ""}));
    EXPECT_EQ(p.rows[4].cells[2], "86,960.00");
    // The projection reads the supplier as a payable without moving it out of Sundry Debtors in
    // the stored books.
    EXPECT_EQ(f.books.ledger_by_id(f.supplier)->grp, f.group("Sundry Debtors"));

    // A period that starts after the working date starts on its own first day; the bills due
    // before it are overdue by then and fall in its first month.
    t = build_report(f.books, f.query("cfproj", 0, 20270201, 20270331));
    EXPECT_EQ(t.subtitle, "Sharma Traders  from 1-Feb-27");
    EXPECT_EQ(t.parts[0].rows[0].cells[1], "90,500.00");
    EXPECT_EQ(t.parts[0].rows[1].cells[1], "20,060.00");
    EXPECT_EQ(t.parts[0].rows[3].cells[1], "23,600.00");
    EXPECT_EQ(t.parts[0].rows[4].cells[1], "86,960.00");
}

// The dashboard's receivables and payables are the Balance Sheet's debtors and creditors: a
// supplier filed among the debtors is a creditor, while a party of a sub-group stays in it.
TEST(Dashboard, ReceivablesAndPayablesAreTheBalanceSheets) {
    MixedParties f;
    // A sub-group under Sundry Debtors whose party holds a 1,000.00 advance, a credit balance.
    Group retail;
    retail.name = "Retail Debtors";
    retail.parent = f.group("Sundry Debtors");
    retail.nature = 'A';
    f.books.save_group(retail);
    const int64_t advance = f.ledger("Shah Advance", "Retail Debtors");
    f.save(f.voucher("Receipt", 20261120, {f.entry(f.cash, 100000), f.entry(advance, -100000)}));
    const DashFigures d = dashboard_figures(f.books, 20260401, 20261127);
    // The advance is netted against the debtors rather than counted as a payable, so receivables
    // drop by 100000 and payables stay at 2360000.
    EXPECT_EQ(d.receivables, 944000 + 1062000 - 100000);
    EXPECT_EQ(d.payables, 2360000);
    EXPECT_EQ(f.books.ledger_by_id(f.supplier)->grp, f.group("Sundry Debtors"));
}

TEST(FundsFlow, MonthByMonthWorkingCapital) {
    Shop f;
    const int64_t supplier = f.ledger("Gupta", "Sundry Creditors");
    const int64_t debtor = f.ledger("Arora", "Sundry Debtors");
    const int64_t purchase = f.books.ledger_by_name("Purchase")->id;
    const int64_t tea = f.item("Tea");
    // 60 units for 600.00 raise both stock and the creditor by 600.00, so working capital does not
    // move.
    LedgerEntry bought = f.entry(purchase, 60000);
    bought.inv = {f.line(tea, 60, 10, 60000)};
    f.save(f.voucher("Purchase", 20260412, {bought, f.entry(supplier, -60000)}));  // stock up, creditor up
    LedgerEntry sold = f.entry(f.sales, -100000);
    sold.inv = {f.line(tea, 40, 25, 100000)};
    // Selling 40 of the units costs 400.00 of stock against 1,000.00 of debtors: working capital
    // rises by 600.00 in April.
    f.save(f.voucher("Sales", 20260420, {f.entry(debtor, 100000), sold}));  // +1,000.00 - 400.00 of stock
    // The May receipt swaps debtors for bank, so May and June show no flow and their cells are
    // blank.
    f.save(f.voucher("Receipt", 20260505, {f.entry(f.bank, 50000), f.entry(debtor, -50000)}));
    const RTable t = f.build(f.query("fundsflow", 20260410, 20260620));
    const RPart& p = t.parts[0];
    EXPECT_EQ(p.heads, (Texts{"Month", "Opening WC", "Closing WC", "Funds Flow"}));
    EXPECT_EQ(column(p, 0), (Texts{"Apr-26", "May-26", "Jun-26"}));
    EXPECT_EQ(column(p, 1), (Texts{"0.00", "600.00", "600.00"}));
    EXPECT_EQ(column(p, 2), (Texts{"600.00", "600.00", "600.00"}));
    EXPECT_EQ(column(p, 3), (Texts{"600.00", "", ""}));
    // On 15 April only the purchase has been made, and it nets to zero.
    EXPECT_EQ(working_capital_at(f.books, 20260415), 0);
    // A period whose start is after its end gives no months.
    EXPECT_TRUE(f.build(f.query("fundsflow", 20260620, 20260410)).parts[0].rows.empty());
}

TEST(RatioAnalysis, GroupsAndRatios) {
    Shop f;
    const int64_t debtor = f.ledger("Arora", "Sundry Debtors");
    const int64_t lender = f.ledger("Creditor One", "Sundry Creditors");
    // Current assets of 500.00 (cash overdrawn by 500.00, debtors 1,000.00, no stock) against
    // liabilities of 1,000.00; sales of 3,100.00 over 30 days with debtors of 1,000.00.
    f.save(f.voucher("Sales", 20260405, {f.entry(debtor, 100000), f.entry(f.sales, -100000)}));
    // Cash takes 2,100.00 in and pays 2,600.00 out, ending 500.00 overdrawn; the journal adds
    // 1,000.00 of rent owed to a creditor.
    f.save(f.voucher("Sales", 20260406, {f.entry(f.cash, 210000), f.entry(f.sales, -210000)}));
    f.save(f.voucher("Payment", 20260407, {f.entry(f.rent, 260000), f.entry(f.cash, -260000)}));
    f.save(f.voucher("Journal", 20260408, {f.entry(f.rent, 100000), f.entry(lender, -100000)}));
    const RTable t = f.build(f.query("ratio"));
    const RPart& g = t.parts[0];
    EXPECT_EQ(column(g, 0), (Texts{"Working Capital", "Cash-in-Hand", "Bank Accounts", "Sundry Debtors",
                                   "Sundry Creditors", "Sales Accounts", "Purchase Accounts", "Stock-in-Hand",
                                   "Nett Profit"}));
    // Nett profit = sales 3,100.00 - rent 3,600.00 = (-)500.00; working capital = cash -500.00 +
    // debtors 1,000.00 - creditors 1,000.00 = (-)500.00.
    EXPECT_EQ(column(g, 1), (Texts{"(-)500.00", "(-)500.00", "0.00", "1,000.00", "1,000.00", "3,100.00", "0.00", "0.00",
                                   "(-)500.00"}));
    const RPart& r = t.parts[1];
    // A loss larger than the (empty) capital makes equity negative and its ratios too.
    EXPECT_EQ(column(r, 1), (Texts{"0.50 : 1", "0.50 : 1", "-2.00 : 1", "100.00 %", "-16.13 %", "116.13 %", "10 days",
                                   "100.00 %", "-"}));
    // Sales 0: "-" for the percentages, "0 days" for the turnover.
    const RTable later = f.build(f.query("ratio", 20260501, 20260531));
    EXPECT_EQ(column(later.parts[1], 1)[3], "-");
    EXPECT_EQ(column(later.parts[1], 1)[6], "0 days");
    Balances none;
    // A group name that does not exist closes at zero rather than failing.
    EXPECT_EQ(group_closing(f.books, none, "No Such Group"), 0);
}

TEST(Dashboard, ComparisonPeriodsAndRows) {
    const struct {
        int32_t from, to, before_from, before_to;
    } periods[] = {
        {20260401, 20260630, 20260101, 20260331},  // whole months
        {20260410, 20260419, 20260331, 20260409},  // days
        {20260101, 20261231, 20250101, 20251231},
    };
    // A span of whole months is compared with the same number of months just before it; a span of
    // days, such as the 10 days from 10 to 19 April, is compared with the 10 days ending the day
    // before.
    for (const auto& p : periods)
        EXPECT_EQ(period_before(p.from, p.to), (std::pair<int32_t, int32_t>{p.before_from, p.before_to})) << p.from;

    RPart part;
    // The change is now - before, and the percent is that change over before, to one decimal:
    // 11,00,000 - 10,00,000 = +10.0%. In the colour string each character marks one cell, with g
    // for a rise and r for a fall on the last two cells. With before at zero the percent reads
    // "new". With both at zero the percent cell is blank and no cell is coloured.
    dash_row(part, "Sales", 11000000, 10000000, "k", true);
    dash_row(part, "Sales", 9000000, 10000000, "", true);
    dash_row(part, "Sales", 500000, 0, "", true);
    // With the last argument false, the figures are printed as plain counts: 12 against 15 is -3
    // and -20.0%.
    dash_row(part, "Sales invoices", 12, 15, "", false);
    dash_row(part, "Same", 0, 0, "", true);
    EXPECT_EQ(part.rows[0].cells, (Texts{"Sales", "1,10,000.00", "1,00,000.00", "+10,000.00", "+10.0%"}));
    EXPECT_EQ(part.rows[0].colours, "   gg");
    EXPECT_EQ(part.rows[1].cells, (Texts{"Sales", "90,000.00", "1,00,000.00", "(-)10,000.00", "-10.0%"}));
    EXPECT_EQ(part.rows[1].colours, "   rr");
    EXPECT_EQ(part.rows[2].cells[4], "new");
    EXPECT_EQ(part.rows[3].cells, (Texts{"Sales invoices", "12", "15", "-3", "-20.0%"}));
    EXPECT_EQ(part.rows[3].colours, "   rr");
    EXPECT_EQ(part.rows[4].cells, (Texts{"Same", "0.00", "0.00", "0.00", ""}));
    EXPECT_EQ(part.rows[4].colours, "     ");
}

TEST(Dashboard, FiguresAndTheTopFive) {
    Shop f;
    const int64_t bank_charges = f.ledger("BANK-CHARGES", "Indirect Expenses");
    std::vector<int64_t> parties;
    for (int i = 0; i < 6; ++i) parties.push_back(f.ledger("Party " + std::to_string(i), "Sundry Debtors"));
    const int64_t rice = f.item("Rice", "Kg");
    // Sales of 2,00,000.00: Party 5 worth 50,000.00 (25.00%), the rest smaller.
    const int64_t values[] = {1000000, 2000000, 3000000, 4000000, 5000000, 5000000};
    for (int i = 0; i < 6; ++i) {
        LedgerEntry goods = f.entry(f.sales, -values[i]);
        // Only the last sale carries a stock line, so Rice is the sole item and its 50,000.00 is
        // 25% of sales.
        if (i == 5) goods.inv = {f.line(rice, 100, 500, values[i])};
        Voucher v = f.voucher("Sales", 20260405 + i, {f.entry(parties[static_cast<size_t>(i)], values[i]), goods});
        v.party = parties[static_cast<size_t>(i)];
        f.save(v);
    }
    f.save(f.voucher("Payment", 20260420, {f.entry(bank_charges, 5000), f.entry(f.bank, -5000)}));
    const RTable t = f.build(f.query("dashboard", 20260401, 20260430));
    EXPECT_EQ(t.subtitle, "Sharma Traders   1-Apr-26 to 30-Apr-26   against   1-Mar-26 to 31-Mar-26");
    const RPart& p = t.parts[0];
    EXPECT_EQ(p.heads, (Texts{"Figure", "This Period", "Period Before", "Change", "Change %"}));
    auto row = [&](const std::string& label) -> const RLine& {
        for (const RLine& l : p.rows)
            if (l.cells[0] == label) return l;
        static const RLine none({"<none>"});
        return none;
    };
    EXPECT_EQ(row("Sales").cells, (Texts{"Sales", "2,00,000.00", "0.00", "+2,00,000.00", "new"}));
    EXPECT_EQ(row("Sales").key, "register~Sales");
    EXPECT_EQ(row("Sales invoices").cells, (Texts{"Sales invoices", "6", "0", "+6", "new"}));
    // 2,00,000.00 over 6 invoices = 33,333.33.
    EXPECT_EQ(row("Average sale").cells[1], "33,333.33");
    // With no purchases the gross profit is all of sales. The period before has no sales and shows
    // 0.00%, with the change cells blank.
    EXPECT_EQ(row("Gross Profit % of sales").cells, (Texts{"Gross Profit % of sales", "100.00%", "0.00%", "", ""}));
    EXPECT_EQ(row("Receivables (Sundry Debtors)").cells[1], "2,00,000.00");
    // The 50.00 of bank charges was paid from a bank account that held nothing, leaving it 50.00
    // overdrawn.
    EXPECT_EQ(row("Bank").cells[1], "(-)50.00");
    EXPECT_EQ(row("Bank charges").cells[1], "50.00");
    EXPECT_TRUE(row("TOP CUSTOMERS (sales value, share)").rule);
    size_t top = 0;
    while (p.rows[top].cells[0] != "TOP CUSTOMERS (sales value, share)") ++top;
    EXPECT_EQ(p.rows[top + 1].cells, (Texts{"  Party 4", "50,000.00", "", "", "25.00%"}));
    EXPECT_EQ(p.rows[top + 5].cells[0], "  Party 1");  // Party 0 is sixth and left out
    EXPECT_EQ(p.rows[top + 6].cells[0], "TOP ITEMS (taxable value, quantity, share)");
    EXPECT_EQ(p.rows[top + 7].cells, (Texts{"  Rice", "50,000.00", "100 Kg", "", "25.00%"}));
    EXPECT_EQ(p.rows[top + 7].key, "item:" + std::to_string(rice));
    // The report ends right after the one item line.
    EXPECT_EQ(p.rows.size(), top + 8);

    // No sales, no bank charges: neither top list nor the bank charges line.
    CompanyFixture empty;
    RQuery q = f.query("dashboard");
    const RTable e = build_report(empty.books, q);
    for (const RLine& l : e.parts[0].rows) {
        EXPECT_NE(l.cells[0], "Bank charges");
        EXPECT_EQ(l.cells[0].find("TOP "), std::string::npos);
    }
}


// The activity and the top lists, read for the whole period at once or voucher by voucher for a
// short one, equal the plain recompute from the register rows and the loaded vouchers.
TEST(Dashboard, ActivityAndTopListsEqualTheRegisterAndTheVouchers) {
    Shop f;
    std::vector<int64_t> parties;
    for (int i = 0; i < 7; ++i) parties.push_back(f.ledger("Party " + std::to_string(i), "Sundry Debtors"));
    const int64_t rice = f.item("Rice", "Kg"), oil = f.item("Oil", "Ltr");
    // A fixed seed makes the same 160 vouchers on every run, dated over the 61 days from 1 April
    // to 31 May.
    std::mt19937_64 rng(20260401);
    auto pick = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    const char* types[] = {"Sales", "Purchase", "Receipt", "Payment", "Journal"};
    for (int n = 0; n < 160; ++n) {
        const std::string type = types[pick(0, 4)];
        const int32_t date = add_days(20260401, static_cast<int32_t>(pick(0, 60)));
        const int64_t party = parties[static_cast<size_t>(pick(0, 6))];
        const int64_t amount = pick(1, 900) * 100;
        // Sales and Payment debit the party (or rent), while Purchase and Receipt credit it.
        const int64_t sign = type == "Sales" || type == "Payment" ? 1 : -1;
        Voucher v;
        if (type == "Sales" || type == "Purchase") {
            LedgerEntry goods = f.entry(f.sales, -sign * amount);
            // Three in four trade vouchers carry two stock lines, amount / 2 and the remainder, so
            // their total is always the amount.
            if (pick(0, 3) != 0)
                goods.inv = {f.line(pick(0, 1) ? rice : oil, static_cast<double>(pick(1, 9)) / 4, 1, amount / 2),
                             f.line(rice, 1.5, 1, amount - amount / 2)};
            v = f.voucher(type, date, {f.entry(party, sign * amount), goods});
        } else {
            // Two party lines, one, or none; a party set or not.
            std::vector<LedgerEntry> lines{f.entry(f.cash, -sign * amount)};
            // Shape 0 splits the party's amount over two lines, shape 1 uses one party line, and
            // shape 2 posts against rent with no party line.
            const int64_t shape = pick(0, 2);
            if (shape == 0) {
                lines.push_back(f.entry(party, sign * (amount - 100)));
                lines.push_back(f.entry(party, sign * 100));
            } else {
                lines.push_back(f.entry(shape == 1 ? party : f.rent, sign * amount));
            }
            v = f.voucher(type, date, lines);
        }
        if (pick(0, 1)) v.party = party;
        v.optional = pick(0, 14) == 0;
        v.postdated = pick(0, 9) == 0;
        const int64_t id = f.save(v);
        // About one voucher in 15 is cancelled after saving, so the register still lists it.
        if (pick(0, 14) == 0) f.books.cancel_voucher(id);
    }

    // Optional and cancelled rows are skipped, while postdated ones are counted. Receipts and
    // payments add the larger of the debit and credit columns.
    auto expected_activity = [&](int32_t from, int32_t to) {
        DashFigures d;
        for (const RegisterRow& r : f.books.voucher_register(from, to, "", 0, 0, false)) {
            if (r.optional || r.cancelled) continue;
            const int64_t larger = std::max(r.debit, r.credit);
            if (r.base == "Sales") ++d.sales_count;
            if (r.base == "Purchase") ++d.purchase_count;
            if (r.base == "Receipt") ++d.receipt_count, d.receipts += larger;
            if (r.base == "Payment") ++d.payment_count, d.payments += larger;
        }
        return d;
    };
    // Whole months come from the kept month figures, the days of a cut month from the vouchers
    // (the tables read through, or single days looked up voucher by voucher).
    int lists = 0;
    // One month, two whole months, ranges cutting into months, and single days, so both the month
    // figures and the per-voucher path are checked.
    for (const auto& [from, to] : {std::pair{20260401, 20260430}, {20260401, 20260531}, {20260415, 20260520},
                                   {20260401, 20260510}, {20260420, 20260531}, {20260403, 20260403}, {20260405, 20260405},
                                   {20260408, 20260408}, {20260411, 20260411}, {20260417, 20260417},
                                   {20260420, 20260420}, {20260426, 20260426}}) {
        const DashFigures got = dashboard_figures(f.books, from, to), want = expected_activity(from, to);
        const std::string at = std::to_string(from) + "-" + std::to_string(to);
        EXPECT_EQ(got.sales_count, want.sales_count) << at;
        EXPECT_EQ(got.purchase_count, want.purchase_count) << at;
        EXPECT_EQ(got.receipt_count, want.receipt_count) << at;
        EXPECT_EQ(got.payment_count, want.payment_count) << at;
        EXPECT_EQ(got.receipts, want.receipts) << at;
        EXPECT_EQ(got.payments, want.payments) << at;

        // Top lists: each sale is worth its stock lines, or its party's (last) entry.
        std::map<int64_t, int64_t> customers, items;
        std::map<int64_t, double> quantities;
        for (const RegisterRow& r : f.books.voucher_register(from, to, "Sales", 0, 0, false)) {
            if (r.optional || r.cancelled) continue;
            const Voucher v = f.books.load_voucher(r.id);
            int64_t value = 0, party_entry = 0;
            for (const LedgerEntry& e : v.entries) {
                // A later party line overwrites an earlier one, so the last one counts; it is used
                // only when the sale has no stock lines.
                if (e.ledger == v.party) party_entry = e.amount;
                for (const InvLine& l : e.inv) {
                    items[l.item] += l.amount;
                    quantities[l.item] += l.qty;
                    value += l.amount;
                }
            }
            customers[v.party] += value != 0 ? value : party_entry;
        }
        auto top_five = [](const std::map<int64_t, int64_t>& values) {
            std::vector<std::pair<int64_t, int64_t>> list(values.begin(), values.end());
            // The map iterates by ascending id, and stable_sort keeps that order among equal
            // values, so ties list the lower id first.
            std::stable_sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.second > b.second; });
            list.resize(std::min<size_t>(list.size(), 5));
            return list;
        };
        const RTable t = f.build(f.query("dashboard", from, to));
        const std::vector<RLine>& rows = t.parts[0].rows;
        size_t at_row = 0;
        while (at_row < rows.size() && rows[at_row].cells[0] != "TOP CUSTOMERS (sales value, share)") ++at_row;
        // With no sales in the range, the top-customers heading must be absent.
        if (customers.empty()) {
            EXPECT_EQ(at_row, rows.size()) << at;
            continue;
        }
        ASSERT_LT(at_row, rows.size()) << at;
        ++lists;
        for (const auto& [party, value] : top_five(customers)) {
            ++at_row;
            EXPECT_EQ(rows[at_row].key, "ledger:" + std::to_string(party)) << at;
            EXPECT_EQ(rows[at_row].cells[1], money_text(value)) << at;
        }
        // The items heading follows straight after at most five customer rows.
        EXPECT_EQ(rows[++at_row].cells[0], "TOP ITEMS (taxable value, quantity, share)") << at;
        for (const auto& [item, value] : top_five(items)) {
            ++at_row;
            EXPECT_EQ(rows[at_row].key, "item:" + std::to_string(item)) << at;
            EXPECT_EQ(rows[at_row].cells[1], money_text(value)) << at;
            EXPECT_EQ(rows[at_row].cells[2], qty_text(quantities[item], f.books.item_unit_symbol(item))) << at;
        }
    }
    // Only ranges that had sales reach the increment.
    EXPECT_GE(lists, 3);  // the month and at least two of the days had sales
}

}  // namespace

// The Dashboard and Ratio Analysis show the same percentages: 1,000 of 18,000 is 5.56 %, and a
// loss rounds the same way, not toward zero.
TEST(Dashboard, PercentagesAgreeWithRatioAnalysis) {
    Shop f;
    const int64_t buys = f.ledger("Purchases", "Purchase Accounts");
    f.save(f.voucher("Sales", 20260405, {f.entry(f.cash, 1800000), f.entry(f.sales, -1800000)}));
    f.save(f.voucher("Payment", 20260406, {f.entry(buys, 100000), f.entry(f.cash, -100000)}));
    // April: gross (18,000 - 1,000) / 18,000 = 94.44% and nett (17,000 - 16,000) / 18,000 = 5.56%.
    f.save(f.voucher("Payment", 20260407, {f.entry(f.rent, 1600000), f.entry(f.cash, -1600000)}));
    f.save(f.voucher("Sales", 20260505, {f.entry(f.cash, 1800000), f.entry(f.sales, -1800000)}));
    // May: no purchases gives 100.00%, and -1,000 / 18,000 = -5.5556 rounds away from zero to
    // -5.56, not -5.55.
    f.save(f.voucher("Payment", 20260507, {f.entry(f.rent, 1900000), f.entry(f.cash, -1900000)}));
    const struct {
        int32_t from, to;
        const char* gross;
        const char* nett;
    } months[] = {{20260401, 20260430, "94.44", "5.56"}, {20260501, 20260531, "100.00", "-5.56"}};
    for (const auto& m : months) {
        const RTable dash = f.build(f.query("dashboard", m.from, m.to));
        auto dash_cell = [&](const std::string& label) {
            for (const RLine& l : dash.parts[0].rows)
                if (l.cells[0] == label) return l.cells[1];
            return std::string("<none>");
        };
        const RTable ratio = f.build(f.query("ratio", m.from, m.to));
        auto ratio_cell = [&](const std::string& label) {
            for (const RLine& l : ratio.parts[1].rows)
                if (l.cells[0] == label) return l.cells[1];
            return std::string("<none>");
        };
        // The dashboard puts "%" right after the figure, and Ratio Analysis puts a space before
        // it.
        EXPECT_EQ(dash_cell("Gross Profit % of sales"), std::string(m.gross) + "%") << m.from;
        EXPECT_EQ(dash_cell("Net Profit % of sales"), std::string(m.nett) + "%") << m.from;
        EXPECT_EQ(ratio_cell("Gross Profit %"), std::string(m.gross) + " %") << m.from;
        EXPECT_EQ(ratio_cell("Nett Profit %"), std::string(m.nett) + " %") << m.from;
    }
}

}  // namespace cash_funds_ratios_test
