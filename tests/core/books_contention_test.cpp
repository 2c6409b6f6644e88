// Two windows on one company, and processes killed part-way: what the other window and the
// next start find must be whole.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/books.h"
#include "core/bulk_delete.h"
#include "core/company_staging.h"
#include "core/whole_files.h"
#include "tests/support/company_fixture.h"
#include "tests/support/error_of.h"
#include "tests/support/folder_picture.h"
#include "tests/support/kept_table_writes.h"
#include "tests/support/temp_folder.h"

namespace books_contention_test {

namespace fs = std::filesystem;

namespace {

// Runs `work` in a child process, which leaves with 0 when it returned and 1 when it threw.
// The child never touches the parent's connections and runs no destructors of the parent's.
pid_t spawn(const std::function<void()>& work) {
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 0;
        try {
            work();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "child: %s\n", e.what());
            code = 1;
        }
        _exit(code);
    }
    return pid;
}

int exit_code(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void kill_after(pid_t pid, int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    kill(pid, SIGKILL);
    exit_code(pid);
}

// The hidden folder a making of a company left in the data folder when it was killed after
// `fill` (which writes into the folder being made).
fs::path killed_making(const fs::path& data, const std::function<void(const fs::path& books)>& fill) {
    std::set<fs::path> before;
    std::error_code none;
    for (const auto& e : fs::directory_iterator(data, none)) before.insert(e.path());
    exit_code(spawn([&] {
        CompanyStaging staging(data.string());
        fill(staging.file());
        kill(getpid(), SIGKILL);
    }));
    for (const auto& e : fs::directory_iterator(data))
        if (!before.count(e.path())) return e.path();
    throw std::runtime_error("the making left nothing");
}

std::string integrity(const std::string& file) {
    Db db;
    db.open(file, false);
    Stmt s(db, "PRAGMA integrity_check");
    return s.step() ? column_text(s.stmt, 0) : "";
}

Voucher cash_sale(Books& b, int64_t amount = 10000) {
    Voucher v;
    v.vtype = b.vtype_by_name("Sales")->id;
    v.date = 20260415;
    v.entries = {CompanyFixture::entry(b.ledger_by_name("Cash")->id, amount),
                 CompanyFixture::entry(b.ledger_by_name("Sales")->id, -amount)};
    return v;
}

TEST(TwoWindows, SavingAtOnceGivesEveryVoucherItsOwnNumberWithoutALockFailure) {
    CompanyFixture f;
    constexpr int kEach = 40;
    std::vector<pid_t> children;
    for (int window = 0; window < 2; ++window) {
        children.push_back(spawn([&] {
            Books b;
            b.open(f.file);
            for (int i = 0; i < kEach; ++i) {
                Voucher v = cash_sale(b);
                b.save_voucher(v);
            }
        }));
    }
    for (pid_t pid : children) EXPECT_EQ(exit_code(pid), 0);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM vouchers"), 2 * kEach);
    EXPECT_EQ(f.count("SELECT COUNT(DISTINCT number) FROM vouchers"), 2 * kEach);
    EXPECT_EQ(f.count("SELECT MAX(CAST(number AS INTEGER)) FROM vouchers"), 2 * kEach);
}

// Several windows starting on a file of an older layout at the same moment: each finds columns
// and kept totals missing, one adds them while the others wait for it, and every first save
// goes through.
TEST(TwoWindows, SeveralOpeningAnOlderFileAndSavingAtOnceAllGoThrough) {
    CompanyFixture f;
    for (int i = 0; i < 20; ++i) {
        Voucher v = cash_sale(f.books, 100 + i);
        f.books.save_voucher(v);
    }
    f.books.close();
    {
        Db old;
        old.open(f.file);
        drop_kept_tables(old);
        sql_check(old.handle, "ALTER TABLE vouchers DROP COLUMN eco; ALTER TABLE ledgers DROP COLUMN upi;");
    }
    constexpr int kWindows = 4, kEach = 5;
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (int window = 0; window < kWindows; ++window) {
        children.push_back(spawn([&] {
            close(gate[1]);
            char c;
            if (read(gate[0], &c, 1) < 0) return;  // all start when the gate closes
            Books b;
            b.open(f.file);
            for (int i = 0; i < kEach; ++i) {
                // On a loaded machine the four windows' saves can keep one waiting past a save's
                // wait; the program then says so and the user saves again, as here. The opening
                // itself must go through at once.
                for (int attempt = 1;; ++attempt) {
                    Voucher v = cash_sale(b);
                    const std::string error = error_of([&] { b.save_voucher(v); });
                    if (error == "(no error)") break;
                    if (error != kCompanyBusy || attempt == 10) throw std::runtime_error(error);
                }
            }
        }));
    }
    close(gate[0]);
    close(gate[1]);
    for (pid_t pid : children) EXPECT_EQ(exit_code(pid), 0);
    EXPECT_EQ(integrity(f.file), "ok");
    Books b;
    b.open(f.file);
    EXPECT_EQ(b.db.scalar("SELECT COUNT(*) FROM vouchers"), 20 + kWindows * kEach);
    EXPECT_EQ(b.db.scalar("SELECT COUNT(DISTINCT number) FROM vouchers"), 20 + kWindows * kEach);
    EXPECT_EQ(b.db.scalar("SELECT COUNT(*) FROM pragma_table_info('vouchers') WHERE name='eco'"), 1);
    EXPECT_EQ(b.db.scalar("SELECT debit FROM books_totals"),
              b.db.scalar("SELECT SUM(amount) FROM entries WHERE amount>0"));
}

TEST(TwoWindows, AWindowHoldingTheFilePastTheWaitGetsOurMessageAndOpensStillWork) {
    CompanyFixture f;
    Db other;
    other.open(f.file);
    sql_check(other.handle, "BEGIN IMMEDIATE");
    sqlite3_busy_timeout(f.books.db.handle, 50);
    Voucher v = cash_sale(f.books);
    EXPECT_EQ(error_of([&] { f.books.save_voucher(v); }), kCompanyBusy);

    // Opening a company that needs no change writes nothing, so it does not wait for the lock.
    const auto started = std::chrono::steady_clock::now();
    Books second;
    EXPECT_EQ(error_of([&] { second.open(f.file); }), "(no error)");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));

    sql_check(other.handle, "ROLLBACK");
    Voucher again = cash_sale(f.books);
    EXPECT_EQ(error_of([&] { f.books.save_voucher(again); }), "(no error)");
}

