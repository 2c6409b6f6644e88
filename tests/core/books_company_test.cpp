#include <gtest/gtest.h>

#include "tests/support/error_of.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/books_stamp.h"
#include "core/company_books.h"
#include "core/sync_outbox.h"
#include "tests/support/folder_picture.h"
#include "tests/support/foreign_databases.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_folder.h"

namespace books_company_test {

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;


CompanyInfo named(const std::string& name) {
    CompanyInfo c;
    c.name = name;
    return c;
}

struct Company {
    TempFolder dir;
    Books books;
    std::string data() const { return dir.file("Data"); }
    std::string create(const std::string& name = "Sharma Traders", int folder = 0) {
        CompanyInfo c = named(name);
        return Books::create_company(data(), c, folder);
    }
    Names names(const char* sql) {
        Names out;
        Stmt s(books.db, sql);
        while (s.step()) out.push_back(column_text(s.stmt, 0));
        return out;
    }
};

TEST(Companies, NewCompanyHoldsItsDefaults) {
    Company c;
    std::string file = c.create();
    EXPECT_EQ(file, (fs::path(c.data()) / "10000" / "books.db").string());
    c.books.open(file);
    EXPECT_EQ(c.books.groups.size(), 28u);
    EXPECT_EQ(c.books.ledgers.size(), 8u);
    EXPECT_EQ(c.books.vtypes.size(), 23u);
    EXPECT_EQ(c.books.units.size(), 45u);
    EXPECT_EQ(c.books.godowns.size(), 1u);
    EXPECT_EQ(c.names("SELECT name||'|'||uid FROM ledgers ORDER BY name"),
              (Names{"Cash|sys-l-cash", "CGST|sys-l-cgst", "IGST|sys-l-igst", "Profit & Loss A/c|sys-l-profit & loss a/c",
                     "Purchase|sys-l-purchase", "Round Off|sys-l-round off", "Sales|sys-l-sales", "SGST|sys-l-sgst"}));
    EXPECT_EQ(c.books.data_version(), 4);
    EXPECT_EQ(c.books.info.name, "Sharma Traders");
    EXPECT_EQ(c.books.info.folder, 10000);
    EXPECT_EQ(c.books.info.path, file);
    EXPECT_EQ(c.books.today, 20260401);  // no vouchers, no working date: books begin
    EXPECT_TRUE(feature_on(c.books, "billwise"));
    EXPECT_FALSE(feature_on(c.books, "godowns"));

    // Seeded masters carry fixed uids and were never queued; the company keys were.
    EXPECT_EQ(c.names("SELECT uid FROM groups WHERE name='Sundry Debtors'"), Names{"sys-g-sundry debtors"});
    EXPECT_EQ(c.names("SELECT uid FROM godowns"), Names{"sys-gd-main"});
    EXPECT_EQ(c.names("SELECT kind||'|'||uid FROM sync_outbox WHERE kind<>'setting'"), Names{});
    EXPECT_EQ(c.names("SELECT uid FROM sync_outbox WHERE uid IN ('name','fy_from') ORDER BY uid"), (Names{"fy_from", "name"}));
    EXPECT_EQ(c.books.db.scalar("SELECT COUNT(*) FROM history"), 0);

    const Ledger* cash = c.books.ledger_by_name("cash");
    ASSERT_NE(cash, nullptr);
    EXPECT_EQ(c.books.group_by_id(cash->grp)->name, "Cash-in-Hand");
    const Ledger* pl = c.books.ledger_by_name("Profit & Loss A/c");
    EXPECT_EQ(pl->grp, 0);
    EXPECT_TRUE(pl->reserved);
    EXPECT_TRUE(c.books.ledger_by_name("Sales")->inventory);
    EXPECT_EQ(c.books.ledger_by_name("SGST")->duty_head, "SGST/UTGST");
    EXPECT_TRUE(c.books.ledger_by_name("Round Off")->roundoff);
    EXPECT_TRUE(c.books.ledger_within(c.books.ledger_by_name("Round Off")->id, "Indirect Expenses"));

    auto roles = c.books.standard_ledger();
    ASSERT_EQ(roles.size(), 7u);
    for (const auto& r : roles) {
        SCOPED_TRACE(r.key);
        bool gst_line = r.key == "cgst" || r.key == "sgst" || r.key == "igst" || r.key == "roundoff";
        EXPECT_EQ(r.on, gst_line);
        EXPECT_EQ(r.worked_out, gst_line);
        EXPECT_EQ(r.ledger != 0, gst_line);
    }
}

TEST(Companies, FolderNumbering) {
    Company c;
    fs::create_directories(fs::path(c.data()) / "10000");
    fs::create_directories(fs::path(c.data()) / "10001");
    std::ofstream(fs::path(c.data()) / "10002") << "a plain file takes the number too";
    EXPECT_EQ(fs::path(c.create()).parent_path().filename(), "10003");

    // A given number: used when its folder has no books.db, refused when it has one.
    fs::create_directories(fs::path(c.data()) / "10005");
    EXPECT_EQ(fs::path(c.create("Online Co", 10005)).parent_path().filename(), "10005");
    EXPECT_EQ(error_of([&] { c.create("Again", 10005); }), "Data folder 10005 is already in use");
    EXPECT_EQ(error_of([&] { c.create("   "); }), "Company name cannot be blank");
    EXPECT_FALSE(fs::exists(fs::path(c.data()) / "10004"));  // the blank name made nothing
}

TEST(Companies, FailedCreationLeavesNothingBehind) {
    Company c;
    fs::create_directories(c.data());
    // A plain file where the company folder must go: the books are built, then cannot be
    // moved into place. Nothing of the attempt may stay behind.
    std::ofstream(fs::path(c.data()) / "10007") << "in the way";
    CompanyInfo info = named("Blocked");
    EXPECT_THROW(Books::create_company(c.data(), info, 10007), std::exception);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(c.data())) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"10007"});
    EXPECT_TRUE(list_companies(c.data()).empty());
    // The next automatic number is not spoiled by the attempt.
    EXPECT_EQ(fs::path(c.create()).parent_path().filename(), "10000");
}

