// Payroll vouchers through the voucher screen: the employees are paid their net pay, while an
// employer's contribution is the employer's cost owed to the ledger its pay head names; the
// voucher reopens as entered, and the Pay Slip and Pay Sheet keep the contributions apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/report_catalogue.h"
#include "tests/support/report_columns.h"
#include "tests/support/voucher_app.h"

namespace payroll_voucher_test {

namespace {

using Texts = std::vector<std::string>;

int64_t pay_head(CompanyFixture& c, const std::string& name, const std::string& type, const std::string& group,
                 const std::string& payable = "") {
    Ledger l;
    l.name = name;
    l.grp = c.group(group);
    l.payhead_type = type;
    l.cost_centres = true;
    if (!payable.empty()) l.payhead_payable = c.books.ledger_by_name(payable)->id;
    return c.books.save_ledger(l);
}

// Two employees; Basic Salary, Employee PF, Employer PF (owed to PF Payable), Employer ESI
// (owed nowhere yet) and Employer Gratuity (owed to the salary account itself).
void payroll_company(CompanyFixture& c) {
    c.books.set_meta("f_payroll", "1");
    c.books.set_meta("f_costcentre", "1");
    for (const char* name : {"Asha", "Binu"}) {
        CostCentre e;
        e.name = name;
        e.employee = true;
        c.books.save_cost_centre(e);
    }
    c.ledger("Salary Payable", "Current Liabilities");
    c.ledger("PF Payable", "Duties & Taxes");
    pay_head(c, "Basic Salary", "Earnings for Employees", "Indirect Expenses");
    pay_head(c, "Employee PF", "Employees' Statutory Deductions", "Current Liabilities");
    pay_head(c, "Employer PF", "Employer's Statutory Contributions", "Indirect Expenses", "PF Payable");
    pay_head(c, "Employer ESI", "Employer's Statutory Contributions", "Indirect Expenses");
    pay_head(c, "Employer Gratuity", "Employer's Other Charges", "Indirect Expenses", "Salary Payable");
}

struct PayRow {
    const char* employee;
    const char* head;
    const char* amount;
};

struct Payroll : VoucherApp {
    Payroll() : VoucherApp(payroll_company) { books().today = 20260430; }

    // A new payroll voucher from Salary Payable with the rows typed in; the screen.
    VoucherScreen* enter(const std::vector<PayRow>& rows) {
        VoucherScreen* s = open("Payroll");
        EXPECT_TRUE(type("acct", "Salary Payable"));
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::string k = "p" + std::to_string(i) + ":";
            EXPECT_TRUE(type(k + "emp", rows[i].employee));
            EXPECT_TRUE(type(k + "head", rows[i].head));
            EXPECT_TRUE(type(k + "amt", rows[i].amount));
        }
        return s;
    }
    // "employee|head|amount" of each row the screen shows.
    static Texts rows_of(const VoucherScreen& s) {
        Texts out;
        for (const PayLine& l : s.pay_lines)
            if (!l.employee.empty() || !l.pay_head.empty()) out.push_back(l.employee + "|" + l.pay_head + "|" + l.amount);
        return out;
    }
    // Every entry and cost-centre allocation of the voucher, as stored.
    Texts stored(int64_t id) {
        Texts out = entries(id);
        Stmt s(books().db,
               "SELECT e.seq, c.cc, c.amount FROM cc_allocs c JOIN entries e ON e.id=c.entry WHERE e.voucher=? "
               "ORDER BY e.seq, c.id");
        s.bind(id);
        while (s.step())
            out.push_back("cc " + std::to_string(sqlite3_column_int64(s.stmt, 0)) + " " +
                          std::to_string(sqlite3_column_int64(s.stmt, 1)) + " " +
                          std::to_string(sqlite3_column_int64(s.stmt, 2)));
        return out;
    }
    RTable report(const std::string& key, const std::string& employee = "") {
        RQuery q;
        q.key = key;
        q.from = 20260401;
        q.to = 20260430;
        if (!employee.empty()) q.id = books().cost_centre_by_name(employee)->id;
        return build_report(books(), q);
    }
};

const std::vector<PayRow> kAsha = {
    {"Asha", "Basic Salary", "15000"}, {"Asha", "Employee PF", "1800"}, {"Asha", "Employer PF", "1800"}};

}  // namespace

