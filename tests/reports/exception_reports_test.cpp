#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/report_catalogue.h"
#include "tests/support/company_fixture.h"
#include "tests/support/report_columns.h"

namespace exception_reports_test {

namespace {

using Texts = std::vector<std::string>;

RQuery as_at(int32_t to) {
    RQuery q;
    q.key = "exceptions";
    q.to = to;
    return q;
}

TEST(ExceptionReports, EachKindOnceAndNoExceptions) {
    CompanyFixture f;
    EXPECT_EQ(build_report(f.books, as_at(20260430)).parts.at(0).rows.at(0).cells,
              (Texts{"No exceptions", "", ""}));

    const int64_t cash = f.books.ledger_by_name("Cash")->id;
    const int64_t sales = f.books.ledger_by_name("Sales")->id;
    const int64_t rent = f.ledger("Rent", "Indirect Expenses");
    auto with_opening = [&](const std::string& name, const std::string& group, int64_t opening) {
        Ledger l;
        l.name = name;
        l.grp = f.group(group);
        l.opening = opening;
        return f.books.save_ledger(l);
    };
    with_opening("Advance from Mehta", "Sundry Debtors", -1000);  // ordinary: raises nothing
    with_opening("Bank Loan", "Loans (Liability)", 2000);         // a liability in debit
    StockItem it;
    it.name = "Tea";
    it.unit = f.books.unit_by_symbol("Nos")->id;
    it.reorder = 10;
    const int64_t tea = f.books.save_item(it);

    // Selling 2 Nos of an item never bought leaves it short and below its re-order level.
    LedgerEntry sold = f.entry(sales, -5000);
    sold.inv = {f.line(tea, 2, 25, 5000)};
    Voucher sale = f.voucher("Sales", 20260405, {f.entry(cash, 5000), sold});
    f.books.save_voucher(sale);
    // Rent paid beyond the cash in hand; kept as an optional voucher it does not count.
    Voucher rent_paid = f.voucher("Payment", 20260406, {f.entry(rent, 9000), f.entry(cash, -9000)});
    f.books.save_voucher(rent_paid);
    Voucher optional = f.voucher("Payment", 20260407, {f.entry(rent, 100), f.entry(cash, -100)});
    optional.optional = true;
    f.books.save_voucher(optional);

    const RPart p = build_report(f.books, as_at(20260430)).parts.at(0);
    EXPECT_EQ(column(p, 0), (Texts{"Negative Stock", "Below Re-order", "Negative Ledger", "Negative Cash",
                                   "Optional Voucher"}));  // ledgers in name order
    EXPECT_EQ(p.rows[0].cells[2], "(-)2 Nos");
    EXPECT_EQ(p.rows[0].key, "item:" + std::to_string(tea));
    EXPECT_EQ(p.rows[3].cells, (Texts{"Negative Cash", "Cash", "40.00 Cr"}));
    EXPECT_EQ(p.rows[2].cells, (Texts{"Negative Ledger", "Bank Loan  (Loans (Liability))", "20.00 Dr"}));
}

// A post-dated voucher after the date but inside the year is listed; a cancelled one gives only
// its own line, even without a number.
TEST(ExceptionReports, PostDatedAndCancelledVouchers) {
    CompanyFixture f;
    const int64_t cash = f.books.ledger_by_name("Cash")->id;
    const int64_t capital = f.ledger("Capital", "Capital Account");
    Voucher receipt = f.voucher("Receipt", 20260405, {f.entry(cash, 50000), f.entry(capital, -50000)});
    f.books.save_voucher(receipt);
    Voucher later = f.voucher("Receipt", 20261231, {f.entry(cash, 1000), f.entry(capital, -1000)});
    later.postdated = true;
    f.books.save_voucher(later);
    Voucher dropped = f.voucher("Receipt", 20260406, {f.entry(cash, 2000), f.entry(capital, -2000)});
    const int64_t dropped_id = f.books.save_voucher(dropped);
    f.books.cancel_voucher(dropped_id);
    const RPart p = build_report(f.books, as_at(20260430)).parts.at(0);
    EXPECT_EQ(column(p, 0), (Texts{"Cancelled Voucher", "Post-dated Voucher"}));
    EXPECT_EQ(p.rows[0].cells[2], "");
    EXPECT_EQ(p.rows[1].cells[2], "10.00");
    EXPECT_EQ(p.rows[0].key, "voucher:" + std::to_string(dropped_id));
}

}  // namespace

}  // namespace exception_reports_test
