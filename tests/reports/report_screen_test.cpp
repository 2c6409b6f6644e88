#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/app_screens.h"
#include "company/navigation.h"
#include "app/menu_screen.h"
#include "app/popup_screens.h"
#include "app/theme.h"
#include "company/company_screens.h"
#include "company/goto_entries.h"
#include "core/books.h"
#include "core/number_text.h"
#include "platform/crash_log.h"
#include "platform/manual_window.h"
#include "platform/recording_canvas.h"
#include "platform/sound.h"
#include "reports/report_catalogue.h"
#include "reports/report_screen.h"
#include "tests/support/error_of.h"
#include "tests/support/generated_journals.h"
#include "tests/support/master_rename.h"
#include "tests/support/report_columns.h"
#include "tests/support/temp_folder.h"
#include "tests/support/two_line_voucher.h"

namespace report_screen_test {

namespace {

using Texts = std::vector<std::string>;

Key vkey(int code, bool ctrl = false, bool alt = false, bool shift = false) { return Key{code, 0, ctrl, alt, shift}; }
Key typed(char16_t c) { return Key{0, c, false, false, false}; }

// The program's App over a manual window with the company and report screens installed, in
// a company of its own with a few cash sales.
struct Reports {
    TempFolder dir;
    ManualWindow window;
    App app{window};
    int64_t cash = 0, sales = 0;

    Reports() {
        set_sound_output([](int, const std::string&) {});
        window.set_handler(&app);
        app.set_folders(dir.path().string());
        set_crash_log_path(dir.file("crash.log"));
        set_theme("Bexla", false);
        install_app_screens(app);
        install_navigation(app);
        install_company_screens(app);
        install_report_screens(app);
        app.push(app.hooks.company_list(app));
        CompanyInfo info;
        info.name = "Sharma Traders";
        app.open_company(Books::create_company(app.data_path, info, 0));
        app.period_from = 20260401;
        app.period_to = 20270331;
        cash = app.books.ledger_by_name("Cash")->id;
        sales = app.books.ledger_by_name("Sales")->id;
    }

    int64_t sale(int64_t amount, int32_t date, const std::string& type = "Sales") {
        return save_two_line_voucher(app.books, type, date, cash, sales, amount);
    }
    // Many vouchers in one savepoint: quicker than one commit each.
    void sales_many(int n, int32_t date) {
        Tx tx(app.books.db);
        for (int i = 0; i < n; ++i) sale(100 + i, date);
        tx.commit();
    }
    int64_t vouchers() { return app.books.db.scalar("SELECT COUNT(*) FROM vouchers"); }

    ReportScreen* open(const std::string& key, int32_t from = 20260401, int32_t to = 20260430,
                       const std::string& text = "") {
        RQuery q;
        q.key = key;
        q.from = from;
        q.to = to;
        q.text = text;
        auto s = make_report_screen(app, q);
        if (!s) return nullptr;
        app.push(std::move(s));
        return report();
    }
    // The screen on top, built as its first title or paint would build it.
    ReportScreen* report() {
        auto* s = dynamic_cast<ReportScreen*>(app.top());
        if (s) s->title();
        return s;
    }
    void key(const Key& k) { app.key(k); }
    std::string message() { return app.message_text; }
    RecordingCanvas paint() {
        RecordingCanvas c(1280, 800);
        app.paint(c);
        return c;
    }
    bool drawn(const RecordingCanvas& c, const std::string& text) {
        for (const auto& t : c.texts())
            if (t.text == text) return true;
        return false;
    }
};

TEST(ReportScreen, EveryRoadChecksTheRightAndRefusesLaterReports) {
    Reports r;
    r.sale(10000, 20260405);
    const size_t depth = r.app.screens.size();
    // A report whose builder comes later answers "Not available yet" and opens nothing.
    EXPECT_EQ(r.open("gstr1"), nullptr);
    EXPECT_EQ(r.message(), "Not available yet");
    EXPECT_EQ(r.app.screens.size(), depth);

    // Go To reaches the Day Book and a register; the register opens the month of the latest
    // voucher.
    goto_go(r.app, "goto", "Day Book");
    ASSERT_NE(r.report(), nullptr);
    EXPECT_EQ(r.report()->title(), "Day Book");
    EXPECT_EQ(r.report()->query.from, 20260401);
    r.key(vkey(vk::Escape));
    goto_go(r.app, "goto", "Sales Register");
    ASSERT_NE(r.report(), nullptr);
    EXPECT_EQ(r.report()->query.key, "daybook");
    EXPECT_EQ(r.report()->query.text, "Sales");
    EXPECT_EQ(r.report()->query.from, 20260401);
    EXPECT_EQ(r.report()->query.to, 20260430);
    EXPECT_EQ(r.message(), "Sales Register: 1-Apr-26 to 30-Apr-26   (F4: month-wise, F6: other voucher type, PgUp / PgDn: month)");
    EXPECT_EQ(r.report()->config_prefix(), "report.daybook.Sales");

    // F4: the month-wise register replaces the day book; Enter on a month opens its day book.
    r.key(vkey(vk::F1 + 3));
    ReportScreen* reg = r.report();
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->query.key, "register");
    EXPECT_EQ(reg->table.parts[0].heads[0], "Sr");
    r.key(vkey(vk::Enter));
    ASSERT_NE(r.report(), reg);
    EXPECT_EQ(r.report()->query.key, "daybook");
    EXPECT_EQ(r.report()->query.to, 20260430);

