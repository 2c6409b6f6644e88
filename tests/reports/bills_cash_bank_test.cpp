#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "reports/bills_outstanding.h"
#include "reports/cash_bank_summary.h"
#include "reports/report_catalogue.h"
#include "tests/support/company_fixture.h"
#include "tests/support/report_columns.h"

namespace bills_cash_bank_test {

namespace {

using Texts = std::vector<std::string>;

// Mehta keeps bills: an opening bill OB-1 of 200.00 and a sale S-1 of 1,000.00 on 1 May, due
// 31 May, part paid by 400.00 on 15 May. Rao keeps no bills and owes his opening 300.00. A
// supplier has a bill P-9 of 700.00.
struct BillBooks : CompanyFixture {
    int64_t cash = books.ledger_by_name("Cash")->id;
    int64_t sales = books.ledger_by_name("Sales")->id;
    int64_t purchase = ledger("Purchases", "Purchase Accounts");
    int64_t mehta = party("Mehta", "Sundry Debtors", true, 20000, {bill("New Ref", "OB-1", 20000)});
    int64_t rao = party("Rao", "Sundry Debtors", false, 30000, {});
    int64_t supplier = ledger("Supplier", "Sundry Creditors", true);
    int64_t sale = 0;

    int64_t party(const std::string& name, const std::string& grp, bool billwise, int64_t opening,
                  std::vector<BillAlloc> bills) {
        Ledger l;
        l.name = name;
        l.grp = group(grp);
        l.billwise = billwise;
        l.opening = opening;
        return books.save_ledger(l, &bills);
    }
    int64_t billed(const std::string& type, int32_t date, int64_t who, int64_t other, int64_t amount,
                   std::vector<BillAlloc> bills) {
        LedgerEntry e = entry(who, amount);
        e.bills = std::move(bills);
        Voucher v = voucher(type, date, {e, entry(other, -amount)});
        return books.save_voucher(v);
    }
    BillBooks() {
        sale = billed("Sales", 20260501, mehta, sales, 100000, {bill("New Ref", "S-1", 100000, 20260531)});
        billed("Receipt", 20260515, mehta, cash, -40000, {bill("Agst Ref", "S-1", -40000)});
        billed("Purchase", 20260505, supplier, purchase, -70000, {bill("New Ref", "P-9", -70000)});
    }
    RQuery query(const std::string& key, int32_t to) {
        RQuery q;
        q.key = key;
        q.from = 20260401;
        q.to = to;
        return q;
    }
};

TEST(BillsOutstanding, PendingAfterPartPaymentWithOverdueDays) {
    BillBooks f;
    RTable t = build_report(f.books, f.query("receivable", 20260531));
    EXPECT_EQ(t.title, "Bills Receivable");
    EXPECT_EQ(t.subtitle, "Sharma Traders  as at 31-May-26");
    const RPart& p = t.parts[0];
    EXPECT_EQ(p.heads, (Texts{"Date", "Ref. No.", "Party's Name", "Pending Amount", "Due on", "Overdue by days"}));
    EXPECT_EQ(column(p, 2), (Texts{"Mehta", "Rao", "Mehta"}));
    EXPECT_EQ(column(p, 1)[0], "OB-1");
    EXPECT_EQ(column(p, 1)[2], "S-1");
    EXPECT_EQ(column(p, 3), (Texts{"200.00 Dr", "300.00 Dr", "600.00 Dr"}));
    EXPECT_EQ(column(p, 4), (Texts{"", "1-Apr-26", "31-May-26"}));
    EXPECT_EQ(column(p, 5), (Texts{"60", "60", ""}));
    // Opening bills drill into the ledger, a sale into its voucher.
    EXPECT_EQ(p.rows[0].key, "ledger:" + std::to_string(f.mehta));
    EXPECT_EQ(p.rows[1].key, "ledger:" + std::to_string(f.rao));
    EXPECT_EQ(p.rows[2].key, "voucher:" + std::to_string(f.sale));
    EXPECT_EQ(p.total.cells, (Texts{"", "", "Total", "1,100.00", "", ""}));

    t = build_report(f.books, f.query("receivable", 20260630));
    EXPECT_EQ(column(t.parts[0], 5)[2], "30");
}

TEST(BillsOutstanding, AgeingBucketsFromBillDate) {
    BillBooks f;
    RQuery q = f.query("receivable", 20260630);
    q.detailed = true;
    const RTable t = build_report(f.books, q);
    EXPECT_EQ(t.subtitle, "Sharma Traders  as at 30-Jun-26   (Ageing)");
    const RPart& p = t.parts[0];
    EXPECT_EQ(p.heads, (Texts{"Party", "Ref No.", "Pending", "0-30", "31-60", "61-90", ">90"}));
    EXPECT_EQ(p.align, "llrrrrr");
    // S-1 is 60 days old at 30 June; the opening bills of 1 April are 90.
    EXPECT_EQ(p.rows[2].cells, (Texts{"Mehta", "S-1", "600.00", "", "600.00", "", ""}));
    EXPECT_EQ(p.rows[0].cells, (Texts{"Mehta", "OB-1", "200.00", "", "", "200.00", ""}));
    EXPECT_EQ(p.total.cells, (Texts{"Total", "", "1,100.00", "", "600.00", "500.00", ""}));
}

TEST(BillsOutstanding, PayableSideFilterAndOneParty) {
    BillBooks f;
    RTable t = build_report(f.books, f.query("payable", 20260531));
    EXPECT_EQ(t.title, "Bills Payable");
    EXPECT_EQ(column(t.parts[0], 2), (Texts{"Supplier"}));
    EXPECT_EQ(column(t.parts[0], 3), (Texts{"700.00 Cr"}));
    EXPECT_EQ(t.parts[0].total.cells[3], "700.00");

    RQuery q = f.query("receivable", 20260531);
    q.arg = "rao";
    t = build_report(f.books, q);
    EXPECT_EQ(column(t.parts[0], 2), (Texts{"Rao"}));
    EXPECT_EQ(t.parts[0].total.cells[3], "300.00");

    // One ledger (Ledger Outstanding): its items on the side where they lie, whichever side
    // was asked for; a ledger that is no party has none.
    q.arg.clear();
    struct Case {
        int64_t ledger;
        std::string key, title, total;
    };
    for (const Case& c : std::vector<Case>{{f.supplier, "receivable", "Bills Payable", "700.00"},
                                           {f.rao, "payable", "Bills Receivable", "300.00"},
                                           {f.cash, "receivable", "Bills Receivable", ""}}) {
        SCOPED_TRACE(c.title + " " + c.total);
        q.key = c.key;
        q.id = c.ledger;
        t = build_report(f.books, q);
        EXPECT_EQ(t.title, c.title);
        EXPECT_EQ(t.parts[0].rows.size(), c.total.empty() ? 0u : 1u);
        EXPECT_EQ(t.parts[0].total.cells[3], c.total);
    }
}

TEST(BillsOutstanding, AdvanceBeyondBillsLeavesReceivable) {
    BillBooks f;
    f.billed("Receipt", 20260520, f.mehta, f.cash, -100000, {f.bill("On Account", "", -100000)});
    RTable t = build_report(f.books, f.query("receivable", 20260531));
    EXPECT_EQ(column(t.parts[0], 2), (Texts{"Rao"}));
    // The debtor in credit is regrouped with the creditors for the build: its excess is payable.
    t = build_report(f.books, f.query("payable", 20260531));
    EXPECT_EQ(column(t.parts[0], 2), (Texts{"Supplier", "Mehta"}));
    EXPECT_EQ(column(t.parts[0], 1), (Texts{"P-9", "On Account"}));
    EXPECT_EQ(column(t.parts[0], 3), (Texts{"700.00 Cr", "200.00 Cr"}));
    f.books.set_meta("f_party_bal", "0");
    t = build_report(f.books, f.query("payable", 20260531));
    EXPECT_EQ(column(t.parts[0], 2), (Texts{"Supplier"}));
}

// A credit note with a bill of its own stays beside the debtor's bills, as a credit that the
// total counts: it settles no bill the user did not allocate it against. It was once dropped
// from the report, or netted into the oldest bill.
TEST(BillsOutstanding, NoteWithItsOwnBillIsShownAsACredit) {
    BillBooks f;
    f.billed("Credit Note", 20260520, f.mehta, f.sales, -10000, {f.bill("New Ref", "CN-1", -10000)});
    const RTable t = build_report(f.books, f.query("receivable", 20260531));
    const RPart& p = t.parts[0];
    EXPECT_EQ(column(p, 2), (Texts{"Mehta", "Rao", "Mehta", "Mehta"}));
    EXPECT_EQ(column(p, 1)[3], "CN-1");
    EXPECT_EQ(column(p, 3), (Texts{"200.00 Dr", "300.00 Dr", "600.00 Dr", "100.00 Cr"}));
    EXPECT_EQ(p.total.cells[3], "1,000.00");
}

// Many items on a few dates: by date, items of one date in the parties' order as stored, then
// each party's own order (its bills by date and first row, a plain party's lines by voucher).
TEST(BillsOutstanding, ItemsOfOneDateKeepThePartiesOrderThenEachPartysOwn) {
    BillBooks f;
    struct Party {
        int64_t id;
        std::string name;
    };
    std::vector<Party> parties;
    for (int p = 0; p < 4; ++p) {
        const std::string name = "Party " + std::to_string(p);
        parties.push_back({f.party(name, "Sundry Debtors", p % 2 == 0, 0, {}), name});
    }
    const int32_t dates[] = {20260510, 20260505, 20260510, 20260505, 20260512};
    struct Item {
        int32_t date;
        size_t party, seq;
        std::string ref;
    };
    std::vector<Item> made;
    for (size_t round = 0; round < 6; ++round)
        for (size_t p = 0; p < parties.size(); ++p) {
            const int32_t date = dates[(round + p) % std::size(dates)];
            const std::string ref = "B" + std::to_string(p) + "-" + std::to_string(round);
            const bool billwise = p % 2 == 0;
            f.billed("Sales", date, parties[p].id, f.sales, 1000 + static_cast<int64_t>(round),
                     billwise ? std::vector<BillAlloc>{f.bill("New Ref", ref, 1000 + static_cast<int64_t>(round))}
                              : std::vector<BillAlloc>{});
            made.push_back({date, p, round, billwise ? ref : ""});
        }
    std::stable_sort(made.begin(), made.end(), [](const Item& a, const Item& b) {
        return std::tie(a.date, a.party, a.seq) < std::tie(b.date, b.party, b.seq);
    });
    Texts want_parties, want_refs;
    for (const Item& i : made) {
        want_parties.push_back(parties[i.party].name);
        if (!i.ref.empty()) want_refs.push_back(i.ref);
    }
    const RTable t = build_report(f.books, f.query("receivable", 20260531));
    Texts shown_parties, shown_refs;
    const RPart& p = t.parts[0];
    for (size_t r = 0; r < p.rows.size(); ++r) {
        const std::string& party = p.rows[r].cells[2];
        if (party.rfind("Party ", 0) != 0) continue;  // the fixture's own items, all of April
        shown_parties.push_back(party);
        if (p.rows[r].cells[1].rfind("B", 0) == 0) shown_refs.push_back(p.rows[r].cells[1]);
    }
    EXPECT_EQ(shown_parties, want_parties);
    EXPECT_EQ(shown_refs, want_refs);
}

// Cash, a bank account, an overdrawn bank and an OD account.
struct CashBooks : CompanyFixture {
    int64_t cash = books.ledger_by_name("Cash")->id;
    int64_t capital = ledger("Capital", "Capital Account");
    int64_t sbi = ledger("SBI", "Bank Accounts");
    int64_t hdfc = ledger("HDFC", "Bank Accounts");
    int64_t od = 0;
    CashBooks() {
        od = ledger("Axis OD", "Bank OD A/c");
        post(cash, 500000, 20260402);
        post(sbi, 200000, 20260403);
        post(hdfc, -100000, 20260404);
        post(od, -300000, 20260405);
    }
    void post(int64_t ledger_id, int64_t amount, int32_t date) {
        Voucher v = voucher("Journal", date, {entry(ledger_id, amount), entry(capital, -amount)});
        books.save_voucher(v);
    }
    RQuery query() {
        RQuery q;
        q.key = "cashbank";
        q.from = 20260401;
        q.to = 20260430;
        return q;
    }
};

TEST(CashBankSummary, GroupsHeadingsAndOverdrawnBank) {
    CashBooks f;
    const RTable t = build_report(f.books, f.query());
    EXPECT_EQ(t.title, "Cash/Bank Summary");
    EXPECT_EQ(t.subtitle, "Sharma Traders  1-Apr-26 to 30-Apr-26");
    const RPart& p = t.parts[0];
    EXPECT_EQ(p.heads, (Texts{"Particulars", "Debit", "Credit"}));
    // Ledgers as the books keep them, by name; the heading sums debit and credit closings apart.
    EXPECT_EQ(column(p, 0), (Texts{"Cash-in-Hand", "  Cash", "Bank Accounts", "  HDFC", "  SBI", "Bank OD A/c",
                                   "  Axis OD"}));
    EXPECT_EQ(column(p, 1), (Texts{"5,000.00", "5,000.00", "2,000.00", "", "2,000.00", "", ""}));
    EXPECT_EQ(column(p, 2), (Texts{"", "", "1,000.00", "1,000.00", "", "3,000.00", "3,000.00"}));
    EXPECT_TRUE(p.rows[2].bold);
    EXPECT_EQ(p.rows[1].key, "ledger:" + std::to_string(f.cash));
    EXPECT_EQ(p.total.cells, (Texts{"Grand Total", "7,000.00", "4,000.00"}));
}

TEST(CashBankSummary, ChosenColumnsAndEmptyCompany) {
    CashBooks f;
    RQuery q = f.query();
    q.c_open = true;
    q.c_trans = true;
    q.c_close = false;
    RTable t = build_report(f.books, q);
    EXPECT_EQ(t.parts[0].heads, (Texts{"Particulars", "Opening Balance", "Debit", "Credit"}));

    CompanyFixture empty;
    t = cash_bank_summary(empty.books, f.query());
    ASSERT_EQ(t.parts[0].rows.size(), 2u);  // the Cash ledger every company starts with
    EXPECT_EQ(t.parts[0].rows[1].cells, (Texts{"  Cash", "", ""}));
    EXPECT_EQ(t.parts[0].total.cells, (Texts{"Grand Total", "", ""}));
}

}  // namespace

}  // namespace bills_cash_bank_test
