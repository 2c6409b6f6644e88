// Generate Sales on screen: the form's defaults and visible fields, the planning run under its
// progress screen, the preview's figures against the planned sales, and saving them (all of
// them, or none after a stop or a failure).
#include <gtest/gtest.h>

#include <set>

#include "app/grid_popup.h"
#include "app/menu_screen.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "tests/support/canvas_queries.h"
#include "tests/support/master_app.h"
#include "tests/support/master_rename.h"
#include "tests/support/sales_app.h"
#include "tools/generate_sales_form.h"
#include "tools/sales_preview.h"

namespace generate_sales_screens_test {

namespace {

// Builds a key press by virtual key code with no character, optionally with Ctrl or Alt held;
// typed below builds the opposite, a character with no key code and no modifiers.
Key vkey(int code, bool ctrl = false, bool alt = false) { return Key{code, 0, ctrl, alt, false}; }
Key typed(char16_t ch) { return Key{0, ch, false, false, false}; }

}  // namespace

// One value stands for each field: the form is checked to have as many values as fields, so a
// field added without a default would break both counts.
TEST(GenerateSalesForm, DefaultsComeFromTheBooksAndThePeriod) {
    SalesApp a;
    FormEditor* f = a.open_form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title, "Generate Sales");
    EXPECT_TRUE(f->is_popup());
    const int32_t today = a.books().today;
    // From is the first day of today's month, clamped up to the period's start: today 20240615
    // gives 20240615/100*100+1 = 20240601, and a period starting 20240610 lifts it to 20240610.
    EXPECT_EQ(f->values["from"], date_text(std::max(today / 100 * 100 + 1, a.app.period_from)));
    EXPECT_EQ(f->values["to"], date_text(today));
    EXPECT_EQ(f->values["basis"], kBasisTotal);
    EXPECT_EQ(f->values["vtype"], "Sales");
    EXPECT_EQ(f->values["party"], "Cash");
    EXPECT_EQ(f->values["sales"], "Sales");
    EXPECT_EQ(f->values["cgst"], "CGST");
    EXPECT_EQ(f->values["sgst"], "SGST");
    EXPECT_EQ(f->values["igst"], "IGST");
    EXPECT_EQ(f->values["roundl"], "Round Off");
    EXPECT_EQ(f->values["listinfo"], "(no line yet)");
    EXPECT_EQ(f->fields.size(), 39u);
    EXPECT_EQ(f->values.size(), 39u);
}

// Each open_form call builds the form afresh from the books, which is why changes to today, the
// period or the voucher types show on the next open.
TEST(GenerateSalesForm, FromIsTheMonthsFirstDayButNotBeforeThePeriod) {
    SalesApp a;
    a.books().today = 20240615;
    a.app.period_from = 20240401;
    EXPECT_EQ(a.open_form()->values["from"], date_text(20240601));
    EXPECT_EQ(a.form()->values["to"], date_text(20240615));
    // Moving the period's start past the month's first day makes the max pick the period's start
    // instead.
    a.app.period_from = 20240610;
    EXPECT_EQ(a.open_form()->values["from"], date_text(20240610));

    // Without an active sales voucher type the type is blank and its list empty.
    for (VoucherType& t : a.books().vtypes)
        if (t.base == "Sales") t.active = false;
    FormEditor* f = a.open_form();
    EXPECT_EQ(f->values["vtype"], "");
    for (const Field& x : f->fields) {
        if (x.key == "vtype") {
            EXPECT_TRUE(x.options().empty());
        }
    }
}

