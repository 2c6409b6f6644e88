// Profit Setting: the form and the item-wise grid write the profit keys all together or not
// at all, refuse a negative %, and show what the settings make of each item's cost.
#include <gtest/gtest.h>

#include <map>

#include "tests/support/canvas_queries.h"
#include "tests/support/error_of.h"
#include "tests/tools/auto_entry_app.h"
#include "tools/profit_setting_screens.h"
#include "tools/profit_settings.h"

namespace profit_setting_test {

namespace {

// Two items with a standard rate and no stock: their average cost is that rate.
void add_items(CompanyFixture& co) {
    // The map walks its keys in sorted order, so Pen (rate 50) is saved before Pencil (rate 0);
    // Pen's 50 is the cost the grid test later shows as "50.00 / Nos".
    for (const auto& [name, rate] : std::map<std::string, double>{{"Pen", 50}, {"Pencil", 0}}) {
        StockItem it;
        it.name = name;
        // The result is dereferenced unchecked, so the company's books must already hold a unit
        // with the symbol "Nos".
        it.unit = co.books.unit_by_symbol("Nos")->id;
        it.std_rate = rate;
        co.books.save_item(it);
    }
}

// Passing add_items to the base constructor gives every test below the same two items.
struct ProfitApp : AutoEntryApp {
    ProfitApp() : AutoEntryApp(add_items) {}
    int64_t item(const std::string& name) { return books().item_by_name(name)->id; }
    // "(none)" is returned only for a key that is not stored, so tests can tell a missing key from
    // one stored as an empty string.
    std::string key(const std::string& k) { return books().meta(k, "(none)"); }
    // Walks the auto-entry menu down to the profit method screen and returns the form on top, or
    // nullptr if none opened.
    FormEditor* open_form() {
        open_auto_entry();
        choose("Profit Setting (profit % for Generate Sales)");
        choose("Profit method and common profit %");
        return form();
    }
    // The cast yields nullptr when the top screen is not the grid, which is how tests see that a
    // save closed it.
    ProfitGrid* profit_grid() { return dynamic_cast<ProfitGrid*>(app.top()); }
};

// Makes every write of that meta key fail, as a full disk would.
void fail_writes_of(Books& books, const std::string& key) {
    // RAISE(ABORT) fails only the insert of that one key. The trigger is TEMP, so it lives on this
    // connection only, and its fixed name allows one call per Books.
    const std::string sql = "CREATE TEMP TRIGGER fail_key BEFORE INSERT ON meta WHEN NEW.k='" + key +
                            "' BEGIN SELECT RAISE(ABORT,'disk full'); END";
    sql_check(books.db.handle, sql.c_str());
}

// Each case pairs a choice with the four stored texts: a 0 margin is stored empty, and 7.12345 is
// stored shortened to "7.123".
TEST(ProfitChoice, StoredAsTheReadersReadIt) {
    struct Case {
        ProfitChoice choice;
        const char *mode, *margin, *suggest, *basis;
    } cases[] = {
        {{false, 10, false, false}, "same", "10", "0", "cost"},
        {{true, 12.5, true, true}, "item", "12.5", "1", "sale"},
        {{false, 0, false, false}, "same", "", "0", "cost"},
        {{false, 7.12345, false, false}, "same", "7.123", "0", "cost"},
    };
    // One app serves every case; each save rewrites all four keys, so no case sees an earlier
    // case's values.
    ProfitApp a;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.margin);
        save_profit_choice(a.books(), c.choice);
        EXPECT_EQ(a.key("profit_mode"), c.mode);
        EXPECT_EQ(a.key("profit_margin"), c.margin);
        EXPECT_EQ(a.key("profit_suggest"), c.suggest);
        EXPECT_EQ(a.key("profit_basis"), c.basis);
    }
}

