/*
 * Checks the Sales Order Outstanding report after a partial delivery. An order for 10 units is
 * followed by a sale of 4 that points back to it. The pending line, its value and its due-date
 * mark are checked at two closing dates, and the Purchase Bills Pending report is checked to come
 * out empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/report_catalogue.h"
#include "tests/support/company_fixture.h"

namespace orders_pending_test {

namespace {

using Texts = std::vector<std::string>;

TEST(OrdersPending, PartlyDeliveredOrderAndOverdueMark) {
    CompanyFixture f;
    const int64_t sales = f.books.ledger_by_name("Sales")->id;
    const int64_t mehta = f.ledger("Mehta Stores", "Sundry Debtors");
    const int64_t tea = f.item("Tea");
    // Saves either an order or a sale of Tea to Mehta Stores at 500 hundredths a unit and returns
    // the voucher id. Only non-order vouchers set order_no, which ties the sale to the order
    // numbered "1".
    auto lines_of = [&](const std::string& type, int32_t date, double qty, int32_t due) {
        LedgerEntry e = f.entry(sales, static_cast<int64_t>(-500 * qty));
        InvLine l = f.line(tea, qty, 5, static_cast<int64_t>(500 * qty));
        if (type != "Sales Order") l.order_no = "1";  // the order's voucher number
        l.due = due;
        e.inv = {l};
        Voucher v = f.voucher(type, date, {f.entry(mehta, static_cast<int64_t>(500 * qty)), e});
        if (type == "Sales Order") {
            // An order carries its lines on the voucher itself, against no ledger line.
            v.entries = {f.entry(mehta, 0)};
            v.inv = {l};
        }
        v.party = mehta;
        return f.books.save_voucher(v);
    };
    // The order is due on 10 Apr. The sale of 4 units on 8 Apr leaves 10 - 4 = 6 units pending.
    const int64_t order = lines_of("Sales Order", 20260405, 10, 20260410);
    lines_of("Sales", 20260408, 4, 0);

    RQuery q;
    q.key = "so_os";
    q.to = 20260410;
    RTable t = build_report(f.books, q);
    EXPECT_EQ(t.title, "Sales Order Outstanding");
    const RPart& p = t.parts.at(0);
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0].cells[1], "1");
    EXPECT_EQ(p.rows[0].cells[2], "Mehta Stores");
    EXPECT_EQ(p.rows[0].cells[4], "10 Nos");
    // Six pending units at a rate of 5 make the 30.00 value checked in the row and in the total.
    EXPECT_EQ(p.rows[0].cells[5], "6 Nos");
    EXPECT_EQ(p.rows[0].cells[7], "30.00");
    EXPECT_EQ(p.rows[0].cells[8], "10-Apr-26");  // due on the day itself: not yet overdue
    EXPECT_EQ(p.rows[0].key, "voucher:" + std::to_string(order));
    EXPECT_EQ(p.total.cells[7], "30.00");

    // The mark appears only from the day after the due date.
    q.to = 20260411;
    EXPECT_EQ(build_report(f.books, q).parts.at(0).rows.at(0).cells[8], "10-Apr-26 (overdue)");

    // With no receipt notes saved, this report has no rows, but it still carries its own title and
    // headings.
    q.key = "rn_os";
    const RTable bills = build_report(f.books, q);
    EXPECT_EQ(bills.title, "Purchase Bills Pending");
    EXPECT_EQ(bills.parts.at(0).heads.at(1), "Tracking No.");
    EXPECT_TRUE(bills.parts[0].rows.empty());
}

}  // namespace

}  // namespace orders_pending_test
