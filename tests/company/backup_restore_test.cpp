#include "company/backup_restore.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/form_editor.h"
#include "app/menu_screen.h"
#include "app/popup_screens.h"
#include "company/company_delete.h"
#include "company/users.h"
#include "company/users_hooks.h"
#include "core/sync_outbox.h"
#include "platform/crash_log.h"
#include "platform/manual_window.h"
#include "platform/sound.h"
#include "tests/support/company_fixture.h"
#include "tests/support/error_of.h"
#include "tests/support/folder_picture.h"
#include "tests/support/foreign_databases.h"
#include "tests/support/older_books.h"
#include "tests/support/process_locks.h"
#include "tests/support/small_disk.h"

namespace backup_restore_test {

namespace fs = std::filesystem;

namespace {

// Stands for the company list the App shows after closing a company.
struct CompanyListProbe : Screen {
    std::string title() override { return "Select Company"; }
    void draw(Painter&, Rect) override {}
    bool key(const Key&) override { return false; }
};

// Every row of every table but the upload queue, as text, in a fixed order; meta without the
// keys that link a company to the office.
std::string dump(const std::string& file) {
    Db db;
    db.open(file);
    std::vector<std::string> tables;
    {
        Stmt s(db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
        while (s.step()) tables.push_back(column_text(s.stmt, 0));
    }
    std::ostringstream out;
    for (const std::string& t : tables) {
        if (t == "sync_outbox") continue;
        out << "[" << t << "]\n";
        const std::string sql = t == "meta" ? "SELECT * FROM meta WHERE substr(k,1,5)<>'sync_' ORDER BY k"
                                            : "SELECT * FROM \"" + t + "\" ORDER BY 1";
        Stmt s(db, sql.c_str());
        while (s.step()) {
            for (int c = 0; c < sqlite3_column_count(s.stmt); ++c) out << column_text(s.stmt, c) << "|";
            out << "\n";
        }
    }
    return out.str();
}

int64_t count_in(const std::string& file, const char* sql) {
    Db db;
    db.open(file);
    return db.scalar(sql);
}

struct BackupFixture {
    CompanyFixture company;  // "Sharma Traders" in Data/10000
    ManualWindow window;
    App app{window};

    BackupFixture() {
        set_sound_output([](int, const std::string&) {});
        set_crash_log_path(company.dir.file("crash.log"));
        window.set_handler(&app);
        app.sounds = false;
        app.set_folders(company.dir.path().string());
        install_user_hooks(app);
        install_backup_restore(app);
        app.hooks.company_list = [](App&) { return std::make_unique<CompanyListProbe>(); };
        add_books();
        company.books.close();
    }

    // Masters and vouchers of several kinds, so a copy that loses anything shows.
    void add_books() {
        const int64_t party = company.ledger("Mehta & Sons", "Sundry Debtors", true, 30);
        const int64_t sales = company.ledger("Sales A/c", "Sales Accounts");
        const int64_t cash = company.books.ledger_by_name("Cash")->id;
        const int64_t rice = company.item("Rice 'Basmati'");
        LedgerEntry goods = CompanyFixture::entry(sales, -250000);
        goods.inv = {CompanyFixture::line(rice, 10, 250, 250000)};
        LedgerEntry debit = CompanyFixture::entry(party, 250000);
        debit.bills = {BillAlloc{0, "New Ref", "INV-1", 20260510, 250000}};
        Voucher sale = company.voucher("Sales", 20260410, {debit, goods});
        sale.narration = "First sale";
        company.books.save_voucher(sale);
        LedgerEntry credit = CompanyFixture::entry(party, -100000);
        credit.bills = {BillAlloc{0, "Agst Ref", "INV-1", 0, -100000}};
        Voucher receipt = company.voucher("Receipt", 20260415, {CompanyFixture::entry(cash, 100000), credit});
        company.books.save_voucher(receipt);
    }

    std::string data() const { return app.data_path; }
    std::string label_of(const std::string& file) {
        for (const CompanyInfo& c : list_companies(data()))
            if (fs::equivalent(c.path, file)) return company_label(c);
        return "";
    }
    std::string backup(const std::string& file, const std::string& dest, const std::string& user = "",
                       const std::string& pw = "") {
        return run_backup(app, list_companies(data()), label_of(file), dest, user, pw);
    }
    // A second company with its own users, not opened.
    std::string guarded_company() {
        CompanyInfo info;
        info.name = "Kavya Stores";
        const std::string file = Books::create_company(data(), info, 0);
        Db db;
        db.open(file);
        users::save(db, "", users::User{"Asha", "admin", true, ""}, "asha-pw");
        users::save(db, "", users::User{"Vinod", "viewer", true, ""}, "vinod-pw");
        return file;
    }
    void login(const std::string& role) {
        app.open_company(company.file);
        app.set_login("Someone", role);
        app.enter_company();
    }
    // Runs the progress box's slices until it is gone.
    void run_progress() {
        for (int i = 0; i < 200 && window.timer_running(App::kProgressTimer); ++i) window.fire(App::kProgressTimer);
    }
};

std::tm local_time(int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return t;
}

TEST(Backup, NamesAndLabels) {
    struct Case {
        std::string name, folder;
        std::tm at;
        std::string file;
        int copy = 1;
    } cases[] = {
        {"Kavya Stores", "10003", local_time(2026, 4, 5, 15, 30, 12), "Kavya_Stores-10003-20260405-153012.db"},
        {"Om Sai & Co.", "10007", local_time(2026, 4, 1, 9, 5, 3), "Om_Sai___Co_-10007-20260401-090503.db"},
        {"\xE0\xA4\xB6\xE0\xA5\x8D Ram", "500000", local_time(2027, 1, 31, 23, 59, 59),
         "_______Ram-500000-20270131-235959.db"},  // one for each byte of UTF-8, one for the blank
        {"A/B\\C'D", "10000", local_time(2026, 12, 1, 0, 0, 0), "A_B_C_D-10000-20261201-000000.db"},
        // The second backup within one second.
        {"Kavya Stores", "10003", local_time(2026, 4, 5, 15, 30, 12), "Kavya_Stores-10003-20260405-153012-2.db", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(backup_file_name(c.name, c.folder, c.at, c.copy), c.file);

    CompanyInfo c;
    c.name = "Kavya Stores";
    c.path = "/data/10003/books.db";
    EXPECT_EQ(company_label(c), "Kavya Stores (10003)");
    c.path = "books.db";
    EXPECT_EQ(company_label(c), "Kavya Stores ()");
}

TEST(Backup, RestoredCopyHoldsTheSameBooks) {
    BackupFixture f;
    f.app.open_company(f.company.file);
    ASSERT_TRUE(f.app.company_open);
    const std::string dest = f.company.dir.file("Backups 'April'");  // a quote in the folder name
    const std::string target = f.backup(f.company.file, "  " + dest + "  ");
    EXPECT_EQ(fs::path(target).parent_path(), fs::path(dest));
    EXPECT_EQ(fs::path(target).filename().string().rfind("Sharma_Traders-10000-", 0), 0u);
    EXPECT_EQ(f.app.backups_path, dest);
    ASSERT_TRUE(fs::exists(target));

    f.app.books.set_meta("sync_company", "office-17");  // as if it had been online
    f.app.books.set_meta("sync_seen", "42");
    docsync::queue_all(f.app.books.db);
    const std::string online_copy = f.backup(f.company.file, f.company.dir.file("Online"));

    restore_file(f.app, online_copy);
    EXPECT_EQ(f.app.message_text, "Restored as a new company (500000). Nothing existing was overwritten.");
    EXPECT_FALSE(f.app.message_error);
    EXPECT_FALSE(f.app.company_open);  // the open company was shut
    ASSERT_NE(f.app.top(), nullptr);
    EXPECT_EQ(f.app.top()->title(), "Select Company");
    const std::string restored = (fs::path(f.data()) / "500000" / "books.db").string();
    ASSERT_TRUE(fs::exists(restored));
    EXPECT_EQ(dump(restored), dump(f.company.file));
    EXPECT_EQ(count_in(restored, "SELECT COUNT(*) FROM meta WHERE substr(k,1,5)='sync_'"), 0);
    EXPECT_EQ(count_in(restored, "SELECT COUNT(*) FROM sync_outbox"), 0);
    EXPECT_GT(count_in(f.company.file, "SELECT COUNT(*) FROM sync_outbox"), 0);  // the original is untouched

    // The restored books open as a company of their own with the same vouchers.
    Books b;
    b.open(restored);
    EXPECT_EQ(b.info.name, "Sharma Traders");
    EXPECT_EQ(b.info.folder, 500000);
    const Voucher sale = b.load_voucher(1);
    EXPECT_EQ(sale.narration, "First sale");
    ASSERT_EQ(sale.entries.size(), 2u);
    EXPECT_EQ(sale.entries[1].inv.size(), 1u);
    EXPECT_NE(b.item_by_name("Rice 'Basmati'"), nullptr);
    b.close();

    // The same file again is a second company of that name; taken numbers are skipped.
    fs::create_directory(fs::path(f.data()) / "500001");
    std::ofstream(fs::path(f.data()) / "500002") << "a plain file";
    restore_file(f.app, target);
    EXPECT_EQ(f.app.message_text, "Restored as a new company (500003). Nothing existing was overwritten.");
    int named = 0;
    for (const CompanyInfo& c : list_companies(f.data())) named += c.name == "Sharma Traders" ? 1 : 0;
    EXPECT_EQ(named, 3);
}

// A company named with 300 characters, Hindi among them: the backup's file name is cut to fit
// the file system with its folder and stamp whole, and the restored company keeps its name.
TEST(Backup, ALongCompanyNameBacksUpAndRestores) {
    BackupFixture f;
    std::string name;
    for (int i = 0; i < 60; ++i) name += "\xE0\xA4\xB6";  // 60 characters, 180 bytes
    name += std::string(240, 'L');                         // 300 characters
    CompanyInfo info;
    info.name = name;
    const std::string file = Books::create_company(f.data(), info, 0);
    const std::string target = f.backup(file, f.company.dir.file("Backups"));
    const std::string backup_name = fs::path(target).filename().string();
    EXPECT_EQ(backup_name.size(), 255u - 8u) << backup_name;  // room for SQLite's "-journal"
    EXPECT_TRUE(backup_name.ends_with("-10001-" + backup_name.substr(backup_name.size() - 18)));
    EXPECT_EQ(backup_name.rfind(std::string(180, '_') + "LLL", 0), 0u);
    ASSERT_TRUE(fs::exists(target));

    restore_file(f.app, target);
    EXPECT_FALSE(f.app.message_error) << f.app.message_text;
    Books b;
    b.open((fs::path(f.data()) / "500000" / "books.db").string());
    EXPECT_EQ(b.info.name, name);
    b.close();
}

// The backup folder is made when missing; when it cannot be, the system's reason is given.
TEST(Backup, TheBackupFolderIsMadeOrTheReasonGiven) {
    BackupFixture f;
    const std::string fresh = f.company.dir.file("Backups/2026/April");
    EXPECT_TRUE(fs::exists(f.backup(f.company.file, fresh)));
    const std::string blocker = f.company.dir.file("blocker");
    std::ofstream(blocker) << "a file where the folder should be";
    EXPECT_EQ(error_of([&] { f.backup(f.company.file, blocker); }),
              "Cannot make the folder " + blocker + ": Not a directory");
}

// The names in the folder, without the fillers of a small disk.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("filler", 0) != 0) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A second backup of one company within the same second gets a name of its own, as one in any
// later second does: both are whole, and the earlier one stays as it was.
TEST(Backup, TwoBackupsWithinOneSecondAreBothMade) {
    BackupFixture f;
    const std::string dest = f.company.dir.file("Backups");
    fs::create_directories(dest);
    // Every name the next seconds could give is taken already by an earlier backup.
    const std::string earlier = f.backup(f.company.file, dest);
    const std::time_t now = std::time(nullptr);
    for (int s = 0; s < 30; ++s) {
        const std::time_t at = now + s;
        std::tm local{};
        localtime_r(&at, &local);
        const fs::path taken = fs::path(dest) / backup_file_name("Sharma Traders", "10000", local);
        if (!fs::exists(taken)) fs::copy_file(earlier, taken);
    }
    std::vector<std::string> before = names_in(dest);
    const auto written = fs::last_write_time(earlier);
    const std::string second = f.backup(f.company.file, dest);
    const std::string first_name = second.substr(0, second.size() - std::string("-2.db").size()) + ".db";
    ASSERT_TRUE(second.ends_with("-2.db")) << second;
    EXPECT_TRUE(std::count(before.begin(), before.end(), fs::path(first_name).filename().string())) << second;
    EXPECT_EQ(count_in(second, "SELECT COUNT(*) FROM vouchers"), 2);
    before.push_back(fs::path(second).filename().string());
    std::sort(before.begin(), before.end());
    EXPECT_EQ(names_in(dest), before);
    EXPECT_EQ(fs::last_write_time(earlier), written);
}

// A company whose books the user may not write (on a read-only share) is backed up all the same,
// read without a file made beside its books.
TEST(Backup, BooksThatMayNotBeWrittenAreBackedUpWithoutFilesBesideThem) {
    BackupFixture f;
    const std::string dest = f.company.dir.file("Backups");
    ReadOnlyFolder read_only(f.company.file);  // the file alone, bound over itself read-only
    if (!read_only.read_only()) GTEST_SKIP() << "no way to make a file read-only here";
    const auto before = folder_picture(f.data());
    EXPECT_FALSE(company_asks_login(f.company.file));
    const std::string made = f.backup(f.company.file, dest);
    EXPECT_EQ(count_in(made, "SELECT COUNT(*) FROM vouchers"), 2);
    EXPECT_EQ(folder_picture(f.data()), before);
}

// Books that may only be read (the file, the company's folder or the whole data folder on a
// read-only share) are offered by the backup form like any other and backed up by reading:
// nothing is made beside them, and a login they ask for is checked without being recorded.
TEST(Backup, TheFormOffersBooksThatMayOnlyBeReadAndCopiesThemByReading) {
    struct Case {
        std::string what;
        std::function<fs::path(BackupFixture&)> read_only;
        bool with_login = false;  // the read-only company is a second one, with users
    } cases[] = {
        {"the file", [](BackupFixture& f) { return fs::path(f.company.file); }},
        {"the company's folder", [](BackupFixture& f) { return fs::path(f.company.file).parent_path(); }},
        {"the data folder", [](BackupFixture& f) { return fs::path(f.data()); }},
        {"the folder of a company that asks for a login",
         [](BackupFixture& f) { return fs::path(f.data()) / "10001"; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BackupFixture f;
        std::vector<std::string> listed = {"Sharma Traders (10000)"};
        std::string last_login;
        if (c.with_login) {
            Db db;
            db.open(f.guarded_company());
            Stmt s(db, "SELECT last_login FROM app_users WHERE name='Asha'");
            ASSERT_TRUE(s.step());
            last_login = column_text(s.stmt, 0);
            listed.insert(listed.begin(), "Kavya Stores (10001)");
        }
        ReadOnlyFolder read_only(c.read_only(f));
        if (!read_only.read_only()) GTEST_SKIP() << "no way to make a folder read-only here";
        const auto before = folder_picture(f.data());

        backup_company(f.app);
        auto* form = dynamic_cast<FormEditor*>(f.app.top());
        ASSERT_NE(form, nullptr) << f.app.message_text;
        std::vector<std::string> offered;
        for (const Opt& o : form->fields[2].options()) offered.push_back(o.text);
        EXPECT_EQ(offered, listed);
        EXPECT_FALSE(form->show_notes);
        form->values["co"] = listed.front();
        form->values["dst"] = f.company.dir.file("Backups");
        if (c.with_login) {
            form->relayout();
            EXPECT_GE(form->find_cell("pw"), 0);
            form->values["user"] = "Asha";
            form->values["pw"] = "asha-pw";
        }
        form->on_accept(*form);
        ASSERT_EQ(f.app.message_text.rfind("Backup saved: ", 0), 0u) << f.app.message_text;
        const std::string made = f.app.message_text.substr(std::string("Backup saved: ").size());
        EXPECT_EQ(count_in(made, "SELECT COUNT(*) FROM vouchers"), c.with_login ? 0 : 2);
        EXPECT_EQ(folder_picture(f.data()), before);
        if (c.with_login) {
            Db db;
            db.open_to_read(made);
            Stmt s(db, "SELECT last_login FROM app_users WHERE name='Asha'");
            ASSERT_TRUE(s.step());
            EXPECT_EQ(column_text(s.stmt, 0), last_login);  // the login was not recorded
        }
    }
}

// A company whose books cannot be read at all is named with why: under the form beside the
// companies it offers, or on the message line when it is the only one; never "No company".
TEST(Backup, ACompanyThatCannotBeReadIsNamedWithItsReason) {
    BackupFixture f;
    const fs::path damaged = fs::path(f.data()) / "10001";
    fs::create_directories(damaged);
    std::ofstream(damaged / "books.db") << "not a database at all, just some text here";
    const std::string refusal = "Company in folder 10001 cannot be backed up: the file is damaged";

    backup_company(f.app);
    auto* form = dynamic_cast<FormEditor*>(f.app.top());
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->fields[2].options().size(), 1u);
    EXPECT_EQ(form->fields[2].options()[0].text, "Sharma Traders (10000)");
    EXPECT_TRUE(form->show_notes);
    EXPECT_EQ(form->notes, std::vector<std::string>{refusal});
    f.app.pop();

    fs::remove_all(fs::path(f.company.file).parent_path());
    backup_company(f.app);
    EXPECT_EQ(f.app.top(), nullptr);
    EXPECT_EQ(f.app.message_text, refusal);
    EXPECT_TRUE(f.app.message_error);
}

// A backup that meets a full disk says so in the program's words and leaves nothing in the
// backup folder: no cut copy, no journal, nothing the restore list would offer.
TEST(Backup, OnAFullDiskNothingIsLeftBehind) {
    BackupFixture f;
    const uintmax_t size = fs::file_size(f.company.file);
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "no room at all" : "room for part of it");
        const std::string dest = f.company.dir.file(full ? "Full" : "Small");
        SmallDisk disk(dest, size / 2);
        if (!disk.mounted()) GTEST_SKIP() << "no small disk can be mounted here";
        if (full) disk.fill();
        EXPECT_EQ(error_of([&] { f.backup(f.company.file, dest); }),
                  "The disk is full: nothing was saved; free some space and save again");
        EXPECT_EQ(names_in(dest), std::vector<std::string>{});
    }
}

TEST(Backup, Refusals) {
    BackupFixture f;
    const std::string guarded = f.guarded_company();
    const std::string dest = f.company.dir.file("Backups");
    auto files = [&] { return backup_files(dest).size(); };

    EXPECT_EQ(error_of([&] { run_backup(f.app, list_companies(f.data()), "Nobody (1)", dest); }), "Select a company");

    // The open company: the right of the login in force.
    f.login("data_entry");
    EXPECT_EQ(error_of([&] { f.backup(f.company.file, dest); }),
              "Your role (Data Entry) cannot take backups in this company");
    EXPECT_EQ(files(), 0u);
    // A company without users that is not open needs no right of its own.
    f.app.shut_company();
    f.app.open_company(f.company.file);
    f.app.set_login("Someone", "data_entry");
    f.app.company_open = false;  // books open but not entered: it is not "the open company"
    EXPECT_EQ(error_of([&] { f.backup(f.company.file, dest); }), "(no error)");
    EXPECT_EQ(files(), 1u);
    f.app.shut_company();

    // Another company that asks for a login: one of its own users with the right.
    struct Case {
        std::string user, pw, message;
    } cases[] = {
        {"", "", "This company asks for a login: give its user name and password"},
        {"Asha", "wrong", "Wrong user name or password"},
        {"Vinod", "vinod-pw", "Your role (Viewer (reports only)) cannot take backups in this company"},
        {" asha ", "asha-pw", "(no error)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(error_of([&] { f.backup(guarded, dest, c.user, c.pw); }), c.message) << c.user;
    EXPECT_EQ(files(), 2u);
    EXPECT_TRUE(company_asks_login(guarded));
    EXPECT_FALSE(company_asks_login(f.company.file));

    // Restoring needs restore_data; nothing is created without it.
    const std::string backup = (fs::path(dest) / backup_files(dest).front()).string();
    f.login("accountant");
    restore_file(f.app, backup);
    EXPECT_EQ(f.app.message_text, "Your role (Accountant) cannot restore data in this company");
    EXPECT_TRUE(f.app.message_error);
    EXPECT_FALSE(fs::exists(fs::path(f.data()) / "500000"));
    EXPECT_TRUE(f.app.company_open);  // nothing changed
}

TEST(Restore, FilesOfAFolderAndBadFiles) {
    BackupFixture f;
    const fs::path folder = f.company.dir.path() / "B";
    fs::create_directories(folder);
    for (const char* name : {"a.db", "b.DB", "c.txt", "d.db.bak"}) std::ofstream(folder / name) << std::string(4096, 'x');
    EXPECT_EQ(backup_files(folder.string()), std::vector<std::string>{"a.db"});
    EXPECT_TRUE(backup_files(f.company.dir.file("missing")).empty());

    // A file that is not a database, or is not there: refused, and nothing is left in Data.
    restore_file(f.app, (folder / "a.db").string());
    EXPECT_TRUE(f.app.message_error);
    EXPECT_EQ(f.app.message_text, "The backup a.db is damaged or cut short; nothing was restored");
    EXPECT_FALSE(fs::exists(fs::path(f.data()) / "500000"));
    restore_file(f.app, (folder / "none.db").string());
    EXPECT_TRUE(f.app.message_error);
    EXPECT_FALSE(fs::exists(fs::path(f.data()) / "500000"));
}

std::vector<std::string> entries_of(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}


// Another program's database offered as a backup (one that keeps a write-ahead log) is refused
// as no company's books, and neither it nor its folder is touched by the look.
TEST(Restore, AnotherProgramsDatabaseIsRefusedAndLeftAsItWas) {
    BackupFixture f;
    const fs::path folder = f.company.dir.path() / "B";
    fs::create_directories(folder);
    make_foreign_database((folder / "shop.db").string(),
                          "CREATE TABLE customers(name TEXT); INSERT INTO customers VALUES('a');", true);
    const auto before = folder_picture(folder);
    const std::vector<std::string> data_before = entries_of(f.data());
    restore_file(f.app, (folder / "shop.db").string());
    EXPECT_EQ(f.app.message_text, "The backup shop.db is not a company's books; nothing was restored");
    EXPECT_TRUE(f.app.message_error);
    EXPECT_EQ(folder_picture(folder), before);
    EXPECT_EQ(entries_of(f.data()), data_before);
}

// Books a newer version saved are neither backed up nor restored by this one: each is refused in
// plain words, and the company, the backup and both folders stay as they were.
TEST(Restore, BooksOfANewerVersionAreNeitherBackedUpNorRestored) {
    BackupFixture f;
    const std::string dest = f.company.dir.file("Backups");
    const std::string backup = f.backup(f.company.file, dest);
    for (const std::string& file : {backup, f.company.file})
        make_foreign_database(file, "UPDATE meta SET v='99' WHERE k='cfg.data_ver'", false);
    const auto backups = folder_picture(dest);
    const auto data = folder_picture(f.data());

    restore_file(f.app, backup);
    EXPECT_EQ(f.app.message_text, "The backup " + fs::path(backup).filename().string() +
                                      " was saved by a newer version of Bexla ERP (data version 99); restore it with "
                                      "that version; nothing was restored");
    EXPECT_TRUE(f.app.message_error);
    EXPECT_EQ(error_of([&] { f.backup(f.company.file, dest); }),
              "This company was saved by a newer version of Bexla ERP (data version 99); open it with that version");
    EXPECT_EQ(folder_picture(dest), backups);
    EXPECT_EQ(folder_picture(f.data()), data);
}

// A backup the program made, then spoiled as a failed copy or a bad drive leaves it: each is
// refused before anything is written, and the Data folder stays exactly as it was.
TEST(Restore, ADamagedOrCutShortBackupIsRefusedAndLeavesNothing) {
    BackupFixture f;
    f.app.open_company(f.company.file);
    const std::string good = f.backup(f.company.file, f.company.dir.file("Pen"));
    f.app.shut_company();
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), 8192u);
    struct Case {
        const char* name;
        std::string content;
    };
    const size_t page = 4096;
    const Case cases[] = {
        {"half.db", bytes.substr(0, bytes.size() / 2 + 100)},
        {"pages.db", bytes.substr(0, bytes.size() - page)},  // whole pages, fewer than it holds
        {"header.db", bytes.substr(0, 60)},
        {"zeros.db", std::string(bytes.size(), '\0')},
        {"tail_zeros.db", bytes.substr(0, page) + std::string(bytes.size() - page, '\0')},
        {"empty.db", ""},
    };
    const std::vector<std::string> before = entries_of(f.data());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string spoiled = f.company.dir.file(c.name);
        std::ofstream(spoiled, std::ios::binary) << c.content;
        f.app.message_text.clear();
        restore_file(f.app, spoiled);
        EXPECT_EQ(f.app.message_text, std::string("The backup ") + c.name + " is damaged or cut short; nothing was restored");
        EXPECT_TRUE(f.app.message_error);
        EXPECT_EQ(entries_of(f.data()), before);
    }
    // The sound backup still restores, to the first free number.
    restore_file(f.app, good);
    EXPECT_EQ(f.app.message_text, "Restored as a new company (500000). Nothing existing was overwritten.");
}

// Where the child process kills itself, as a kill -9 from outside would stop it: as a
// connection is about to run a statement that begins with `statement`, or, with `at_close`, as a
// connection that ran one closes.
struct KillPoint {
    std::string statement;
    bool at_close = false;
};
KillPoint kill_at;
std::set<void*> ran_statement;

// `subject` is the statement (of a connection about to run it) or the connection that closes.
int kill_at_statement(unsigned type, void*, void* subject, void* text) {
    if (type == SQLITE_TRACE_STMT && text &&
        std::string_view(static_cast<const char*>(text)).starts_with(kill_at.statement)) {
        if (!kill_at.at_close) raise(SIGKILL);
        ran_statement.insert(sqlite3_db_handle(static_cast<sqlite3_stmt*>(subject)));
    }
    if (type == SQLITE_TRACE_CLOSE && ran_statement.count(subject)) raise(SIGKILL);
    return 0;
}

int trace_connection(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_CLOSE, kill_at_statement, nullptr);
    return SQLITE_OK;
}

// Runs the work in a child process that is killed at `point`; true when it was killed there.
bool killed_at(const KillPoint& point, const std::function<void()>& work) {
    const pid_t pid = fork();
    if (pid == 0) {
        kill_at = point;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&trace_connection));
        work();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// A restore killed at any of its steps leaves no company in the list but those there before,
// none linked to the office or with uploads waiting, and no number taken; what it left is
// hidden and gone at the next start.
TEST(Restore, KilledAtAnyStepLeavesNothingListedNorLinked) {
    BackupFixture f;
    f.app.open_company(f.company.file);
    f.app.books.set_meta("sync_company", "office-17");  // a backup of an online company
    docsync::queue_all(f.app.books.db);
    const std::string backup = f.backup(f.company.file, f.company.dir.file("Online"));
    f.app.shut_company();
    const fs::path data(f.data());
    const std::string clean_up = "DELETE FROM meta WHERE substr(k,1,5)='sync_'";
    const KillPoint steps[] = {
        {clean_up, false},  // between the copy and the clean-up
        {clean_up, true},   // cleaned up and folded into the file, not yet in its folder
    };
    for (const KillPoint& step : steps) {
        SCOPED_TRACE(step.statement + (step.at_close ? ", at its connection's close" : ""));
        ASSERT_TRUE(killed_at(step, [&] { restore_file(f.app, backup); })) << "never reached";
        const std::vector<CompanyInfo> listed = list_companies(data.string());
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].folder, 10000);
        for (const std::string& name : names_in(data.string())) {
            if (name != "10000") {
                EXPECT_EQ(name[0], '.') << name;  // hidden, no number taken
            }
        }
        // The next start, a while later, finds the restore dead and clears what it left.
        for (const std::string& name : names_in(data.string()))
            if (name != "10000")
                fs::last_write_time(data / name, fs::file_time_type::clock::now() - std::chrono::minutes(2));
        list_companies(data.string());
        EXPECT_EQ(names_in(data.string()), std::vector<std::string>{"10000"});
    }
    restore_file(f.app, backup);
    EXPECT_EQ(f.app.message_text, "Restored as a new company (500000). Nothing existing was overwritten.");
    const std::string restored = (data / "500000" / "books.db").string();
    EXPECT_EQ(count_in(restored, "SELECT COUNT(*) FROM meta WHERE substr(k,1,5)='sync_'"), 0);
    EXPECT_EQ(count_in(restored, "SELECT COUNT(*) FROM sync_outbox"), 0);
    EXPECT_EQ(names_in(data.string()), (std::vector<std::string>{"10000", "500000"}));
}

