// The profit and item settings behind generated sales, read as stored text.
#include "tools/profit_settings.h"

#include <gtest/gtest.h>

#include "tests/support/sales_shop.h"

namespace profit_settings_test {

TEST(ProfitSettings, ProfitInForceForAnItem) {
    struct Case {
        const char* mode;
        const char* margin;  // nullptr: not stored
        const char* own;     // nullptr: not stored
        double pct;
    } cases[] = {
        {nullptr, nullptr, nullptr, 10},  // nothing stored: 10 % for every item
        {"same", "12.5", "40", 12.5},     // common mode ignores the item's own %
        {"item", "12.5", "40", 40},       {"item", "12.5", "   ", 12.5},  // blank own %: the margin
        {"item", nullptr, nullptr, 10},   {"item", "8", " 7.5 %", 7.5},
        // Only the C grammar: words and hexadecimal read as no number.
        {"same", "inf", nullptr, 0},      {"same", "nan", nullptr, 0},       {"same", "0x1A", nullptr, 0},
        {"same", "1e1", nullptr, 10},     {"item", "5", "-inf", 0},
    };
    SalesShop s;
    const std::string own_key = "profit_i_" + std::to_string(s.items[0]);
    const auto store = [&](const std::string& key, const char* value) {
        if (value) {
            s.books.set_meta(key, value);
        } else {
            Stmt del(s.books.db, "DELETE FROM meta WHERE k=?");
            del.bind(key).run();
        }
    };
    for (const Case& c : cases) {
        store("profit_mode", c.mode);
        store("profit_margin", c.margin);
        store(own_key, c.own);
        EXPECT_EQ(load_profit_settings(s.books, s.items[0]), c.pct) << (c.mode ? c.mode : "-") << " "
                                                                      << (c.margin ? c.margin : "-");
    }
}

TEST(ProfitSettings, SalesRateOnCostOrOnSale) {
    EXPECT_DOUBLE_EQ(sales_rate(80, 20, true), 100);
    EXPECT_DOUBLE_EQ(sales_rate(80, 20, false), 96);
    // 99 % or more as a margin would divide by almost nothing: mark-up on cost instead.
    EXPECT_DOUBLE_EQ(sales_rate(80, 99, true), 159.2);
    EXPECT_DOUBLE_EQ(sales_rate(80, 150, true), 200);
}

TEST(ProfitSettings, ItemLimitsRoundTrip) {
    SalesShop s;
    const int64_t id = s.items[1];
    const std::string suffix = std::to_string(id);
    ItemLimits none = item_limits(s.books, id);
    EXPECT_EQ(none.min, 0);
    EXPECT_EQ(none.max, 0);
    EXPECT_EQ(none.dec, "");

    save_item_limits(s.books, id, {2.5, 1234567.0, "Yes"});
    EXPECT_EQ(s.books.meta("gen_imin_" + suffix, "?"), "2.5");
    EXPECT_EQ(s.books.meta("gen_imax_" + suffix, "?"), "1.23457e+06");
    const ItemLimits back = item_limits(s.books, id);
    EXPECT_EQ(back.min, 2.5);
    EXPECT_EQ(back.max, 1234570);  // six significant digits, read back with the exponent
    EXPECT_EQ(back.dec, "Yes");

    save_item_limits(s.books, id, {0, -3, ""});
    EXPECT_EQ(s.books.meta("gen_imin_" + suffix, "?"), "");
    EXPECT_EQ(s.books.meta("gen_imax_" + suffix, "?"), "");
    EXPECT_EQ(item_limits(s.books, id).max, 0);
}

TEST(ProfitSettings, ItemCostAt) {
    SalesShop s;
    // Opening stock only: its value over its quantity.
    EXPECT_DOUBLE_EQ(item_cost_at(s.books, s.items[0], 20260401), 400);
    // No movement at all: the standard rate; an unknown item: 0.
    const int64_t idle = s.stocked("Silk Scarf", 5, 320, 0);
    EXPECT_DOUBLE_EQ(item_cost_at(s.books, idle, 20260401), 320);
    EXPECT_DOUBLE_EQ(item_cost_at(s.books, 987654, 20260401), 0);
}

}  // namespace profit_settings_test