    // A user without the right to view reports is refused on every road, drill-down included.
    r.app.login_role = "clerk";
    r.app.online_role = "clerk";
    r.app.permissions = {"enter_vouchers"};
    const std::string refusal = error_of([&] { r.open("daybook"); });
    EXPECT_NE(refusal.find("cannot view reports"), std::string::npos) << refusal;
    EXPECT_EQ(error_of([&] { ReportScreen::drill(r.app, reg->query, "daybook:0:20260401:20260430:Sales"); }), refusal);
    const size_t now = r.app.screens.size();
    r.app.key(vkey(vk::Enter));  // the month row again: refused, shown in red
    EXPECT_EQ(r.app.screens.size(), now);
}

TEST(ReportScreen, RebuildZeroLinesSerialColumnAndFailure) {
    Reports r;
    r.sale(10000, 20260405);
    // A voucher of no amount, as an import may bring one (the voucher screen refuses them).
    r.app.books.importing = true;
    r.sale(0, 20260406);
    r.app.books.importing = false;
    ReportScreen* s = r.open("daybook");
    ASSERT_NE(s, nullptr);
    const RPart& p = s->table.parts[0];
    EXPECT_EQ(p.heads[0], "Sr");
    EXPECT_EQ(p.align, "clllrrr");
    EXPECT_EQ(column(p, 0), (Texts{"1", "2"}));
    EXPECT_FALSE(p.has_total);  // the Day Book adds no column of first ledgers

    r.app.books.set_meta("cfg.report.daybook.sr", "No");
    s->rebuild();
    EXPECT_EQ(s->table.parts[0].heads[0], "Date");

    // Lines without amounts (months without purchases) go when the option says so.
    ReportScreen* reg = r.open("register", 20260401, 20270331, "Purchase");
    EXPECT_EQ(reg->table.parts[0].rows.size(), 12u);
    r.app.books.set_meta("cfg.report.register.zero", "No");
    reg->rebuild();
    EXPECT_TRUE(reg->table.parts[0].rows.empty());
    EXPECT_EQ(reg->table.parts[0].total.cells, (Texts{"", "Grand Total", "", "", "0", ""}));

    // A builder's failure leaves an empty table under the catalogue title, with the error.
    ReportScreen failing(r.app, [] {
        RQuery q;
        q.key = "gstr1";
        return q;
    }());
    EXPECT_EQ(failing.title(), "GSTR-1");
    EXPECT_EQ(failing.error, "Not available yet");
    EXPECT_TRUE(failing.table.parts.empty());
    EXPECT_TRUE(failing.key(vkey(vk::Down)));
}

TEST(ReportScreen, PeriodKeysSelectionCopyAndEsc) {
    Reports r;
    for (int d = 1; d <= 6; ++d) r.sale(1000 * d, 20260400 + d);
    ReportScreen* s = r.open("daybook");
    r.key(vkey(vk::PageDown));
    EXPECT_EQ(s->query.from, 20260501);
    EXPECT_EQ(s->query.to, 20260531);
    EXPECT_EQ(r.message(), "1-May-26 to 31-May-26   (Page Up: previous, Page Down: next)");
    r.key(vkey(vk::PageUp));
    EXPECT_EQ(s->table.parts[0].rows.size(), 6u);

    // Shift+Down three times from line 2 selects lines 2 to 5; Shift+Up takes one back.
    r.key(vkey(vk::Down));
    for (int i = 0; i < 3; ++i) r.key(vkey(vk::Down, false, false, true));
    EXPECT_EQ(r.message(), "4 lines selected");
    r.key(vkey(vk::Up, false, false, true));
    EXPECT_EQ(r.message(), "3 lines selected");
    r.key(vkey(vk::Down));  // ends the range, keeps the selection
    EXPECT_EQ(s->selected.size(), 3u);
    EXPECT_EQ(s->voucher_ids().size(), 3u);

    r.key(vkey('C', true));
    EXPECT_EQ(r.message(), "3 line(s) copied");
    EXPECT_EQ(r.window.clipboard_text(),
              "2\t2-Apr-26\tCash\tSales\t2\t20.00\t\r\n3\t3-Apr-26\tCash\tSales\t3\t30.00\t\r\n"
              "4\t4-Apr-26\tCash\tSales\t4\t40.00\t\r\n");

    // The exported view keeps only the selected rows and names their count.
    const RTable picked = s->selection();
    EXPECT_EQ(picked.parts[0].rows.size(), 3u);
    EXPECT_FALSE(picked.parts[0].has_total);  // a Day Book has no grand total to carry
    EXPECT_EQ(picked.subtitle, s->table.subtitle + "   (3 selected lines)");

    r.key(vkey(vk::Space, true));
    EXPECT_EQ(r.message(), "6 lines selected");
    r.key(vkey(vk::Space, true));
    EXPECT_EQ(r.message(), "Selection cleared");
    r.key(typed(u' '));
    EXPECT_EQ(s->selected.size(), 1u);
    r.key(vkey(vk::Escape));
    EXPECT_EQ(r.message(), "Selection cleared");
    EXPECT_EQ(r.report(), s);
    r.key(vkey(vk::Escape));
    EXPECT_EQ(r.report(), nullptr);
}

TEST(ReportScreen, HiddenLinesSurviveARebuildAfterANewVoucher) {
    Reports r;
    std::vector<int64_t> ids;
    for (int d = 1; d <= 5; ++d) ids.push_back(r.sale(1000 * d, 20260410 + d));
    ReportScreen* s = r.open("daybook");
    // Lines 2 and 4 in one hide, line 1 in a second.
    r.key(vkey(vk::Down));
    r.key(typed(u' '));
    r.key(vkey(vk::Down));
    r.key(vkey(vk::Down));
    r.key(typed(u' '));
    r.key(vkey('R', true));
    EXPECT_EQ(column(s->table.parts[0], 5), (Texts{"10.00", "30.00", "50.00"}));
    EXPECT_EQ(column(s->table.parts[0], 0), (Texts{"1", "2", "3"}));  // numbered again
    r.key(vkey(vk::Home));
    r.key(vkey('R', true));
    EXPECT_EQ(column(s->table.parts[0], 5), (Texts{"30.00", "50.00"}));

    // A new voucher before them all moves every position; the same vouchers stay hidden.
    r.sale(700, 20260402);
    s->refresh();
    EXPECT_EQ(column(s->table.parts[0], 5), (Texts{"7.00", "30.00", "50.00"}));
    r.key(vkey(vk::F1 + 4));
    EXPECT_EQ(r.message(), "Refreshed");
    EXPECT_EQ(column(s->table.parts[0], 5), (Texts{"7.00", "30.00", "50.00"}));

    r.key(vkey('U', true));
    EXPECT_EQ(r.message(), "Last hidden line(s) shown again");
    EXPECT_EQ(column(s->table.parts[0], 5), (Texts{"7.00", "10.00", "30.00", "50.00"}));
    r.key(vkey('U', false, true));
    EXPECT_EQ(r.message(), "Hidden lines shown again");
    EXPECT_EQ(s->table.parts[0].rows.size(), 6u);
}

TEST(ReportScreen, DrillAndVoucherActionsWithoutVoucherScreens) {
    Reports r;
    const int64_t first = r.sale(1000, 20260405);
    ReportScreen* s = r.open("daybook");
    r.key(vkey(vk::Enter));
    EXPECT_EQ(r.message(), "Not available yet");
    EXPECT_EQ(r.report(), s);

    int64_t opened = 0;
    r.app.hooks.voucher_screen = [&opened](App&, const std::string&, int64_t id) -> std::unique_ptr<Screen> {
        opened = id;
        return nullptr;
    };
    r.key(vkey(vk::Enter));
    EXPECT_EQ(opened, first);
    r.key(vkey('2', false, true));
    EXPECT_EQ(r.message(), "Not available yet");

    // A voucher with two lines in a report counts once.
    s->table.parts[0].rows.push_back(s->table.parts[0].rows[0]);
    s->selected = {{0, 0}, {0, 1}};
    EXPECT_EQ(s->voucher_ids(), std::vector<int64_t>{first});
    s->selected.clear();

    // Lines without a voucher: nothing to delete, nothing asked.
    s->table.parts[0].rows = {RLine({"", "Heading"}, 0, true, "")};
    r.key(vkey('D', false, true));
    EXPECT_EQ(r.message(), "No voucher on the selected lines");
    r.key(vkey('2', false, true));
    EXPECT_EQ(r.message(), "Alt+2 duplicates a voucher: put the cursor on a voucher line");
}

TEST(ReportScreen, BulkDeleteInThreeStepsAndStopDeletesNone) {
    Reports r;
    r.sales_many(450, 20260410);
    int syncs = 0;
    r.app.hooks.sync_now = [&syncs](App&) { ++syncs; };
    ReportScreen* s = r.open("daybook");
    r.key(vkey(vk::Space, true));
    r.key(vkey('D', false, true));
    auto* question = dynamic_cast<ConfirmBox*>(r.app.top());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->question, "Delete 450 vouchers?");

