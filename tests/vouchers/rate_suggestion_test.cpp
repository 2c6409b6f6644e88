// The sales rate a new item line is offered: cost plus the profit setting when profit
// suggestion is on, otherwise the item's latest rate in vouchers of the same base.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/voucher_app.h"

namespace rate_suggestion_test {

namespace {

// Widget with an opening of 10 units worth 1,000.00.
void widget_with_opening(CompanyFixture& c) {
    gst_company(c);
    StockItem it = *c.books.item_by_name("Widget");
    std::vector<ItemOpening> openings(1);
    openings[0].godown = c.books.db.scalar("SELECT MIN(id) FROM godowns");
    openings[0].qty = 10;
    openings[0].rate = 100;
    openings[0].amount = 100000;
    c.books.save_item(it, &openings);
}

TEST(RateSuggestion, CostPlusProfitOnCostOrOnSale) {
    struct Case {
        const char* suggest;
        const char* basis;
        const char* margin;
        const char* vtype;
        std::string rate;
    } cases[] = {
        {"1", "cost", "20", "Sales", "120.00"},
        {"1", "sale", "20", "Sales", "125.00"},
        {"1", "sale", "99", "Sales", "199.00"},  // the cost basis from 99% up
        {"0", "cost", "20", "Sales", "100.00"},  // no suggestion: the average closing value
        {"1", "cost", "20", "Purchase", ""},     // only sales are priced from the profit
    };
    for (const Case& c : cases) {
        VoucherApp v(widget_with_opening);
        v.books().set_meta("profit_suggest", c.suggest);
        v.books().set_meta("profit_basis", c.basis);
        v.books().set_meta("profit_margin", c.margin);
        VoucherScreen* s = v.open(c.vtype);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->rate_suggestion("Widget"), c.rate) << c.suggest << " " << c.basis << " " << c.margin << " " << c.vtype;
    }
}

TEST(RateSuggestion, ItemModeUsesTheItemsOwnProfit) {
    VoucherApp v(widget_with_opening);
    v.books().set_meta("profit_suggest", "1");
    v.books().set_meta("profit_mode", "item");
    v.books().set_meta("profit_i_" + std::to_string(v.books().item_by_name("Widget")->id), "50");
    VoucherScreen* s = v.open("Sales");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->rate_suggestion("Widget"), "150.00");
}

}  // namespace

}  // namespace rate_suggestion_test