TEST(Restore, FormsFromBackupToRestoredCompany) {
    BackupFixture f;
    f.app.open_company(f.company.file);
    backup_company(f.app);
    auto* form = dynamic_cast<FormEditor*>(f.app.top());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title, "Backup");
    EXPECT_EQ(form->values["co"], "Sharma Traders (10000)");
    EXPECT_EQ(form->values["dst"], f.app.backups_path);
    form->relayout();
    EXPECT_LT(form->find_cell("pw"), 0);  // the open company needs no password here
    form->values["dst"] = f.company.dir.file("Saved");
    form->on_accept(*form);
    EXPECT_EQ(f.app.message_text.rfind("Backup saved: " + f.company.dir.file("Saved") + "/Sharma_Traders-10000-", 0), 0u);
    ASSERT_EQ(backup_files(f.company.dir.file("Saved")).size(), 1u);

    restore_company(f.app);
    form = dynamic_cast<FormEditor*>(f.app.top());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->confirm, "");
    form->values["src"] = f.company.dir.file("Nothing");
    EXPECT_EQ(error_of([&] { form->on_accept(*form); }), "No backups (.db) found in " + f.company.dir.file("Nothing"));
    form->values["src"] = f.company.dir.file("Saved");
    form->on_accept(*form);
    auto* menu = dynamic_cast<MenuScreen*>(f.app.top());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "Select backup to restore");
    f.app.key(Key{vk::Enter, 0, false, false, false});
    ASSERT_NE(dynamic_cast<ConfirmBox*>(f.app.top()), nullptr);
    f.app.key(Key{0, u'y', false, false, false});
    EXPECT_EQ(f.app.message_text, "Restored as a new company (500000). Nothing existing was overwritten.");

    // With no company open the company field starts with the first listed one, and a company
    // with users asks for its login on the form.
    f.guarded_company();
    backup_company(f.app);
    form = dynamic_cast<FormEditor*>(f.app.top());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->values["co"], "Kavya Stores (10001)");
    form->relayout();
    EXPECT_GE(form->find_cell("pw"), 0);
    EXPECT_EQ(error_of([&] { form->on_accept(*form); }),
              "This company asks for a login: give its user name and password");
}

