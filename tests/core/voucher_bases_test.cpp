/*
 * Pins the voucher base list and the predicates over it. voucher_bases must give 21 names in a
 * fixed order and the same list object on each call. Each table row gives the answers that
 * posts_to_ledgers, is_party_base, is_stock_only_base, is_order_base and stock_direction must
 * return for one base. Near-miss texts with a changed case, extra spaces or an empty string must
 * get false and 0 from every predicate.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/voucher.h"

namespace voucher_bases_test {

namespace {

TEST(VoucherBases, ListInOrder) {
    const auto& b = voucher_bases();
    ASSERT_EQ(b.size(), 21u);
    EXPECT_EQ(b.front(), "Contra");
    EXPECT_EQ(b[7], "Debit Note");
    EXPECT_EQ(b[8], "Memorandum");
    EXPECT_EQ(b[9], "Reversing Journal");
    EXPECT_EQ(b[10], "Sales Order");
    EXPECT_EQ(b[18], "Physical Stock");
    EXPECT_EQ(b[19], "Payroll");
    EXPECT_EQ(b.back(), "Quotation");
    // Comparing addresses shows that each call returns a reference to one shared list, not a fresh
    // copy.
    EXPECT_EQ(&voucher_bases(), &b);
}

TEST(VoucherBases, PredicatesForEveryBase) {
    struct Row {
        const char* base;
        bool posts, party, stock_only, order;
        // direction is +1 for bases that bring stock in (Purchase, Credit Note, Receipt Note,
        // Rejections In), -1 for those that send it out, and 0 otherwise.
        int direction;
    };
    // Only the two order bases have order set; Quotation is a party and stock-only base but not an
    // order, and Payroll posts to ledgers like the money bases.
    const Row rows[] = {
        {"Contra", true, false, false, false, 0},
        {"Payment", true, false, false, false, 0},
        {"Receipt", true, false, false, false, 0},
        {"Journal", true, false, false, false, 0},
        {"Sales", true, true, false, false, -1},
        {"Purchase", true, true, false, false, +1},
        {"Credit Note", true, true, false, false, +1},
        {"Debit Note", true, true, false, false, -1},
        {"Memorandum", false, false, false, false, 0},
        {"Reversing Journal", false, false, false, false, 0},
        {"Sales Order", false, true, true, true, 0},
        {"Purchase Order", false, true, true, true, 0},
        {"Delivery Note", false, true, true, false, -1},
        {"Receipt Note", false, true, true, false, +1},
        {"Rejections In", false, true, true, false, +1},
        {"Rejections Out", false, true, true, false, -1},
        {"Stock Journal", false, false, true, false, 0},
        {"Manufacturing Journal", false, false, true, false, 0},
        {"Physical Stock", false, false, true, false, 0},
        {"Payroll", true, false, false, false, 0},
        {"Quotation", false, true, true, false, 0},
        // Not bases: only the exact text counts.
        {" Sales", false, false, false, false, 0},
        {"Sales ", false, false, false, false, 0},
        {"sales", false, false, false, false, 0},
        {"Salesx", false, false, false, false, 0},
        {"", false, false, false, false, 0},
    };
    for (const Row& r : rows) {
        // Tags every failure in this row with its base, so a wrong answer points at the row that
        // gave it.
        SCOPED_TRACE(std::string("base '") + r.base + "'");
        EXPECT_EQ(posts_to_ledgers(r.base), r.posts);
        EXPECT_EQ(is_party_base(r.base), r.party);
        EXPECT_EQ(is_stock_only_base(r.base), r.stock_only);
        EXPECT_EQ(is_order_base(r.base), r.order);
        EXPECT_EQ(stock_direction(r.base), r.direction);
    }
}

}  // namespace

}  // namespace voucher_bases_test