TEST(Companies, OpenReadsDetailsAndWorkingDate) {
    Company c;
    std::string file = c.create();
    c.books.open(file);
    CompanyInfo d = c.books.info;
    d.gstin = "08AAACS1234A1Z5";
    d.gst_comp_rate = 0;
    d.gst_from = 20260701;
    d.f_inventory = false;
    c.books.alter_company(d);
    EXPECT_EQ(c.books.meta("gst_comp_rate", "x"), "");
    EXPECT_EQ(c.books.info.gstin, "08AAACS1234A1Z5");

    c.books.set_meta("today", "20250115");
    c.books.open(file);
    EXPECT_EQ(c.books.today, 20250115);
    EXPECT_DOUBLE_EQ(c.books.info.gst_comp_rate, 0);  // "" reads as 0, not the default 1
    EXPECT_EQ(c.books.info.gst_from, 20260701);
    EXPECT_FALSE(c.books.info.f_inventory);
    EXPECT_EQ(c.books.info.state, "Rajasthan");

    // Without "today", the last voucher's date (cancelled ones count too).
    sql_check(c.books.db.handle,
              "DELETE FROM meta WHERE k='today';"
              "INSERT INTO vouchers(vtype,date,cancelled) VALUES(1,20260520,1),(1,20260410,0)");
    c.books.open(file);
    EXPECT_EQ(c.books.today, 20260520);
}