TEST(Backup, NoCompanyInTheDataPath) {
    BackupFixture f;
    f.app.data_path = f.company.dir.file("Empty");
    backup_company(f.app);
    EXPECT_EQ(f.app.message_text, "No company in " + f.company.dir.file("Empty"));
    EXPECT_TRUE(f.app.message_error);
    EXPECT_EQ(f.app.top(), nullptr);
}

// --- data upgrade ---

// Makes the company look like one from before the upgrade: none of its indexes, no version.
void make_old(const std::string& file) { make_older_structure(file, false); }

// How many of the upgrade's indexes the file holds.
int64_t upgrade_indexes_in(const std::string& file) {
    int64_t n = 0;
    for (const UpgradeIndex& index : upgrade_indexes())
        n += count_in(file,
                      ("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name='" + std::string(index.name) + "'")
                          .c_str());
    return n;
}
// Of them, opening any file makes the three its kept tables search by.
constexpr int64_t kMadeByOpening = 3;

TEST(Upgrade, OldFileUpgradedWithItsCopyKept) {
    BackupFixture f;
    make_old(f.company.file);
    ASSERT_EQ(upgrade_indexes_in(f.company.file), 0);
    f.app.open_company(f.company.file);  // entering offers the upgrade
    auto* ask = dynamic_cast<ConfirmBox*>(f.app.top());
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->question,
              "This company is in the older data structure (2 vouchers): big books open slowly. Upgrade now? A copy of "
              "its books as they are now is kept (books-before-upgrade.db)");
    f.app.key(Key{0, u'y', false, false, false});
    f.run_progress();
    EXPECT_EQ(f.app.message_text, "Company data upgraded");
    EXPECT_EQ(f.app.books.data_version(), Books::kDataVersion);
    EXPECT_EQ(upgrade_indexes_in(f.company.file), 14);
    const std::string copy = (fs::path(f.company.file).parent_path() / "books-before-upgrade.db").string();
    ASSERT_TRUE(fs::exists(copy));
    // The books as this build opened them, before the upgrade.
    EXPECT_EQ(upgrade_indexes_in(copy), kMadeByOpening);
    EXPECT_EQ(count_in(copy, "SELECT COUNT(*) FROM meta WHERE k='cfg.data_ver'"), 0);
    EXPECT_EQ(count_in(copy, "SELECT COUNT(*) FROM vouchers"), 2);  // the copy holds the books
    // Upgraded, it is not offered again.
    f.app.open_company(f.company.file);
    EXPECT_EQ(dynamic_cast<ConfirmBox*>(f.app.top()), nullptr);
}

