/*
 * Tests the interest report and the list of ledgers that have interest switched on. The report
 * splits a period into spans of unchanging balance and charges each span at the ledger's yearly
 * rate over a 365-day year. LoanBooks gives each case a borrower with a fixed opening, Journal
 * postings against Cash, and a query over April 2026. The cases check span boundaries, per-span
 * and total interest, the note shown when interest is off, and blank output for an unknown ledger.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/interest_report.h"
#include "reports/report_catalogue.h"
#include "tests/support/company_fixture.h"
#include "tests/support/report_columns.h"

namespace interest_report_test {

namespace {

using Texts = std::vector<std::string>;

// A borrower owing 1,00,000.00 from the start at 18% a year.
struct LoanBooks : CompanyFixture {
    // Cash is declared first because the borrower below is saved while the fixture is being
    // constructed.
    int64_t cash = books.ledger_by_name("Cash")->id;
    // The borrower is created with interest on at 18%, so every test starts with it already in the
    // books.
    int64_t borrower = party(true, 18);

    // An opening of 10000000 hundredths is 1,00,000.00 Dr. The rate is a yearly percentage, and on
    // sets the ledger's interest flag.
    int64_t party(bool on, double rate) {
        Ledger l;
        l.name = "Borrower";
        l.grp = group("Sundry Debtors");
        l.opening = 10000000;
        l.interest = on;
        l.int_rate = rate;
        return books.save_ledger(l);
    }
    // A positive amount debits the borrower and credits Cash. A negative amount does the reverse.
    void post(int32_t date, int64_t amount) {
        Voucher v = voucher("Journal", date, {entry(borrower, amount), entry(cash, -amount)});
        books.save_voucher(v);
    }
    RQuery query() {
        RQuery q;
        q.key = "interest";
        q.id = borrower;
        q.from = 20260401;
        q.to = 20260430;
        return q;
    }
};

TEST(InterestLedger, SpansAroundPostings) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int64_t>> postings;
        Texts from, to, balance, days, interest;
        std::string total;
    };
    // Worked example: 1,00,000.00 at 18% for 30 days is 100000 x 0.18 x 30 / 365 = 1,479.45. A
    // posting takes effect from the day after its date. So a first-day posting leaves a one-day
    // span (49.32), followed by 1,50,000.00 for 29 days (2,145.21). A posting on the last day
    // changes nothing.
    const std::vector<Case> cases = {
        {"no postings", {}, {"1-Apr-26"}, {"30-Apr-26"}, {"1,00,000.00 Dr"}, {"30"}, {"1,479.45 Dr"}, "1,479.45 Dr"},
        {"first day", {{20260401, 5000000}}, {"1-Apr-26", "2-Apr-26"}, {"1-Apr-26", "30-Apr-26"},
         {"1,00,000.00 Dr", "1,50,000.00 Dr"}, {"1", "29"}, {"49.32 Dr", "2,145.21 Dr"}, "2,194.52 Dr"},
        {"last day", {{20260430, 5000000}}, {"1-Apr-26"}, {"30-Apr-26"}, {"1,00,000.00 Dr"}, {"30"},
         {"1,479.45 Dr"}, "1,479.45 Dr"},
        // Paid off on the 10th, two postings on the 20th make one change to a credit balance.
        {"zero span and one day", {{20260410, -10000000}, {20260420, -3000000}, {20260420, 1000000}},
         {"1-Apr-26", "21-Apr-26"}, {"10-Apr-26", "30-Apr-26"}, {"1,00,000.00 Dr", "20,000.00 Cr"}, {"10", "10"},
         {"493.15 Dr", "98.63 Cr"}, "394.52 Dr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoanBooks f;
        // Postings go in as listed. In the last case the balance is nil from 11 to 20 April, so
        // that span gets no row. The 20,000.00 Cr span earns 98.63 Cr, which nets the total to
        // 493.15 - 98.63 = 394.52 Dr.
        for (const auto& [date, amount] : c.postings) f.post(date, amount);
        const RTable t = build_report(f.books, f.query());
        EXPECT_EQ(t.title, "Interest Calculation");
        EXPECT_EQ(t.subtitle, "Ledger: Borrower   1-Apr-26 to 30-Apr-26");
        const RPart& p = t.parts[0];
        EXPECT_EQ(column(p, 0), c.from);
        EXPECT_EQ(column(p, 1), c.to);
        EXPECT_EQ(column(p, 2), c.balance);
        EXPECT_EQ(column(p, 3), c.days);
        EXPECT_EQ(column(p, 5), c.interest);
        // The total sits in the last of six cells, after a Total label in the fifth. Column 4 is
        // not checked.
        EXPECT_EQ(p.total.cells, (Texts{"", "", "", "", "Total", c.total}));
        EXPECT_TRUE(t.notes.empty());
    }
}

TEST(InterestLedger, SwitchedOffShowsNoteAndUnknownLedgerIsBlank) {
    LoanBooks f;
    Ledger l = *f.books.ledger_by_id(f.borrower);
    l.interest = false;
    f.books.save_ledger(l);
    // With the flag off, the figures are still worked out at the stored rate, and a note says so.
    RTable t = interest_ledger(f.books, f.query());
    EXPECT_EQ(column(t.parts[0], 5), (Texts{"1,479.45 Dr"}));
    EXPECT_EQ(t.notes, (Texts{"Interest calculation is not activated on this ledger (rate used: 18%)."}));

    RQuery q = f.query();
    // An id with no ledger gives no rows, a blank interest total and no note.
    q.id = 9999;
    t = interest_ledger(f.books, q);
    EXPECT_TRUE(t.parts[0].rows.empty());
    EXPECT_EQ(t.parts[0].total.cells[5], "");
    EXPECT_TRUE(t.notes.empty());
}

TEST(InterestList, LedgersWithRatesOrTheNoneLine) {
    LoanBooks f;
    RQuery q;
    q.key = "interestlist";
    RTable t = build_report(f.books, q);
    EXPECT_EQ(t.title, "Interest Calculation - Ledgers");
    // Each active ledger is listed with its rate, and its row key carries the ledger's id after
    // interest:.
    EXPECT_EQ(t.parts[0].rows[0].cells, (Texts{"Borrower", "18"}));
    EXPECT_EQ(t.parts[0].rows[0].key, "interest:" + std::to_string(f.borrower));

    CompanyFixture none;
    // Books without any interest ledger get a single message row whose key is blank.
    t = interest_list(none.books);
    ASSERT_EQ(t.parts[0].rows.size(), 1u);
    EXPECT_EQ(t.parts[0].rows[0].cells, (Texts{"No ledger has 'Activate interest calculation' = Yes", ""}));
    EXPECT_EQ(t.parts[0].rows[0].key, "");
}

}  // namespace

}  // namespace interest_report_test
