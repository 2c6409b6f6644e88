/*
 * Tests creating a company online and moving a local company online, driving an app signed in to
 * the office stub. The tests check that the office's record, the data folder named by the company
 * number, the books' sync metadata, the outbox, the message and the screens agree after each path.
 * They also cover the failures: a folder already taken, no open company, and no sign-in.
 */
#include "online/online_companies.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/books.h"
#include "core/sync_outbox.h"
#include "tests/support/company_queries.h"
#include "tests/support/online_app.h"

namespace online_companies_test {

namespace fs = std::filesystem;

namespace {

// Signed in as the office administrator Asha, with Ravi a member of the office staff.
struct SignedIn : OnlineApp {
    // The second user lets tests add a member; only Asha is signed in.
    SignedIn() {
        office.add_user("asha@shop.in", "owner pw", "Asha Rao", true);
        office.add_user("ravi@shop.in", "staff pw", "Ravi Kumar");
        sign_in("asha@shop.in", "owner pw");
    }
    // The outbox of a company file, counted.
    int64_t outbox(const std::string& path) {
        // Opens a separate Books on the file and closes it again once the outbox is counted.
        Books b;
        b.open(path);
        const int64_t n = docsync::outbox_count(b.db);
        b.close();
        return n;
    }
    // The books of an online company live at data_path/<number>/books.db, so company 701 is
    // data_path/701/books.db.
    std::string folder_file(int number) { return (fs::path(app.data_path) / std::to_string(number) / "books.db").string(); }
};

TEST(OnlineCompanies, DetailsSentWithTheCompany) {
    CompanyInfo info;
    info.state = "Maharashtra";
    info.fy_from = 20250401;
    info.books_from = 20250601;
    std::string text;
    // A missing GSTIN goes out as an empty text, while the dates go out as numbers.
    company_info_json(info).dump(text);
    // No GSTIN is an empty text; the dates are numbers.
    EXPECT_EQ(text, "{\"state\":\"Maharashtra\",\"gstin\":\"\",\"fy_from\":20250401,\"books_from\":20250601}");
}

TEST(OnlineCompanies, CreatedOnlineFromTheCompanyForm) {
    SignedIn s;
    ASSERT_FALSE(s.app.offline);
    // This key opens the Company Creation form, as the next assertion checks.
    s.key('C', false, true);
    ASSERT_EQ(s.top_title(), "Company Creation");
    s.form()->values["name"] = "Delta Traders";
    s.form()->values["state"] = "Kerala";
    s.accept();
    s.settle();

    const std::vector<OfficeStub::Company> made = s.office.companies();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].name, "Delta Traders");
    EXPECT_EQ(made[0].info.get("state").text, "Kerala");
    const std::string file = s.folder_file(static_cast<int>(made[0].number));
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(s.app.message_text, "Company created online: Delta Traders (No. " + std::to_string(made[0].number) + ")");
    ASSERT_TRUE(s.app.company_open);
    EXPECT_EQ(s.app.books.path, file);
    EXPECT_EQ(s.app.online_company_id, made[0].id);
    EXPECT_EQ(s.app.books.meta("sync_company"), made[0].id);
    // The revision starts at 0 because nothing has been pulled yet.
    EXPECT_EQ(s.app.books.meta("sync_rev"), "0");
    // Everything the new books hold waits for upload.
    EXPECT_GT(docsync::outbox_count(s.app.books.db), 0);
    ASSERT_EQ(s.app.online_companies.size(), 1u);
    EXPECT_EQ(s.app.online_companies[0].id, made[0].id);
    EXPECT_EQ(s.top_title(), "Home");
}