TEST(Upgrade, StepsCountsAndNotes) {
    BackupFixture f;
    make_old(f.company.file);
    f.app.books.open(f.company.file);
    UpgradeRun run;
    run.steps = Books::upgrade_steps();
    ASSERT_EQ(run.steps.size(), 15u);
    App::StepState s;
    std::vector<std::string> notes;
    bool more = true;
    while (more) {
        more = upgrade_step(f.app, run, s);
        EXPECT_EQ(s.total, 16);
        notes.push_back(s.note);
    }
    EXPECT_EQ(s.done, 16);
    ASSERT_EQ(notes.size(), 16u);
    EXPECT_EQ(notes[0], "Old file copied (books-before-upgrade.db)");
    EXPECT_EQ(notes[1], "Index 1 of 14");
    EXPECT_EQ(notes[14], "Index 14 of 14");
    EXPECT_EQ(notes[15], "Refreshing statistics");
}

TEST(Upgrade, NoAndFailureLeaveTheVersion) {
    BackupFixture f;
    make_old(f.company.file);
    f.app.open_company(f.company.file);
    f.app.key(Key{0, u'n', false, false, false});
    EXPECT_EQ(f.app.message_text, "Not upgraded - the company works as before (slower with many vouchers)");
    EXPECT_LT(f.app.books.data_version(), Books::kDataVersion);

    // The copy cannot be made: a folder stands where it goes.
    const fs::path blocker = fs::path(f.company.file).parent_path() / "books-before-upgrade.db";
    fs::create_directories(blocker / "inside");
    f.app.open_company(f.company.file);
    f.app.key(Key{0, u'y', false, false, false});
    f.run_progress();
    EXPECT_TRUE(f.app.message_error);
    EXPECT_LT(f.app.books.data_version(), Books::kDataVersion);
    EXPECT_EQ(upgrade_indexes_in(f.company.file), kMadeByOpening);
    // Stopped with Esc and Yes to the stop question.
    fs::remove_all(blocker);
    f.app.open_company(f.company.file);
    f.app.key(Key{0, u'y', false, false, false});
    f.app.key(Key{vk::Escape, 0, false, false, false});
    ASSERT_NE(dynamic_cast<ConfirmBox*>(f.app.top()), nullptr);
    EXPECT_EQ(dynamic_cast<ConfirmBox*>(f.app.top())->question, "Stop the upgrade? It will be asked again next time");
    f.app.key(Key{0, u'y', false, false, false});
    EXPECT_EQ(f.app.message_text, "Not upgraded - it will be asked again next time");
    EXPECT_LT(f.app.books.data_version(), Books::kDataVersion);
}

