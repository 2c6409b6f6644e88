// Home's Auto Entry row opens the tools menu; its rows reach the depreciation, Profit Setting
// and Item Setting screens.
#include <gtest/gtest.h>

#include "tests/tools/auto_entry_app.h"

namespace auto_entry_menu_test {

namespace {

// Home's 'u' key opens the menu, and its rows go into one vector so that their order, headings and
// hotkeys are checked together.
TEST(AutoEntryMenu, HomeRowOpensTheMenuAndItsRows) {
    AutoEntryApp a;
    MenuScreen* m = a.open_auto_entry();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->own_title, "Auto Entry");
    std::vector<std::string> rows;
    // Heading rows have no hotkey to compare, so they are marked with '#'. Every other row shows
    // its caption and hotkey after a slash.
    for (const MenuItem& row : m->items)
        rows.push_back(row.heading ? "#" + row.caption : row.caption + "/" + std::string(1, row.hotkey));
    EXPECT_EQ(rows, (std::vector<std::string>{"#Depreciation on Fixed Assets", "Depreciation Schedule (preview)/D",
                                              "Post depreciation entry for the year/P", "#Sales",
                                              "Generate Sales (from stock, cost + profit %)/G",
                                              "Profit Setting (profit % for Generate Sales)/r",
                                              "Item Setting (quantity in one invoice, decimals)/I"}));

    struct Case {
        char16_t key;
        std::string title;  // of the screen the row opens
    } cases[] = {
        {u'd', "Depreciation Schedule"},
        {u'g', "Generate Sales"},
        {u'p', "Auto Entry: Depreciation"},
        {u'r', "Profit Setting"},
        {u'i', "Item Setting for Generate Sales - quantity in one invoice (blank = no limit)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        a.type(c.key);
        ASSERT_NE(a.app.top(), m);
        EXPECT_NE(a.app.top()->title().find(c.title), std::string::npos) << a.app.top()->title();
        a.press(vk::Escape);
        ASSERT_EQ(a.app.top(), m);
    }
}

// A plain MasterApp has no auto entry tools installed, so 'u' only sets a message and no menu
// screen is pushed.
TEST(AutoEntryMenu, WithoutTheToolsHomeSaysNotAvailable) {
    MasterApp a;
    a.app.key(Key{0, u'u', false, false, false});
    EXPECT_EQ(a.app.message_text, "Not available yet");
    EXPECT_EQ(dynamic_cast<MenuScreen*>(a.app.top()), nullptr);
}

}  // namespace

}  // namespace auto_entry_menu_test