    // Stop after the first step: the savepoint goes back, nothing is deleted.
    r.key(typed(u'Y'));
    auto* run = dynamic_cast<ProgressScreen*>(r.app.top());
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->step(run->state));
    EXPECT_EQ(run->state.done, 200);
    EXPECT_EQ(run->state.note, "All are deleted together: stopping deletes none");
    EXPECT_TRUE(r.app.books.step_write_open);
    // The synchronisation round waits while the savepoint is open.
    r.window.set_timer(App::kSyncTimer, 1000);
    r.window.fire(App::kSyncTimer);
    EXPECT_EQ(syncs, 0);
    r.key(vkey(vk::Escape));
    r.key(typed(u'Y'));
    EXPECT_EQ(r.message(), "Stopped - no voucher was deleted");
    EXPECT_FALSE(r.app.books.step_write_open);
    EXPECT_EQ(r.vouchers(), 450);
    EXPECT_TRUE(s->selected.empty());
    r.window.fire(App::kSyncTimer);
    EXPECT_EQ(syncs, 1);

    // The whole run: 200, 200 and 50, then one commit.
    r.key(vkey(vk::Space, true));
    r.key(vkey('D', false, true));
    r.key(typed(u'Y'));
    run = dynamic_cast<ProgressScreen*>(r.app.top());
    ASSERT_NE(run, nullptr);
    std::vector<int32_t> done;
    bool more = true;
    while (more) {
        more = run->step(run->state);
        done.push_back(run->state.done);
    }
    EXPECT_EQ(done, (std::vector<int32_t>{200, 400, 450}));
    run->finish(true, "");
    EXPECT_EQ(r.message(), "450 vouchers deleted");
    EXPECT_EQ(r.vouchers(), 0);
    EXPECT_TRUE(s->table.parts[0].rows.empty());
}

