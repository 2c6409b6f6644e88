#include <gtest/gtest.h>

#include <string>

#include "app/grid_popup.h"
#include "core/books.h"
#include "masters/multi_master.h"
#include "tests/support/master_app.h"

namespace gst_rate_fields_test {

namespace {

Key alt(int code) { return Key{code, 0, false, true, false}; }

// A GST rate is a per cent from 0 to 100: a four-digit HSN typed one field too far (1006) is
// refused at the field in plain words, wherever a rate is typed (the item and ledger forms,
// their GST history, the multiple-masters grid), and what the field held stays. 0 and 100 are
// rates; cess keeps its own fields and may be higher.
TEST(GstRateFields, OutsideZeroToHundredIsRefusedAtTheField) {
    MasterApp t([](CompanyFixture& co) { co.item("Rice", "Kg"); });

    FormEditor* item = t.open("item", 0);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(t.set("name", "Basmati Rice"));
    ASSERT_TRUE(t.set("unit", "Kg"));
    ASSERT_TRUE(t.set("hsn", "1006"));
    struct Case {
        const char* typed;
        const char* refusal;  // "" when the rate is taken
    };
    const Case cases[] = {
        {"1006", "GST Rate %: '1006' is not between 0 and 100"},
        {"3402", "GST Rate %: '3402' is not between 0 and 100"},
        {"100.5", "GST Rate %: '100.5' is not between 0 and 100"},
        {"(-)5", "GST Rate %: '(-)5' is not between 0 and 100"},
        {"5 %", "GST Rate %: '5 %' is not a number"},
        {"100", ""},
        {"0", ""},
        {"5", ""},
    };
    for (const Case& c : cases) {
        const std::string before = item->values["gst"];
        EXPECT_EQ(t.set("gst", c.typed), *c.refusal == 0) << c.typed;
        EXPECT_EQ(item->error, c.refusal) << c.typed;
        EXPECT_EQ(item->values["gst"], *c.refusal == 0 ? std::string(c.typed) : before) << c.typed;
    }
    ASSERT_TRUE(t.set("cess", "160"));  // cess may be higher
    t.accept();
    ASSERT_NE(t.books().item_by_name("Basmati Rice"), nullptr);
    EXPECT_EQ(t.books().item_by_name("Basmati Rice")->gst_rate, 5);
    EXPECT_EQ(t.books().item_by_name("Basmati Rice")->cess_rate, 160);
    t.app.pop();

    // A value that reaches the save without passing the field is refused there too.
    item = t.open("item", 0);
    ASSERT_TRUE(t.set("name", "Soap"));
    ASSERT_TRUE(t.set("unit", "Nos"));
    item->values["gst"] = "3402";
    t.accept();
    EXPECT_EQ(item->error, "GST Rate %: '3402' is not between 0 and 100");
    EXPECT_EQ(t.books().item_by_name("Soap"), nullptr);
    t.app.pop();

    // The item's GST history.
    item = t.open("item", t.books().item_by_name("Rice")->id);
    ASSERT_NE(item, nullptr);
    t.app.key(alt('W'));
    auto* history = dynamic_cast<GridPopup*>(t.app.top());
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(MasterApp::set_in(*history, "0:from", "1-4-26"));
    EXPECT_FALSE(MasterApp::set_in(*history, "0:rate", "1006"));
    EXPECT_EQ(history->error, "GST rate %: '1006' is not between 0 and 100");
    EXPECT_TRUE(MasterApp::set_in(*history, "0:rate", "18"));
    history->escape();
    t.app.pop();

    // The ledger form.
    FormEditor* ledger = t.open("ledger", 0);
    ASSERT_NE(ledger, nullptr);
    ASSERT_TRUE(t.set("name", "Freight Outward"));
    ASSERT_TRUE(t.set("under", "Indirect Expenses"));
    ledger->values["gstapp"] = "Applicable";
    EXPECT_FALSE(t.set("gstrate", "1006"));
    EXPECT_EQ(ledger->error, "GST Rate %: '1006' is not between 0 and 100");
    EXPECT_TRUE(t.set("gstrate", "18"));
    t.app.pop();

    // The multiple-masters grid of stock items.
    auto s = t.app.hooks.multi_master(t.app, "item", false);
    ASSERT_NE(s, nullptr);
    t.app.push(std::move(s));
    auto* grid = dynamic_cast<MultiMaster*>(t.app.top());
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(MasterApp::set_in(*grid, "0:name", "Salt"));
    EXPECT_FALSE(MasterApp::set_in(*grid, "0:gst", "1006"));
    EXPECT_EQ(grid->error, "GST %: '1006' is not between 0 and 100");
    EXPECT_TRUE(MasterApp::set_in(*grid, "0:gst", "28"));

    // The books refuse such a rate from any writer.
    StockItem bad;
    bad.name = "Detergent";
    bad.kind = "Services";
    bad.gst_rate = 1006;
    EXPECT_THROW(
        {
            try {
                t.books().save_item(bad);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "GST rate '1006' is not between 0 and 100");
                throw;
            }
        },
        std::runtime_error);
    Ledger freight;
    freight.name = "Packing Charges";
    freight.grp = t.books().group_by_name("Indirect Expenses")->id;
    freight.gst_rate = -1;
    EXPECT_THROW(t.books().save_ledger(freight), std::runtime_error);
    freight.gst_rate = 100;
    EXPECT_NO_THROW(t.books().save_ledger(freight));
}

}  // namespace

}  // namespace gst_rate_fields_test