// 15,000 basic less 1,800 employee's PF: the employee is owed 13,200.00; the employer's PF of
// 1,800.00 is its own cost, owed to PF Payable. Reopened and saved unchanged, nothing moves.
TEST(PayrollVoucher, EmployerContributionIsOwedToItsLedgerNotPaidToTheEmployee) {
    Payroll v;
    VoucherScreen* s = v.enter(kAsha);
    EXPECT_TRUE(v.drawn("13,200.00")) << "the net payable shown";
    v.accept();
    ASSERT_EQ(v.app.message_text.rfind("Saved Payroll No. 1", 0), 0u) << v.app.message_text << s->error;
    const int64_t id = v.last_voucher();
    EXPECT_EQ(v.entries(id), (Texts{"Basic Salary 1500000", "Employee PF -180000", "Employer PF 180000",
                                    "PF Payable -180000", "Salary Payable -1320000"}));
    EXPECT_EQ(v.count("SELECT SUM(amount) FROM entries"), 0);
    const Texts before = v.stored(id);

    VoucherScreen* again = v.open("Payroll", id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->account, "Salary Payable");
    EXPECT_EQ(Payroll::rows_of(*again),
              (Texts{"Asha|Basic Salary|15,000.00", "Asha|Employee PF|1,800.00", "Asha|Employer PF|1,800.00"}));
    v.accept();
    EXPECT_EQ(v.app.message_text.rfind("Altered Payroll No. 1", 0), 0u) << v.app.message_text << again->error;
    EXPECT_EQ(v.stored(id), before);

    // The Pay Slip: earnings, deductions and net pay of the employee; the employer's part apart.
    RTable slip = v.report("payslip", "Asha");
    ASSERT_EQ(slip.parts.size(), 3u);
    EXPECT_EQ(column(slip.parts[0], 0), (Texts{"Basic Salary"}));
    EXPECT_EQ(slip.parts[0].total.cells, (Texts{"Total Earnings", "15,000.00"}));
    EXPECT_EQ(slip.parts[1].total.cells, (Texts{"Total Deductions", "1,800.00"}));
    EXPECT_EQ(slip.parts[2].heads, (Texts{"Employer's Contributions", ""}));
    EXPECT_EQ(slip.parts[2].rows[0].cells, (Texts{"Employer PF", "1,800.00"}));
    EXPECT_EQ(slip.parts[2].total.cells, (Texts{"Total Employer's Contributions", "1,800.00"}));
    EXPECT_EQ(slip.notes, (Texts{"Net Pay: 13,200.00"}));

    RTable sheet = v.report("paysheet");
    const RPart& p = sheet.parts[0];
    EXPECT_EQ(p.heads, (Texts{"Employee", "Basic Salary", "Employee PF", "Total Earnings", "Total Deductions",
                              "Net Amount", "Employer PF", "Employer's Contributions"}));
    EXPECT_EQ(p.align, "lrrrrrrr");
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0].cells,
              (Texts{"Asha", "15,000.00", "1,800.00", "15,000.00", "1,800.00", "13,200.00", "1,800.00", "1,800.00"}));
    EXPECT_EQ(p.total.cells, (Texts{"Grand Total", "15,000.00", "1,800.00", "15,000.00", "1,800.00", "13,200.00",
                                    "1,800.00", "1,800.00"}));
}

// Contributions owed to one ledger come to one credit, whatever the rows; one owed to the
// voucher's own account adds to it. The voucher reopens with the rows as typed.
TEST(PayrollVoucher, CreditsOnePayableLedgerOnceAndAllowsTheAccountItself) {
    Payroll v;
    VoucherScreen* s = v.enter({{"Asha", "Basic Salary", "15000"},
                                {"Asha", "Employer PF", "1800"},
                                {"Binu", "Basic Salary", "10000"},
                                {"Binu", "Employer PF", "1200"},
                                {"Binu", "Employer Gratuity", "500"}});
    EXPECT_TRUE(v.drawn("25,000.00"));
    v.accept();
    ASSERT_EQ(v.app.message_text.rfind("Saved Payroll No. 1", 0), 0u) << v.app.message_text << s->error;
    const int64_t id = v.last_voucher();
    EXPECT_EQ(v.entries(id),
              (Texts{"Basic Salary 1500000", "Employer PF 180000", "Basic Salary 1000000", "Employer PF 120000",
                     "Employer Gratuity 50000", "PF Payable -300000", "Salary Payable -50000",
                     "Salary Payable -2500000"}));
    const Texts before = v.stored(id);
    VoucherScreen* again = v.open("Payroll", id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Payroll::rows_of(*again),
              (Texts{"Asha|Basic Salary|15,000.00", "Asha|Employer PF|1,800.00", "Binu|Basic Salary|10,000.00",
                     "Binu|Employer PF|1,200.00", "Binu|Employer Gratuity|500.00"}));
    v.accept();
    EXPECT_EQ(v.stored(id), before);

    const RTable sheet = v.report("paysheet");
    const RPart& p = sheet.parts[0];
    EXPECT_EQ(p.total.cells, (Texts{"Grand Total", "25,000.00", "25,000.00", "", "25,000.00", "3,000.00", "500.00",
                                    "3,500.00"}));
}