TEST(OnlineCompanies, CreatedOnlineButItsFolderIsTakenIsReported) {
    SignedIn s;
    // The number the office will give is taken here by a local company.
    CompanyInfo other;
    other.name = "Squatter";
    // The office's first company number is 701, as the expected message states, so this local
    // company takes that folder first.
    Books::create_company(s.app.data_path, other, 701);
    CompanyInfo info;
    info.name = "Echo Traders";
    bool continued = false;
    create_online_company(s.app, info, [&] { continued = true; });
    s.settle();
    ASSERT_EQ(s.office.companies().size(), 1u);
    EXPECT_EQ(s.app.message_text,
              "Echo Traders was created online (No. 701) but not on this PC: Data folder 701 is already in use. "
              "Remove it in the office software if it is not wanted.");
    EXPECT_TRUE(s.app.message_error);
    // The continuation runs only after success, so it was skipped here.
    EXPECT_FALSE(continued);
    EXPECT_FALSE(s.app.company_open);
    // The local company in folder 701 is left as it was.
    EXPECT_EQ(file_meta(s.folder_file(701), "name"), "Squatter");
    // It is on the office, so it stays in the list of online companies.
    ASSERT_EQ(s.app.online_companies.size(), 1u);
    EXPECT_EQ(s.app.online_companies[0].name, "Echo Traders");
}

TEST(OnlineCompanies, MovedOnlineIntoTheFolderOfItsNumber) {
    SignedIn s;
    CompanyInfo info;
    info.name = "Local Mart";
    // Number 0 makes an ordinary local company outside any numbered folder.
    const std::string local = Books::create_company(s.app.data_path, info, 0);
    s.app.open_company(local);
    ASSERT_TRUE(s.app.company_open);
    s.app.hooks.upload_company(s.app);
    s.settle();

    ASSERT_EQ(s.office.companies().size(), 1u);
    const OfficeStub::Company made = s.office.companies()[0];
    EXPECT_EQ(made.name, "Local Mart");
    const std::string moved = s.folder_file(static_cast<int>(made.number));
    // After the move, the old file is gone and the open books point into the numbered folder.
    EXPECT_FALSE(fs::exists(local));
    ASSERT_TRUE(s.app.company_open);
    EXPECT_EQ(s.app.books.path, moved);
    EXPECT_EQ(s.app.online_company_id, made.id);
    EXPECT_EQ(s.app.books.meta("sync_company"), made.id);
    EXPECT_GT(docsync::outbox_count(s.app.books.db), 0);
    // The whole local history is sent in import mode.
    EXPECT_EQ(s.app.upload_mode, "import");
    EXPECT_EQ(s.app.message_text, "Uploading Local Mart - it stays usable while it uploads");
    // Once online, moving again does nothing.
    s.app.hooks.upload_company(s.app);
    EXPECT_EQ(s.top_title(), "Home");
    EXPECT_EQ(s.office.companies().size(), 1u);
}

TEST(OnlineCompanies, FailedMoveLeavesNoScreenOverTheClosedBooks) {
    SignedIn s;
    CompanyInfo info;
    info.name = "Local Mart";
    const std::string local = Books::create_company(s.app.data_path, info, 0);
    // An empty folder 701 is enough to block the move.
    fs::create_directories(fs::path(s.app.data_path) / "701");
    s.app.open_company(local);
    s.app.hooks.upload_company(s.app);
    s.settle();
    EXPECT_EQ(s.app.message_text, "Data folder 701 already exists");
    EXPECT_FALSE(s.app.company_open);
    // Only the company list is left on screen, with no screen over the closed books.
    ASSERT_EQ(s.app.screens.size(), 1u);
    EXPECT_NE(s.list(), nullptr);
    // The books stay where they were and local.
    const std::string link = file_meta(local, "sync_company");
    // The sync link is read back either empty or as "(none)".
    EXPECT_TRUE(link.empty() || link == "(none)") << link;
}

TEST(OnlineCompanies, MovingNeedsAnOpenLocalCompanyAndASignIn) {
    OnlineApp s;
    // With no company open, the call returns without a message.
    upload_company(s.app);  // nothing open: nothing happens
    EXPECT_EQ(s.app.message_text, "");
    CompanyInfo info;
    info.name = "Local Mart";
    s.app.open_company(Books::create_company(s.app.data_path, info, 0));
    upload_company(s.app);
    // Without a sign-in, the move is refused before any request reaches the office.
    EXPECT_EQ(s.app.message_text, "Sign in first");
    EXPECT_TRUE(s.app.message_error);
    EXPECT_TRUE(s.office.requests().empty());
}

}  // namespace

}  // namespace online_companies_test