// A figure kept beside the books' stamp is never taken for the books of a later opening of the
// same file, whose counts start afresh and may come to the same numbers; opened on a
// connection already open to the file (the one that looked whether it builds), the books read
// it as any open does.
TEST(Companies, StampsOfTwoOpeningsDifferAndAnOpenGoesOnWithTheConnectionGiven) {
    Company c;
    const std::string file = c.create();
    c.books.open(file);
    const BooksStamp first = books_stamp(c.books);
    c.books.close();
    c.books.open(file);
    const BooksStamp second = books_stamp(c.books);
    EXPECT_EQ(first.changes, second.changes);
    EXPECT_EQ(first.version, second.version);
    EXPECT_NE(first, second);

    c.books.set_meta("today", "20260615");
    c.books.close();
    Db probe;
    EXPECT_FALSE(Books::opening_builds(probe, file, 0));
    ASSERT_TRUE(probe.is_open());
    const int64_t looked = probe.opening;
    Books again;
    again.open(file, probe);
    EXPECT_FALSE(probe.is_open());
    EXPECT_EQ(again.db.opening, looked);
    EXPECT_EQ(again.today, 20260615);
    EXPECT_EQ(again.info.name, c.books.info.name);
    EXPECT_FALSE(again.ledgers.empty());
}

TEST(Companies, OpenOfBooksWithoutDetailsUsesOpenDefaults) {
    TempFolder dir;
    CompanyInfo info = named("Gone");
    const std::string file = Books::create_company(dir.file("Data"), info, 10042);
    {
        Db db;
        db.open(file, false);
        sql_check(db.handle, "DELETE FROM meta");  // no details, no seeding marks
    }
    Books b;
    b.open(file);
    EXPECT_EQ(b.info.folder, 10042);
    EXPECT_EQ(b.info.name, "");
    EXPECT_EQ(b.info.state, "");  // open reads missing texts as empty
    EXPECT_EQ(b.info.gst_reg_type, "Regular");
    EXPECT_DOUBLE_EQ(b.info.gst_comp_rate, 1.0);
    EXPECT_EQ(b.units.size(), 45u);
    EXPECT_EQ(b.today, 20260401);
}

TEST(Companies, AlterRefusedByThePermissionHookWritesNothing) {
    Company c;
    c.books.open(c.create());
    c.books.permission_hook = [](const std::string& right) {
        if (right == "alter_company") throw std::runtime_error("Your role cannot alter the company");
    };
    CompanyInfo d = c.books.info;
    d.name = "Renamed";
    EXPECT_EQ(error_of([&] { c.books.alter_company(d); }), "Your role cannot alter the company");
    EXPECT_EQ(c.books.meta("name"), "Sharma Traders");
    EXPECT_EQ(c.books.info.name, "Sharma Traders");
}

TEST(Companies, ListSortsByNameAndListsAnUnreadableFileLastWithWhy) {
    Company c;
    c.create("beta");
    c.create("Alpha");
    c.create("alpha");
    fs::create_directories(fs::path(c.data()) / "backup");
    fs::copy_file(fs::path(c.data()) / "10000" / "books.db", fs::path(c.data()) / "backup" / "books.db");
    fs::create_directories(fs::path(c.data()) / "10009");
    std::ofstream(fs::path(c.data()) / "10009" / "books.db") << "not a database at all, just some text here";
    fs::create_directories(fs::path(c.data()) / "empty");

    auto list = list_companies(c.data());
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(lower(list[0].name), "alpha");
    EXPECT_EQ(lower(list[1].name), "alpha");
    EXPECT_EQ(list[2].name, "beta");
    EXPECT_EQ(list[3].name, "beta");
    // A file that cannot be read is listed last, by its folder, with why.
    EXPECT_EQ(list[4].fault, "the file is damaged");
    EXPECT_EQ(list[4].folder, 10009);
    EXPECT_EQ(list[4].name, "");
    list.pop_back();
    int backups = 0;
    for (const auto& co : list) {
        EXPECT_EQ(co.fault, "");
        EXPECT_EQ(co.state, "Rajasthan");
        EXPECT_FALSE(co.old_data);
        EXPECT_EQ(co.last_date, 0);
        if (co.folder == 0) ++backups;
    }
    EXPECT_EQ(backups, 1);
    EXPECT_TRUE(list_companies(c.dir.file("nowhere")).empty());

    // A file below the current data version is marked.
    {
        Db db;
        db.open((fs::path(c.data()) / "10000" / "books.db").string());
        sql_check(db.handle, "UPDATE meta SET v='2' WHERE k='cfg.data_ver'; INSERT INTO vouchers(vtype,date) "
                             "VALUES(1,20261130)");
    }
    for (const auto& co : list_companies(c.data()))
        if (co.folder == 10000) {
            EXPECT_TRUE(co.old_data);
            EXPECT_EQ(co.last_date, 20261130);
        }
}

