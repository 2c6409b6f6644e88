/*
 * Exercises the online session end to end against an in-process office stub. Each test builds one
 * or two local copies that join the same stub company, saves changes through their books, and runs
 * sync rounds to check what goes up, what comes down and what the message line says. The copies
 * share only the stub, so every exchange between them passes through its stored documents and its
 * call log. Checks read the outbox count, the sync_rev meta value, the stub's recorded calls and
 * the app's error flags. Some tests drive the manual window's posted work and timers directly to
 * decide when a round finishes.
 */
#include "online/online_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/sync_outbox.h"
#include "online/office_client.h"
#include "platform/manual_window.h"
#include "tests/support/error_of.h"
#include "tests/support/office_stub.h"
#include "tests/support/online_copy.h"
#include "tests/support/temp_folder.h"

namespace online_session_test {

namespace fs = std::filesystem;

namespace {

// A screen that holds unsaved input, as a voucher form does.
struct EditingScreen : Screen {
    int refreshed = 0;
    std::string title() override { return "Editing"; }
    void draw(Painter&, Rect) override {}
    bool key(const Key&) override { return true; }
    // Returning true is what makes the app hold downloaded changes back while this screen is on
    // top, as the waiting-downloads test shows.
    bool is_editing() override { return true; }
    void refresh() override { ++refreshed; }
};

using Copy = OnlineCopy;
using Office = ShopOffice;

// The owner and an accountant, each on a copy of their own with the company open.
struct TwoCopies {
    // Members are built in declaration order, so the office exists before both copies are
    // constructed from its stub.
    Office office;
    Copy a{office.stub};
    Copy b{office.stub};
    // EXPECT rather than ASSERT: a failed join is reported with the copy's message line, and the
    // test still runs on.
    TwoCopies() {
        EXPECT_TRUE(a.join("ravi@shop.in", "secret", office.company)) << a.app.message_text;
        EXPECT_TRUE(b.join("meena@shop.in", "pass2", office.company)) << b.app.message_text;
    }
};

}  // namespace

// Copy a uploads two ledgers and b downloads them; then b deletes one and a's next round removes
// it as well, with no echo back into b's outbox.
TEST(OnlineSession, TwoCopiesConvergeThroughRoundsIncludingADelete) {
    TwoCopies two;
    Office& office = two.office;
    Copy& a = two.a;
    Copy& b = two.b;
    EXPECT_EQ(a.app.message_text, "Company ready: Ravi Traders");
    // The company's number names its data folder, and the books file sits inside it.
    EXPECT_TRUE(fs::exists(fs::path(a.app.data_path) / "701" / "books.db"));

    a.ledger("Gupta Stores");
    a.ledger("Mehta & Sons");
    EXPECT_EQ(a.outbox(), 2);
    ASSERT_TRUE(a.round());
    EXPECT_FALSE(a.app.sync_error) << a.app.last_sync_error;
    EXPECT_EQ(a.outbox(), 0);
    EXPECT_EQ(office.stub.company(office.company).docs.size(), 2u);

    ASSERT_TRUE(b.round());
    EXPECT_FALSE(b.app.sync_error) << b.app.last_sync_error;
    ASSERT_NE(b.app.books.ledger_by_name("Gupta Stores"), nullptr);
    ASSERT_NE(b.app.books.ledger_by_name("Mehta & Sons"), nullptr);
    // The office revision rises by one per stored change here: two ledgers give 2, and b's delete
    // below makes it 3 on a.
    EXPECT_EQ(b.app.books.meta("sync_rev"), "2");
    EXPECT_EQ(b.outbox(), 0);   // what was applied is not sent back

    // B deletes one; A's next round removes it there too.
    b.app.books.delete_master("ledger", b.app.books.ledger_by_name("Mehta & Sons")->id);
    ASSERT_TRUE(b.round());
    ASSERT_TRUE(a.round());
    EXPECT_EQ(a.app.books.ledger_by_name("Mehta & Sons"), nullptr);
    EXPECT_NE(a.app.books.ledger_by_name("Gupta Stores"), nullptr);
    EXPECT_EQ(a.app.books.meta("sync_rev"), "3");
    // Each upload records its mode: a's pair and b's delete each went up in edit mode, so two
    // entries.
    EXPECT_EQ(office.stub.company(office.company).modes, (std::vector<std::string>{"edit", "edit"}));
}

// Both copies save a Journal voucher on their own, and each gets number 1. After the rounds, the
// clash is reported on both message lines, and both copies end up holding numbers 1 and 2.
TEST(OnlineSession, AVoucherRenumberedAfterARoundIsToldOnTheMessageLineAndGoesUp) {
    TwoCopies two;
    for (Copy* c : {&two.a, &two.b}) {
        Books& books = c->app.books;
        Voucher v;
        v.vtype = books.vtype_by_name("Journal")->id;
        v.date = 20260420;
        v.entries.resize(2);
        v.entries[0].ledger = books.ledger_by_name("Cash")->id;
        v.entries[0].amount = 100;
        v.entries[1].ledger = books.ledger_by_name("Profit & Loss A/c")->id;
        v.entries[1].amount = -100;
        books.save_voucher(v);
        EXPECT_EQ(v.number, "1");
    }
    // The same text is expected on b first and then on a.
    const std::string told = "Renumbered, as another computer gave the same numbers: Journal No. 1 is now No. 2";
    ASSERT_TRUE(two.a.round());
    ASSERT_TRUE(two.b.round());
    EXPECT_EQ(two.b.app.message_text, told);
    // The renumber itself is queued on b as a change to send.
    EXPECT_EQ(two.b.outbox(), 1);  // the new number goes up as a change
    ASSERT_TRUE(two.a.round());
    EXPECT_EQ(two.a.app.message_text, told);
    // Two more rounds, b first so its queued renumber goes up before a pulls, leave nothing to
    // send on either side.
    for (Copy* c : {&two.b, &two.a}) ASSERT_TRUE(c->round());
    for (Copy* c : {&two.a, &two.b}) {
        EXPECT_EQ(c->outbox(), 0);
        std::vector<std::string> numbers;
        // Text ordering matches numeric ordering for "1" and "2", so the expected list is exact.
        Stmt s(c->app.books.db, "SELECT number FROM vouchers ORDER BY number");
        while (s.step()) numbers.push_back(column_text(s.stmt, 0));
        EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2"}));
    }
}

// Each of three conditions makes sync_now start no round: an open write step, a held app lock, and
// the offline flag. The unsent ledger stays queued until a normal round runs.
TEST(OnlineSession, NoRoundWhileASavepointIsHeldTheLockIsTakenOrTheRunIsOffline) {
    Office office;
    Copy a(office.stub);
    ASSERT_TRUE(a.join("ravi@shop.in", "secret", office.company)) << a.app.message_text;
    a.ledger("Gupta Stores");
    // Taken after the join, so only pulls started by the sync_now calls below could raise the
    // count.
    const size_t pulls = office.stub.calls("pull").size();

    a.app.books.step_write_open = true;
    sync_now(a.app);
    EXPECT_FALSE(a.app.sync_running);
    a.app.books.step_write_open = false;

    // While the test holds the app lock, sync_now declines to start.
    a.app.lock.lock();
    sync_now(a.app);
    EXPECT_FALSE(a.app.sync_running);
    a.app.lock.unlock();

    a.app.offline = true;
    sync_now(a.app);
    EXPECT_FALSE(a.app.sync_running);
    // Neither an upload nor an extra pull reached the stub during the three refused attempts.
    EXPECT_TRUE(office.stub.calls("put_docs").empty());
    EXPECT_EQ(office.stub.calls("pull").size(), pulls);
    EXPECT_EQ(a.outbox(), 1);

    a.app.offline = false;
    ASSERT_TRUE(a.round());
    EXPECT_EQ(a.outbox(), 0);
}

// Both copies change the same ledger's address. The version uploaded last (b's) holds, and only
// the copy whose version was replaced gets an error message.
TEST(OnlineSession, AChangeReplacedByAnotherComputersIsToldOnTheMessageLine) {
    TwoCopies two;
    Copy& a = two.a;
    Copy& b = two.b;
    a.ledger("Gupta Stores");
    ASSERT_TRUE(a.round());
    ASSERT_TRUE(b.round());
    for (Copy* c : {&a, &b}) {
        Ledger l = *c->app.books.ledger_by_name("Gupta Stores");
        l.address = c == &a ? "Pune" : "Nashik";
        c->app.books.save_ledger(l);
    }
    // A's change goes up first, B's last: B's holds, and A is told.
    ASSERT_TRUE(a.round());
    ASSERT_TRUE(b.round());
    // b, whose change went up last, gets no conflict message.
    EXPECT_EQ(b.app.message_text.find("Changed on another computer"), std::string::npos) << b.app.message_text;
    ASSERT_TRUE(a.round());
    EXPECT_EQ(a.app.books.ledger_by_name("Gupta Stores")->address, "Nashik");
    EXPECT_EQ(a.app.message_text,
              "Changed on another computer: Ledger Gupta Stores holds another computer's version now (yours is in the "
              "history)");
    EXPECT_TRUE(a.app.message_error);
}

// Once the office lowers b's role to viewer, b's pending uploads are refused. The message names
// each refused document and the reason, uploads stop, and a Confirm screen is raised. Downloads
// still arrive, and discarding restores the office's versions.
TEST(OnlineSession, RefusedUploadSaysWhatAndWhyDownloadsGoOnAndTheChangeCanBeDiscarded) {
    TwoCopies two;
    Office& office = two.office;
    Copy& a = two.a;
    Copy& b = two.b;
    // The copy keeps the role the office gave, for an opening without signing in.
    EXPECT_EQ(b.app.books.meta("sync_role"), "accountant");
    // Uploaded while b still has the accountant role, so the office holds a version of it to
    // restore later.
    const int64_t kept = b.ledger("Kept Party");
    ASSERT_TRUE(b.round());
    b.ledger("Gupta Stores");
    Ledger altered = *b.app.books.ledger_by_id(kept);
    altered.address = "Typed on the refused copy";
    b.app.books.save_ledger(altered);
    // The role changes after both edits are queued, so the next round tries to send both of them.
    office.stub.set_role(office.company, "meena@shop.in", "viewer");
    ASSERT_TRUE(b.round());
    EXPECT_TRUE(b.app.sync_error);
    EXPECT_EQ(b.app.message_text,
              "Not saved online - Ledger Gupta Stores, Ledger Kept Party: No permission to change this company. Kept "
              "on this PC only; they go up again when the company is opened again.");
    // Both refused changes stay queued: the new ledger and the edit.
    EXPECT_EQ(b.outbox(), 2);
    EXPECT_TRUE(b.app.sync_stopped);
    ASSERT_NE(b.app.top(), nullptr);
    EXPECT_EQ(b.app.top()->title(), "Confirm");

    // The round went on: what the owner saves still arrives, and nothing is offered again.
    a.ledger("Owner's Party");
    ASSERT_TRUE(a.round());
    const size_t puts = office.stub.calls("put_docs").size();
    ASSERT_TRUE(b.round());
    // The put_docs count is unchanged across b's round: while stopped, b offers nothing again.
    EXPECT_EQ(office.stub.calls("put_docs").size(), puts);
    EXPECT_NE(b.app.books.ledger_by_name("Owner's Party"), nullptr);
    EXPECT_EQ(b.outbox(), 2);

    // Discarding takes the office's version back and drops what never reached it.
    discard_refused(b.app);
    // settle waits on the predicate; rfind at position 0 tests that the message starts with
    // "Discarded".
    ASSERT_TRUE(b.settle([&] { return b.app.message_text.rfind("Discarded", 0) == 0; })) << b.app.message_text;
    EXPECT_EQ(b.outbox(), 0);
    EXPECT_FALSE(b.app.sync_stopped);
    // The new ledger never reached the office, so discarding drops it entirely.
    EXPECT_EQ(b.app.books.ledger_by_name("Gupta Stores"), nullptr);
    ASSERT_NE(b.app.books.ledger_by_name("Kept Party"), nullptr);
    // The refused address edit is replaced by the office's version, whose address is empty.
    EXPECT_EQ(b.app.books.ledger_by_name("Kept Party")->address, "");
    EXPECT_NE(b.app.books.ledger_by_name("Owner's Party"), nullptr);
}

// A server failure and an expired session both end the round with an error, while the queued
// ledger stays in the outbox.
TEST(OnlineSession, ExpiredSessionAndOtherFailuresKeepTheOutbox) {
    Office office;
    Copy a(office.stub);
    ASSERT_TRUE(a.join("ravi@shop.in", "secret", office.company)) << a.app.message_text;
    a.ledger("Gupta Stores");

    // The JSON body's message field becomes the error text shown to the user.
    office.stub.fail_next_rpc(500, "{\"message\":\"Database is busy\"}");
    ASSERT_TRUE(a.round());
    EXPECT_TRUE(a.app.sync_error);
    EXPECT_EQ(a.app.last_sync_error, "Database is busy");
    EXPECT_EQ(a.outbox(), 1);

    // With no access token and a refresh token the stub does not know, renewal fails and the round
    // reports an expired session.
    a.app.cloud->access_token.clear();
    a.app.cloud->refresh_token = "refresh-unknown";
    ASSERT_TRUE(a.round());
    EXPECT_EQ(a.app.message_text, "Session expired - please sign in again (Alt+K > Sign out, then sign in)");
    EXPECT_EQ(a.outbox(), 1);
    // No token reaches what the user sees.
    EXPECT_EQ(a.app.last_sync_error.find("refresh-"), std::string::npos);
}

// Downloads fetched while an editing screen is on top wait, and they are applied on the first key
// after it closes. A round whose company is shut before its posted result runs changes nothing.
TEST(OnlineSession, DownloadsWaitWhileAFormEditsAndARoundForAnotherCompanyIsDropped) {
    TwoCopies two;
    Copy& a = two.a;
    Copy& b = two.b;
    a.ledger("Gupta Stores");
    ASSERT_TRUE(a.round());

    auto form = std::make_unique<EditingScreen>();
    EditingScreen* editing = form.get();
    b.app.push(std::move(form));
    ASSERT_TRUE(b.round());
    // The pull happened, but applying it waits; the ledger is not there yet.
    EXPECT_TRUE(b.app.pulled_waiting);
    EXPECT_EQ(b.app.books.ledger_by_name("Gupta Stores"), nullptr);
    // A key while the form is still on top applies nothing.
    after_key(b.app);
    EXPECT_EQ(b.app.books.ledger_by_name("Gupta Stores"), nullptr);
    b.app.pop();
    after_key(b.app);
    EXPECT_FALSE(b.app.pulled_waiting);
    EXPECT_NE(b.app.books.ledger_by_name("Gupta Stores"), nullptr);
    (void)editing;

    // A round whose company was closed before it finished changes nothing.
    a.ledger("Late Ledger");
    sync_now(a.app);
    // Waits until the round has posted its result to the window, or has already ended. The posted
    // work is then held back while the company is shut.
    ASSERT_TRUE(a.settle([&] { return a.window.posted_waiting() > 0 || !a.app.sync_running; }));
    a.app.shut_company();
    // The result now runs against a closed company and must leave it closed and the round ended.
    a.window.run_posted();
    EXPECT_FALSE(a.app.sync_running);
    EXPECT_FALSE(a.app.company_open);
}

// A saved session reloads into a fresh copy, is refused under a different auth address, and is
// deleted by sign-out.
TEST(OnlineSession, SessionFileRoundTripServerCheckAndSignOut) {
    Office office;
    Copy a(office.stub);
    a.sign_in("ravi@shop.in", "secret");
    ASSERT_TRUE(save_session(a.app));
    ASSERT_TRUE(fs::exists(a.app.session_path));
    // Sealed: the refresh token is not readable in the file.
    std::string raw;
    {
        std::ifstream in(a.app.session_path, std::ios::binary);
        raw.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The raw file bytes do not contain the refresh token.
    EXPECT_EQ(raw.find(a.app.cloud->refresh_token), std::string::npos);

    Copy again(office.stub);
    again.app.session_path = a.app.session_path;
    ASSERT_TRUE(load_session(again.app));
    EXPECT_TRUE(again.app.signed_in);
    EXPECT_EQ(again.app.session_email, "ravi@shop.in");
    EXPECT_EQ(again.app.session_name, "Ravi Kumar");
    ASSERT_EQ(again.app.online_companies.size(), 1u);
    EXPECT_EQ(again.app.online_companies[0].number, 701);
    // A reloaded session starts offline even though it is signed in.
    EXPECT_TRUE(again.app.offline);
    // The restored sign-in works: its first call renews the access token.
    EXPECT_NO_THROW(again.app.cloud->load_me());

    Copy other(office.stub);
    other.app.session_path = a.app.session_path;
    // Appending a slash is enough to make the auth address differ from the saved one. Loading then
    // fails and clears the refresh token.
    other.app.cloud->auth_url += "/";
    EXPECT_FALSE(load_session(other.app));
    EXPECT_TRUE(other.app.cloud->refresh_token.empty());

    sign_out(a.app);
    EXPECT_FALSE(a.app.signed_in);
    EXPECT_FALSE(fs::exists(a.app.session_path));
    EXPECT_TRUE(a.app.online_companies.empty());
}

// open_online refuses a folder already holding another company, an unusable number, and a download
// while offline. A failed download leaves no books file, so the next open starts afresh.
TEST(OnlineSession, OpeningRefusesAForeignFolderAnUnusableNumberAndADownloadWithoutSignIn) {
    Office office;
    Copy a(office.stub);
    a.sign_in("ravi@shop.in", "secret");
    cloud::Company company = a.app.online_companies.at(0);

    CompanyInfo local;
    local.name = "Local Shop";
    // Creates a local company in the folder the online company's number would use.
    Books::create_company(a.app.data_path, local, company.number);
    open_online(a.app, company);
    EXPECT_EQ(a.app.message_text, "Data folder 701 holds a different company. Move it away and try again.");
    EXPECT_FALSE(a.app.company_open);

    cloud::Company odd = company;
    // Each number is refused, and the number appears in the message.
    for (int32_t n : {0, -3, 600000}) {
        odd.number = n;
        open_online(a.app, odd);
        EXPECT_EQ(a.app.message_text, "The office gave this company an unusable number (" + std::to_string(n) + ")");
    }

    Copy off(office.stub);
    off.sign_in("ravi@shop.in", "secret");
    off.app.offline = true;
    open_online(off.app, company);
    EXPECT_EQ(off.app.message_text, "Connect to the internet once to download this company");
    // No folder is created when the download is refused.
    EXPECT_FALSE(fs::exists(fs::path(off.app.data_path) / "701"));

    // A failed download leaves no copy behind, so the next try starts afresh.
    off.app.offline = false;
    office.stub.fail_next_rpc(503, "{\"message\":\"Try later\"}");
    open_online(off.app, company);
    ASSERT_TRUE(off.settle([&] { return off.app.message_text == "Try later"; })) << off.app.message_text;
    EXPECT_FALSE(fs::exists(fs::path(off.app.data_path) / "701" / "books.db"));
    // After the failed try, a plain open succeeds and records the online company id.
    ASSERT_TRUE(off.open(company.id)) << off.app.message_text;
    EXPECT_EQ(off.app.online_company_id, company.id);
}

// online_ready turns true only after sign-in. upload_restored opens the restored company and hands
// it to the upload hook with upload_mode "restore".
TEST(OnlineSession, PuttingARestoredCompanyOnlineOpensItInRestoreMode) {
    Office office;
    Copy a(office.stub);
    EXPECT_FALSE(online_ready(a.app));
    a.sign_in("ravi@shop.in", "secret");
    EXPECT_TRUE(online_ready(a.app));
    CompanyInfo info;
    info.name = "Restored Co";
    const std::string path = Books::create_company(a.app.data_path, info, 500000);
    std::string moved;
    // The hook is replaced, so the test records the company name and mode instead of uploading.
    a.app.hooks.upload_company = [&moved](App& app) { moved = app.books.info.name + "/" + app.upload_mode; };
    a.app.hooks.upload_restored(a.app, path);
    EXPECT_TRUE(a.app.company_open);
    EXPECT_EQ(moved, "Restored Co/restore");
}

// A downloaded ledger that names a group absent on b fails to apply and is asked for again on
// later rounds. Once the office holds a version that applies, it arrives.
TEST(OnlineSession, ADownloadedDocumentThatFailsIsDownloadedAgainUntilItApplies) {
    TwoCopies two;
    Copy& a = two.a;
    Copy& b = two.b;
    const std::string co = two.office.company;
    // Both puts use the fixed id L1, so the second replaces the first on the office.
    auto ledger_doc = [](const std::string& group_uid) {
        return docsync::Doc{"ledger", "L1", false, Json::parse(R"({"name":"Far Party","grp":")" + group_uid + "\"}"), 0};
    };
    a.app.cloud->put_docs(co, {ledger_doc("no-such-group")}, "edit");
    ASSERT_TRUE(b.round());
    EXPECT_TRUE(b.app.sync_error);
    EXPECT_EQ(b.app.last_sync_error, "Ledger Far Party: waits for a group that has not arrived here yet");
    // The revision stays at 0 although the office has moved on, so the failed document is
    // downloaded again.
    EXPECT_EQ(b.app.books.meta("sync_rev"), "0");

    // The office now holds a version that applies: the next round asks from before the failure.
    a.app.cloud->put_docs(co, {ledger_doc("sys-g-sundry debtors")}, "edit");
    ASSERT_TRUE(b.round());
    EXPECT_FALSE(b.app.sync_error) << b.app.last_sync_error;
    EXPECT_NE(b.app.books.ledger_by_name("Far Party"), nullptr);
    // Two puts to the office give revision 2 once the document applies.
    EXPECT_EQ(b.app.books.meta("sync_rev"), "2");
}

// After a key, the sync-soon timer starts only when changes wait, with a 600 period. A round sends
// at most kSyncBatch changes, and when some remain it re-arms the timer with a 200 period.
TEST(OnlineSession, TypingPausesPushTheRoundBackAndALongOutboxGoesInBatches) {
    Office office;
    Copy a(office.stub);
    ASSERT_TRUE(a.join("ravi@shop.in", "secret", office.company)) << a.app.message_text;
    after_key(a.app);
    EXPECT_FALSE(a.window.timer_running(App::kSyncSoonTimer));   // nothing waits
    for (int i = 0; i < kSyncBatch + 5; ++i) a.ledger("Party " + std::to_string(i));
    after_key(a.app);
    EXPECT_EQ(a.window.timer_period(App::kSyncSoonTimer), 600);
    // Killed so the test, not the timer, decides when the rounds below run.
    a.window.kill_timer(App::kSyncSoonTimer);
    ASSERT_TRUE(a.round());
    // kSyncBatch plus 5 queued, one batch sent, so 5 remain.
    EXPECT_EQ(a.outbox(), 5);
    EXPECT_EQ(a.window.timer_period(App::kSyncSoonTimer), 200);
    ASSERT_TRUE(a.round());
    EXPECT_EQ(a.outbox(), 0);
    EXPECT_EQ(office.stub.company(office.company).docs.size(), static_cast<size_t>(kSyncBatch + 5));
}

// install_online takes the office addresses and keys from the settings file, starts offline and
// sets every online hook. Saving settings keeps those entries, and an app with no addresses
// refuses sign-in with a plain message.
TEST(OnlineSession, StartUpTakesTheOfficeAddressesFromTheSettingsAndKeepsThemOnSave) {
    TempFolder dir;
    ManualWindow window;
    App app{window};
    app.set_folders(dir.path().string());
    {
        std::ofstream out(app.settings_path, std::ios::binary);
        // Settings lines are CRLF-terminated key=value pairs; the Theme line shows that other keys
        // sit alongside the office ones.
        out << "Theme=Bexla\r\nOfficeAuth=https://auth.example.in\r\nOfficeKey=ak\r\nOfficeRpc=https://rpc.example.in/"
               "office\r\nOfficeRpcKey=rk\r\n";
    }
    app.read_settings();
    install_online(app);
    EXPECT_TRUE(app.offline);
    EXPECT_EQ(app.cloud->auth_url, "https://auth.example.in");
    EXPECT_EQ(app.cloud->api_key, "ak");
    EXPECT_EQ(app.cloud->rpc_url, "https://rpc.example.in/office");
    EXPECT_EQ(app.cloud->rpc_key, "rk");
    ASSERT_TRUE(app.hooks.sync_now && app.hooks.after_key && app.hooks.snapshot_status && app.hooks.online_ready &&
                app.hooks.upload_restored && app.hooks.documents_cleared);

    // Saving other settings (a theme change) keeps the office addresses.
    app.theme = "Ocean";
    app.save_settings();
    ManualWindow window2;
    App again{window2};
    again.set_folders(dir.path().string());
    again.read_settings();
    EXPECT_EQ(again.office_auth_url, "https://auth.example.in");
    EXPECT_EQ(again.office_rpc_key, "rk");

    // Without addresses the program stays local and says so when online work is asked for.
    ManualWindow window3;
    App bare{window3};
    install_online(bare);
    // sign_in fails with this text when no office address was read from the settings.
    EXPECT_EQ(error_of([&] { bare.cloud->sign_in("a@b.in", "x"); }),
              "Online work is not set up on this PC: the office server address is missing in the settings");
}

}  // namespace online_session_test
