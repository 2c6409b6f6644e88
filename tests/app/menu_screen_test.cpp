#include "app/menu_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "core/utf16.h"
#include "platform/manual_window.h"
#include "platform/recording_canvas.h"
#include "tests/support/canvas_queries.h"
#include "platform/sound.h"

namespace menu_screen_test {

namespace {

Key ch(char16_t c) { return Key{0, c, false, false, false}; }
Key vkey(int code, bool ctrl = false, bool alt = false) { return Key{code, 0, ctrl, alt, false}; }

// The Home menu, a report or any other screen a menu may stand on; it marks the area it draws.
class PlainScreen : public Screen {
public:
    explicit PlainScreen(std::string name) : name(std::move(name)) {}
    std::string title() override { return name; }
    void draw(Painter& p, Rect area) override { p.fill(area.left, area.top, 5, 5, Rgba{1, 2, 3, 255}); }
    bool key(const Key&) override { return false; }
    std::string name;
};

class MenuTest : public ::testing::Test {
protected:
    MenuTest() : app(window) {
        set_sound_output([](int, const std::string&) {});
        app.sounds = false;
        set_theme("Bexla", false);
        window.set_handler(&app);
    }
    ~MenuTest() override { set_sound_output({}); }

    void below(const std::string& name) { app.push(std::make_unique<PlainScreen>(name)); }
    // Builds a menu of the captions; choosing a row records its caption in `ran`.
    MenuScreen& open(const std::string& title, const std::vector<std::string>& captions, int standalone = 0) {
        MenuPairs pairs;
        for (const std::string& c : captions) pairs.emplace_back(c, [this, c] { ran.push_back(c); });
        auto m = std::make_unique<MenuScreen>(app, title, pairs, standalone);
        MenuScreen* raw = m.get();
        app.push(std::move(m));
        return *raw;
    }
    void paint() {
        canvas.clear();
        app.paint(canvas);
    }
    void type(const std::string& text) {
        for (char16_t c : utf8_to_utf16(text)) app.key(ch(c));
    }
    void press(int code, bool ctrl = false, bool alt = false) { app.key(vkey(code, ctrl, alt)); }
    static std::vector<std::string> captions(const MenuScreen& m) {
        std::vector<std::string> out;
        for (const MenuItem& r : m.items) out.push_back(r.caption);
        return out;
    }
    // A text drawn in the screen area (the title strip and the bars carry texts too).
    const RecordingCanvas::Text* content_text(const std::string& text) const { return ::content_text(canvas, text); }
    bool has_fill(const DeviceRect& r, Rgba colour) const { return ::has_fill(canvas, r, colour); }