// Go To, Ledger Outstanding, a supplier made through the party row (filed among the debtors):
// its bill is shown on the payable side, under that side's title.
TEST(ReportScreen, LedgerOutstandingOfASupplierShowsItsBillAsPayable) {
    Reports r;
    Ledger supplier;
    supplier.name = "Kumar Steels";
    supplier.grp = r.app.books.group_by_name("Sundry Debtors")->id;
    supplier.billwise = true;
    supplier.credit_days = 30;
    const int64_t id = r.app.books.save_ledger(supplier);
    Voucher v;
    v.vtype = r.app.books.vtype_by_name("Purchase")->id;
    v.date = 20261118;
    LedgerEntry bought, owed;
    bought.ledger = r.app.books.ledger_by_name("Purchase")->id;
    bought.amount = 2360000;
    owed.ledger = id;
    owed.amount = -2360000;
    BillAlloc bill;
    bill.kind = "New Ref";
    bill.name = "KS/101";
    bill.due = 20261218;
    bill.amount = -2360000;
    owed.bills = {bill};
    v.entries = {bought, owed};
    r.app.books.save_voucher(v);

    // The picker lists the ledgers by name, as the masters' screens list them.
    r.app.hooks.master_options = [](Books& b, const std::string&) {
        std::vector<Opt> out;
        for (const Ledger& l : b.ledgers) {
            out.emplace_back();
            out.back().text = l.name;
        }
        return out;
    };
    goto_go(r.app, "goto", "Ledger Outstanding");
    for (char16_t c : std::u16string(u"Kumar")) r.key(typed(c));
    r.key(vkey(vk::Enter));
    ReportScreen* s = r.report();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->title(), "Bills Payable");
    ASSERT_EQ(s->table.parts[0].rows.size(), 1u);
    // The screen puts its serial column first.
    EXPECT_EQ(s->table.parts[0].rows[0].cells, (Texts{"1", "18-Nov-26", "KS/101", "Kumar Steels", "23,600.00 Cr",
                                                       "18-Dec-26", "103"}));
    const RecordingCanvas c = r.paint();
    EXPECT_TRUE(r.drawn(c, "Bills Payable"));
    EXPECT_FALSE(r.drawn(c, "(nothing to show for this period)"));
}

TEST(ReportScreen, DrawingTitlesMarksAndEmptyTables) {
    Reports r;
    ReportScreen* s = r.open("daybook");
    RecordingCanvas c = r.paint();
    EXPECT_TRUE(r.drawn(c, "Day Book"));
    EXPECT_TRUE(r.drawn(c, "Sharma Traders  1-Apr-26 to 30-Apr-26"));
    EXPECT_TRUE(r.drawn(c, "(nothing to show for this period)"));

    r.sales_many(60, 20260412);
    s->refresh();
    r.key(vkey('F', true));
    c = r.paint();
    r.key(vkey(vk::Escape));
    c = r.paint();
    // 26 rows fit the screen's box (the Day Book has no total line under them).
    EXPECT_TRUE(r.drawn(c, "\xE2\x96\xBC 34 more"));
    EXPECT_TRUE(r.drawn(c, "Total 60 entries"));
    r.key(vkey(vk::End));
    c = r.paint();
    EXPECT_TRUE(r.drawn(c, "\xE2\x96\xB2 end of the list"));
    EXPECT_TRUE(r.drawn(c, "\xE2\x96\xB2 34 above"));

    // Buttons follow the report: voucher actions where vouchers are listed.
    Texts keys;
    for (const Button& b : s->buttons()) keys.push_back(b.key_text);
    EXPECT_EQ(keys, (Texts{"F2", "PgUp/PgDn", "Alt+F5", "Ctrl+F", "F5", "Alt+P", "Ctrl+P", "Alt+E", "Ctrl+R", "Ctrl+U",
                           "Alt+U", "", "Space", "Ctrl+Space", "Alt+D", "Alt+2", "F6", "Alt+A", "Alt+I", "", "Alt+G",
                           "F12"}));
    r.key(typed(u' '));
    c = r.paint();
    EXPECT_TRUE(r.drawn(c, "Sharma Traders  1-Apr-26 to 30-Apr-26   [1 selected]"));
    EXPECT_EQ(s->hints()[0].label, "Clear selection");
}

