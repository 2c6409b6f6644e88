// Saving the preview's rows: a hundred vouchers per step in one savepoint under the progress
// box, committed with one history line by the last step; a stop or a rejected voucher saves
// none of them and leaves the preview as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bank/bank_entries_save.h"
#include "bank/bank_preview.h"
#include "bank/ledger_guess.h"
#include "core/dates.h"
#include "tests/support/bank_app.h"
#include "tests/support/master_rename.h"

namespace bank_entries_save_test {

namespace {

struct Saving : BankApp {
    std::shared_ptr<Job> job = std::make_shared<Job>();

    // A preview over Home of n rows, in and out by turns, each on the suspense ledger by
    // the user's choice; the row at `early` (when given) is dated before the books begin.
    void open_preview(int n, int early = -1) {
        job->file = "april.pdf";
        BankBatch& b = job->batch;
        b.bank = bank;
        b.from = 20260401;
        b.to = 20260430;
        for (int i = 0; i < n; ++i) {
            BankRow r;
            r.date = i == early ? 20260101 : 20260401 + i * 28 / n;
            r.narration = "NEFT/N" + std::to_string(i) + "/PARTY NUMBER " + std::to_string(i % 7);
            r.amount = (i % 2 == 0 ? 1 : -1) * (10000 + i);
            r.ledger = suspense;
            r.how = "chosen";
            r.vtype = voucher_type_for(books(), r.ledger, r.amount);
            b.rows.push_back(r);
        }
        show_preview(app, job);
    }
    int64_t vouchers() { return count("SELECT COUNT(*) FROM vouchers"); }
    int64_t generated() { return count("SELECT COUNT(*) FROM history WHERE action='Generated'"); }
};

}  // namespace

TEST(BankEntriesSave, StepsOfAHundredCommitTogetherAtTheLast) {
    struct Case {
        int rows;
        std::vector<int> done;  // after each step call before the last, which the timer runs
    };
    const Case cases[] = {{250, {100, 200}}, {200, {100}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        Saving f;
        f.open_preview(c.rows);
        ASSERT_NE(f.preview(), nullptr);
        f.accept();
        ProgressScreen* p = f.progress();
        ASSERT_NE(p, nullptr) << f.app.message_text;
        EXPECT_EQ(p->title_text, "Saving the bank entries");
        EXPECT_EQ(p->stop_question, "Stop saving? None of the entries will be saved");
        for (int done : c.done) {
            EXPECT_TRUE(p->step(p->state));
            EXPECT_EQ(p->state.done, done);
            EXPECT_EQ(p->state.total, c.rows);
            EXPECT_EQ(p->state.note, "All are saved together: stopping saves none");
            // Written inside the open savepoint, which keeps every other writer away.
            EXPECT_EQ(f.vouchers(), done);
            EXPECT_TRUE(f.books().step_write_open);
        }
        // No sync round and no after-key work while the savepoint is open between steps.
        int rounds = 0;
        f.app.hooks.sync_now = [&](App&) { ++rounds; };
        f.app.hooks.after_key = [&](App&) { ++rounds; };
        f.app.on_timer(App::kSyncTimer);
        f.app.on_timer(App::kSyncSoonTimer);
        f.type(u'x');
        EXPECT_EQ(rounds, 0);
        f.app.hooks.sync_now = nullptr;
        f.app.hooks.after_key = nullptr;
        // The last step saves the rest, writes the history line and commits.
        f.window.fire(App::kProgressTimer);
        EXPECT_FALSE(f.books().step_write_open);
        EXPECT_EQ(f.vouchers(), c.rows);
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE t.name='Receipt'"),
                  c.rows / 2);
        EXPECT_EQ(f.app.message_text, std::to_string(c.rows) + " bank entries saved");
        Stmt h(f.books().db, "SELECT name, info FROM history WHERE action='Generated'");
        ASSERT_TRUE(h.step());
        EXPECT_EQ(column_text(h.stmt, 0), std::to_string(c.rows) + " entries");
        EXPECT_EQ(column_text(h.stmt, 1), date_text(20260401) + " to " + date_text(f.job->batch.rows.back().date) +
                                              "  (Bank Statement april.pdf)");
        // The choices are remembered for the next import; the preview is gone, the Day Book open.
        EXPECT_NE(f.books().meta("bank_rules"), "");
        EXPECT_EQ(f.preview(), nullptr);
        EXPECT_EQ(f.app.screens.size(), 2u);
        EXPECT_EQ(f.app.top()->title().find("Day Book"), 0u) << f.app.top()->title();
    }
}

TEST(BankEntriesSave, AStopAfterAHundredSavesNoneAndKeepsThePreview) {
    Saving f;
    f.open_preview(250);
    f.accept();
    ProgressScreen* p = f.progress();
    ASSERT_NE(p, nullptr) << f.app.message_text;
    ASSERT_TRUE(p->step(p->state));
    EXPECT_EQ(f.vouchers(), 100);
    f.key(vk::Escape);
    ASSERT_NE(f.question(), nullptr);
    EXPECT_EQ(f.question()->question, "Stop saving? None of the entries will be saved");
    f.type(u'y');
    EXPECT_EQ(f.app.message_text, "Stopped - no entry was saved");
    EXPECT_TRUE(f.app.message_error);
    EXPECT_EQ(f.vouchers(), 0);
    EXPECT_EQ(f.generated(), 0);
    EXPECT_EQ(f.books().meta("bank_rules"), "");
    EXPECT_FALSE(f.books().step_write_open);
    ASSERT_NE(f.preview(), nullptr);
    EXPECT_EQ(f.preview()->rows.size(), 250u);
    EXPECT_EQ(f.preview()->rows[0].cells[5], "Suspense");

    // Saved again from the same preview, all of them go in.
    f.accept();
    ASSERT_NE(f.progress(), nullptr);
    f.window.fire(App::kProgressTimer);
    EXPECT_EQ(f.vouchers(), 250);
}

TEST(BankEntriesSave, AVoucherTheBooksRejectAfter150SavesNone) {
    Saving f;
    f.open_preview(250, 150);
    f.accept();
    ASSERT_NE(f.progress(), nullptr) << f.app.message_text;
    f.window.fire(App::kProgressTimer);
    EXPECT_EQ(f.app.message_text, "Date is before books beginning (" + date_text(20260401) + ")");
    EXPECT_TRUE(f.app.message_error);
    EXPECT_EQ(f.vouchers(), 0);
    EXPECT_EQ(f.generated(), 0);
    EXPECT_FALSE(f.books().step_write_open);
    ASSERT_NE(f.preview(), nullptr);
}

TEST(BankEntriesSave, NothingStartsWithoutRowsARightOrALedger) {
    Saving f;
    f.open_preview(3);
    for (BankRow& r : f.job->batch.rows) {
        r.save = false;
        r.status = "already in the books";
    }
    f.accept();
    EXPECT_EQ(f.app.message_text, "No row is to be entered");
    EXPECT_TRUE(f.app.message_error);
    EXPECT_NE(f.preview(), nullptr);

    f.job->batch.rows[1].save = true;
    f.job->batch.rows[1].ledger = 0;
    f.app.message_text.clear();
    f.accept();
    EXPECT_NE(f.app.message_text, "");
    EXPECT_NE(f.preview(), nullptr);

    f.job->batch.rows[1].ledger = f.suspense;
    f.app.login_user = "ravi";
    f.app.login_role = "viewer";
    f.app.permissions = {"view_reports"};
    f.app.message_text.clear();
    f.accept();
    EXPECT_EQ(f.app.message_text.rfind("Your role (", 0), 0u) << f.app.message_text;
    EXPECT_NE(f.preview(), nullptr);
    EXPECT_EQ(f.vouchers(), 0);
}

// Another window renames the ledger the rows are on: the preview shows the new name and saves
// on it. Deleted there, the save is refused in words that name the row, and saves none.
TEST(BankEntriesSave, RowsFollowTheirLedgerRenamedOrDeletedInAnotherWindow) {
    Saving f;
    Ledger agency;
    agency.name = "Patel Agency";
    agency.grp = f.books().group_by_name("Sundry Debtors")->id;
    const int64_t id = f.books().save_ledger(agency);
    f.open_preview(2);
    for (BankRow& r : f.job->batch.rows) r.ledger = id;
    TablePreview* p = f.preview();
    ASSERT_NE(p, nullptr);
    f.master.drawn("");  // the frame after the key that opened it

    Books other;
    other.open(f.master.co.file);
    rename_master(other, MasterKind::ledger, "Patel Agency", "Patel Agencies");
    f.key(0x10);  // any key: the window follows the other one
    EXPECT_EQ(p->rows[0].cells[5], "Patel Agencies");
    EXPECT_TRUE(f.master.drawn("Patel Agencies"));

    other.delete_master("ledger", id);
    f.accept();
    EXPECT_EQ(f.app.message_text, "Row of " + date_text(20260401) +
                                      " (100.00): its ledger was deleted after it was chosen - Enter on the row "
                                      "chooses another");
    EXPECT_EQ(f.preview(), p);
    EXPECT_EQ(f.vouchers(), 0);
}

}  // namespace bank_entries_save_test