// The upgrade's copy that does not fit on the disk leaves no file under the copy's name (a cut
// one would pass for the old books), and an earlier whole copy stays as it was.
TEST(Upgrade, ACopyCutShortLeavesNoCopyAndKeepsAnEarlierOne) {
    BackupFixture f;
    make_old(f.company.file);
    const uintmax_t size = fs::file_size(f.company.file);
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "an earlier copy there" : "no copy yet");
        const fs::path data = f.company.dir.path() / (earlier ? "Small2" : "Small1");
        SmallDisk disk(data, 3 * size + (1 << 20));
        if (!disk.mounted()) GTEST_SKIP() << "no small disk can be mounted here";
        const fs::path folder = data / "10000";
        fs::create_directories(folder);
        fs::copy_file(f.company.file, folder / "books.db");
        const fs::path copy = folder / "books-before-upgrade.db";
        if (earlier) std::ofstream(copy) << "an earlier copy";
        f.app.data_path = data.string();
        f.app.open_company((folder / "books.db").string());
        ASSERT_NE(dynamic_cast<ConfirmBox*>(f.app.top()), nullptr);
        checkpoint_wal(f.app.books.db);
        disk.leave(fs::file_size(folder / "books.db") / 2);
        f.app.key(Key{0, u'y', false, false, false});
        f.run_progress();
        EXPECT_EQ(f.app.message_text, "The disk is full: nothing was saved; free some space and save again");
        EXPECT_LT(f.app.books.data_version(), Books::kDataVersion);
        f.app.shut_company();
        if (earlier) {
            std::ifstream in(copy);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an earlier copy");
        }
        const std::vector<std::string> expected =
            earlier ? std::vector<std::string>{"books-before-upgrade.db", "books.db"}
                    : std::vector<std::string>{"books.db"};
        EXPECT_EQ(names_in(folder.string()), expected);
    }
}