// Each basis shows and hides its own fields; the cases then check the switches inside a basis that
// hide or show further fields.
TEST(GenerateSalesForm, FieldsFollowTheBasisAndTheirSwitches) {
    SalesApp a;
    a.open_form();
    struct Case {
        const char* basis;
        std::set<std::string> shown, hidden;
    };
    const Case cases[] = {
        {kBasisTotal, {"total", "count", "pdmin", "pdmax", "party", "pmode"}, {"avg", "list", "rledger", "rcap", "ppct"}},
        {kBasisAverage, {"avg", "pdmin", "pmode"}, {"total", "count", "ninv"}},
        {kBasisReceipts, {"rledger", "rfrom", "rparty", "rsplit", "rcap", "rsmall"}, {"pdmin", "pdmax", "party", "rsmin"}},
        {kBasisItemwise, {"list", "listinfo", "ninv", "pdmin"}, {"pmode", "ppct", "pamt", "total"}},
    };
    for (const Case& c : cases) {
        // ASSERT rather than EXPECT: if set refuses a value, the later visibility checks would
        // test the wrong basis.
        ASSERT_TRUE(a.set("basis", c.basis)) << c.basis;
        for (const std::string& k : c.shown) EXPECT_TRUE(a.shown(k)) << c.basis << " shows " << k;
        for (const std::string& k : c.hidden) EXPECT_FALSE(a.shown(k)) << c.basis << " hides " << k;
    }
    // Under the receipts basis, rparty No brings back the party field, rsplit No hides rcap, and
    // rsmall Yes shows its min and max fields.
    ASSERT_TRUE(a.set("basis", kBasisReceipts));
    ASSERT_TRUE(a.set("rparty", "No"));
    ASSERT_TRUE(a.set("rsplit", "No"));
    ASSERT_TRUE(a.set("rsmall", "Yes"));
    EXPECT_TRUE(a.shown("party"));
    EXPECT_FALSE(a.shown("rcap"));
    EXPECT_TRUE(a.shown("rsmin"));
    EXPECT_TRUE(a.shown("rsmax"));
    // Round No hides the round-off ledger, and a single-item line setting hides the minimum line
    // count.
    ASSERT_TRUE(a.set("round", "No"));
    ASSERT_TRUE(a.set("lines", "Single item"));
    EXPECT_FALSE(a.shown("roundl"));
    EXPECT_FALSE(a.shown("lmin"));
    ASSERT_TRUE(a.set("basis", kBasisTotal));
    // The profit mode picks between the amount and the percentage field, never both.
    ASSERT_TRUE(a.set("pmode", "Total profit amount"));
    EXPECT_TRUE(a.shown("pamt"));
    EXPECT_FALSE(a.shown("ppct"));
}

TEST(GenerateSalesForm, AMessageKeepsTheFormOpenWithItsValues) {
    SalesApp a;
    FormEditor* f = a.week_form("50,000", "");
    // A To date one day before the period's start fails the form's own date check before any
    // planning.
    f->values["to"] = date_text(add_days(a.app.period_from, -1));
    a.accept();
    EXPECT_EQ(a.form(), f);
    EXPECT_EQ(f->error, "Enter valid dates");
    // The planner's own refusals reach the same line.
    f->values["to"] = date_text(add_days(a.app.period_from, 6));
    f->values["total"] = "";
    a.accept();
    EXPECT_EQ(a.form(), f);
    EXPECT_FALSE(f->error.empty());
    EXPECT_EQ(f->values["total"], "");
}

TEST(GenerateSalesForm, TheItemListIsEditedInItsGrid) {
    SalesApp a;
    FormEditor* f = a.open_form();
    ASSERT_TRUE(a.set("basis", kBasisItemwise));
    ASSERT_TRUE(a.set("list", "Yes"));
    // Setting list to Yes opens the grid and the field falls back to No, so it acts as a button
    // rather than a stored choice.
    EXPECT_EQ(f->values["list"], "No");
    auto* grid = dynamic_cast<GridPopup*>(a.app.top());
    ASSERT_NE(grid, nullptr);
    // The second row's name is only spaces, so it is not counted: the footer reads 2 lines,
    // quantity 10+5 = 15, value 5,000 + 1,000.50 = 6,000.50, and its quantity of 4 is left out.
    grid->rows = {{{"what", "Cotton Shirt"}, {"qty", "10"}, {"value", "5,000"}, {"vt", "Taxable"}},
                  {{"what", "   "}, {"qty", "4"}},
                  {{"what", "HSN 6109"}, {"qty", "5"}, {"value", "1,000.50"}}};
    EXPECT_EQ(grid->footer(), "2 line(s)    quantity 15    value 6,000.50");
    grid->relayout();
    // Ctrl+A closes the grid, returns to the same form and summarises the kept lines in listinfo.
    a.app.key(vkey('A', true));
    EXPECT_EQ(a.form(), f);
    EXPECT_EQ(f->values["listinfo"], "2 line(s)");

    // Opening again starts from the kept lines; emptied, the list reads as none.
    ASSERT_TRUE(a.set("list", "Yes"));
    grid = dynamic_cast<GridPopup*>(a.app.top());
    ASSERT_NE(grid, nullptr);
    ASSERT_GE(grid->rows.size(), 2u);
    // The blank row was dropped when the lines were kept, so the HSN line now sits at index 1.
    EXPECT_EQ(grid->rows[1]["what"], "HSN 6109");
    grid->rows.clear();
    grid->relayout();
    a.app.key(vkey('A', true));
    EXPECT_EQ(f->values["listinfo"], "(no line yet)");
}