    ManualWindow window;
    App app;
    RecordingCanvas canvas{1280, 800};
    std::vector<std::string> ran;
};

// --- rows and hotkeys ---

TEST_F(MenuTest, HotkeysAreTheFirstFreeLetter) {
    MenuScreen& m = open("Reports", {"#Books", "Balance Sheet", "Bank Book", "Bills", "Basic", "2024", "", "#", "Day Book",
                                     "Delete", "GSTR-1", "bbb"});
    struct Case {
        std::string caption;
        char hotkey;
        bool heading;
    } cases[] = {
        {"Books", 0, true},  {"Balance Sheet", 'B', false}, {"Bank Book", 'a', false}, {"Bills", 'i', false},
        {"Basic", 's', false}, {"2024", 0, false},          {"", 0, false},            {"", 0, true},
        {"Day Book", 'D', false}, {"Delete", 'e', false},   {"GSTR-1", 'G', false},    {"bbb", 0, false},
    };
    ASSERT_EQ(m.items.size(), std::size(cases));
    for (size_t i = 0; i < m.items.size(); ++i) {
        EXPECT_EQ(m.items[i].caption, cases[i].caption) << i;
        EXPECT_EQ(m.items[i].hotkey, cases[i].hotkey) << i;
        EXPECT_EQ(m.items[i].heading, cases[i].heading) << i;
        EXPECT_EQ(m.items[i].align, 'l');
        EXPECT_TRUE(m.items[i].cells.empty());
    }
    EXPECT_EQ(m.selected, 1);  // the first row that is not a heading
    EXPECT_EQ(m.min_width, 360);
    EXPECT_FALSE(m.searchable);
    EXPECT_FALSE(m.is_popup());
    EXPECT_TRUE(open("Popup", {"One"}, 1).is_popup());
}

TEST_F(MenuTest, TypeAheadRunsAHotkeyOrSelectsByFirstLetter) {
    below("Report");
    MenuScreen& m = open("Vouchers", {"Sales", "Stock Journal", "Payment", "Voucher Types", "Receipt"});
    // Hotkeys: S, t, P, V, R.
    app.key(ch(u'v'));
    EXPECT_EQ(ran, std::vector<std::string>{"Voucher Types"});
    EXPECT_EQ(m.selected, 3);
    app.key(ch(u'S'));
    EXPECT_EQ(ran.back(), "Sales");

    // 'j' is nobody's hotkey and no caption begins with it: nothing happens.
    ran.clear();
    app.key(ch(u'j'));
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(m.selected, 0);
    // A non-ASCII character is taken and does nothing.
    EXPECT_TRUE(m.key(ch(u'\u00e9')));
    EXPECT_TRUE(ran.empty());

    // The GST Reports menu gives its rows digit keys; letters then only select.
    MenuScreen& gst = open("GST Reports", {"GSTR-1", "GSTR-3B", "CMP-08"});
    gst.items[0].hotkey = '1';
    gst.items[1].hotkey = '3';
    gst.items[2].hotkey = '8';
    app.key(ch(u'c'));
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(gst.selected, 2);
    app.key(ch(u'3'));
    EXPECT_EQ(ran, std::vector<std::string>{"GSTR-3B"});
    EXPECT_EQ(gst.selected, 1);

    // Its '1' is the letter drawn highlighted, after the width of "GSTR-", in the row's own type.
    gst.selected = 1;
    paint();
    const auto* caption = content_text("GSTR-1");
    ASSERT_NE(caption, nullptr);
    const auto* one = content_text("1");
    ASSERT_NE(one, nullptr);
    Painter p(canvas, 1.0);
    EXPECT_EQ(one->box.left, caption->box.left + p.text_width("GSTR-", 0));
    EXPECT_EQ(one->colour, Theme::emphasis);
    EXPECT_EQ(one->font, caption->font);
    const auto* three = content_text("3");  // the selected row's key
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->colour, Theme::selection_key);
}

TEST_F(MenuTest, ArrowsSkipHeadingsAndWrapEnterRunsEscCloses) {
    below("Report");
    MenuScreen& m = open("Masters", {"#Accounts", "Group", "Ledger", "#Inventory", "Stock Item", "#"});
    EXPECT_EQ(m.selected, 1);
    press(vk::Down);
    EXPECT_EQ(m.selected, 2);
    press(vk::Down);  // over the heading
    EXPECT_EQ(m.selected, 4);
    press(vk::Down);  // over the spacer and the first heading: back to the first row
    EXPECT_EQ(m.selected, 1);
    press(vk::Up);    // Up on the first goes to the last
    EXPECT_EQ(m.selected, 4);
    press(vk::Enter);
    EXPECT_EQ(ran, std::vector<std::string>{"Stock Item"});

    // Keys with Ctrl or Alt, Home, End, page and function keys are left to the App.
    for (Key k : {vkey(vk::Down, false, true), vkey(vk::Up, true), vkey(vk::Enter, true), vkey(vk::Escape, false, true),
                  vkey(vk::Home), vkey(vk::End), vkey(vk::PageDown), vkey(vk::F1 + 1)})
        EXPECT_FALSE(m.key(k)) << k.vk;
    EXPECT_EQ(m.selected, 4);
    EXPECT_EQ(ran.size(), 1u);

    press(vk::Escape);
    EXPECT_EQ(app.top()->title(), "Report");
    open("Again", {"One"});
    press('Q', true);
    EXPECT_EQ(app.top()->title(), "Report");

    // A menu of headings only: the arrows and Enter do nothing.
    MenuScreen& empty = open("Empty", {"#Nothing", "#"});
    press(vk::Down);
    press(vk::Enter);
    EXPECT_EQ(empty.selected, 0);
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(MenuTest, ActionsMayRebuildOrCloseTheMenu) {
    below("Report");
    MenuScreen* m = nullptr;
    std::string seen;
    MenuPairs pairs{{"Rebuild", [&, tag = std::string("kept after the rows went")] {
                         m->items.clear();  // the running action must not be the one freed
                         seen = tag;
                     }},
                    {"Close", [&] { m->app->pop(); }},
                    {"Nothing", {}}};
    auto owned = std::make_unique<MenuScreen>(app, "Tools", pairs, 0);
    m = owned.get();
    app.push(std::move(owned));
    app.key(ch(u'n'));  // an empty action does nothing
    EXPECT_EQ(m->selected, 2);
    app.key(ch(u'c'));
    EXPECT_EQ(app.top()->title(), "Report");
    app.push(std::make_unique<MenuScreen>(app, "Tools", pairs, 0));
    m = static_cast<MenuScreen*>(app.top());
    app.key(ch(u'r'));
    EXPECT_EQ(seen, "kept after the rows went");
    EXPECT_TRUE(m->items.empty());
    press(vk::Enter);  // no rows left: nothing to run
    press(vk::Down);
}

// --- the searchable list ---

TEST_F(MenuTest, SearchableListKeepsMatchingRows) {
    below("Report");
    MenuPairs pairs;
    for (const char* c : {"Sales", "Purchase", "Sales Order", "Credit Note", "Misc. SALE", "Payment"})
        pairs.emplace_back(c, [this, c] { ran.push_back(c); });
    pairs.emplace_back("#Not a heading here", [] {});
    auto owned = MenuScreen::from_items(app, "Change Voucher Type", pairs);
    MenuScreen& m = *owned;
    app.push(std::move(owned));
    EXPECT_TRUE(m.searchable);
    EXPECT_TRUE(m.is_popup());
    EXPECT_EQ(m.min_width, 420);
    ASSERT_EQ(m.items.size(), 8u);  // the search line and every row, captions unchanged
    EXPECT_EQ(m.items[7].caption, "#Not a heading here");
    EXPECT_EQ(m.items[1].hotkey, 0);
    EXPECT_EQ(m.items[0].hotkey, MenuItem::kSearchLine);
    EXPECT_EQ(m.pinned, 1);
    EXPECT_EQ(m.selected, 1);

    type("sAl");
    EXPECT_EQ(m.search, "sAl");
    EXPECT_EQ(captions(m), (std::vector<std::string>{"sAl", "Sales", "Sales Order", "Misc. SALE"}));
    EXPECT_EQ(m.selected, 1);
    press(vk::Down);
    press(vk::Down);
    press(vk::Down);  // wraps over the search line
    EXPECT_EQ(m.selected, 1);
    press(vk::Up);
    EXPECT_EQ(m.selected, 3);
    press(vk::Enter);
    EXPECT_EQ(ran, std::vector<std::string>{"Misc. SALE"});

    type("x");  // no match: the selection rests on the search line and Enter does nothing
    EXPECT_EQ(m.items.size(), 1u);
    EXPECT_EQ(m.selected, 0);
    press(vk::Enter);
    press(vk::Down);
    EXPECT_EQ(ran.size(), 1u);
    EXPECT_EQ(m.selected, 0);

    for (int i = 0; i < 6; ++i) press(vk::Back);  // Backspace on an empty search changes nothing
    EXPECT_EQ(m.search, "");
    EXPECT_EQ(m.items.size(), 8u);
    EXPECT_FALSE(m.key(vkey(vk::Back, true)));

    // Characters beyond the basic plane arrive as two units and leave as one character.
    type("\xF0\x9F\x99\x82");
    EXPECT_EQ(m.search, "\xF0\x9F\x99\x82");
    press(vk::Back);
    EXPECT_EQ(m.search, "");

    // Digits and letters are search text, not hotkeys; Esc closes.
    type("1");
    EXPECT_EQ(ran.size(), 1u);
    EXPECT_EQ(m.search, "1");
    paint();
    EXPECT_NE(content_text("1|"), nullptr);
    EXPECT_NE(content_text("Search:"), nullptr);
    press(vk::Escape);
    EXPECT_EQ(app.top()->title(), "Report");
}

// --- drawing ---

TEST_F(MenuTest, LongMenuScrollsWithIndicators) {
    below("Report");
    std::vector<std::string> rows;
    for (int i = 1; i <= 30; ++i) rows.push_back("Row " + std::to_string(i));
    MenuScreen& m = open("Long", rows);
    auto draw = [&] {
        canvas.clear();
        Painter p(canvas, 1.0);
        m.draw(p, Rect{0, 0, 1000, 400});  // 11 lines fit
    };
    auto drawn_rows = [&] {
        std::vector<std::string> out;
        for (const auto& t : canvas.texts())
            if (t.text.rfind("Row ", 0) == 0) out.push_back(t.text);
        return out;
    };
    draw();
    std::vector<std::string> first;
    for (int i = 1; i <= 9; ++i) first.push_back("Row " + std::to_string(i));
    EXPECT_EQ(drawn_rows(), first);
    EXPECT_EQ(canvas.find_text_containing("above"), nullptr);
    const auto* more = canvas.find_text("\xE2\x96\xBC 21 more");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->box.top, 76 + 10 * 24);  // the line after the window
    EXPECT_EQ(m.scroll_top, 0);
    // The box holds 11 lines.
    const int bw = 360;
    EXPECT_TRUE(has_fill({(1000 - bw) / 2, 40, (1000 - bw) / 2 + bw, 40 + 11 * 24 + 40}, Theme::panel));

    for (int i = 0; i < 9; ++i) press(vk::Down);
    draw();
    EXPECT_EQ(m.scroll_top, 1);
    EXPECT_NE(canvas.find_text("\xE2\x96\xB2 1 above"), nullptr);
    EXPECT_NE(canvas.find_text("\xE2\x96\xBC 20 more"), nullptr);
    EXPECT_EQ(drawn_rows().back(), "Row 10");

    // Up on the first row goes to the last, which scrolls the window to the end.
    m.selected = 0;
    press(vk::Up);
    draw();
    EXPECT_EQ(m.scroll_top, 21);
    EXPECT_EQ(drawn_rows().back(), "Row 30");
    EXPECT_NE(canvas.find_text("\xE2\x96\xB2 21 above"), nullptr);
    EXPECT_EQ(canvas.find_text_containing("more"), nullptr);

    // A click on a drawn row runs that row: the window's first row is on the line after the
    // upper indicator. The App paints at 0, 56.
    paint();
    const int scroll = m.scroll_top;
    app.click(500, 56 + 76 + 24 + 5);
    EXPECT_EQ(ran.back(), "Row " + std::to_string(scroll + 1));
    const size_t runs = ran.size();
    app.click(500, 56 + 76 + 5);   // the upper indicator is no row
    app.click(500, 56 + 40 + 10);  // nor the title bar
    EXPECT_EQ(ran.size(), runs);
}

TEST_F(MenuTest, CentredLooksAndClicks) {
    below("Report");
    MenuScreen& m = open("Print", {"#Copies", "One", "Two"});
    m.notes = {"Alt+P prints at once"};
    paint();
    // A menu above any screen but Home covers the area and has its own title only.
    EXPECT_FALSE(m.docked());
    EXPECT_EQ(m.title(), "Print");
    EXPECT_EQ(m.box_x, -1);
    EXPECT_TRUE(has_fill({0, 56, 1084, 772}, Theme::background));
    const int bx = (1084 - 360) / 2, by = 56 + 40;
    EXPECT_TRUE(has_fill({bx + 3, by + 3, bx + 3 + 360, by + 3 + 3 * 24 + 40}, Theme::shadow));
    EXPECT_TRUE(has_fill({bx, by, bx + 360, by + 30}, Theme::accent));
    const auto* title = content_text("Print");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->colour, Theme::title_text);
    EXPECT_EQ(title->align, 'c');
    const auto* heading = content_text("Copies");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->colour, Theme::heading);
    EXPECT_EQ(heading->box.top, 56 + 76);
    const auto* one = content_text("One");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->box.left, bx + 32);
    EXPECT_EQ(one->colour, Theme::selection_text);
    EXPECT_TRUE(has_fill({bx + 6, 56 + 76 + 24, bx + 360 - 6, 56 + 76 + 48}, Theme::selection));
    const auto* note = content_text("Alt+P prints at once");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->box, (DeviceRect{bx, by + 112 + 14, bx + 700, by + 112 + 34}));

    app.click(500, 56 + 76 + 48 + 3);  // "Two"
    EXPECT_EQ(ran, std::vector<std::string>{"Two"});
    EXPECT_EQ(m.selected, 2);
    app.click(500, 56 + 76 + 3);       // the heading
    app.click(500, 56 + 76 + 72 + 3);  // below the last line
    EXPECT_EQ(ran.size(), 1u);

    // A standalone menu is drawn over the screen below, which stays visible.
    app.pop();
    MenuScreen& popup = open("Choose", {"Yes", "No"}, 1);
    paint();
    EXPECT_TRUE(has_fill({0, 56, 5, 61}, Rgba{1, 2, 3, 255}));  // the report below was drawn
    EXPECT_FALSE(has_fill({0, 56, 1084, 772}, Theme::background));
    EXPECT_EQ(popup.title(), "Choose");
}