// A books.db that is no company's books (another program's database, with a log or without, with
// a table of its own named meta, left half written, or an empty file) is listed by its folder as
// none and refused in plain words; neither the list nor an attempt to open it writes a byte to
// it or leaves anything beside it.
TEST(Companies, AFileThatIsNoCompanysBooksIsListedAsNoneRefusedAndLeftAsItWas) {
    Company c;
    c.create("Real Co");
    const struct {
        int folder;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {10001, [](const std::string& f) { make_foreign_database(f, "CREATE TABLE customers(name TEXT);", true); }},
        {10002,
         [](const std::string& f) {
             make_foreign_database(f, "CREATE TABLE meta(key TEXT, value TEXT); INSERT INTO meta VALUES('name','x');"
                                      "CREATE TABLE orders(id INTEGER);", false);
         }},
        {10003, [](const std::string& f) { make_foreign_database(f, "CREATE TABLE customers(name TEXT);", false); }},
        {10004,
         [](const std::string& f) {
             // The program's table of settings alone is not its books.
             make_foreign_database(f, "CREATE TABLE meta(k TEXT PRIMARY KEY, v TEXT); INSERT INTO meta "
                                      "VALUES('name','Lookalike');", true);
         }},
        {10006,
         [](const std::string& f) {
             make_foreign_database(f, "CREATE TABLE customers(name TEXT); INSERT INTO customers VALUES('a');", false);
             leave_half_written(f);
         }},
        {10007, [](const std::string& f) { std::ofstream(f, std::ios::binary).flush(); }},
        {10008,
         [](const std::string& f) {
             // Every table the program's books have, by name, each with columns of its own.
             make_foreign_database(f, "CREATE TABLE meta(k TEXT PRIMARY KEY, v TEXT); INSERT INTO meta "
                                      "VALUES('name','Lookalike'); CREATE TABLE groups(id INTEGER PRIMARY KEY, "
                                      "title TEXT); CREATE TABLE ledgers(id INTEGER PRIMARY KEY, title TEXT, grp "
                                      "INTEGER); CREATE TABLE vtypes(id INTEGER PRIMARY KEY, title TEXT); CREATE "
                                      "TABLE vouchers(id INTEGER PRIMARY KEY, vtype INTEGER, stamp TEXT); CREATE "
                                      "TABLE entries(id INTEGER PRIMARY KEY, voucher INTEGER, ledger INTEGER, sum "
                                      "INTEGER); INSERT INTO vouchers VALUES(1,1,'2026-04-01');",
                                  true);
         }},
        {10009,
         [&c](const std::string& f) {
             // A copy of the program's books that another program has marked as its own.
             fs::copy_file(fs::path(c.data()) / "10000" / "books.db", f);
             make_foreign_database(f, "PRAGMA application_id=1347179091;", false);
         }},
    };
    for (const auto& k : cases) {
        fs::create_directories(fs::path(c.data()) / std::to_string(k.folder));
        k.make((fs::path(c.data()) / std::to_string(k.folder) / "books.db").string());
    }
    ASSERT_TRUE(fs::exists(fs::path(c.data()) / "10006" / "books.db-journal"));
    const auto before = folder_picture(c.data());

    const std::vector<CompanyInfo> list = list_companies(c.data());
    ASSERT_EQ(list.size(), 9u);
    EXPECT_EQ(list[0].name, "Real Co");
    EXPECT_EQ(list[0].fault, "");
    for (size_t i = 1; i < list.size(); ++i) {
        SCOPED_TRACE(list[i].path);
        EXPECT_EQ(list[i].folder, cases[i - 1].folder);
        EXPECT_EQ(list[i].fault, kNotCompanyBooks);
        EXPECT_EQ(list[i].name, "");
    }
    EXPECT_EQ(folder_picture(c.data()), before);

    for (const auto& k : cases) {
        const std::string file = (fs::path(c.data()) / std::to_string(k.folder) / "books.db").string();
        SCOPED_TRACE(file);
        Books b;
        EXPECT_EQ(error_of([&] { b.open(file); }), "The file " + file + " is not a company's books; it was left as it is");
        EXPECT_FALSE(b.db.is_open());
        Db probe;
        EXPECT_FALSE(Books::opening_builds(probe, file, 0));
        EXPECT_FALSE(probe.is_open());
    }
    EXPECT_EQ(folder_picture(c.data()), before);
}

