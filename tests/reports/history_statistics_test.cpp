/*
 * Checks two catalogue reports built on a fresh company fixture: the change log, read from rows
 * put straight into the history table, and the statistics report, counted from saved vouchers and
 * masters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/db.h"
#include "reports/report_catalogue.h"
#include "tests/support/company_fixture.h"
#include "tests/support/report_columns.h"

namespace history_statistics_test {

namespace {

using Texts = std::vector<std::string>;

// Every query spans the financial year 1-Apr-2026 to 31-Mar-2027, and arg defaults to empty, which
// these tests use for an unfiltered report.
RQuery report_query(const std::string& key, const std::string& arg = "") {
    RQuery q;
    q.key = key;
    q.from = 20260401;
    q.to = 20270331;
    q.arg = arg;
    return q;
}

TEST(History, StampsFilterAndEmptyLog) {
    CompanyFixture f;
    // With the log emptied, the report shows a placeholder: one row with the message and four
    // blank cells.
    sql_check(f.books.db.handle, "DELETE FROM history");
    EXPECT_EQ(build_report(f.books, report_query("history")).parts.at(0).rows.at(0).cells,
              (Texts{"Nothing recorded yet", "", "", "", ""}));
    sql_check(f.books.db.handle, 
        "INSERT INTO history(ts, kind, action, name, info) VALUES ('2026-04-05 14:30:12', 'Ledger', 'Created', "
        "'Rent', NULL), ('2026-04-06 09:05:00', 'Voucher', 'Deleted', 'Sales 7', 'by admin'), ('bad', 'Ledger', "
        "'Altered', 'Rent', '')");
    // The unparsable 'bad' stamp gives a blank date and lists first. The other two come newest
    // first, with seconds dropped.
    const RPart p = build_report(f.books, report_query("history")).parts.at(0);
    EXPECT_EQ(column(p, 0), (Texts{"", "6-Apr-26  09:05", "5-Apr-26  14:30"}));
    // Only the Deleted entry is coloured, with r at its third position. The Created row has an
    // empty colour string.
    EXPECT_EQ(p.rows[1].colours, "  r");
    EXPECT_EQ(p.rows[2].colours, "");
    // The filter is written in capitals yet matches 'Deleted', and it keeps only that entry.
    const RPart d = build_report(f.books, report_query("history", "DELETED")).parts.at(0);
    EXPECT_EQ(column(d, 3), (Texts{"Sales 7"}));
}

TEST(Statistics, CountsVouchersNotCancelledAndMasters) {
    CompanyFixture f;
    const int64_t cash = f.books.ledger_by_name("Cash")->id;
    const int64_t rent = f.ledger("Rent", "Indirect Expenses");
    for (int64_t amount : {5000, 7000}) {
        Voucher v = f.voucher("Payment", 20260410, {f.entry(rent, amount), f.entry(cash, -amount)});
        f.books.save_voucher(v);
    }
    const RTable t = build_report(f.books, report_query("stats"));
    ASSERT_EQ(t.parts.size(), 2u);
    ASSERT_EQ(t.parts[0].rows.size(), 1u);
    // Amounts are in hundredths, so 5000 and 7000 make 120.00 across the two Payment vouchers.
    EXPECT_EQ(t.parts[0].rows[0].cells, (Texts{"Payment", "2", "120.00", ""}));
    EXPECT_EQ(t.parts[0].rows[0].key, "register~Payment");
    EXPECT_EQ(t.parts[0].total.cells, (Texts{"Total", "2", "", ""}));
    // The second part counts each kind of master. No stock item was made, so its count is 0.
    EXPECT_EQ(column(t.parts[1], 0), (Texts{"Groups", "Ledgers", "Stock Items", "Units", "Voucher Types"}));
    EXPECT_EQ(t.parts[1].rows[2].cells[1], "0");
}

}  // namespace

}  // namespace history_statistics_test
