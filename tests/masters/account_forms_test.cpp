/*
 * Drives the group, voucher type, employee/cost centre and budget forms through the MasterApp
 * fixture: a form is opened by kind and id, fields are set, accept is pressed, and the test then
 * checks the form's error, the app's message or what the books saved. A test may seed the company
 * through a lambda before any form opens. Forms, grids and questions sit on the app's stack, so a
 * test pops them, or pops to the bottom, before opening the next form. Otherwise `form()` and
 * `question()` would look at the wrong screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/grid_popup.h"
#include "app/popup_screens.h"
#include "core/books.h"
#include "core/dates.h"
#include "masters/account_forms.h"
#include "tests/support/master_app.h"

namespace account_forms_test {

namespace {

struct AccountForms : MasterApp {
    using MasterApp::MasterApp;
    // `dynamic_cast` gives nullptr when the top screen is not a grid, so callers assert on the
    // result before using it.
    GridPopup* grid() { return dynamic_cast<GridPopup*>(app.top()); }
    // Runs a query that returns one number on the books' database; tests also use it to fetch the
    // id of the only budget.
    int64_t count(const std::string& sql) { return books().db.scalar(sql.c_str()); }
};

TEST(GroupForm, CreateUnderAParentAlterAndDelete) {
    AccountForms t;
    FormEditor* f = t.open("group", 0);
    ASSERT_NE(f, nullptr);
    // Under starts blank, so the first accept below is refused before anything is saved.
    EXPECT_EQ(f->values["under"], "");
    ASSERT_TRUE(t.set("name", "Shop Expenses"));
    t.accept();
    EXPECT_EQ(f->error, "Select Under (parent group)");
    ASSERT_TRUE(t.set("under", "Indirect Expenses"));
    // Under a parent other than Primary, the nature field is hidden, and the new group takes 'E'
    // from Indirect Expenses.
    EXPECT_FALSE(t.drawn("Nature of Group"));
    t.accept();
    EXPECT_EQ(t.app.message_text, "Created: Shop Expenses");
    t.app.pop();
    const Group* g = t.books().group_by_name("Shop Expenses");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->nature, 'E');
    const int64_t gid = g->id;

    FormEditor* a = t.open("group", gid);
    EXPECT_EQ(a->title, "Group Alteration");
    // A group placed under itself is refused, and nothing is saved.
    ASSERT_TRUE(t.set("under", "Shop Expenses"));
    t.accept();
    EXPECT_EQ(a->error, "A group cannot be under itself");
    ASSERT_TRUE(t.set("under", "Primary"));
    // Only under Primary is the nature asked for, and Income then brings up the Gross Profits
    // question.
    EXPECT_TRUE(t.drawn("Nature of Group"));
    ASSERT_TRUE(t.set("nature", "Income"));
    EXPECT_TRUE(t.drawn("Does it affect Gross Profits"));
    t.accept();
    EXPECT_EQ(t.books().group_by_name("Shop Expenses")->nature, 'I');
    a = t.open("group", gid);
    a->on_delete();
    EXPECT_EQ(t.books().group_by_name("Shop Expenses"), nullptr);

    // Reserved groups open with a note instead of letting their parent or nature change.
    FormEditor* r = t.open("group", t.books().group_by_name("Sundry Debtors")->id);
    EXPECT_EQ(r->notes, std::vector<std::string>{"Reserved group: parent and nature are fixed."});
}

TEST(VoucherTypeForm, TaxLedgersSurviveAnEditAndNewNumberingIsOffered) {
    // The seed gives Sales four tax ledgers and two saved vouchers. The tax fields must survive an
    // edit, and the vouchers give the renumbering question its count of 2.
    AccountForms t([](CompanyFixture& co) {
        VoucherType s = *co.books.vtype_by_name("Sales");
        s.tax_igst = "Output IGST";
        s.tax_cgst = "Output CGST";
        s.tax_sgst = "Output SGST";
        s.tax_round = "Round Off";
        co.books.save_vtype(s);
        const int64_t sales = co.ledger("Shop Sales", "Sales Accounts");
        const int64_t cash = co.books.ledger_by_name("Cash")->id;
        for (int i = 0; i < 2; ++i) {
            Voucher v = co.voucher("Sales", co.books.info.books_from,
                                   {CompanyFixture::entry(cash, 10000), CompanyFixture::entry(sales, -10000)});
            co.books.save_voucher(v);
        }
    });
    const int64_t id = t.books().vtype_by_name("Sales")->id;
    FormEditor* f = t.open("vtype", id);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->values["invmode"], "Item Invoice");
    ASSERT_TRUE(t.set("abbr", "Sl"));
    t.accept();
    EXPECT_EQ(t.app.message_text, "Altered: Sales");
    const VoucherType* s = t.books().vtype_by_name("Sales");
    EXPECT_EQ(s->abbr, "Sl");
    EXPECT_EQ(s->tax_igst, "Output IGST");
    EXPECT_EQ(s->tax_cgst, "Output CGST");
    EXPECT_EQ(s->tax_sgst, "Output SGST");
    EXPECT_EQ(s->tax_round, "Round Off");
    EXPECT_EQ(s->inv_mode, "");

    t.open("vtype", id);
    ASSERT_TRUE(t.set("base", "Purchase"));
    t.accept();
    // The base type is fixed once the voucher type exists, so this accept is refused.
    EXPECT_EQ(t.form()->error, "Type of voucher cannot be changed after creation");
    t.app.pop();

    t.open("vtype", id);
    ASSERT_TRUE(t.set("prefix", "S/"));
    t.accept();
    // A new prefix on a type with saved vouchers asks before renumbering them.
    ConfirmBox* q = t.question();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->question, "Apply new numbering to all 2 saved Sales vouchers?");
    q->no();
    EXPECT_EQ(t.app.message_text, "Saved vouchers keep their numbers; new vouchers use the new numbering");
    // After "no", no saved number starts with the new prefix.
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM vouchers WHERE number LIKE 'S/%'"), 0);
    t.app.pop_to_bottom();
    t.open("vtype", id);
    ASSERT_TRUE(t.set("prefix", "SL/"));
    t.accept();
    ASSERT_NE(t.question(), nullptr);
    // The 'y' key answers the question yes, and both saved vouchers are renumbered.
    t.app.key(Key{0, u'y', false, false, false});
    EXPECT_EQ(t.app.message_text, "2 voucher(s) renumbered");
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM vouchers WHERE number LIKE 'SL/%'"), 2);

    // A new type: the abbreviation follows the base once; numbering None hides the numbering.
    t.app.pop_to_bottom();
    FormEditor* n = t.open("vtype", 0);
    ASSERT_TRUE(t.set("name", "Counter Payment"));
    ASSERT_TRUE(t.set("base", "Payment"));
    // The abbreviation is taken from the first base chosen. Payment gives "Paym", and changing the
    // base to Receipt leaves it as it is.
    EXPECT_EQ(n->values["abbr"], "Paym");
    ASSERT_TRUE(t.set("base", "Receipt"));
    EXPECT_EQ(n->values["abbr"], "Paym");
    ASSERT_TRUE(t.set("numbering", "None"));
    EXPECT_FALSE(t.drawn("Prefix"));
    EXPECT_FALSE(t.drawn("Prevent duplicates"));
    // A start of 0 is saved as 1. With numbering None, the saved width is 0.
    n->values["start"] = "0";
    t.accept();
    const VoucherType* c = t.books().vtype_by_name("Counter Payment");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->start, 1);
    EXPECT_EQ(c->width, 0);
}

TEST(CostCentreForm, EmployeesStayEmployeesAndBadDatesAreRefused) {
    AccountForms t;
    FormEditor* e = t.open("employee", 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->title, "Employee Creation");
    // The employee form has 16 fields and defaults Under to Primary; the cost centre form for the
    // same record has 2.
    EXPECT_EQ(e->fields.size(), 16u);
    EXPECT_EQ(e->values["under"], "Primary");
    ASSERT_TRUE(t.set("name", "Asha"));
    ASSERT_TRUE(t.set("desig", "Cashier"));
    ASSERT_TRUE(t.set("pan", "abcde1234f"));
    // An impossible date is refused with its text quoted. A blank date is accepted and saved as 0,
    // and the PAN is saved in capitals.
    e->values["join"] = "31-Feb-26";
    t.accept();
    EXPECT_EQ(e->error, "Date of joining: '31-Feb-26' is not a valid date");
    e->values["join"] = "";
    t.accept();
    EXPECT_EQ(t.app.message_text, "Created: Asha");
    t.app.pop();
    const CostCentre* asha = t.books().cost_centre_by_name("Asha");
    ASSERT_NE(asha, nullptr);
    EXPECT_TRUE(asha->employee);
    EXPECT_EQ(asha->joining, 0);
    EXPECT_EQ(asha->pan, "ABCDE1234F");

    // Saved from the cost centre form, it stays an employee with its details.
    FormEditor* c = t.open("cc", asha->id);
    EXPECT_EQ(c->title, "Cost Centre Alteration");
    EXPECT_EQ(c->fields.size(), 2u);
    ASSERT_TRUE(t.set("name", "Asha K"));
    t.accept();
    asha = t.books().cost_centre_by_name("Asha K");
    const int64_t asha_id = asha->id;
    EXPECT_TRUE(asha->employee);
    EXPECT_EQ(asha->designation, "Cashier");

    // A cost centre under its own child is refused; one in use is not deleted.
    CostCentre child;
    child.name = "Branch";
    child.parent = asha_id;
    t.books().save_cost_centre(child);
    FormEditor* p = t.open("cc", asha_id);
    ASSERT_TRUE(t.set("under", "Branch"));
    t.accept();
    EXPECT_EQ(p->error, "A cost centre cannot be under itself");
    EXPECT_THROW(p->on_delete(), std::runtime_error);
    // An id with no record opens no form and says so in the message.
    EXPECT_EQ(t.open("employee", 424242), nullptr);
    EXPECT_EQ(t.app.message_text, "This employee no longer exists");
}

TEST(BudgetForm, PeriodLinesAndNames) {
    AccountForms t([](CompanyFixture& co) { co.ledger("Rent", "Indirect Expenses"); });
    FormEditor* f = t.open("budget", 0);
    ASSERT_NE(f, nullptr);
    const int32_t from = t.books().info.fy_from;
    EXPECT_EQ(f->values["from"], date_text(from));
    EXPECT_EQ(f->values["to"], date_text(add_days(from + 10000, -1)));
    EXPECT_EQ(f->values["lines"], "0 line(s)");
    t.accept();
    EXPECT_EQ(f->error, "Name cannot be blank");
    ASSERT_TRUE(t.set("name", "Plan"));
    // A period that ends before it starts is refused.
    f->values["to"] = date_text(add_days(from, -1));
    t.accept();
    EXPECT_EQ(f->error, "Enter a valid budget period");
    f->values["to"] = date_text(add_days(from + 10000, -1));

    ASSERT_TRUE(t.set("lines", f->values["lines"]));
    GridPopup* g = t.grid();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->title(), "Budgets under 'Plan'");
    // Left with Esc: nothing changes.
    g->rows = {{{"name", "Rent"}, {"amt", "5,000.00"}}};
    // Leaving the grid with pop drops the rows typed into it, so the count stays at 0.
    t.app.pop();
    EXPECT_EQ(f->values["lines"], "0 line(s)");
    ASSERT_TRUE(t.set("lines", f->values["lines"]));
    g = t.grid();
    // Three rows are accepted, but only two lines are saved. Rent with a blank type is saved as On
    // Nett Transactions, with 1,00,000 stored as 10000000 (paise). Nobody matches no ledger or
    // group and is dropped. "abc" against the group is saved as 0.
    g->rows = {{{"name", "Rent"}, {"type", ""}, {"amt", "1,00,000"}},
               {{"name", "Nobody"}, {"type", "On Closing Balance"}, {"amt", "5"}},
               {{"name", "Indirect Expenses"}, {"type", "On Closing Balance"}, {"amt", "abc"}}};
    g->accept();
    EXPECT_EQ(f->values["lines"], "3 line(s)");
    t.accept();
    EXPECT_EQ(t.app.message_text, "Created: Plan");
    t.app.pop();
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM budgets"), 1);
    Stmt s(t.books().db, "SELECT kind,btype,amount FROM budget_lines ORDER BY id");
    std::vector<std::string> got;
    while (s.step())
        got.push_back(column_text(s.stmt, 0) + "|" + column_text(s.stmt, 1) + "|" + column_text(s.stmt, 2));
    EXPECT_EQ(got, (std::vector<std::string>{"ledger|On Nett Transactions|10000000", "group|On Closing Balance|0"}));

    // A second budget of the same name says so in words.
    FormEditor* d = t.open("budget", 0);
    // The name check ignores case: "plan" collides with "Plan".
    ASSERT_TRUE(t.set("name", "plan"));
    t.accept();
    EXPECT_EQ(d->error, "Budget 'plan' already exists");
    t.app.pop();

    const int64_t id = t.count("SELECT id FROM budgets");
    FormEditor* a = t.open("budget", id);
    EXPECT_EQ(a->title, "Budget Alteration");
    EXPECT_EQ(a->values["lines"], "2 line(s)");
    // Deleting the budget also removes its lines.
    a->on_delete();
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM budget_lines"), 0);
}

}  // namespace

}  // namespace account_forms_test