// Two vouchers entered, the Day Book opened from Go To, a drill into a voucher, and one
// deleted from the report; the books hold the other.
TEST(ReportScreen, EnterOpenDrillAndDeleteFromTheDayBook) {
    Reports r;
    const int64_t keep = r.sale(12500, 20260407);
    const int64_t gone = r.sale(4000, 20260408);
    goto_go(r.app, "goto", "Day Book");
    ReportScreen* s = r.report();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(column(s->table.parts[0], 5), (Texts{"125.00", "40.00"}));
    r.key(vkey(vk::Down));
    int64_t drilled = 0;
    r.app.hooks.voucher_screen = [&drilled](App&, const std::string&, int64_t id) -> std::unique_ptr<Screen> {
        drilled = id;
        return nullptr;
    };
    r.key(vkey(vk::Enter));
    EXPECT_EQ(drilled, gone);
    r.key(vkey('D', false, true));
    auto* question = dynamic_cast<ConfirmBox*>(r.app.top());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->question, "Delete this voucher?");
    r.key(typed(u'Y'));
    EXPECT_EQ(r.message(), "Voucher deleted");
    EXPECT_EQ(r.vouchers(), 1);
    EXPECT_EQ(r.app.books.db.scalar("SELECT id FROM vouchers"), keep);
    EXPECT_EQ(r.app.books.db.scalar("SELECT COUNT(*) FROM entries WHERE voucher=?", gone, true), 0);
    EXPECT_EQ(column(s->table.parts[0], 5), Texts{"125.00"});
}

// Correction lines of the GST list act by their problem code; the one that changes a ledger
// asks first, needs the right to change masters and leaves ledger 0 alone.
TEST(ReportScreen, GstCorrectionLines) {
    Reports r;
    Ledger party;
    party.name = "Mehta & Sons";
    party.grp = r.app.books.group_by_name("Sundry Debtors")->id;
    party.gstin = "27AAPFU0939F1ZV";
    const int64_t id = r.app.books.save_ledger(party);
    ReportScreen* s = r.open("daybook");
    auto lines = [&](const std::string& key) {
        s->window.reset();  // lines put in by hand make a whole table
        s->table.parts[0].rows = {RLine({"", "line"}, 0, false, key)};
        s->cursors[0] = 0;
    };
    const size_t depth = r.app.screens.size();
    lines("gstfix:0:0:0:gstin_dates");
    r.key(vkey(vk::Enter));
    EXPECT_EQ(r.app.screens.size(), depth);  // ledger 0: nothing asked, nothing done

    lines("gstfix:0:" + std::to_string(id) + ":0:gstin_dates");
    r.key(vkey(vk::Enter));
    auto* question = dynamic_cast<ConfirmBox*>(r.app.top());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->question, "Apply the GSTIN to all dates of Mehta & Sons?");
    r.key(typed(u'y'));
    EXPECT_EQ(r.message(), "GSTIN applied to all dates of Mehta & Sons");
    EXPECT_EQ(r.report(), s);

    r.app.login_role = "viewer";
    r.app.online_role = "viewer";
    r.app.permissions = {"view_reports"};
    lines("gstfix:0:" + std::to_string(id) + ":0:gstin_dates");
    r.key(vkey(vk::Enter));
    EXPECT_EQ(r.app.screens.size(), depth);
    EXPECT_TRUE(r.app.message_error);
    EXPECT_NE(r.message().find("cannot"), std::string::npos) << r.message();

    lines("gstfix:9:" + std::to_string(id) + ":0:rcm_nogstin");
    r.key(vkey(vk::Enter));
    auto* menu = dynamic_cast<MenuScreen*>(r.app.top());
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu->title().find("Correct: reverse charge without GSTIN"), std::string::npos) << menu->title();
    r.key(vkey(vk::Escape));

    int64_t opened = 0;
    r.app.hooks.voucher_screen = [&opened](App&, const std::string&, int64_t v) -> std::unique_ptr<Screen> {
        opened = v;
        return nullptr;
    };
    lines("gstfix:9:0:0:nohsn");  // no item: the voucher instead
    r.key(vkey(vk::Enter));
    EXPECT_EQ(opened, 9);
}

TEST(ReportScreen, ChangeVoucherTypeAndNewVoucherLikeALine) {
    Reports r;
    Voucher p;
    p.vtype = r.app.books.vtype_by_name("Purchase")->id;
    p.date = 20260505;
    LedgerEntry a, b;
    a.ledger = r.app.books.ledger_by_name("Purchase")->id;
    a.amount = 5000;
    b.ledger = r.cash;
    b.amount = -5000;
    p.entries = {a, b};
    r.app.books.save_voucher(p);
    ReportScreen* s = r.open("daybook", 20260501, 20260531);
    EXPECT_FALSE(s->key(vkey(vk::F1 + 3)));  // F4 needs a day book of one type

    r.key(vkey(vk::F1 + 5));
    auto* menu = dynamic_cast<MenuScreen*>(r.app.top());
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->items.empty());
    EXPECT_EQ(menu->items[1].caption, "Day Book (all voucher types)");  // after the search line
    int purchase = -1;
    for (size_t i = 0; i < menu->items.size(); ++i)
        if (menu->items[i].caption == "Purchase") purchase = static_cast<int>(i);
    ASSERT_GE(purchase, 0);
    const size_t depth = r.app.screens.size();
    menu->run(purchase);
    ReportScreen* typed_book = r.report();
    ASSERT_NE(typed_book, nullptr);
    EXPECT_NE(typed_book, s);
    EXPECT_EQ(r.app.screens.size(), depth - 2 + 1);  // the menu and the old report gone
    EXPECT_EQ(typed_book->title(), "Purchase Register");
    EXPECT_EQ(typed_book->query.from, 20260501);

    std::string type;
    int32_t date = 0;
    r.app.hooks.new_voucher = [&](App&, const std::string& t, int32_t d) -> std::unique_ptr<Screen> {
        type = t;
        date = d;
        return nullptr;
    };
    r.key(vkey('A', false, true));
    EXPECT_EQ(type, "Purchase");
    EXPECT_EQ(date, 20260505);

    // On the register, F6 offers the types only.
    r.key(vkey(vk::F1 + 3));
    ASSERT_EQ(r.report()->query.key, "register");
    r.key(vkey(vk::F1 + 5));
    menu = dynamic_cast<MenuScreen*>(r.app.top());
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu->items[1].caption, "Day Book (all voucher types)");
}