// Another window renames the CGST ledger and an item of the item list while the form is open:
// the form keeps them (where the invoices used to go without CGST and the item was "not a stock
// item"). A ledger deleted there is refused in words that say so, never left out of the sales.
TEST(GenerateSalesForm, NamesFollowTheOtherWindowsRenamesAndADeletedLedgerIsSaid) {
    // A second round-off ledger is made so another window can delete the one the form is set to
    // use.
    SalesApp a;
    Ledger rounding;
    rounding.name = "Rounding";
    rounding.grp = a.books().group_by_name("Indirect Expenses")->id;
    rounding.roundoff = true;
    a.books().save_ledger(rounding);
    FormEditor* f = a.week_form("50,000", "3");
    ASSERT_TRUE(a.set("basis", kBasisItemwise));
    ASSERT_TRUE(a.set("list", "Yes"));
    auto* grid = dynamic_cast<GridPopup*>(a.app.top());
    ASSERT_NE(grid, nullptr);
    grid->rows = {{{"what", "Cotton Shirt"}, {"qty", "10"}, {"value", "5,000"}, {"vt", "Taxable"}}};
    grid->relayout();
    a.app.key(vkey('A', true));
    ASSERT_EQ(a.form(), f);
    f->values["ninv"] = "2";
    f->values["roundl"] = "Rounding";
    // The frame after the key is what records the masters; without it, renames in the other window
    // would not be detected against the form's names.
    a.drawn("");  // the frame after the key: the form looks at the masters

    // A second Books on the same company file acts as the other window, on its own connection.
    Books other;
    other.open(a.co.file);
    // The CGST id is read before the rename so the plan can be shown to keep the same ledger under
    // its new name.
    const int64_t cgst = a.books().ledger_by_name("CGST")->id;
    rename_master(other, MasterKind::ledger, "CGST", "Output CGST");
    rename_master(other, MasterKind::item, "Cotton Shirt", "Cotton Tee");
    other.delete_master("ledger", other.ledger_by_name("Rounding")->id);
    a.accept();
    EXPECT_EQ(f->values["cgst"], "Output CGST");
    EXPECT_EQ(f->error, "Ledger 'Rounding' was deleted in another window - choose another ledger");
    EXPECT_EQ(a.form(), f);

    f->values["roundl"] = "Round Off";
    // With the deleted ledger replaced, reading the form resolves the renamed ledger to the
    // original id, and the renamed item is accepted by its new name.
    const GenPlan plan = read_generate_sales(a.books(), a.app.period_from, a.app.period_to, f->values,
                                             {{{"what", "Cotton Tee"}, {"qty", "1"}, {"value", "1"}}}, nullptr);
    EXPECT_EQ(plan.cgst, cgst);
    a.accept();
    // Accepting now passes every check and starts the planning run under its progress screen.
    EXPECT_EQ(a.app.top()->title(), "Making the sales invoices") << f->error;
}