// The header mark of the file (SQLite's application id), read without the program's connection.
int64_t header_mark(const std::string& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &s, nullptr);
    const int64_t mark = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return mark;
}

// Books the program makes carry its mark, whether copied from the image of new books or laid out
// table by table. Books from before the mark are known by their own tables and settings: listed
// and opened as ever, and marked at that open.
TEST(Companies, NewBooksCarryTheProgramsMarkAndOlderBooksWithoutItOpenAndGetIt) {
    Company c;
    const std::string copied = c.create("Copied Co");
    CompanyInfo info = named("Laid Out Co");
    const std::string laid = Books::create_company(c.data(), info, 0, nullptr, NewBooksLayout::laid_out);
    EXPECT_EQ(header_mark(copied), kBooksApplicationId);
    EXPECT_EQ(header_mark(laid), kBooksApplicationId);

    make_foreign_database(copied, "PRAGMA application_id=0", false);
    const auto listed = list_companies(c.data());
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].name, "Copied Co");
    EXPECT_EQ(listed[0].fault, "");
    EXPECT_EQ(header_mark(copied), 0);  // the list writes nothing
    c.books.open(copied);
    EXPECT_EQ(c.books.info.name, "Copied Co");
    c.books.close();
    EXPECT_EQ(header_mark(copied), kBooksApplicationId);
}

// Books a newer version of the program saved (a newer build on a shared data folder, or its
// backup) are listed as such and refused in plain words: neither the list nor an open writes a
// byte to them or leaves anything beside them.
TEST(Companies, BooksOfANewerVersionAreListedAsSuchAndRefusedUntouched) {
    Company c;
    const std::string file = c.create("Future Co");
    c.create("Present Co");
    make_foreign_database(file, "UPDATE meta SET v='99' WHERE k='cfg.data_ver'", false);
    const auto before = folder_picture(c.data());

    const auto listed = list_companies(c.data());
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].name, "Future Co");
    EXPECT_EQ(listed[0].fault, "");
    EXPECT_TRUE(listed[0].newer_data);
    EXPECT_FALSE(listed[0].old_data);
    EXPECT_FALSE(listed[1].newer_data);
    Books b;
    EXPECT_EQ(error_of([&] { b.open(file); }),
              "This company was saved by a newer version of Bexla ERP (data version 99); open it with that version");
    EXPECT_FALSE(b.db.is_open());
    Db probe;
    EXPECT_FALSE(Books::opening_builds(probe, file, 0));
    EXPECT_FALSE(probe.is_open());
    EXPECT_EQ(folder_picture(c.data()), before);
}