// The register of one voucher type keeps its type by name: another window renames the type, and
// the register read again (F5) is that type's, under its new name, not an empty one.
TEST(ReportScreen, ATypesRegisterFollowsTheTypeRenamedInAnotherWindow) {
    Reports r;
    VoucherType cash_sales;
    cash_sales.name = "Cash Sales";
    cash_sales.base = "Sales";
    cash_sales.numbering = "Automatic";
    r.app.books.save_vtype(cash_sales);
    r.sale(10000, 20260405, "Cash Sales");
    r.sale(20000, 20260406);
    open_vtype_register(r.app, "Cash Sales");
    ReportScreen* s = r.report();
    ASSERT_NE(s, nullptr);
    const int rows = s->row_count(0);
    ASSERT_GT(rows, 0);

    Books other;
    other.open(r.app.books.path);
    rename_master(other, MasterKind::vtype, "Cash Sales", "Counter Sales");
    r.key(vkey(vk::F1 + 4));  // F5: read again
    EXPECT_EQ(s->query.text, "Counter Sales");
    EXPECT_EQ(s->row_count(0), rows);
}

// Print and export hand the report on through the App's hooks ("Not available yet" until the
// printing work sets them); Alt+A off a voucher line starts a Sales voucher.
TEST(ReportScreen, PrintExportAndNewVoucherHandOffs) {
    Reports r;
    const int64_t a = r.sale(1000, 20260405);
    const int64_t b = r.sale(2000, 20260406);
    r.sale(3000, 20260407);
    ReportScreen* s = r.open("daybook");
    r.key(vkey('P', true));
    EXPECT_EQ(r.message(), "Not available yet");
    r.key(vkey('E', false, true));
    EXPECT_EQ(r.message(), "Not available yet");

    ReportPrint sent;
    RTable exported;
    std::shared_ptr<const ReportRows> exported_rows;
    r.app.hooks.print_report = [&sent](App&, const ReportPrint& p) { sent = p; };
    r.app.hooks.export_report = [&](App&, const RTable& t, std::shared_ptr<const ReportRows> rows) {
        exported = t;
        exported_rows = std::move(rows);
    };
    r.key(vkey('P', true));
    EXPECT_TRUE(sent.selected_first);
    EXPECT_FALSE(sent.has_selection);
    EXPECT_EQ(sent.voucher_ids, std::vector<int64_t>{a});
    // The Day Book holds a window of its rows: the list is read, a block at a time, when the
    // print goes through it; numbered as the screen numbers it.
    ASSERT_TRUE(sent.rows);
    EXPECT_TRUE(sent.whole_has_vouchers);
    EXPECT_EQ(sent.table.parts[0].rows.size(), 3u);
    ASSERT_EQ(sent.rows->count, 3);
    const std::vector<RLine> read = sent.rows->read(1, 5);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].cells[0], "2");
    EXPECT_EQ(read[0].key, "voucher:" + std::to_string(b));
    // Export the same way: the table's frame, its rows read as the file is written.
    r.key(vkey('E', false, true));
    ASSERT_TRUE(exported_rows);
    EXPECT_EQ(exported_rows->count, 3);
    EXPECT_EQ(exported_rows->read(0, 3).size(), 3u);

    r.key(vkey(vk::Down));
    r.key(vkey(vk::Down, false, false, true));
    r.key(vkey('P', false, true));
    EXPECT_FALSE(sent.selected_first);
    EXPECT_TRUE(sent.has_selection);
    EXPECT_EQ(sent.selection.parts[0].rows.size(), 2u);
    EXPECT_FALSE(sent.rows);  // selecting read the whole list
    EXPECT_EQ(sent.all_voucher_ids.size(), 3u);
    r.key(vkey('E', true));
    EXPECT_FALSE(exported_rows);
    EXPECT_EQ(exported.parts[0].rows.size(), 2u);
    EXPECT_EQ(exported.parts[0].rows[0].key, "voucher:" + std::to_string(b));
    EXPECT_FALSE(exported.parts[0].has_total);

    std::string type = "none";
    r.app.hooks.voucher_screen = [&type](App&, const std::string& t, int64_t) -> std::unique_ptr<Screen> {
        type = t;
        return nullptr;
    };
    s->table.parts[0].rows = {RLine({"", "Heading"}, 0, true, "")};
    r.key(vkey('I', false, true));
    EXPECT_EQ(type, "Sales");
}

