// Every kind of screen in the smallest window the program allows (900 x 600), for a company
// whose name is long: the title strip's name gives way to the screen's title, and a menu marks
// its hotkey letters in the very type its rows are set in.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "company/gateway.h"
#include "core/figure_text.h"
#include "gst/gst_reports_install.h"
#include "tests/support/real_business_books.h"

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

// Rows that leave the company, end the program, write or read files outside the books, or
// change the books: the walk over the menus passes them by.
bool passed_by(const std::string& caption) {
    for (const char* word : {"Quit", "Exit", "Shut", "Delete", "Backup", "Restore", "Import", "Export", "Remove",
                             "Split", "Rewrite", "Verify", "Repair", "Upload", "Sync", "Online", "Change", "Close"})
        if (caption.find(word) != std::string::npos) return true;
    return false;
}

RecordingCanvas paint_least(App& app) {
    RecordingCanvas c = least_window::canvas();
    app.paint(c);
    return c;
}

// Paints the top screen in the least window's real type and checks what the rules ask. A popup
// the walk opened stands over the screen below by the user's wish: the figures of that screen
// as `below` shows them may lie under it.
void check_screen(App& app, const RecordingCanvas& below) {
    const RecordingCanvas c = paint_least(app);
    least_window::expect_fits(c);
    std::set<std::string> underneath;
    for (const auto& t : below.texts()) underneath.insert(screen_rules::describe(t) + " hidden under");
    Editor* e = dynamic_cast<Editor*>(app.top());
    for (const std::string& hidden :
         screen_rules::figures_hidden(c, e ? least_window::open_list(c, *e) : std::vector<DeviceRect>{}))
        if (!app.top()->is_popup() || !underneath.count(hidden.substr(0, hidden.find(" hidden under") + 13)))
            ADD_FAILURE() << hidden;
    for (const auto& t : c.texts())
        if (figure_text(t.text) && t.box.left < least_window::kAreaRight && t.box.top >= least_window::kAreaTop)
            EXPECT_EQ(t.drawn, t.text);
}

// Runs each row of the menu on top (Home's rows or a menu's), checks the screen it opens, walks
// the menus it opens in turn (each once), and comes back. Returns the screens checked.
size_t walk_menus(App& app, std::set<std::string>& walked, const std::string& path) {
    std::vector<MenuItem> rows;
    if (auto* home = dynamic_cast<Gateway*>(app.top())) {
        rows = home->rows;
        rows.insert(rows.end(), home->hidden_rows.begin(), home->hidden_rows.end());
    } else if (auto* menu = dynamic_cast<MenuScreen*>(app.top())) {
        rows = menu->items;
    }
    size_t checked = 0;
    const size_t depth = app.screens.size();
    const RecordingCanvas below = paint_least(app);
    for (const MenuItem& row : rows) {
        if (row.heading || row.caption.empty() || !row.action || passed_by(row.caption)) continue;
        const std::string where = path + " > " + row.caption;
        SCOPED_TRACE(where);
        row.action();
        if (app.screens.size() > depth) {
            check_screen(app, below);
            ++checked;
            if (dynamic_cast<MenuScreen*>(app.top()) && walked.insert(app.top()->title()).second)
                checked += walk_menus(app, walked, where);
        }
        while (app.screens.size() > depth) app.pop();
    }
    return checked;
}

}  // namespace

// Every screen reached from the menus of a real business's books, in the least window's real
// type, the message each shows as it opens too: nothing over anything, nothing cut without its
// mark, no figure cut or hidden under a box.
TEST(LeastWindowFrames, EveryScreenReachedFromTheMenus) {
    install_gst_reports();
    AutoEntryApp a([](CompanyFixture& c) { RealBusinessBooks books(c.books); });
    std::set<std::string> walked;
    EXPECT_GT(walk_menus(a.app, walked, "Home"), 80u);
}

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
