#pragma once
// Writes that every table the file keeps by triggers must follow, whatever it keeps: a
// renumbering, a bulk delete stopped half way and one run to the end, and the file reopened
// as a copy of itself (a restore).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/bulk_delete.h"
#include "tests/support/company_fixture.h"

inline void renumber_with_prefix(Books& books, const std::string& type, const std::string& prefix) {
    VoucherType t = *books.vtype_by_name(type);
    t.prefix = prefix;
    books.save_vtype(t);
    books.renumber(t.id, "", "");
}

inline void bulk_delete_cancelled_half_way(Books& books, const std::vector<int64_t>& ids) {
    BulkDelete run(books, ids);
    run.step(2);
    run.cancel();
}

inline void bulk_delete(Books& books, const std::vector<int64_t>& ids) {
    BulkDelete run(books, ids);
    while (run.step(1)) {
    }
}

inline void reopen_as_copy(CompanyFixture& f) {
    f.books.close();
    const std::string copy = f.dir.file("copy.db");
    std::filesystem::copy_file(f.file, copy);
    f.books.open(copy);
}

// Takes every kept table and its triggers out of the file, as a file written before them (or by
// an older program) holds none; the next open builds them again from the rows.
inline void drop_kept_tables(Db& db) {
    std::string drop;
    {
        Stmt s(db, "SELECT type, name FROM sqlite_master WHERE name LIKE 'lmt%' OR name LIKE 'vmt%' OR name LIKE "
                   "'smt%' OR name LIKE 'rdt%' OR name LIKE 'vnt%' OR name LIKE 'obg%' OR name LIKE 'pln%' OR name "
                   "LIKE 'pld%' OR name IN ('ledger_month_totals','books_totals',"
                   "'voucher_month_totals','voucher_month_parts','stock_month_totals','stock_place_months',"
                   "'stock_place_totals','register_day_totals','register_day_parts','register_day_deferred',"
                   "'voucher_number_tops','open_bill_groups','open_bill_marks','party_lines','party_line_ledgers',"
                   "'party_line_ledgers_due') ORDER BY type DESC");
        while (s.step()) drop += "DROP " + column_text(s.stmt, 0) + " \"" + column_text(s.stmt, 1) + "\";";
    }
    sql_check(db.handle, drop.c_str());
}

// Runs `install` (a kept table's install on a file that has it) and expects it to write
// nothing: no change through this connection and none another connection would see.
inline void expect_writes_nothing(CompanyFixture& f, const std::function<void()>& install) {
    const int64_t before = f.count("PRAGMA data_version");
    const int64_t changes = sqlite3_total_changes64(f.books.db.handle);
    install();
    EXPECT_EQ(sqlite3_total_changes64(f.books.db.handle), changes);
    EXPECT_EQ(f.count("PRAGMA data_version"), before);
}