// Bills Receivable holds a window of its rows too: the screen shows them, numbered, and an
// export reads them a block at a time as the whole list has them.
TEST(ReportScreen, BillsReceivableShowsAndExportsItsRowsFromAWindow) {
    Reports r;
    Ledger party;
    party.name = "Mehta & Sons";
    party.grp = r.app.books.group_by_name("Sundry Debtors")->id;
    const int64_t mehta = r.app.books.save_ledger(party);
    for (int i = 0; i < 5; ++i) save_two_line_voucher(r.app.books, "Sales", 20260405 + i, mehta, r.sales, 100 + i);
    ReportScreen* s = r.open("receivable");
    ASSERT_TRUE(s);
    RQuery q;
    q.key = "receivable";
    q.from = 20260401;
    q.to = 20260430;
    const RTable whole = whole_report(r.app, q, true);
    ASSERT_EQ(whole.parts.at(0).rows.size(), 5u);
    const RecordingCanvas c = r.paint();
    EXPECT_TRUE(r.drawn(c, whole.parts[0].rows[4].cells[2])) << "the last bill's reference";
    EXPECT_TRUE(r.drawn(c, "5")) << "its serial number";

    std::shared_ptr<const ReportRows> exported_rows;
    r.app.hooks.export_report = [&](App&, const RTable&, std::shared_ptr<const ReportRows> rows) {
        exported_rows = std::move(rows);
    };
    r.key(vkey('E', false, true));
    ASSERT_TRUE(exported_rows);
    ASSERT_EQ(exported_rows->count, 5);
    const std::vector<RLine> read = exported_rows->read(0, 5);
    ASSERT_EQ(read.size(), 5u);
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].cells, whole.parts[0].rows[i].cells) << i;
        EXPECT_EQ(read[i].key, whole.parts[0].rows[i].key) << i;
    }
}

TEST(ReportScreen, OptionRowsByReport) {
    Reports r;
    struct Case {
        const char* key;
        const char* text;
        const char* prefix;
        Texts rows;  // key=default
    } cases[] = {
        {"tb", "", "report.tb",
         {"c_open=No", "c_trans=No", "c_net=No", "c_close=Yes", "names=Name Only", "sr=Yes", "zero=No"}},
        {"daybook", "", "report.daybook",
         {"narr=No", "invdet=No", "det=Ledgers and inventory", "det_hsn=No", "sr=Yes", "zero=Yes"}},
        {"daybook", "Sales", "report.daybook.Sales",
         {"running=No", "narr=No", "invdet=No", "det=Ledgers and inventory", "det_hsn=No", "sr=Yes", "zero=Yes"}},
        {"register", "Sales", "report.register", {"running=Yes", "sr=Yes", "zero=Yes"}},
        {"ledger", "", "report.ledger",
         {"running=No", "narr=No", "invdet=No", "det=Ledgers and inventory", "det_hsn=No", "sr=Yes", "zero=Yes"}},
        {"bs", "", "report.bs", {"pct=No", "zero=Yes", "vertical=No"}},
        {"stock", "", "report.stock", {"c_trans=No", "sr=Yes", "zero=Yes"}},
    };
    for (const auto& c : cases) {
        RQuery q;
        q.key = c.key;
        q.text = c.text;
        ReportScreen s(r.app, q);
        EXPECT_EQ(s.config_prefix(), c.prefix);
        Texts rows;
        for (const ConfigOption& o : s.config_options()) rows.push_back(o.key + "=" + o.def);
        EXPECT_EQ(rows, c.rows) << c.key << " " << c.text;
    }
    RQuery pl;
    pl.key = "pl";
    EXPECT_EQ(ReportScreen(r.app, pl).config_options()[0].label, "Show percentages (of sales)");
}

}  // namespace

// A long Day Book and a ledger account open on a window of their rows: moving a row, a page,
// to the end and back shows the row the whole list has in that place, numbered by that place;
// the counts under the rows are the whole list's; selecting and printing work on every row.
TEST(ReportScreen, LongListsMoveThroughAWindowAsThroughTheWholeList) {
    Reports r;
    const GeneratedJournals g = generate_journals(r.app.books, 900);
    for (const auto& [report_key, id] : {std::pair<std::string, int64_t>{"daybook", 0}, {"ledger", g.ledgers[0]}}) {
        const std::string& key = report_key;  // a lambda below takes a variable, not a binding
        RQuery q;
        q.key = key;
        q.id = id;
        q.from = 20260401;
        q.to = 20270331;
        const RTable whole = build_report(r.app.books, q);
        const std::vector<RLine>& rows = whole.parts.at(0).rows;
        const int n = static_cast<int>(rows.size());
        ASSERT_GT(n, 70) << key;  // more than the screen holds at a time
        const int down = std::min(150, n / 2), up = std::min(70, n / 3);

        auto s = make_report_screen(r.app, q);
        r.app.push(std::move(s));
        ReportScreen* screen = r.report();
        ASSERT_NE(screen->window, nullptr) << key;
        auto expect_at = [&](int place, const std::string& how) {
            r.paint();
            ASSERT_EQ(screen->position(), place) << key << " " << how;
            const RLine* line = screen->current_line();
            ASSERT_NE(line, nullptr) << key << " " << how;
            EXPECT_EQ(line->key, rows[static_cast<size_t>(place)].key) << key << " " << how;
            EXPECT_EQ(line->cells.at(0), std::to_string(place + 1)) << key << " " << how;  // Sr. No.
            EXPECT_EQ(std::vector<std::string>(line->cells.begin() + 1, line->cells.end()),
                      rows[static_cast<size_t>(place)].cells)
                << key << " " << how;
        };
        expect_at(0, "opened");
        for (int i = 0; i < down; ++i) r.key(vkey(vk::Down));
        expect_at(down, "rows down");
        r.key(vkey(vk::PageDown, true));
        expect_at(std::min(down + 20, n - 1), "a page down");
        r.key(vkey(vk::End));
        expect_at(n - 1, "at the end");
        const RecordingCanvas end = r.paint();
        EXPECT_TRUE(r.drawn(end, "Total " + int_text(n) + " entries")) << key;
        EXPECT_TRUE(r.drawn(end, "\xE2\x96\xB2 end of the list")) << key;
        for (int i = 0; i < up; ++i) r.key(vkey(vk::Up));
        expect_at(n - 1 - up, "rows up from the end");
        r.key(vkey(vk::Home));
        expect_at(0, "home again");

        // Selecting reads the whole list, and the print gets every voucher.
        r.key(vkey(vk::End));
        r.key(typed(u' '));
        EXPECT_EQ(screen->window, nullptr) << key;
        EXPECT_EQ(screen->selected.size(), 1u) << key;
        EXPECT_EQ(screen->current_line()->key, rows.back().key) << key;
        r.key(vkey(vk::Escape));
        r.key(vkey(vk::Escape));
    }
}

}  // namespace report_screen_test

