// Every kind of screen in the smallest window the program allows (900 x 600), for a company
// whose name is long: the title strip's name gives way to the screen's title, and a menu marks
// its hotkey letters in the very type its rows are set in.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/least_window.h"
#include "tests/support/screen_rules.h"
#include "tests/tools/auto_entry_app.h"

namespace least_window_frames_test {

namespace {

void long_named_company(CompanyFixture& c) {
    c.books.info.name = "Shree Balaji Rice and General Provisions Trading Company Private Limited";
    c.books.info.gstin = "08AAAAA0000A1Z5";
    c.books.info.state = "Rajasthan";
    c.books.alter_company(c.books.info);
    const int64_t cash = c.books.ledger_by_name("Cash")->id;
    const int64_t sales = c.books.ledger_by_name("Sales")->id;
    Voucher v;
    v.vtype = c.vtype("Sales");
    v.date = 20260410;
    v.entries = {CompanyFixture::entry(cash, -150 * 100'000 * 100), CompanyFixture::entry(sales, 150 * 100'000 * 100)};
    c.books.save_voucher(v);
}

RecordingCanvas paint(App& app) {
    RecordingCanvas c = least_window::canvas();
    app.paint(c);
    return c;
}

}  // namespace

// Home, a docked menu and one docked below it (a long title), Voucher Creation and Alteration,
// a master form and a report, each drawn with nothing over anything: the title stands whole
// at the left of the title strip and the company's name starts past it, narrowed or shortened
// with its mark before "Esc".
TEST(LeastWindowFrames, TheCompanysNameGivesWayToEveryTitle) {
    AutoEntryApp a(long_named_company);
    struct Step {
        std::string title;
        std::function<void()> open;
    };
    const int64_t sale = a.books().db.scalar("SELECT MAX(id) FROM vouchers");
    const std::vector<Step> steps = {
        {"Home", [] {}},
        {"Home  >  Auto Entry", [&] { a.open_auto_entry(); }},
        {"Voucher Creation", [&] { a.app.push(a.app.hooks.voucher_screen(a.app, "Sales", 0)); }},
        {"Voucher Alteration", [&] { a.app.push(a.app.hooks.voucher_screen(a.app, "Sales", sale)); }},
        {"Ledger Creation", [&] { a.open("ledger", 0); }},
        {"Balance Sheet", [&] { a.app.push(period_report(a.app, "bs")); }},
        {"Home  >  Display More Reports  >  Statements of Inventory",
         [&] {
             a.type(u'd');
             a.choose("Statements of Inventory");
         }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.title);
        const size_t depth = a.app.screens.size();
        s.open();
        const RecordingCanvas c = paint(a.app);
        EXPECT_EQ(screen_rules::texts_drawn_over(c), std::vector<std::string>{});
        EXPECT_EQ(screen_rules::texts_cut_unmarked(c), std::vector<std::string>{});
        const RecordingCanvas::Text* title = nullptr;
        const RecordingCanvas::Text* name = nullptr;
        for (const auto& t : c.texts()) {
            if (t.box.top != 32) continue;  // the title strip's row
            if (t.text == s.title) title = &t;
            if (t.text.rfind("Shree Balaji", 0) == 0) name = &t;
        }
        ASSERT_TRUE(title) << a.app.top()->title();
        ASSERT_TRUE(name);
        EXPECT_EQ(title->drawn, title->text);
        EXPECT_GT(screen_rules::ink(*name).left, screen_rules::ink(*title).right);
        while (a.app.screens.size() > depth) a.app.pop();
    }
}

// The Auto Entry menu's rows are narrowed or shortened to fit the docked box; each hotkey
// letter stands exactly over its own letter in the row's type.
TEST(LeastWindowFrames, MenuHotkeysStandOverTheirLettersInTheRowsType) {
    AutoEntryApp a(long_named_company);
    ASSERT_TRUE(a.open_auto_entry());
    const RecordingCanvas c = paint(a.app);
    EXPECT_EQ(screen_rules::texts_drawn_over(c), std::vector<std::string>{});
    EXPECT_EQ(screen_rules::texts_cut_unmarked(c), std::vector<std::string>{});
    const auto* schedule = c.find_text("Depreciation Schedule (preview)");
    ASSERT_TRUE(schedule);
    EXPECT_LT(schedule->font.width_percent, 100);  // narrowed to fit
    const RecordingCanvas::Text* letter = nullptr;
    for (const auto& t : c.texts())
        if (t.text == "D" && t.box.top == schedule->box.top) letter = &t;
    ASSERT_TRUE(letter);
    EXPECT_EQ(letter->font, schedule->font);
    EXPECT_EQ(letter->box.left, schedule->box.left);
}

}  // namespace least_window_frames_test