// --- whole-file steps with the company open ---

// A step taken with the company open, and the message the user reads after it.
struct WholeFileStep {
    const char* name;
    // Made before the program starts; false skips the case (a small disk cannot be mounted).
    std::function<bool(BackupFixture&, std::unique_ptr<SmallDisk>&)> prepare;
    std::function<void(BackupFixture&)> run;
    const char* message;
};

// Reads one byte from the pipe; false at its end.
bool wait_for(int fd) {
    char c = 0;
    return ::read(fd, &c, 1) == 1;
}
void let_go(int fd) { (void)!::write(fd, "x", 1); }

// Whole-file steps taken with a company open leave the program holding SQLite's locks on the
// books: another program that opens and closes them meanwhile does not take them for unused
// (and delete their live log), and what the program saves afterwards survives a kill -9.
TEST(WholeFileSteps, TheProgramKeepsItsLocksAndEverySaveAfterThem) {
    const std::vector<WholeFileStep> steps = {
        {"the data upgrade",
         [](BackupFixture& p, std::unique_ptr<SmallDisk>&) {
             make_old(p.company.file);
             return true;
         },
         [](BackupFixture& p) {
             p.app.open_company(p.company.file);
             p.app.key(Key{0, u'y', false, false, false});  // Yes to the upgrade
             p.run_progress();
         },
         "Company data upgraded"},
        {"a deletion refused because a file beside the books does not fit",
         [](BackupFixture& p, std::unique_ptr<SmallDisk>& disk) {
             // A letterhead picture beside the books; the Backup folder's disk holds the books'
             // copy but not the picture.
             const size_t room = fs::file_size(p.company.file) * 4 + (1 << 20);
             std::ofstream(fs::path(p.company.file).parent_path() / "letterhead.png", std::ios::binary)
                 << std::string(room + (1 << 20), 'p');
             p.app.backups_path = p.company.dir.file("Pen");
             disk = std::make_unique<SmallDisk>(p.app.backups_path, room);
             return disk->mounted();
         },
         [](BackupFixture& p) {
             p.app.open_company(p.company.file);
             delete_company_files(p.app, "Sharma Traders");
         },
         "Could not keep a copy, nothing deleted: The disk is full: nothing was saved; free some space and save again"},
        {"a backup",
         [](BackupFixture&, std::unique_ptr<SmallDisk>&) { return true; },
         [](BackupFixture& p) {
             p.app.open_company(p.company.file);
             const std::vector<CompanyInfo> companies = list_companies(p.app.data_path);
             run_backup(p.app, companies, company_label(companies.at(0)), p.company.dir.file("Saved"), "", "");
             p.app.message("Backup saved");
         },
         "Backup saved"},
        {"a restore of another company, after which the company is opened again",
         [](BackupFixture& p, std::unique_ptr<SmallDisk>&) {
             CompanyInfo other;
             other.name = "Kavya Stores";
             const std::string file = Books::create_company(p.company.dir.file("Elsewhere"), other, 0);
             fs::create_directories(p.company.dir.file("Saved"));
             fs::copy_file(file, p.company.dir.file("Saved") + "/kavya.db");
             return true;
         },
         [](BackupFixture& p) {
             p.app.open_company(p.company.file);
             restore_file(p.app, p.company.dir.file("Saved") + "/kavya.db");
             const std::string told = p.app.message_text;
             p.app.open_company(p.company.file);
             p.app.message(told);
         },
         "Restored as a new company (500000). Nothing existing was overwritten."},
    };
    for (const WholeFileStep& step : steps) {
        SCOPED_TRACE(step.name);
        BackupFixture p;
        std::unique_ptr<SmallDisk> disk;  // unmounted before the company's folder goes
        if (!step.prepare(p, disk)) continue;  // no small disk can be mounted here
        const std::string books = p.company.file;
        int to_test[2], to_program[2];
        ASSERT_EQ(::pipe(to_test), 0);
        ASSERT_EQ(::pipe(to_program), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            // The program: the step, then (once another program has read the books) a save,
            // then a kill -9 before it closes anything.
            step.run(p);
            std::ofstream(p.company.dir.file("told.txt")) << p.app.message_text;
            let_go(to_test[1]);
            if (!wait_for(to_program[0])) _exit(1);
            Ledger saved;
            saved.name = "Saved After The Step";
            saved.grp = p.app.books.group_by_name("Sundry Creditors")->id;
            p.app.books.save_ledger(saved);
            let_go(to_test[1]);
            wait_for(to_program[0]);
            raise(SIGKILL);
        }
        ASSERT_TRUE(wait_for(to_test[0])) << "the program ended during the step";
        {
            std::ifstream told(p.company.dir.file("told.txt"));
            std::string text;
            std::getline(told, text);
            EXPECT_EQ(text, step.message);
        }
        EXPECT_GE(locks_held(pid, books), 1) << "no lock held on the books after the step";
        EXPECT_TRUE(another_program_reads(books));
        let_go(to_program[1]);
        ASSERT_TRUE(wait_for(to_test[0])) << "the program ended while saving";
        EXPECT_GE(locks_held(pid, books), 1) << "no lock held on the books after the save";
        let_go(to_program[1]);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        for (int fd : {to_test[0], to_test[1], to_program[0], to_program[1]}) ::close(fd);

        Books after;
        after.open(books);
        EXPECT_TRUE(after.ledger_by_name("Saved After The Step")) << "the save after the step was lost";
        EXPECT_TRUE(after.ledger_by_name("Mehta & Sons"));
        EXPECT_EQ(after.db.scalar("SELECT COUNT(*) FROM pragma_integrity_check WHERE integrity_check<>'ok'"), 0);
    }
}