TEST(SalesPreviewScreen, ShowsThePlannedSalesAndSavesThemAll) {
    SalesApp a;
    SalesPreview* p = a.planned("60,000", "12");
    ASSERT_NE(p, nullptr);
    const auto& sales = p->planner->sales;
    ASSERT_FALSE(sales.empty());
    int64_t taxable = 0, tax = 0, total = 0, cost = 0;
    int lines = 0;
    std::set<int32_t> days;
    // Each sale's date must fall inside the seven days from the period's start, and the sums
    // rebuild the preview's own totals.
    for (const PlannedSale& s : sales) {
        taxable += s.taxable;
        tax += s.tax;
        total += s.total;
        cost += s.cost;
        lines += s.lines;
        days.insert(s.voucher.date);
        EXPECT_GE(s.voucher.date, a.app.period_from);
        EXPECT_LE(s.voucher.date, add_days(a.app.period_from, 6));
    }
    EXPECT_EQ(p->taxable, taxable);
    EXPECT_EQ(p->tax, tax);
    EXPECT_EQ(p->total, total);
    EXPECT_EQ(p->cost, cost);
    EXPECT_EQ(p->lines, lines);
    // Round-off is whatever the totals carry beyond taxable plus tax, summed over all invoices.
    EXPECT_EQ(p->round_off, total - taxable - tax);
    // Days counts distinct invoice dates, not invoices.
    EXPECT_EQ(p->days, static_cast<int>(days.size()));
    EXPECT_EQ(p->vtype_name, "Sales");

    RecordingCanvas c(1280, 800);
    a.app.paint(c);
    EXPECT_TRUE(content_text(c, "Generated Sales - Preview  (not saved yet)"));
    EXPECT_TRUE(content_text(c, "INVOICES"));
    EXPECT_TRUE(content_text(c, int_text(static_cast<int64_t>(sales.size()))));
    EXPECT_TRUE(content_text(c, money_text(total, true)));
    // The average card uses integer division of the total by the invoice count.
    EXPECT_TRUE(content_text(c, money_text(total / static_cast<int64_t>(sales.size()), true)));
    EXPECT_TRUE(content_text(c, profit_card_label(taxable, cost)));

    // Enter shows the first invoice's items over the preview.
    a.app.key(vkey(vk::Enter));
    ASSERT_NE(dynamic_cast<MenuScreen*>(a.app.top()), nullptr);
    EXPECT_EQ(a.app.top()->title(), "Invoice 1 - items");
    a.app.key(vkey(vk::Escape));
    ASSERT_EQ(a.preview(), p);

    const int64_t before = a.sales_count();
    // The preview is on top with the form under it, so both closing leaves exactly the screens
    // below the form.
    const size_t below = a.app.screens.size() - 2;  // under the form
    a.app.key(vkey('A', true));
    EXPECT_EQ(a.app.top()->title(), "Saving the sales invoices");
    a.run_progress();
    EXPECT_EQ(a.sales_count() - before, static_cast<int64_t>(sales.size()));
    EXPECT_EQ(a.app.message_text, int_text(static_cast<int64_t>(sales.size())) + " sales invoice(s) saved");
    // The form and the preview are gone; the day book would stand where the form stood.
    EXPECT_EQ(a.app.screens.size(), below);
    EXPECT_EQ(a.form(), nullptr);

    // What the books hold is what the preview showed: the parties' debits make the total.
    const int64_t vt = a.books().vtype_by_name("Sales")->id;
    // The sum of the entries posted to Cash on Sales vouchers must equal the preview's total,
    // checking the saved figures rather than only the count.
    Stmt s(a.books().db,
           "SELECT COALESCE(SUM(e.amount),0) FROM entries e JOIN vouchers v ON v.id=e.voucher "
           "WHERE v.vtype=? AND e.ledger=?");
    s.bind(vt).bind(a.ledger_id("Cash"));
    ASSERT_TRUE(s.step());
    EXPECT_EQ(sqlite3_column_int64(s.stmt, 0), total);
}

TEST(SalesPreviewScreen, AStopOrAFailureSavesNothingAndTheRunCanBeSavedAgain) {
    SalesApp a;
    SalesPreview* p = a.planned("1,20,000", "240");
    ASSERT_NE(p, nullptr);
    const size_t n = p->planner->sales.size();
    // More than 200 invoices makes the list longer than the screen and lets the failure below land
    // after earlier batches were written.
    ASSERT_GT(n, 200u);
    const int64_t before = a.sales_count();

    // A long list ends in a line saying how many follow; at its end, how many are above.
    const auto line_with = [&a](const std::string& start, const std::string& end) {
        RecordingCanvas c(1280, 800);
        a.app.paint(c);
        for (const auto& t : c.texts())
            if (t.text.rfind(start, 0) == 0 && t.text.size() >= end.size() &&
                t.text.compare(t.text.size() - end.size(), end.size(), end) == 0)
                return t.text;
        return std::string();
    };
    const std::string more = line_with("\xE2\x96\xBC ", " more");
    ASSERT_FALSE(more.empty());
    // The marker prefix is four bytes long, so the number after it is how many rows lie below; the
    // rows shown are the rest.
    const int rows_shown = static_cast<int>(n) - std::stoi(more.substr(4));
    EXPECT_GT(rows_shown, 5);
    EXPECT_EQ(line_with("Total ", " invoices"), "Total " + int_text(static_cast<int64_t>(n)) + " invoices");
    a.app.key(vkey(vk::End));
    EXPECT_EQ(p->sel, static_cast<int>(n) - 1);
    EXPECT_FALSE(line_with("\xE2\x96\xB2 end of the list", "").empty());
    // At the end the footer joins the count above with the total, separated by a bar.
    EXPECT_EQ(line_with(int_text(static_cast<int64_t>(n) - rows_shown) + " above", " invoices"),
              int_text(static_cast<int64_t>(n) - rows_shown) + " above   |   Total " + int_text(static_cast<int64_t>(n)) +
                  " invoices");
    a.app.key(vkey(vk::Home));
    EXPECT_EQ(p->sel, 0);

    // Stopped by the user.
    a.app.key(vkey('A', true));
    a.app.key(vkey(vk::Escape));
    EXPECT_EQ(a.app.top()->title(), "Confirm");
    a.app.key(typed(u'y'));
    EXPECT_EQ(a.preview(), p);
    EXPECT_EQ(a.app.message_text, "Stopped - no invoice was saved");
    EXPECT_TRUE(a.app.message_error);
    EXPECT_EQ(a.sales_count(), before);

    // A voucher refused after two batches were written: nothing of the run stays.
    PlannedSale& late = p->planner->sales[n - 1];
    const int64_t vtype = late.voucher.vtype;
    // An unknown voucher type on the last sale makes the last batch fail; the earlier batches must
    // be undone and the write lock released.
    late.voucher.vtype = 987654;
    a.app.key(vkey('A', true));
    a.run_progress();
    EXPECT_EQ(a.preview(), p);
    EXPECT_TRUE(a.app.message_error);
    EXPECT_EQ(a.sales_count(), before);
    EXPECT_FALSE(a.books().step_write_open);

    // With the type restored, the same plan saves all n invoices, so a failed run leaves the
    // preview reusable.
    late.voucher.vtype = vtype;
    a.app.key(vkey('A', true));
    a.run_progress();
    EXPECT_EQ(a.sales_count() - before, static_cast<int64_t>(n));
}