TEST(ProfitChoice, AllKeysOrNone) {
    ProfitApp a;
    Books& b = a.books();
    // The negative check comes before any write, so the margin key is still absent afterwards.
    EXPECT_EQ(error_of([&] { save_profit_choice(b, {true, -5, true, true}); }), "The profit % cannot be negative");
    EXPECT_EQ(a.key("profit_margin"), "(none)");

    // The hook refuses only the alter_company right, so this save shows that right is checked
    // before anything is written.
    b.permission_hook = [](const std::string& right) {
        if (right == "alter_company") throw std::runtime_error("Your role cannot alter the company");
    };
    EXPECT_EQ(error_of([&] { save_profit_choice(b, {true, 5, true, true}); }), "Your role cannot alter the company");
    // The hook is cleared so the disk-full save below is not refused for the role instead.
    b.permission_hook = nullptr;
    EXPECT_EQ(a.key("profit_mode"), "(none)");

    // The basis is written last: when it fails, the mode and margin written before it go too.
    fail_writes_of(b, "profit_basis");
    EXPECT_EQ(error_of([&] { save_profit_choice(b, {true, 5, true, true}); }), "step: disk full");
    for (const char* k : {"profit_mode", "profit_margin", "profit_suggest", "profit_basis"})
        EXPECT_EQ(a.key(k), "(none)") << k;
}

TEST(ItemProfits, WritesChangedTextsAndTheModeTogether) {
    ProfitApp a;
    Books& b = a.books();
    const int64_t pen = a.item("Pen"), pencil = a.item("Pencil");
    // Pencil's blank text is stored first; saving the same blank again must leave it, rather than
    // clear or parse it.
    b.set_meta("profit_i_" + std::to_string(pencil), "   ");
    save_item_profits(b, {{pen, "20"}, {pencil, "   "}});
    EXPECT_EQ(a.key("profit_i_" + std::to_string(pen)), "20");
    EXPECT_EQ(a.key("profit_i_" + std::to_string(pencil)), "   ");  // untouched blanks stay
    EXPECT_EQ(a.key("profit_mode"), "item");
    EXPECT_EQ(load_profit_settings(b, pen), 20);
    // Kept as the number it was read as, so a grouped figure is not read back up to its comma.
    save_item_profits(b, {{pen, "1,250.50"}});
    EXPECT_EQ(a.key("profit_i_" + std::to_string(pen)), "1250.5");
    EXPECT_EQ(load_profit_settings(b, pen), 1250.5);
    // One bad text refuses the whole batch, Pen's 30 included, and the message names the item.
    EXPECT_EQ(error_of([&] { save_item_profits(b, {{pen, "30"}, {pencil, "12abc"}}); }),
              "Profit % of Pencil: '12abc' is not a number");
    save_item_profits(b, {{pen, "20"}});

    // Mode goes back to "same" so the failed saves below can be seen not to switch it.
    b.set_meta("profit_mode", "same");
    for (const char* negative : {"-5", "(-)5"}) {
        EXPECT_EQ(error_of([&] { save_item_profits(b, {{pen, "30"}, {pencil, negative}}); }),
                  "Pencil: the profit % cannot be negative");
        EXPECT_EQ(a.key("profit_i_" + std::to_string(pen)), "20");
    }
    // The mode is written after the item keys, so its failure must also undo Pen's new 30.
    fail_writes_of(b, "profit_mode");
    EXPECT_EQ(error_of([&] { save_item_profits(b, {{pen, "30"}}); }), "step: disk full");
    EXPECT_EQ(a.key("profit_i_" + std::to_string(pen)), "20");
    EXPECT_EQ(a.key("profit_mode"), "same");
}

