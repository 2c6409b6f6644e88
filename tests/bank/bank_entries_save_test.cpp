// Saving the preview's rows: a hundred vouchers per step in one savepoint under the progress
// box, committed with one history line by the last step; a stop or a rejected voucher saves
// none of them and leaves the preview as it was.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    // A ledger of that name under the group, and a preview of two rows (money in, then out) on
    // it, as the user sees it; the ledger's id.
    int64_t preview_on_ledger(const std::string& name, const std::string& group) {
        Ledger l;
        l.name = name;
        l.grp = books().group_by_name(group)->id;
        const int64_t id = books().save_ledger(l);
        open_preview(2);
        for (BankRow& r : job->batch.rows) {
            r.ledger = id;
            r.vtype = voucher_type_for(books(), id, r.amount);
        }
        if (TablePreview* p = preview()) fill_preview(app, *p, *job);
        master.drawn("");  // the frame after the key that opened it
        return id;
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
// on it. Deleted there, the message line names it at the next key, the Ledger column keeps its
// name, the row's ledger form shows it and refuses it by name, and the save is refused in words
// that name the row and the ledger, and saves none. So is the bank ledger deleted there.
TEST(BankEntriesSave, RowsFollowTheirLedgerRenamedOrDeletedInAnotherWindow) {
    Saving f;
    const int64_t id = f.preview_on_ledger("Patel Agency", "Sundry Debtors");
    TablePreview* p = f.preview();
    ASSERT_NE(p, nullptr);

    Books other;
    other.open(f.master.co.file);
    rename_master(other, MasterKind::ledger, "Patel Agency", "Patel Agencies");
    f.key(0x10);  // any key: the window follows the other one
    EXPECT_EQ(p->rows[0].cells[5], "Patel Agencies");
    EXPECT_TRUE(f.master.drawn("Patel Agencies"));

    other.delete_master("ledger", id);
    f.key(vk::Down);
    EXPECT_EQ(f.app.message_text,
              "Ledger 'Patel Agencies' was deleted in another window - Enter on its rows chooses another");
    EXPECT_EQ(p->rows[0].cells[5], "Patel Agencies");
    EXPECT_TRUE(f.master.drawn("Patel Agencies"));
    p->cursor = 0;
    f.key(vk::Enter);
    ASSERT_NE(f.form(), nullptr);
    EXPECT_EQ(f.form()->values["ledger"], "Patel Agencies");
    f.accept();
    EXPECT_EQ(f.form()->error, "Ledger 'Patel Agencies' was deleted in another window - choose another ledger");
    f.key(vk::Escape);
    ASSERT_EQ(f.preview(), p);
    f.accept();
    EXPECT_EQ(f.app.message_text, "Row of " + date_text(20260401) +
                                      " (100.00): ledger 'Patel Agencies' was deleted in another window - Enter on "
                                      "the row chooses another");
    EXPECT_EQ(f.preview(), p);
    EXPECT_EQ(f.vouchers(), 0);

    // The bank ledger itself.
    for (BankRow& r : f.job->batch.rows) r.ledger = f.suspense;
    other.delete_master("ledger", f.bank);
    f.key(vk::Down);
    EXPECT_EQ(f.app.message_text, "The bank ledger 'SBI Current' was deleted in another window - nothing can be saved");
    f.accept();
    EXPECT_EQ(f.app.message_text,
              "The bank ledger 'SBI Current' was deleted in another window after the statement was read - nothing was "
              "saved");
    EXPECT_EQ(f.vouchers(), 0);
}

// A row's voucher type is worked out from its ledger: a Receipt or Payment when it is a party
// or any other ledger, a Contra when it stands under the cash or bank groups. Another window
// moves the ledger (or a group above it) across: at the next key the rows' types are worked
// out again and the message line says whose group changed and what the rows became, and the
// save writes the types shown. A Ctrl+A that is itself that key, or a save whose key read the
// books just before the other window committed (found under the save's write lock), saves
// nothing and says so; the next Ctrl+A saves the rows as they now stand.
TEST(BankEntriesSave, RowTypesFollowTheirLedgerMovedInAnotherWindow) {
    struct Case {
        const char* what;
        const char* ledger;
        const char* group;  // the ledger's first group
        std::function<void(Books&)> move;
        std::string notice;
        std::vector<std::string> before, after;  // the Type column
    };
    const auto ledger_under = [](const char* ledger, const char* group) {
        return [ledger, group](Books& b) {
            Ledger l = *b.ledger_by_name(ledger);
            l.grp = b.group_by_name(group)->id;
            b.save_ledger(l);
        };
    };
    const Case cases[] = {
        {"a party moved under the bank accounts", "Patel Agency", "Sundry Debtors",
         ledger_under("Patel Agency", "Bank Accounts"),
         "Patel Agency's group was changed in another window: 2 row(s) are now Contra entries", {"Rcpt", "Pymt"},
         {"Contra", "Contra"}},
        {"the group above a ledger moved under the bank accounts", "Fixed Deposit", "Deposits",
         [](Books& b) {
             Group g = *b.group_by_name("Deposits");
             g.parent = b.group_by_name("Bank Accounts")->id;
             b.save_group(g);
         },
         "Fixed Deposit's group was changed in another window: 2 row(s) are now Contra entries", {"Rcpt", "Pymt"},
         {"Contra", "Contra"}},
        {"a cash ledger moved under the debtors", "Petty Cash", "Cash-in-Hand", ledger_under("Petty Cash", "Sundry Debtors"),
         "Petty Cash's group was changed in another window: 1 row(s) are now Receipts and 1 row(s) Payments",
         {"Contra", "Contra"}, {"Rcpt", "Pymt"}},
    };
    enum class When { key_before, with_the_save, before_the_lock };
    for (const When when : {When::key_before, When::with_the_save, When::before_the_lock})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(static_cast<int>(when)));
            Saving f;
            Group deposits;
            deposits.name = "Deposits";
            deposits.parent = f.books().group_by_name("Current Assets")->id;
            f.books().save_group(deposits);
            f.preview_on_ledger(c.ledger, c.group);
            TablePreview* p = f.preview();
            ASSERT_NE(p, nullptr);
            const auto types = [p] {
                return std::vector<std::string>{p->rows[0].cells[6], p->rows[1].cells[6]};
            };
            EXPECT_EQ(types(), c.before);
            {
                Books other;
                other.open(f.master.co.file);
                c.move(other);
            }
            const auto run = [&f] {
                for (int i = 0; i < 10 && f.progress(); ++i) f.window.fire(App::kProgressTimer);
            };
            if (when == When::key_before) {
                f.key(vk::Down);
                EXPECT_EQ(f.app.message_text, c.notice);
                EXPECT_EQ(types(), c.after);
            } else {
                if (when == When::with_the_save) {
                    f.accept();
                } else {
                    p->on_save();  // as the key that saves, its reading of the books done before the commit
                    run();
                }
                EXPECT_EQ(f.app.message_text,
                          "Nothing was saved - " + c.notice + ". Press Ctrl+A again to save the entries as they now stand");
                EXPECT_EQ(f.vouchers(), 0);
                EXPECT_FALSE(f.books().step_write_open);
                ASSERT_EQ(f.preview(), p);
                EXPECT_EQ(types(), c.after);
            }
            f.accept();
            run();
            EXPECT_EQ(f.vouchers(), 2) << f.app.message_text;
            std::vector<std::string> saved;
            Stmt q(f.books().db, "SELECT t.name FROM vouchers v JOIN vtypes t ON t.id=v.vtype ORDER BY v.id");
            while (q.step()) {
                const std::string t = column_text(q.stmt, 0);
                saved.push_back(t == "Receipt" ? "Rcpt" : t == "Payment" ? "Pymt" : t);
            }
            EXPECT_EQ(saved, c.after);
        }
}

}  // namespace bank_entries_save_test