// Books the user may not write (the file read-only, its folder not) are listed with why and
// refused by an open in the program's words; neither leaves a file beside them. A books.db that
// is a folder is said to be one.
TEST(Companies, BooksThatMayNotBeWrittenAreReadWithoutFilesBesideThem) {
    Company c;
    const std::string file = c.create("Locked Co");
    const fs::path folder = fs::path(c.data()) / "10001" / "books.db";
    fs::create_directories(folder);
    {
        ReadOnlyFolder read_only(file);  // the file alone, bound over itself read-only
        if (!read_only.read_only()) GTEST_SKIP() << "no way to make a file read-only here";
        const auto before = folder_picture(c.data());
        const auto listed = list_companies(c.data());
        ASSERT_EQ(listed.size(), 2u);
        EXPECT_EQ(listed[0].name, "Locked Co");
        EXPECT_EQ(listed[0].fault, "the file is read-only");
        EXPECT_TRUE(listed[0].read_only);  // read whole all the same: a backup copies it
        EXPECT_EQ(listed[1].folder, 10001);
        EXPECT_EQ(listed[1].fault, kBooksFolder);
        EXPECT_FALSE(listed[1].read_only);
        EXPECT_EQ(folder_picture(c.data()), before);
        Books b;
        EXPECT_EQ(error_of([&] { b.open(file); }),
                  "The file is read-only: ask for the right to write to it, then open it again");
        EXPECT_EQ(error_of([&] { b.open(folder.string()); }),
                  "The company file " + folder.string() + " is a folder, not a company's books");
        EXPECT_EQ(folder_picture(c.data()), before);
    }
    Books b;
    b.open(file);
    EXPECT_EQ(b.info.name, "Locked Co");
}

// The list reads a company's own books without writing to them either, whether they keep a log
// (as the program leaves them) or a rollback journal (as an older copy may), and both open.
TEST(Companies, TheListWritesNothingToACompanysBooksAndBothJournalModesOpen) {
    Company c;
    const std::string logged = c.create("Logged Co");
    const std::string journalled = c.create("Journalled Co");
    {
        Db db;
        db.open(journalled, false);
        sql_check(db.handle, "PRAGMA journal_mode=DELETE");
    }
    const auto before = folder_picture(c.data());
    const std::vector<CompanyInfo> list = list_companies(c.data());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "Journalled Co");
    EXPECT_EQ(list[1].name, "Logged Co");
    for (const CompanyInfo& co : list) EXPECT_EQ(co.fault, "") << co.name;
    EXPECT_EQ(folder_picture(c.data()), before);

    for (const std::string& file : {logged, journalled}) {
        Books b;
        b.open(file);
        EXPECT_EQ(b.ledgers.size(), 8u) << file;
        Stmt mode(b.db, "PRAGMA journal_mode");
        ASSERT_TRUE(mode.step());
        EXPECT_EQ(column_text(mode.stmt, 0), "wal") << file;
    }
}

TEST(Companies, StandardLedgerRolesFollowNamesAndGroups) {
    Company c;
    c.books.open(c.create());
    c.books.set_meta("inv_discount", "1");
    c.books.set_meta("inv_labour", "1");

    Ledger trade;
    trade.name = "Trade Discount";
    trade.grp = c.books.group_by_name("Indirect Expenses")->id;
    c.books.save_ledger(trade);
    Group direct;
    direct.name = "Factory Costs";
    direct.parent = c.books.group_by_name("Direct Expenses")->id;
    c.books.save_group(direct);
    Ledger labour;
    labour.name = "LABOUR-CHARGES";
    labour.grp = direct.id;
    c.books.save_ledger(labour);

    auto roles = c.books.standard_ledger();
    EXPECT_EQ(roles[0].ledger, trade.id);
    EXPECT_EQ(roles[1].ledger, labour.id);
    size_t before = c.books.ledgers.size();
    c.books.default_ledgers();
    EXPECT_EQ(c.books.ledgers.size(), before);  // both roles are filled already

    // A "discount" ledger outside the income and expense groups does not fill the role.
    Company d;
    d.books.open(d.create());
    d.books.set_meta("inv_discount", "1");
    Ledger allowed;
    allowed.name = "Discount Allowed";
    allowed.grp = d.books.group_by_name("Sundry Debtors")->id;
    d.books.save_ledger(allowed);
    EXPECT_EQ(d.books.standard_ledger()[0].ledger, 0);
    d.books.default_ledgers();
    const Ledger* made = d.books.ledger_by_name("Discount");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(d.books.group_by_id(made->grp)->name, "Indirect Expenses");
    EXPECT_EQ(d.books.standard_ledger()[0].ledger, made->id);
}

}  // namespace

}  // namespace books_company_test