TEST(TwoWindows, ABulkDeletionHoldsNoLockBetweenItsSteps) {
    CompanyFixture f;
    std::vector<int64_t> ids;
    for (int i = 0; i < 3; ++i) {
        Voucher v = cash_sale(f.books);
        ids.push_back(f.books.save_voucher(v));
    }
    BulkDelete run(f.books, ids);
    EXPECT_TRUE(run.step(1));

    Books second;
    second.open(f.file);
    sqlite3_busy_timeout(second.db.handle, 50);
    Voucher v = cash_sale(second);
    EXPECT_EQ(error_of([&] { second.save_voucher(v); }), "(no error)");

    EXPECT_FALSE(run.step(200));
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM vouchers"), 1);
    EXPECT_EQ(f.strings("SELECT number FROM vouchers"), std::vector<std::string>{"4"});
}

TEST(Crashes, ACreationKilledAnywhereLeavesNothingHalfMadeInTheList) {
    TempFolder dir;
    const std::string data = dir.file("Data");
    for (int ms : {0, 3, 10, 25, 60}) {
        const pid_t pid = spawn([&] {
            CompanyInfo info;
            info.name = "Killed at " + std::to_string(ms);
            Books::create_company(data, info, 0);
        });
        kill_after(pid, ms);
    }
    // No number is held by a folder without its books (the kills may all come before the data
    // folder is made).
    std::error_code none;
    for (const auto& e : fs::directory_iterator(data, none)) {
        if (e.path().filename().string()[0] != '.') {
            EXPECT_TRUE(fs::exists(e.path() / "books.db")) << e.path();
        }
    }
    for (const CompanyInfo& c : list_companies(data)) {
        EXPECT_EQ(c.path.find(".creating-"), std::string::npos) << c.path;
        EXPECT_EQ(integrity(c.path), "ok") << c.path;
        Books b;
        b.open(c.path);
        EXPECT_EQ(b.ledgers.size(), 8u) << c.path;  // complete: the default ledgers come last
    }
    CompanyInfo info;
    info.name = "After the kills";
    const std::string file = Books::create_company(data, info, 0);
    EXPECT_EQ(integrity(file), "ok");
}

TEST(Crashes, ASaveKilledAnywhereKeepsEveryCommittedVoucherAndAWholeFile) {
    CompanyFixture f;
    for (int ms : {5, 40, 120}) {
        int pipe_ends[2];
        ASSERT_EQ(pipe(pipe_ends), 0);
        const pid_t pid = spawn([&] {
            close(pipe_ends[0]);
            Books b;
            b.open(f.file);
            for (;;) {
                Voucher v = cash_sale(b);
                int64_t id = b.save_voucher(v);
                if (write(pipe_ends[1], &id, sizeof id) != sizeof id) return;
            }
        });
        close(pipe_ends[1]);
        int64_t first = 0;
        ASSERT_EQ(read(pipe_ends[0], &first, sizeof first), static_cast<ssize_t>(sizeof first));
        kill_after(pid, ms);
        std::vector<int64_t> told{first};
        for (int64_t id; read(pipe_ends[0], &id, sizeof id) == sizeof id;) told.push_back(id);
        close(pipe_ends[0]);

        EXPECT_EQ(integrity(f.file), "ok");
        Books b;
        b.open(f.file);
        for (int64_t id : told) EXPECT_EQ(b.load_voucher(id).entries.size(), 2u) << id;
        // No voucher is half there: each one that exists has both its lines.
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM vouchers v WHERE (SELECT COUNT(*) FROM entries e WHERE "
                          "e.voucher=v.id)<>2"),
                  0);
    }
}

