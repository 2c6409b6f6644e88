/*
 * Checks the master lists that the report catalogue builds as ordinary tables: the chart of
 * accounts as a tree of groups with their ledgers, the voucher types, and the ledger list with its
 * filter and total. Each test saves a ledger into a fresh company fixture and looks rows up by
 * their first cell, so indented names must be searched with their leading spaces.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dates.h"
#include "reports/report_catalogue.h"
#include "tests/support/company_fixture.h"
#include "tests/support/report_columns.h"

namespace master_lists_test {

namespace {

using Texts = std::vector<std::string>;

// Only the key, the closing date and the filter text are set; the other query fields keep their
// defaults.
RQuery list_query(const std::string& key, const std::string& arg = "") {
    RQuery q;
    q.key = key;
    q.to = 20270331;
    q.arg = arg;
    return q;
}

// The first cell must match exactly. The pointer points into p's rows, so it is valid only while p
// lives. Returns nullptr when no row matches.
const RLine* row_named(const RPart& p, const std::string& name) {
    for (const RLine& l : p.rows)
        if (l.cells[0] == name) return &l;
    return nullptr;
}

TEST(MasterLists, ChartOfAccountsTreeAndFilter) {
    CompanyFixture f;
    Ledger l;
    l.name = "Gupta Supplies";
    l.grp = f.group("Sundry Creditors");
    l.opening = -25000;
    f.books.save_ledger(l);
    const RPart all = build_report(f.books, list_query("coa")).parts.at(0);
    // Primary groups say "Primary"; a ledger follows its group one level deeper.
    const RLine* liab = row_named(all, "Current Liabilities");
    ASSERT_NE(liab, nullptr);
    EXPECT_EQ(liab->cells[1], "Primary");
    EXPECT_TRUE(liab->bold);
    const RLine* gupta = row_named(all, "    Gupta Supplies");
    ASSERT_NE(gupta, nullptr);
    // An opening of -25000 shows as "250.00 Cr": the amount is in hundredths, and a negative
    // amount is a credit.
    EXPECT_EQ(gupta->cells, (Texts{"    Gupta Supplies", "Sundry Creditors", "250.00 Cr"}));
    EXPECT_EQ(gupta->key, "lalter:" + std::to_string(l.id));

    // A filter keeps every group row and drops the ledgers that do not match.
    const RPart none = build_report(f.books, list_query("coa", "zzz")).parts.at(0);
    for (const RLine& r : none.rows) EXPECT_TRUE(r.bold) << r.cells[0];
    // Group rows are the bold ones, so counting bold rows in the unfiltered tree gives the number
    // of rows a filter matching no ledger must leave.
    size_t groups = 0;
    for (const RLine& r : all.rows) groups += r.bold;
    EXPECT_EQ(none.rows.size(), groups);
}

TEST(MasterLists, VoucherTypesAndLedgers) {
    CompanyFixture f;
    const RPart types = build_report(f.books, list_query("vtypes")).parts.at(0);
    const RLine* sales = row_named(types, "Sales");
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(sales->cells[1], "Sales");
    EXPECT_EQ(sales->cells[4], "Yes");

    Ledger l;
    l.name = "Gupta Supplies";
    l.grp = f.group("Sundry Creditors");
    l.opening = -25000;
    l.phone = "9876543210";
    l.gstin = "27AAPFU0939F1ZV";
    f.books.save_ledger(l);
    // The lowercase "0939f" finds the uppercase GSTIN, so this filter ignores case and searches
    // the GSTIN column.
    const RTable t = build_report(f.books, list_query("ledgers", "0939f"));
    EXPECT_EQ(t.title, "List of Ledgers");
    EXPECT_EQ(t.subtitle, "Sharma Traders   closing as at " + date_text(20270331));
    const RPart& p = t.parts.at(0);
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0].cells, (Texts{"Gupta Supplies", "", "9876543210", "27AAPFU0939F1ZV", "250.00 Cr"}));
    EXPECT_EQ(p.rows[0].colours, "    r");
    EXPECT_EQ(p.total.cells.back(), "Dr 0.00  /  Cr 250.00");
    // The filter also searches the phone column: "7654" lies inside "9876543210".
    EXPECT_EQ(build_report(f.books, list_query("ledgers", "7654")).parts[0].rows.size(), 1u);
}

}  // namespace

}  // namespace master_lists_test