// --- data path ---

TEST(DataPath, ChangedForNowOrAsDefault) {
    BackupFixture f;
    f.login("accountant");
    const std::string other = f.company.dir.file("Other Data");
    use_data_path(f.app, "  " + other + "  ", false);
    EXPECT_EQ(f.app.data_path, other);
    EXPECT_TRUE(fs::is_directory(other));
    EXPECT_EQ(f.app.message_text, "Showing companies in: " + other);
    EXPECT_FALSE(f.app.company_open);
    EXPECT_FALSE(f.app.books.db.is_open());
    EXPECT_EQ(f.app.top()->title(), "Select Company");
    EXPECT_FALSE(fs::exists(f.app.settings_path));
    EXPECT_TRUE(f.app.can("restore_data"));  // no company, no login left to refuse with

    EXPECT_EQ(error_of([&] { use_data_path(f.app, "   ", true); }), "Enter a folder");
    const std::string file = f.company.dir.file("plain.txt");
    std::ofstream(file) << "x";
    EXPECT_EQ(error_of([&] { use_data_path(f.app, file, true); }), "Cannot use this folder: " + file);
    EXPECT_EQ(f.app.data_path, other);

    change_data_path(f.app);
    auto* form = dynamic_cast<FormEditor*>(f.app.top());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->values["path"], other);
    EXPECT_EQ(form->values["save"], "Yes");
    form->values["path"] = f.company.dir.file("Data");
    form->on_accept(*form);
    EXPECT_EQ(f.app.message_text, "Default data path set: " + f.company.dir.file("Data"));
    std::ifstream in(f.app.settings_path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Data=" + f.company.dir.file("Data") + "\r\n"), std::string::npos);
}

}  // namespace

}  // namespace backup_restore_test