TEST_F(MenuTest, DockedBesideHomeWithBreadcrumbs) {
    struct PanelCall {
        int x, w, top, bottom;
    };
    std::vector<PanelCall> calls;
    app.hooks.draw_company_panel = [&](Painter&, App&, int x, int w, int top, int bottom) {
        calls.push_back({x, w, top, bottom});
    };
    below("Home");
    MenuScreen& display = open("Display More Reports", {"#Accounts", "Trial Balance", "Day Book", "#", "Quit"});
    MenuScreen& books = open("Account Books", {"Cash/Bank Book(s)", "Ledger"});
    EXPECT_TRUE(display.docked());
    EXPECT_TRUE(books.docked());
    EXPECT_EQ(display.title(), "Home  >  Display More Reports");
    EXPECT_EQ(books.title(), "Home  >  Display More Reports  >  Account Books");
    app.pop();

    paint();
    ASSERT_EQ(calls.size(), 1u);
    const int left = 1084 * 65 / 100;
    EXPECT_EQ(calls[0].x, 20);
    EXPECT_EQ(calls[0].w, left - 36);
    EXPECT_EQ(calls[0].top, 56 + 16);
    EXPECT_EQ(calls[0].bottom, 772 - 16);
    EXPECT_TRUE(has_fill({0, 56, 1084, 772}, Theme::band));

    // Box: 340 wide (captions are narrow), 50 + 34 + 26 + 26 + 10 + 26 high, centred in the
    // right part and in the height.
    const int bh = 172;
    const int bx = left + (1084 - left - 340) / 2;
    const int by = 56 + (716 - bh) / 2;
    EXPECT_EQ(display.box_x, bx);
    EXPECT_EQ(display.box_y, by);
    EXPECT_TRUE(has_fill({bx, by, bx + 340, by + bh}, Theme::panel));
    const auto* title = content_text("Display More Reports");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->box, (DeviceRect{bx, by, bx + 340, by + 30}));
    const auto* heading = content_text("Accounts");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->box.top, by + 36 + 10);
    EXPECT_EQ(heading->font, Painter(canvas, 1.0).font(3));
    const auto* tb = content_text("Trial Balance");
    ASSERT_NE(tb, nullptr);
    EXPECT_EQ(tb->box, (DeviceRect{bx + 40, by + 36 + 34, bx + 40 + 280, by + 36 + 34 + 26}));
    const auto* quit = content_text("Quit");
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->box.top, by + 36 + 34 + 26 + 26 + 10);

    // Clicks walk the docked rows; left of the box nothing is chosen.
    app.click(bx + 100, by + 36 + 34 + 26 + 5);  // "Day Book"
    EXPECT_EQ(ran, std::vector<std::string>{"Day Book"});
    EXPECT_EQ(display.selected, 2);
    app.click(bx - 5, by + 36 + 34 + 5);
    app.click(bx + 100, by + 36 + 5);  // the heading
    EXPECT_EQ(ran.size(), 1u);

    // A narrow area leaves no room for the panel.
    canvas.clear();
    Painter p(canvas, 1.0);
    display.draw(p, Rect{0, 56, 400, 772});
    EXPECT_EQ(calls.size(), 1u);

    // A standalone menu over Home is not docked, and neither is a menu above it.
    MenuScreen& popup = open("Pick", {"One"}, 1);
    MenuScreen& above = open("Above", {"One"});
    EXPECT_FALSE(popup.docked());
    EXPECT_FALSE(above.docked());
    EXPECT_EQ(above.title(), "Above");
}

TEST_F(MenuTest, HintsAreEscBack) {
    MenuScreen& m = open("Menu", {"One"});
    const std::vector<Button> h = m.hints();
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].key_text, "Esc");
    EXPECT_EQ(h[0].label, "Back");
    EXPECT_EQ(h[0].code, vk::Escape);
    EXPECT_FALSE(h[0].ctrl || h[0].alt);
    EXPECT_TRUE(h[0].enabled);
    EXPECT_TRUE(m.buttons().empty());
    EXPECT_FALSE(m.docked());  // the lowest screen
}

}  // namespace

}  // namespace menu_screen_test
