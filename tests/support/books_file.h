#pragma once
// A Books on a fresh books.db in a temporary folder, with its layout and seeding done the
// way every open does them.
#include <string>
#include <vector>

#include "core/books.h"
#include "tests/support/temp_folder.h"

struct BooksFile {
    TempFolder dir;
    Books books;

    BooksFile() { open(); }
    void open() {
        books.db.open(dir.file("books.db"));
        books.path = dir.file("books.db");
        books.ensure_schema();
        books.seed_units_and_types();
    }
    int64_t count(const std::string& sql) { return books.db.scalar(sql.c_str()); }
    int64_t total_changes() { return sqlite3_total_changes64(books.db.handle); }
    std::vector<std::string> strings(const std::string& sql) {
        std::vector<std::string> out;
        Stmt s(books.db, sql.c_str());
        while (s.step()) out.push_back(column_text(s.stmt, 0));
        return out;
    }
};