// An employer's row whose pay head names no ledger to owe it to is refused, and nothing is saved.
TEST(PayrollVoucher, RefusesAContributionOwedNowhere) {
    Payroll v;
    VoucherScreen* s = v.enter({{"Asha", "Basic Salary", "15000"}, {"Asha", "Employer ESI", "487.50"}});
    v.accept();
    EXPECT_EQ(s->error, "Set the ledger the contribution of 'Employer ESI' is payable to in the pay head");
    EXPECT_EQ(v.count("SELECT COUNT(*) FROM vouchers"), 0);
}

// A voucher saved before contributions were owed apart (the account credited with them)
// opens with its rows and is booked the present way when saved again.
TEST(PayrollVoucher, AVoucherBookedTheOldWayIsBookedAfreshOnSaving) {
    Payroll v;
    Books& b = v.books();
    const int64_t asha = b.cost_centre_by_name("Asha")->id;
    auto row = [&](const char* head, int64_t amount) {
        LedgerEntry e = CompanyFixture::entry(b.ledger_by_name(head)->id, amount);
        e.ccs.push_back(CcAlloc{asha, amount});
        return e;
    };
    Voucher old = v.co.voucher("Payroll", 20260430,
                               {row("Basic Salary", 1500000), row("Employee PF", -180000), row("Employer PF", 180000),
                                CompanyFixture::entry(b.ledger_by_name("Salary Payable")->id, -1500000)});
    const int64_t id = b.save_voucher(old);
    VoucherScreen* s = v.open("Payroll", id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Payroll::rows_of(*s),
              (Texts{"Asha|Basic Salary|15,000.00", "Asha|Employee PF|1,800.00", "Asha|Employer PF|1,800.00"}));
    // Even before it is saved again, the slip shows what the employee is owed.
    EXPECT_EQ(v.report("payslip", "Asha").notes, (Texts{"Net Pay: 13,200.00"}));
    v.accept();
    EXPECT_EQ(v.entries(id), (Texts{"Basic Salary 1500000", "Employee PF -180000", "Employer PF 180000",
                                    "PF Payable -180000", "Salary Payable -1320000"}));
}

// A pay head pointed at another ledger after its vouchers were saved: they still open with
// their rows, and saving one books its contribution where the pay head now says.
TEST(PayrollVoucher, ContributionFollowsThePayHeadsPresentLedgerOnSaving) {
    Payroll v;
    v.enter(kAsha);
    v.accept();
    const int64_t id = v.last_voucher();
    v.app.pop_to_bottom();
    Books& b = v.books();
    Ledger epf = *b.ledger_by_name("Employer PF");
    Ledger trust;
    trust.name = "PF Trust";
    trust.grp = b.group_by_name("Current Liabilities")->id;
    epf.payhead_payable = b.save_ledger(trust);
    b.save_ledger(epf);
    VoucherScreen* s = v.open("Payroll", id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Payroll::rows_of(*s),
              (Texts{"Asha|Basic Salary|15,000.00", "Asha|Employee PF|1,800.00", "Asha|Employer PF|1,800.00"}));
    v.accept();
    EXPECT_EQ(v.entries(id), (Texts{"Basic Salary 1500000", "Employee PF -180000", "Employer PF 180000",
                                    "PF Trust -180000", "Salary Payable -1320000"}));
}

}  // namespace payroll_voucher_test