TEST(SalesPreviewScreen, DiscardGoesBackToTheFormAsItWas) {
    SalesApp a;
    SalesPreview* p = a.planned("30,000", "5");
    ASSERT_NE(p, nullptr);
    // The form is the screen directly under the preview.
    const FormEditor* f = dynamic_cast<FormEditor*>(a.app.screens[a.app.screens.size() - 2].get());
    ASSERT_NE(f, nullptr);
    a.app.key(vkey(vk::Escape));
    EXPECT_EQ(a.app.top()->title(), "Confirm");
    a.app.key(typed(u'y'));
    EXPECT_EQ(a.form(), f);
    // Discarding returns to the same form object with its values untouched.
    EXPECT_EQ(a.form()->values["total"], "30,000");
    EXPECT_EQ(a.app.message_text, "Discarded - nothing was saved");
}

TEST(SalesPreviewScreen, ARunWithoutInvoicesSaysWhyAndSavesNothing) {
    SalesApp a;
    SalesPreview* run = a.planned("30,000", "5");
    ASSERT_NE(run, nullptr);
    // The same run as if no slot could be filled: no sale, two reasons.
    auto planner = run->planner;
    planner->sales.clear();
    planner->note = "3 April: nothing in stock\n4 April: nothing in stock\n";
    // A new preview is built from the same planner with its sales cleared; each line of the note
    // counts as one issue, so two lines give 2.
    a.app.push(make_sales_preview(planner, run->req, run->vtype_name, run->form));
    SalesPreview* p = a.preview();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->total, 0);
    EXPECT_EQ(p->issues, 2);
    RecordingCanvas c(1280, 800);
    a.app.paint(c);
    EXPECT_TRUE(content_text(c, "-"));
    EXPECT_TRUE(content_text(c, "No invoice could be made (see the reason above)"));
    // The footer shows the issue count with the first reason only.
    EXPECT_TRUE(content_text(c, "0 item line(s)    2 could not be made: 3 April: nothing in stock"));
    // Saving with no invoice refuses at once and leaves the preview in place.
    a.app.key(vkey('A', true));
    EXPECT_EQ(a.app.message_text, "Nothing to save");
    EXPECT_EQ(a.preview(), p);
}

TEST(SalesPreviewScreen, ProfitCardLabel) {
    // Profit is taxable minus cost over cost: 12000 on 10000 is 20%; a zero cost gives no
    // percentage, a zero profit an empty one, a loss a (-) prefix, and -19999/30000 shows as 66.66
    // to two decimals.
    EXPECT_EQ(profit_card_label(12000, 0), "PROFIT");
    EXPECT_EQ(profit_card_label(12000, 10000), "PROFIT  20% ON COST");
    EXPECT_EQ(profit_card_label(10000, 10000), "PROFIT  % ON COST");
    EXPECT_EQ(profit_card_label(9000, 10000), "PROFIT  (-)10% ON COST");
    EXPECT_EQ(profit_card_label(10001, 30000), "PROFIT  (-)66.66% ON COST");
}

}  // namespace generate_sales_screens_test