TEST(CompanyCreation, AStagingFolderIsNeverListedNorOpenedAndOnlyAStaleOneIsCleaned) {
    TempFolder dir;
    const fs::path data = dir.path() / "Data";
    CompanyInfo info;
    info.name = "Half made";
    Books::create_company(data.string(), info, 0);
    const auto copied = [&](const fs::path& books) { fs::copy_file(data / "10000" / "books.db", books); };
    const fs::path fresh = killed_making(data, copied);
    const fs::path stale = killed_making(data, copied);
    fs::remove_all(data / "10000");
    fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(2));

    EXPECT_TRUE(list_companies(data.string()).empty());
    const std::string staged = (fresh / "books.db").string();
    Books b;
    EXPECT_EQ(error_of([&] { b.open(staged); }), "The company in " + staged + " was never finished and cannot be opened");

    info.name = "Whole";
    Books::create_company(data.string(), info, 0);
    EXPECT_TRUE(fs::exists(fresh / "books.db"));  // may belong to a creation running right now
    EXPECT_FALSE(fs::exists(stale));
    const auto listed = list_companies(data.string());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "Whole");
    EXPECT_EQ(listed[0].folder, 10000);
}

// The data folder may be a folder of the user's: its folders, empty or not, numbered or not and
// however old, stay through the list and the making of companies, which takes only numbers
// nothing bears. Only what a dead making left in its hidden folder, as the program named, marked
// and filled it, goes; a hidden folder of a name like it, or holding anything else, stays.
TEST(CompanyCreation, TheUsersFoldersStayThroughTheListAndTheMakingOfCompanies) {
    TempFolder dir;
    const fs::path data = dir.path() / "Data";
    const auto aged = [](const fs::path& p) {
        fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(2));
    };
    for (const char* user : {"2024", "2025", "10005", "10000", "Old", "10002/letters"})
        fs::create_directories(data / user);
    std::ofstream(data / "10002" / "letters" / "note.txt") << "the user's";
    // A making killed before its books were whole.
    const fs::path dead = killed_making(data, [](const fs::path& books) {
        std::ofstream(books) << "cut short";
        std::ofstream(books.string() + "-journal") << "cut short";
    });
    // The same name, with something else put in it.
    const fs::path added = killed_making(data, [](const fs::path& books) {
        std::ofstream(books.parent_path() / "plan.txt") << "the user's";
    });
    // Hidden folders of the user's named like the program's: one holding a copy of a company.
    CompanyInfo copied;
    copied.name = "Copied Co";
    const std::string copy = Books::create_company((dir.path() / "Elsewhere").string(), copied, 0);
    fs::create_directories(data / ".creating-7");
    fs::copy_file(copy, data / ".creating-7" / "books.db");
    fs::create_directories(data / ".creating-2024");
    for (const char* old : {"2024", "2025", "10005", "10000", "Old", "10002", "10002/letters", ".creating-7",
                            ".creating-2024"})
        aged(data / old);
    aged(dead);
    aged(added);
    const std::set<std::string> users = {"2024",        "2025", "10000", "10002", "10005", "Old", ".creating-7",
                                         ".creating-2024", added.filename().string()};
    const auto entries = [&] {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(data)) out.insert(e.path().filename().string());
        return out;
    };
    const auto before = folder_picture(data / ".creating-7");

    // The user's copy of a company is listed as any folder's books are.
    const auto listed = list_companies(data.string());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "Copied Co");
    EXPECT_EQ(entries(), users);
    EXPECT_EQ(folder_picture(data / ".creating-7"), before);

    CompanyInfo info;
    info.name = "Next";
    EXPECT_EQ(Books::create_company(data.string(), info, 0), (data / "10001" / "books.db").string());
    info.name = "Online";  // an online company's number, whose folder the user made before
    EXPECT_EQ(Books::create_company(data.string(), info, 10005), (data / "10005" / "books.db").string());
    EXPECT_EQ(list_companies(data.string()).size(), 3u);
    std::set<std::string> kept = users;
    kept.insert("10001");
    EXPECT_EQ(entries(), kept);
    EXPECT_TRUE(fs::exists(data / "10002" / "letters" / "note.txt"));
    EXPECT_TRUE(fs::exists(added / "plan.txt"));
    EXPECT_EQ(folder_picture(data / ".creating-7"), before);
    // A company made there keeps nothing of the making's in its folder.
    EXPECT_EQ(folder_picture(data / "10001").size(), 1u);
}

}  // namespace

}  // namespace books_contention_test