namespace report_screen_test {

// A report of one master (a ledger's account, an item's vouchers, a group's or stock group's
// summary, a cost centre's breakup, a pay slip ...) is open while another window deletes its
// master and makes another of the kind: read again (F5) the report says the master was deleted,
// by its name, shows nothing of the new master, and its title is the report's own with that
// name, where it used to be the bare key ("ledger", "item", "payslip"). A stock group's summary
// used to turn into an empty summary of no group without a word.
TEST(ReportScreen, AReportOfAMasterDeletedElsewhereSaysSoAndShowsNoOther) {
    struct Case {
        const char* key;
        const char* kind;  // as delete_master takes it
        const char* made;
        const char* made_after;
        const char* said;
        const char* title;
    };
    const Case cases[] = {
        {"ledger", "ledger", "Gupta Traders", "Zeta Agencies", "Ledger 'Gupta Traders' was deleted in another window",
         "Ledger Vouchers: Gupta Traders"},
        {"lmonth", "ledger", "Gupta Traders", "Zeta Agencies", "Ledger 'Gupta Traders' was deleted in another window",
         "Ledger Monthly Summary: Gupta Traders"},
        {"interest", "ledger", "Gupta Traders", "Zeta Agencies",
         "Ledger 'Gupta Traders' was deleted in another window", "Interest Calculation: Gupta Traders"},
        {"receivable", "ledger", "Gupta Traders", "Zeta Agencies",
         "Ledger 'Gupta Traders' was deleted in another window", "Bills Receivable: Gupta Traders"},
        {"item", "item", "Copper Wire", "Zinc Bar", "Stock item 'Copper Wire' was deleted in another window",
         "Stock Item Vouchers: Copper Wire"},
        {"group", "group", "North Debtors", "South Debtors", "Group 'North Debtors' was deleted in another window",
         "Group Summary: North Debtors"},
        {"stock", "sgroup", "Fasteners", "Fixings", "Stock group 'Fasteners' was deleted in another window",
         "Stock Group Summary: Fasteners"},
        {"cc", "cc", "Workshop", "Warehouse", "Cost centre 'Workshop' was deleted in another window",
         "Cost Centre Breakup: Workshop"},
        {"payslip", "cc", "Asha Rao", "Binu Nair", "Employee 'Asha Rao' was deleted in another window",
         "Pay Slip: Asha Rao"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Reports r;
        Books other;
        other.open(r.app.books.path);
        const std::string kind = c.kind;
        auto make = [&](const std::string& name) -> int64_t {
            if (kind == "item") {
                StockItem it;
                it.name = name;
                it.unit = other.unit_by_symbol("Nos")->id;
                return other.save_item(it);
            }
            if (kind == "group") {
                Group g;
                g.name = name;
                g.parent = other.group_by_name("Sundry Debtors")->id;
                return other.save_group(g);
            }
            if (kind == "sgroup") {
                StockGroup g;
                g.name = name;
                return other.save_stock_group(g);
            }
            if (kind == "cc") {
                CostCentre cc;
                cc.name = name;
                cc.employee = std::string(c.key) == "payslip";
                return other.save_cost_centre(cc);
            }
            Ledger l;
            l.name = name;
            l.grp = other.group_by_name("Sundry Debtors")->id;
            return other.save_ledger(l);
        };
        const int64_t made = make(c.made);
        r.key(vkey(0x10));  // any key: the window reads the masters the other wrote
        RQuery q;
        q.key = c.key;
        q.id = made;
        q.from = 20260401;
        q.to = 20260430;
        r.app.push(make_report_screen(r.app, q));
        ReportScreen* s = r.report();
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->error.empty()) << s->error;

        other.delete_master(kind, made);
        EXPECT_NE(make(c.made_after), made);
        r.key(vkey(vk::F1 + 4));  // F5: read again
        EXPECT_EQ(r.message(), c.said);
        EXPECT_EQ(s->error, c.said);
        EXPECT_EQ(s->title(), c.title);
        const RecordingCanvas painted = r.paint();
        EXPECT_TRUE(r.drawn(painted, c.title));
        for (const auto& t : painted.texts())
            EXPECT_EQ(t.text.find(c.made_after), std::string::npos) << "the new master's report: " << t.text;
    }
}

}  // namespace report_screen_test
