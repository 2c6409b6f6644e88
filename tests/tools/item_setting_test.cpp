// Item Setting: per-item limits of one generated invoice, saved all together or not at all,
// and a changed grid that can be left without saving.
#include <gtest/gtest.h>

#include "tests/support/error_of.h"
#include "tests/tools/auto_entry_app.h"
#include "tools/item_setting.h"
#include "tools/profit_settings.h"

namespace item_setting_test {

namespace {

// Gives the fixture company the three stock items that every test here looks up by name.
void add_items(CompanyFixture& co) {
    for (const char* name : {"Pen", "Pencil", "Eraser"}) co.item(name);
}

// Wraps AutoEntryApp around that company and adds helpers that turn an item name into its id and
// read the limits stored for it.
struct ItemApp : AutoEntryApp {
    ItemApp() : AutoEntryApp(add_items) {}
    int64_t item(const std::string& name) { return books().item_by_name(name)->id; }
    ItemLimits limits(const std::string& name) { return item_limits(books(), item(name)); }
    // Goes through the Auto Entry menu to Item Setting and returns the grid then on top; tests
    // assert it is non-null before using it.
    GridPopup* open_grid() {
        open_auto_entry();
        choose("Item Setting (quantity in one invoice, decimals)");
        return grid();
    }
};

// Compares exactly; a blank limit reads back as 0 and a blank decimals choice as "".
void expect_limits(const ItemLimits& l, double min, double max, const std::string& dec) {
    EXPECT_EQ(l.min, min);
    EXPECT_EQ(l.max, max);
    EXPECT_EQ(l.dec, dec);
}

// " pencil " still finds Pencil, "1,000" reads as 1000, and "As the run says" is stored as "".
// Ghost's 9 over 1 raises no error because its row is dropped before its limits are checked.
TEST(ItemSettings, RowsSavedAndUnlistedItemsCleared) {
    ItemApp a;
    Books& b = a.books();
    save_item_limits(b, a.item("Eraser"), {3, 0, "No"});
    save_item_settings(b, {{"Pen", "10", "", "Yes"},
                           {" pencil ", "1,000", "2,000", "As the run says"},
                           {"Ghost", "9", "1", ""}});  // not an item: skipped, limits unread
    expect_limits(a.limits("Pen"), 10, 0, "Yes");
    expect_limits(a.limits("Pencil"), 1000, 2000, "");
    // Eraser's row is gone from the grid: its keys stay, blank.
    expect_limits(a.limits("Eraser"), 0, 0, "");
    // The "(none)" default would come back only if the key were gone, so an empty result shows the
    // key is kept and blanked.
    EXPECT_EQ(b.meta("gen_imin_" + std::to_string(a.item("Eraser")), "(none)"), "");
}

TEST(ItemSettings, ARefusedRowSavesNothing) {
    ItemApp a;
    Books& b = a.books();
    save_item_limits(b, a.item("Eraser"), {3, 0, "No"});
    // Pen's row comes first and is valid, yet its limits stay unsaved: one refused row (10 over 5)
    // keeps the whole list from being written.
    EXPECT_EQ(error_of([&] { save_item_settings(b, {{"Pen", "4", "8", "Yes"}, {"Pencil", "10", "5", ""}}); }),
              "Pencil: 'at least' is more than 'at most'");
    expect_limits(a.limits("Pen"), 0, 0, "");
    expect_limits(a.limits("Eraser"), 3, 0, "No");

    // Saving an empty list would clear Eraser, so Eraser keeping 3 shows that the permission check
    // runs before anything is written.
    b.permission_hook = [](const std::string&) { throw std::runtime_error("Your role cannot alter the company"); };
    EXPECT_EQ(error_of([&] { save_item_settings(b, {}); }), "Your role cannot alter the company");
    expect_limits(a.limits("Eraser"), 3, 0, "No");
}

TEST(ItemSettingGrid, ListsSettingsAndSavesOnAccept) {
    ItemApp a;
    save_item_limits(a.books(), a.item("Pencil"), {2.5, 0, ""});
    GridPopup* g = a.open_grid();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->own_title, "Item Setting for Generate Sales - quantity in one invoice (blank = no limit)");
    // Only Pencil has limits, so it is the only row; its zero max shows blank and its blank
    // decimals as "As the run says".
    ASSERT_EQ(g->rows.size(), 1u);
    EXPECT_EQ(g->rows[0], (GridPopup::Row{{"item", "Pencil"}, {"min", "2.5"}, {"max", ""}, {"dec", "As the run says"}}));

    // Row 1 is the blank row after Pencil's.
    ASSERT_TRUE(a.set_cell(*g, "1:item", "Pen"));
    ASSERT_TRUE(a.set_cell(*g, "1:min", "10"));
    ASSERT_TRUE(a.set_cell(*g, "1:max", "5"));
    // Ctrl+A with min over max keeps the grid open with the error and leaves stored limits
    // untouched.
    a.press('A', true);
    ASSERT_EQ(a.grid(), g);
    EXPECT_EQ(g->error, "Pen: 'at least' is more than 'at most'");
    expect_limits(a.limits("Pencil"), 2.5, 0, "");

    ASSERT_TRUE(a.set_cell(*g, "1:max", ""));
    ASSERT_TRUE(a.set_cell(*g, "1:dec", "Yes"));
    a.press('A', true);
    EXPECT_EQ(a.grid(), nullptr);
    EXPECT_EQ(a.app.message_text, "Item setting saved");
    expect_limits(a.limits("Pen"), 10, 0, "Yes");
    expect_limits(a.limits("Pencil"), 2.5, 0, "");
}

TEST(ItemSettingGrid, EscapeOnChangesAsksAndCanAbandonThem) {
    ItemApp a;
    save_item_limits(a.books(), a.item("Pencil"), {2, 6, "No"});
    GridPopup* g = a.open_grid();
    ASSERT_NE(g, nullptr);
    // Changing a cell marks the grid as changed, so Escape asks before leaving.
    ASSERT_TRUE(a.set_cell(*g, "0:max", "60"));
    a.press(vk::Escape);
    ASSERT_NE(a.question(), nullptr);
    EXPECT_EQ(a.question()->question, "Quit without saving?");
    a.type(u'y');
    EXPECT_EQ(a.grid(), nullptr);
    expect_limits(a.limits("Pencil"), 2, 6, "No");

    // Opened again, it shows what is stored. Esc on an unchanged grid leaves, even for a role
    // that may not save; Ctrl+A there is refused.
    a.books().permission_hook = [](const std::string&) { throw std::runtime_error("Your role cannot alter the company"); };
    g = a.open_grid();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->rows[0].at("max"), "6");
    EXPECT_EQ(g->rows[0].at("dec"), "No");
    // With the grid unchanged, Ctrl+A still hits the permission hook and fails, while Escape
    // leaves without a question.
    a.press('A', true);
    ASSERT_EQ(a.grid(), g);
    EXPECT_EQ(g->error, "Your role cannot alter the company");
    a.press(vk::Escape);
    EXPECT_EQ(a.grid(), nullptr);
    expect_limits(a.limits("Pencil"), 2, 6, "No");
}

}  // namespace

}  // namespace item_setting_test
