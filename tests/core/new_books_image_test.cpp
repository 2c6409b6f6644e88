#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/books.h"
#include "core/new_books_image.h"
#include "tests/support/temp_folder.h"

namespace new_books_image_test {

namespace {

// One value of a row as text that tells its type too: 1, '1' and 1.0 differ.
std::string value_text(sqlite3_stmt* s, int col) {
    // The storage class is read before any value is taken, so an integer 1 gives "1", a real 1.0
    // gives "real 1.0" and text '1' gives "'1'", and two files differing only in type do not
    // compare equal.
    switch (sqlite3_column_type(s, col)) {
        case SQLITE_NULL: return "NULL";
        case SQLITE_INTEGER: return std::to_string(sqlite3_column_int64(s, col));
        case SQLITE_FLOAT: return "real " + column_text(s, col);
        case SQLITE_BLOB: return "blob of " + std::to_string(sqlite3_column_bytes(s, col));
        default: return "'" + column_text(s, col) + "'";
    }
}

// Everything a reader of the file can tell: the settings kept in its header, its layout, and
// every row of every table (SQLite's own statistics and sequences included), each table's rows
// in order. Read without writing.
std::map<std::string, std::string> file_picture(const std::string& file) {
    std::map<std::string, std::string> out;
    Db db;
    db.open_to_read(file);
    // page_count and freelist_count are compared as well, so the two files must also match in size
    // in pages and in free pages, not only in content.
    for (const char* pragma : {"page_size", "journal_mode", "auto_vacuum", "user_version", "application_id",
                               "encoding", "page_count", "freelist_count"}) {
        Stmt s(db, (std::string("PRAGMA ") + pragma).c_str());
        if (s.step()) out[std::string("pragma ") + pragma] = column_text(s.stmt, 0);
    }
    std::vector<std::string> tables;
    // sqlite_master lists indexes, triggers and views as well as tables, so each of them is
    // compared by its CREATE text, while only tables have their rows read.
    Stmt layout(db, "SELECT type,name,tbl_name,sql FROM sqlite_master ORDER BY name");
    while (layout.step()) {
        const std::string type = column_text(layout.stmt, 0), name = column_text(layout.stmt, 1);
        out["layout " + name] = type + " on " + column_text(layout.stmt, 2) + ": " + column_text(layout.stmt, 3);
        if (type == "table") tables.push_back(name);
    }
    for (const std::string& table : tables) {
        Stmt rows(db, ("SELECT * FROM \"" + table + "\"").c_str());
        std::vector<std::string> lines;
        while (rows.step()) {
            std::string line;
            for (int c = 0; c < sqlite3_column_count(rows.stmt); ++c) line += value_text(rows.stmt, c) + "|";
            lines.push_back(line);
        }
        // SELECT * carries no ORDER BY, so the lines are sorted as text to make row order
        // irrelevant; a row starting "10|" sorts before one starting "2|".
        std::sort(lines.begin(), lines.end());
        std::string& text = out["rows of " + table];
        for (const std::string& line : lines) text += line + "\n";
    }
    return out;
}

void expect_same_files(const std::string& made, const std::string& expected) {
    const auto got = file_picture(made), want = file_picture(expected);
    // Walks the expected keys first, so a missing key is reported once and skipped; the loop below
    // then reports keys that only the made file has.
    for (const auto& [key, text] : want) {
        auto it = got.find(key);
        if (it == got.end()) {
            ADD_FAILURE() << made << " lacks " << key;
            continue;
        }
        EXPECT_EQ(it->second, text) << key;
    }
    for (const auto& [key, text] : got)
        if (!want.count(key)) ADD_FAILURE() << made << " has " << key << " too";
}

CompanyInfo shop() {
    CompanyInfo c;
    c.name = "Sharma Traders";
    return c;
}

// Fills in the GST fields and turns inventory off, so the image is also checked against a company
// whose details differ from the bare shop.
CompanyInfo registered_without_stock() {
    CompanyInfo c;
    c.name = "Kaveri Textiles";
    c.mailing = "Kaveri Textiles Pvt Ltd";
    c.state = "Karnataka";
    c.gstin = "29AABCK1234F1Z5";
    c.gst_from = 20250701;
    c.gst_period = "Quarterly";
    c.fy_from = 20250401;
    c.books_from = 20250601;
    c.f_inventory = false;
    return c;
}

// First in the suite, so that its threads also race to lay the image out, which ctest's process
// for this suite has not done yet.
TEST(NewBooksImage, CompaniesMadeFromSeveralThreadsAtOnceAreWholeAndApart) {
    TempFolder dir;
    constexpr int kThreads = 4;
    std::vector<std::string> files(kThreads), errors(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread writes only its own slot of files and errors, so the vectors need no lock;
        // an exception is kept as text so it is reported on the main thread.
        threads.emplace_back([&, t] {
            try {
                CompanyInfo c = shop();
                files[t] = Books::create_company(dir.file("Data"), c, 0);
            } catch (const std::exception& e) {
                errors[t] = e.what();
            }
        });
    }
    for (std::thread& t : threads) t.join();
    // ASSERT stops the test here, so no file comparison runs after any thread failed.
    for (int t = 0; t < kThreads; ++t) ASSERT_EQ(errors[t], "") << "thread " << t;
    std::sort(files.begin(), files.end());
    // After sorting, std::unique returns end only when no two neighbours are equal, so all four
    // threads got different file names in the same folder.
    EXPECT_EQ(std::unique(files.begin(), files.end()), files.end());
    CompanyInfo c = shop();
    const std::string reference = Books::create_company(dir.file("Reference"), c, 0, nullptr, NewBooksLayout::laid_out);
    for (const std::string& file : files) expect_same_files(file, reference);
}

TEST(NewBooksImage, CopiedBooksHoldWhatLayingThemOutMakes) {
    for (const CompanyInfo& details : {shop(), registered_without_stock()}) {
        SCOPED_TRACE(details.name);
        TempFolder dir;
        // Each create_company call gets its own CompanyInfo, so whatever one call does to its
        // argument cannot reach the other.
        CompanyInfo copied = details, laid_out = details;
        const std::string from_image = Books::create_company(dir.file("Copied"), copied, 0);
        const std::string reference =
            Books::create_company(dir.file("LaidOut"), laid_out, 0, nullptr, NewBooksLayout::laid_out);
        expect_same_files(from_image, reference);
        // Opened, both are a company with its details and the masters every company starts with.
        Books books;
        books.open(from_image);
        EXPECT_EQ(books.info.name, details.name);
        EXPECT_EQ(books.info.gstin, details.gstin);
        EXPECT_NE(books.ledger_by_name("Cash"), nullptr);
        EXPECT_NE(books.ledger_by_name("CGST"), nullptr);
        EXPECT_NE(books.vtype_by_name("Sales"), nullptr);
    }
}

TEST(NewBooksImage, WritesToOneCopiedCompanyReachNoOtherCopy) {
    TempFolder dir;
    CompanyInfo first = shop(), second = shop();
    const std::string a = Books::create_company(dir.file("Data"), first, 0);
    const std::string b = Books::create_company(dir.file("Data"), second, 0);
    {
        Books books;
        books.open(a);
        Ledger l;
        l.name = "Kapoor & Sons";
        l.grp = books.group_by_name("Sundry Debtors")->id;
        books.save_ledger(l);
        CompanyInfo renamed = books.info;
        renamed.name = "Sharma Traders (Old)";
        // Both a new master and a changed company name are written to a, so a later copy would
        // show either if writes reached the shared image.
        books.alter_company(renamed);
    }
    CompanyInfo third = shop();
    // c is made after the writes to a; it and b, made before them, must match each other exactly.
    const std::string c = Books::create_company(dir.file("Data"), third, 0);
    for (const std::string& file : {b, c}) {
        Books books;
        books.open(file);
        EXPECT_EQ(books.ledger_by_name("Kapoor & Sons"), nullptr) << file;
        EXPECT_EQ(books.info.name, "Sharma Traders") << file;
    }
    expect_same_files(c, b);
}

TEST(NewBooksImage, AFailedCopyLeavesTheFileEmptyForLayingOutAndTheNextCopyWorks) {
    TempFolder dir;
    const std::string file = dir.file("books.db");
    Books books;
    books.db.open(file);
    // SQLite copies into no file that its connection is reading.
    sql_check(books.db.handle, "BEGIN; SELECT COUNT(*) FROM sqlite_master;");
    EXPECT_FALSE(copy_new_books_image(books.db, file));
    // The failed copy created no schema, so the same connection can still lay out the books
    // itself.
    EXPECT_EQ(books.db.scalar("SELECT COUNT(*) FROM sqlite_master"), 0);
    Stmt mode(books.db, "PRAGMA journal_mode");
    ASSERT_TRUE(mode.step());
    EXPECT_EQ(column_text(mode.stmt, 0), "wal");
    mode.run();
    books.lay_out_new_books();
    // 28 groups is what laying out gives; the copied file below must hold the same count.
    EXPECT_EQ(books.db.scalar("SELECT COUNT(*) FROM groups"), 28);

    Db next;
    next.open(dir.file("next.db"));
    EXPECT_TRUE(copy_new_books_image(next, dir.file("next.db")));
    EXPECT_EQ(next.scalar("SELECT COUNT(*) FROM groups"), 28);
}

TEST(NewBooksImage, WhatAFailedFillWroteReachesNeitherItsFileNorTheNextCopy) {
    TempFolder dir;
    const std::string file = dir.file("books.db");
    Db db;
    db.open(file);
    // The fill writes a row and then throws, so the copy must both pass the exception on and drop
    // what the fill wrote.
    const auto failing = [](Books& b) {
        sql_check(b.db.handle, "INSERT INTO godowns(name) VALUES('Left Behind')");
        throw std::runtime_error("refused");
    };
    EXPECT_THROW(copy_new_books_image(db, file, failing), std::runtime_error);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sqlite_master"), 0);

    Db next;
    next.open(dir.file("next.db"));
    ASSERT_TRUE(copy_new_books_image(next, dir.file("next.db"), [](Books& b) {
        sql_check(b.db.handle, "INSERT INTO godowns(name) VALUES('Filled')");
    }));
    // A fill from an earlier failed copy must not appear in a later copy, while this copy's own
    // fill does.
    EXPECT_EQ(next.scalar("SELECT COUNT(*) FROM godowns WHERE name='Left Behind'"), 0);
    EXPECT_EQ(next.scalar("SELECT COUNT(*) FROM godowns WHERE name='Filled'"), 1);

    Db plain;
    plain.open(dir.file("plain.db"));
    // A copy made without a fill holds neither filled row, so a fill changes only the file it was
    // given for.
    ASSERT_TRUE(copy_new_books_image(plain, dir.file("plain.db")));
    EXPECT_EQ(plain.scalar("SELECT COUNT(*) FROM godowns WHERE name IN ('Left Behind','Filled')"), 0);
}

}  // namespace

}  // namespace new_books_image_test
