/*
 * Checks the cost centre summary and breakup, the pay sheet and pay slip, and the budget variance
 * and budget list reports against small fixture companies whose vouchers are saved in each
 * fixture's constructor. Each test builds a fresh fixture and asks for a report, either through
 * build_report with a catalogue key or by calling the report function directly. It then compares
 * titles, subtitles, column texts, row keys and totals. Amounts are kept in hundredths, so 30000
 * prints as 300.00, and dates are yyyymmdd integers. BudgetBooks extends CostBooks, so the budget
 * figures include the cost and payroll vouchers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reports/budget_report.h"
#include "reports/cost_centre_summary.h"
#include "reports/pay_sheet.h"
#include "reports/report_catalogue.h"
#include "tests/support/company_fixture.h"
#include "tests/support/mixed_parties.h"
#include "tests/support/report_columns.h"

namespace cost_pay_budget_test {

namespace {

using Texts = std::vector<std::string>;

// Two cost centres, two employees, pay heads Basic (earning) and PF (deduction) and a salary
// payable ledger; the optional voucher never counts.
struct CostBooks : CompanyFixture {
    // Member initialisers run in declaration order, so rent gets a smaller id than power, and shop
    // a smaller one than idle; the breakup test relies on this.
    int64_t cash = books.ledger_by_name("Cash")->id;
    int64_t rent = ledger("Rent", "Indirect Expenses");
    int64_t power = ledger("Power", "Indirect Expenses");
    int64_t shop = cost_centre("Shop");
    int64_t idle = cost_centre("Idle");
    int64_t asha = employee("Asha");
    int64_t binu = employee("Binu");
    int64_t basic = payhead("Basic", "Earnings for Employees", "Indirect Expenses");
    int64_t pf = payhead("PF", "Employees' Statutory Deductions", "Current Liabilities");
    int64_t payable = ledger("Salary Payable", "Current Liabilities");

    // Employees are cost centres with the employee flag set, which is why the summary lists them
    // beside Shop.
    int64_t employee(const std::string& name) {
        CostCentre c;
        c.name = name;
        c.employee = true;
        return books.save_cost_centre(c);
    }
    // A pay head is an ordinary ledger; its payhead_type text decides whether the pay sheet treats
    // it as an earning or a deduction.
    int64_t payhead(const std::string& name, const std::string& type, const std::string& grp) {
        Ledger l;
        l.name = name;
        l.grp = group(grp);
        l.payhead_type = type;
        return books.save_ledger(l);
    }
    // Positive amounts are debits and negative ones credits; each allocation in ccs carries the
    // same sign as its entry.
    static LedgerEntry split(int64_t ledger, int64_t amount, std::vector<CcAlloc> ccs) {
        LedgerEntry e = entry(ledger, amount);
        e.ccs = std::move(ccs);
        return e;
    }
    static CcAlloc cc(int64_t centre, int64_t amount) {
        CcAlloc a;
        a.cc = centre;
        a.amount = amount;
        return a;
    }
    int64_t save(Voucher v) { return books.save_voucher(v); }
    // Shop's figures come to 400.00 debit, from power 100.00 and rent 300.00, and 100.00 credit
    // from the journal; the optional 99.00 is excluded.
    CostBooks() {
        // Power before rent in id order; shop gets rent 300, power 100 both ways (nets to nil).
        save(voucher("Payment", 20260403, {split(power, 10000, {cc(shop, 10000)}), entry(cash, -10000)}));
        save(voucher("Journal", 20260404, {split(power, -10000, {cc(shop, -10000)}), entry(cash, 10000)}));
        save(voucher("Payment", 20260405, {split(rent, 30000, {cc(shop, 30000)}), entry(cash, -30000)}));
        Voucher opt = voucher("Payment", 20260406, {split(rent, 9900, {cc(shop, 9900)}), entry(cash, -9900)});
        opt.optional = true;
        save(opt);
        // Payroll: Asha 20,000 basic less 1,800 PF; Binu 15,000 basic only.
        save(voucher("Payroll", 20260430,
                     {split(basic, 3500000, {cc(asha, 2000000), cc(binu, 1500000)}),
                      split(pf, -180000, {cc(asha, -180000)}), entry(payable, -3320000)}));
    }
    // Every query covers April 2026; id 0 means no particular centre, employee or budget.
    RQuery query(const std::string& key, int64_t id = 0) {
        RQuery q;
        q.key = key;
        q.id = id;
        q.from = 20260401;
        q.to = 20260430;
        return q;
    }
};

TEST(CostCentreSummary, CentresEmployeesAndEmptyOnes) {
    CostBooks f;
    RQuery q = f.query("ccsum");
    RTable t = build_report(f.books, q);
    EXPECT_EQ(t.title, "Cost Centre Summary");
    EXPECT_EQ(t.subtitle, "Sharma Traders  1-Apr-26 to 30-Apr-26");
    const RPart& p = t.parts[0];
    // The cost centres as the books keep them, by name.
    EXPECT_EQ(column(p, 0), (Texts{"Asha  (Employee)", "Binu  (Employee)", "Shop"}));
    // Grand totals follow from these rows: debits 20,000 + 15,000 + 400 = 35,400, and credits
    // 1,800 + 100 = 1,900, leaving 33,500 Dr.
    EXPECT_EQ(column(p, 1), (Texts{"20,000.00", "15,000.00", "400.00"}));
    EXPECT_EQ(column(p, 2), (Texts{"1,800.00", "", "100.00"}));
    EXPECT_EQ(column(p, 3), (Texts{"18,200.00 Dr", "15,000.00 Dr", "300.00 Dr"}));
    // Row keys name the drill-down target as kind and id.
    EXPECT_EQ(p.rows[2].key, "cc:" + std::to_string(f.shop));
    EXPECT_EQ(p.total.cells, (Texts{"Grand Total", "35,400.00", "1,900.00", "33,500.00 Dr"}));

    // Detailed mode also lists centres without postings; Idle sorts between Binu and Shop, so it
    // lands at row 2 with empty figures.
    q.detailed = true;
    t = build_report(f.books, q);
    ASSERT_EQ(t.parts[0].rows.size(), 4u);
    EXPECT_EQ(t.parts[0].rows[2].cells, (Texts{"Idle", "", "", ""}));
}

TEST(CostCentreSummary, BreakupByLedgerIdAndNilNet) {
    CostBooks f;
    RTable t = build_report(f.books, f.query("cc", f.shop));
    EXPECT_EQ(t.title, "Cost Centre Breakup");
    EXPECT_EQ(t.subtitle, "Shop  1-Apr-26 to 30-Apr-26");
    // Rent was made before Power, so it comes first whatever the names.
    EXPECT_EQ(column(t.parts[0], 0), (Texts{"Rent", "Power"}));
    // Power's 100.00 debit and 100.00 credit cancel out, so its net cell is empty rather than
    // 0.00.
    EXPECT_EQ(t.parts[0].rows[1].cells, (Texts{"Power", "100.00", "100.00", ""}));
    EXPECT_EQ(t.parts[0].rows[0].key, "ledger:" + std::to_string(f.rent));

    // An unknown centre id yields an empty name, hence the leading double space in the subtitle,
    // and no rows.
    t = cost_centre_summary(f.books, f.query("cc", 9999));
    EXPECT_EQ(t.subtitle, "  1-Apr-26 to 30-Apr-26");
    EXPECT_TRUE(t.parts[0].rows.empty());
}

TEST(PaySheet, GridOfEmployeesAndPayHeads) {
    CostBooks f;
    const RTable t = build_report(f.books, f.query("paysheet"));
    EXPECT_EQ(t.title, "Pay Sheet");
    EXPECT_EQ(t.subtitle, "For all employees  1-Apr-26 to 30-Apr-26");
    const RPart& p = t.parts[0];
    // One column per pay head sits between Employee and the three totals; Salary Payable is not a
    // pay head and gets none.
    EXPECT_EQ(p.heads, (Texts{"Employee", "Basic", "PF", "Total Earnings", "Total Deductions", "Net Amount"}));
    EXPECT_EQ(p.align, "lrrrrr");
    ASSERT_EQ(p.rows.size(), 2u);
    EXPECT_EQ(p.rows[0].cells, (Texts{"Asha", "20,000.00", "1,800.00", "20,000.00", "1,800.00", "18,200.00"}));
    // Binu has no PF posting, so both deduction cells stay empty and net equals earnings.
    EXPECT_EQ(p.rows[1].cells, (Texts{"Binu", "15,000.00", "", "15,000.00", "", "15,000.00"}));
    EXPECT_EQ(p.rows[1].key, "payslip:" + std::to_string(f.binu));
    EXPECT_EQ(p.total.cells, (Texts{"Grand Total", "35,000.00", "1,800.00", "35,000.00", "1,800.00", "33,200.00"}));
}

TEST(PaySheet, SlipAndEmptyPeriod) {
    CostBooks f;
    RTable t = build_report(f.books, f.query("payslip", f.asha));
    EXPECT_EQ(t.title, "Pay Slip");
    EXPECT_EQ(t.subtitle, "Asha  1-Apr-26 to 30-Apr-26");
    // The slip has one part for earnings and one for deductions; the net pay goes into notes.
    ASSERT_EQ(t.parts.size(), 2u);
    EXPECT_EQ(t.parts[0].heads, (Texts{"Earnings", ""}));
    EXPECT_EQ(t.parts[0].rows[0].cells, (Texts{"Basic", "20,000.00"}));
    EXPECT_EQ(t.parts[0].total.cells, (Texts{"Total Earnings", "20,000.00"}));
    EXPECT_EQ(t.parts[1].rows[0].cells, (Texts{"PF", "1,800.00"}));
    EXPECT_EQ(t.parts[1].total.cells, (Texts{"Total Deductions", "1,800.00"}));
    EXPECT_EQ(t.notes, (Texts{"Net Pay: 18,200.00"}));

    RQuery may = f.query("paysheet");
    may.from = 20260501;
    may.to = 20260531;
    t = pay_sheet(f.books, may);
    // May has no payroll postings, so no pay head columns appear, only the fixed totals.
    EXPECT_EQ(t.parts[0].heads, (Texts{"Employee", "Total Earnings", "Total Deductions", "Net Amount"}));
    EXPECT_TRUE(t.parts[0].rows.empty());
    EXPECT_EQ(t.parts[0].total.cells, (Texts{"Grand Total", "", "", ""}));
    may.id = f.asha;
    t = pay_sheet(f.books, may);
    EXPECT_TRUE(t.parts[0].rows.empty());
    EXPECT_TRUE(t.parts[1].rows.empty());
    // Unlike the sheet's empty cells, the slip's net pay prints 0.00 when nothing was paid.
    EXPECT_EQ(t.notes, (Texts{"Net Pay: 0.00"}));
}

// A year's budget: rent 12,00,000.00 of net transactions, sales on closing balance, a group
// line, a zero budget and a line for a ledger since deleted.
struct BudgetBooks : CostBooks {
    int64_t sales = books.ledger_by_name("Sales")->id;
    int64_t budget = 0;
    BudgetBooks() {
        save(voucher("Sales", 20260410, {entry(cash, 50000000), entry(sales, -50000000)}));
        // The budget is written straight to the database with a fixed id of 7, and the next line
        // records that id for queries.
        sql_check(books.db.handle, "INSERT INTO budgets(id,name,from_d,to_d) VALUES(7,'Plan 26',20260401,20270331)");
        budget = 7;
        const std::string lines =
            "INSERT INTO budget_lines(budget,kind,ref,btype,amount) VALUES"
            "(7,'ledger'," + std::to_string(rent) + ",'On Nett Transactions',120000000),"
            "(7,'ledger'," + std::to_string(sales) + ",'On Closing Balance',40000000),"
            "(7,'group'," + std::to_string(group("Indirect Expenses")) + ",'On Closing Balance',0),"
            "(7,'ledger',99999,'On Nett Transactions',1000)";
        sql_check(books.db.handle, lines.c_str());
    }
};

TEST(Budgets, VarianceProratedClosingAndIncome) {
    BudgetBooks f;
    RTable t = build_report(f.books, f.query("budget", f.budget));
    EXPECT_EQ(t.title, "Budget Variance");
    EXPECT_EQ(t.subtitle, "Plan 26   1-Apr-26 to 30-Apr-26");
    const RPart& p = t.parts[0];
    EXPECT_FALSE(p.has_total);
    // The line for the deleted ledger 99999 has no name to show.
    EXPECT_EQ(column(p, 0), (Texts{"Rent", "Sales", "Indirect Expenses", ""}));
    EXPECT_EQ(column(p, 1), (Texts{"Nett Trans.", "Closing", "Closing", "Nett Trans."}));
    // Net lines are prorated by days. Rent: 12,00,000.00 × 30/365 = 98,630.14. The deleted ledger:
    // 10.00 × 30/365 = 0.82. Closing lines keep their full amount, and a zero budget shows empty.
    EXPECT_EQ(column(p, 2), (Texts{"98,630.14", "4,00,000.00", "", "0.82"}));
    // The group's actual figure is rent 300 plus Basic 35,000 = 35,300.00; power nets to nil.
    EXPECT_EQ(column(p, 3), (Texts{"300.00", "5,00,000.00", "35,300.00", ""}));
    // Variance is actual minus budget, and negatives print with a (-) prefix: 300.00 − 98,630.14 =
    // (-)98,330.14.
    EXPECT_EQ(column(p, 4), (Texts{"(-)98,330.14", "1,00,000.00", "35,300.00", "(-)0.82"}));
    // The percentage is actual over budget: 300/98,630.14 ≈ 0.30%, and 5,00,000/4,00,000 =
    // 125.00%; a zero or absent budget prints "-".
    EXPECT_EQ(column(p, 5), (Texts{"0.30%", "125.00%", "-", "0.00%"}));
    EXPECT_EQ(p.rows[2].key, "group:" + std::to_string(f.group("Indirect Expenses")));

    // Outside the budget's year the net lines have no budget.
    RQuery later = f.query("budget", f.budget);
    later.from = 20270401;
    later.to = 20270430;
    t = budget_variance(f.books, later);
    // With no days of April 2027 inside the budget, the rent line's budget is empty and its
    // percentage "-".
    EXPECT_EQ(t.parts[0].rows[0].cells[2], "");
    EXPECT_EQ(t.parts[0].rows[0].cells[5], "-");

    t = budget_variance(f.books, f.query("budget", 12345));
    EXPECT_EQ(t.subtitle, "Budget not found");
    EXPECT_TRUE(t.parts.empty());
}

TEST(Budgets, ListOrHint) {
    BudgetBooks f;
    RTable t = build_report(f.books, f.query("budgets"));
    EXPECT_EQ(t.title, "List of Budgets");
    EXPECT_EQ(t.parts[0].rows[0].cells, (Texts{"Plan 26", "1-Apr-26", "31-Mar-27"}));
    EXPECT_EQ(t.parts[0].rows[0].key, "budget:7");
    CompanyFixture none;
    t = budget_list(none.books);
    // With no budgets the list shows a single hint row with an empty key, so it opens nothing.
    EXPECT_EQ(t.parts[0].rows[0].cells, (Texts{"No budgets. Create one: Alt+G > Create Master > Budget", "", ""}));
    EXPECT_EQ(t.parts[0].rows[0].key, "");
}

// A supplier filed among the debtors counts among the creditors, as the Balance Sheet shows it,
// and the groups above them follow.
TEST(Budgets, PartiesCountOnTheSideOfTheirBalance) {
    MixedParties f;
    sql_check(f.books.db.handle, "INSERT INTO budgets(id,name,from_d,to_d) VALUES(8,'Parties',20260401,20270331)");
    const std::string lines = "INSERT INTO budget_lines(budget,kind,ref,btype,amount) VALUES"
                              "(8,'group'," + std::to_string(f.group("Sundry Debtors")) + ",'On Closing Balance',1500000),"
                              "(8,'group'," + std::to_string(f.group("Sundry Creditors")) + ",'On Closing Balance',2000000),"
                              "(8,'group'," + std::to_string(f.group("Current Liabilities")) + ",'On Closing Balance',0)";
    sql_check(f.books.db.handle, lines.c_str());
    const RTable t = build_report(f.books, f.query("budget", 8));
    const RPart& p = t.parts[0];
    EXPECT_EQ(column(p, 0), (Texts{"Sundry Debtors", "Sundry Creditors", "Current Liabilities"}));
    // The group actuals are asserted here: the creditors figure includes the supplier filed among
    // the debtors, and Current Liabilities carries the same 23,600.00.
    EXPECT_EQ(column(p, 3), (Texts{"20,060.00", "23,600.00", "23,600.00"}));
    // Variances: 20,060 − 15,000 = 5,060 and 23,600 − 20,000 = 3,600; with a zero budget the
    // variance equals the actual.
    EXPECT_EQ(column(p, 4), (Texts{"5,060.00", "3,600.00", "23,600.00"}));
    // The Balance Sheet of the same period agrees.
    const RTable bs = build_report(f.books, f.query("bs"));
    bool debtors = false, creditors = false;
    for (const RPart& part : bs.parts)
        for (const RLine& l : part.rows) {
            // Matches rows by text because the balance sheet's layout and indentation are not
            // fixed here; any row naming the group must carry the figure.
            if (!l.cells.empty() && l.cells[0].find("Sundry Debtors") != std::string::npos)
                debtors = std::find(l.cells.begin(), l.cells.end(), "20,060.00") != l.cells.end();
            if (!l.cells.empty() && l.cells[0].find("Sundry Creditors") != std::string::npos)
                creditors = std::find(l.cells.begin(), l.cells.end(), "23,600.00") != l.cells.end();
        }
    EXPECT_TRUE(debtors && creditors);
    // Nothing moved stays behind in the masters.
    EXPECT_EQ(f.books.ledger_by_id(f.supplier)->grp, f.group("Sundry Debtors"));
}

}  // namespace

}  // namespace cost_pay_budget_test