TEST(ProfitSettingForm, ShowsTheDefaultsAndRefusesANegativePercent) {
    ProfitApp a;
    FormEditor* f = a.open_form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title, "Profit Setting");
    EXPECT_EQ(f->values["mode"], "Same profit % on all items");
    EXPECT_EQ(f->values["pct"], "10");
    EXPECT_EQ(f->values["basis"], "Cost");
    EXPECT_EQ(f->values["on"], "No");

    // Both the "-" and the "(-)" forms count as negative, down to a fraction.
    for (const char* negative : {"-5", "(-)5", "(-)0.5"}) {
        SCOPED_TRACE(negative);
        ASSERT_TRUE(a.set("pct", negative));
        a.accept();
        // A refused save keeps the same form open, with its error set.
        ASSERT_EQ(a.form(), f);
        EXPECT_EQ(f->error, "The profit % cannot be negative");
        EXPECT_EQ(a.key("profit_margin"), "(none)");
    }

    // "12.50" is expected back as "12.5".
    ASSERT_TRUE(a.set("pct", "12.50"));
    ASSERT_TRUE(a.set("mode", "Item-wise profit %"));
    ASSERT_TRUE(a.set("on", "Yes"));
    a.accept();
    EXPECT_EQ(a.key("profit_margin"), "12.5");
    EXPECT_EQ(a.key("profit_mode"), "item");
    EXPECT_EQ(a.key("profit_suggest"), "1");
    EXPECT_EQ(a.key("profit_basis"), "cost");
    // Item-wise opens the grid in the form's place.
    ASSERT_NE(a.profit_grid(), nullptr);
    EXPECT_EQ(a.app.message_text, "Profit setting saved");
}

TEST(ProfitGridScreen, SectionsRatesWhileTypingAndSave) {
    ProfitApp a;
    const int64_t pen = a.item("Pen"), pencil = a.item("Pencil");
    // Pen gets its own % and so falls in the set section; Pencil has none and is new.
    a.books().set_meta("profit_i_" + std::to_string(pen), "20");
    open_profit_grid(a.app);
    ProfitGrid* g = a.profit_grid();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->set_items, std::vector<int64_t>{pen});
    EXPECT_EQ(g->new_items, std::vector<int64_t>{pencil});

    // Each call paints onto a fresh 1280×800 canvas, so a query sees only the current frame.
    auto paint = [&a] {
        RecordingCanvas c(1280, 800);
        a.app.paint(c);
        return c;
    };
    {
        const RecordingCanvas c = paint();
        EXPECT_NE(content_text(c, "ITEMS WITH PROFIT SET (1)"), nullptr);
        EXPECT_NE(content_text(c, "NEW ITEMS - PROFIT NOT SET YET (1)"), nullptr);
        EXPECT_NE(content_text(c, "Blank = the common profit 10%.  Sales rate = average cost + profit %.  Ctrl+A saves."),
                  nullptr);
        EXPECT_NE(content_text(c, "50.00 / Nos"), nullptr);
        EXPECT_NE(content_text(c, "60.00"), nullptr);  // 50 + 20 %
        EXPECT_EQ(g->new_head_y, 100);
    }
    // Typing changes the row's rate before the value is committed.
    g->focus("p" + std::to_string(pen));
    g->edit = u"30";
    g->fresh = false;
    EXPECT_NE(content_text(paint(), "65.00"), nullptr);

    a.set_cell(*g, "p" + std::to_string(pen), "-3");
    // Ctrl+A, as the grid's hint line says, saves.
    a.press('A', true);
    // A refused save leaves the grid on top with Pen's stored 20 unchanged.
    EXPECT_EQ(a.profit_grid(), g);
    EXPECT_EQ(g->error, "Pen: the profit % cannot be negative");
    EXPECT_EQ(a.key("profit_i_" + std::to_string(pen)), "20");

    a.set_cell(*g, "p" + std::to_string(pen), "25");
    a.press('A', true);
    // A successful save closes the grid, so nothing is left on top.
    EXPECT_EQ(a.profit_grid(), nullptr);
    EXPECT_EQ(a.app.message_text, "Item-wise profit saved (Profit Setting: item-wise)");
    EXPECT_EQ(a.key("profit_i_" + std::to_string(pen)), "25");
    EXPECT_EQ(a.key("profit_i_" + std::to_string(pencil)), "(none)");  // untouched, never written
    EXPECT_EQ(a.key("profit_mode"), "item");
}

}  // namespace

}  // namespace profit_setting_test
