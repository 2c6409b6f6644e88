/*
 * Tests the keyboard help screen: its fixed shortcut table, the keys that open and close it, how
 * line, page and end keys move its scroll, and how drawing sets the page size, clamps the scroll
 * and shows a row counter only when the table does not fit. Frame builds an App over a
 * ManualWindow with a temporary folder, silenced sound and the app screens installed, then pushes
 * a Plain screen so Help opens above something. draw() paints Help into a RecordingCanvas so tests
 * can read the texts and boxes it recorded. Scroll tests draw before pressing keys, because page
 * is set by drawing.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/app.h"
#include "app/app_screens.h"
#include "app/help_screen.h"
#include "app/painter.h"
#include "app/theme.h"
#include "platform/manual_window.h"
#include "platform/recording_canvas.h"
#include "platform/sound.h"
#include "tests/support/temp_folder.h"

namespace help_screen_test {

namespace {

// A bottom screen that draws nothing and takes no keys, so every key falls through to the App's
// own shortcuts such as F1.
struct Plain : Screen {
    std::string title() override { return "Plain"; }
    void draw(Painter&, Rect) override {}
    bool key(const Key&) override { return false; }
};

struct Frame {
    TempFolder dir;
    ManualWindow window;
    App app{window};
    Frame() {
        // Sound goes to a no-op sink so key presses make no noise during tests.
        set_sound_output([](int, const std::string&) {});
        window.set_handler(&app);
        app.set_folders(dir.path().string());
        set_theme("Bexla", false);
        install_app_screens(app);
        app.push(std::make_unique<Plain>());
    }
    void key(int code, bool ctrl = false, bool alt = false) { app.key(Key{code, 0, ctrl, alt, false}); }
    // Null when the top screen is not Help, which is how the tests see that a key closed it.
    Help* help() { return dynamic_cast<Help*>(app.top()); }
    Help* open() {
        key(vk::F1);
        return help();
    }
};

// The canvas is larger than any drawn area, and the Painter scale is 1.0, so recorded boxes are in
// plain pixels.
RecordingCanvas draw(Help& h, int height) {
    RecordingCanvas c(1400, 1400);
    Painter p(c, 1.0);
    h.draw(p, Rect{0, 0, 1000, height});
    return c;
}

TEST(Help, TheShortcutTable) {
    const std::vector<HelpRow>& rows = help_shortcuts();
    ASSERT_EQ(rows.size(), 40u);
    struct Expect {
        size_t index;
        const char* keys;
        const char* description;
    } expect[] = {
        {0, "Enter / Tab", "Accept field, next field (Enter past the last field asks Accept?)"},
        {6, "Alt+K", "Company: create, alter, users and passwords, shut"},
        {10, "F1", "This help"},
        {23, "F11 / F12", "Company features / Configure this screen"},
        {32, "Space / Shift+Up/Down",
         "Reports: select a line / a run of lines (Ctrl+Space all). Alt+P print shown, Ctrl+P print selected"},
        {39, "Alt+K > Users and Passwords", "Company login: users and roles (Administrator, Accountant, Data Entry, Viewer)"},
    };
    // Only sampled rows are compared; the index is streamed so a failure names its row.
    for (const Expect& e : expect) {
        EXPECT_STREQ(rows[e.index].keys, e.keys) << e.index;
        EXPECT_STREQ(rows[e.index].description, e.description) << e.index;
    }
}

TEST(Help, OpenedByF1AndCtrlHAndClosedByItsKeys) {
    Frame f;
    ASSERT_NE(f.open(), nullptr);
    EXPECT_EQ(f.help()->title(), "Help - Keyboard");
    EXPECT_FALSE(f.help()->is_popup());
    EXPECT_FALSE(f.app.any_editing());
    ASSERT_EQ(f.help()->hints().size(), 1u);
    EXPECT_EQ(f.help()->hints()[0].key_text, "Esc");
    EXPECT_EQ(f.help()->hints()[0].label, "Back");
    EXPECT_TRUE(f.help()->buttons().empty());

    struct Case {
        int code;
        bool ctrl, alt;
        bool closes;
    } cases[] = {
        {vk::Escape, false, false, true}, {vk::Enter, false, false, true}, {'Q', true, false, true},
        {vk::Escape, false, true, false}, {vk::Enter, true, false, false}, {vk::Enter, false, true, false},
        {'Q', false, true, false},        {vk::F1, false, false, false},  {vk::Escape, true, false, false},
    };
    for (const Case& c : cases) {
        // A fresh Frame per case, so a case that closes Help cannot leave the next case without
        // one.
        Frame g;
        g.key('H', true);  // Ctrl+H opens it too
        ASSERT_NE(g.help(), nullptr);
        g.key(c.code, c.ctrl, c.alt);
        EXPECT_EQ(g.help() == nullptr, c.closes) << c.code << " ctrl " << c.ctrl << " alt " << c.alt;
    }

    // Typed characters do nothing and go no further.
    Help* h = f.help();
    // Key code 0 with a character is a typed 'q', not Ctrl+Q.
    f.app.key(Key{0, u'q', false, false, false});
    EXPECT_EQ(f.app.top(), h);
}

TEST(Help, ScrollsByLinePageAndEnds) {
    Frame f;
    Help* h = f.open();
    // The rows start 74 pixels below the top of the area and each is 22 high, so this height gives
    // a page of 20; the last full page starts at 40 - 20 = 20.
    draw(*h, 74 + 20 * 22);  // a page of 20 rows
    ASSERT_EQ(h->page, 20);
    struct Step {
        int code;
        bool ctrl;
        int scroll;
    } steps[] = {
        {vk::Down, false, 1},  {vk::PageDown, false, 21}, {vk::Up, false, 20},    {vk::Up, true, 20},
        {vk::Home, false, 0},  {vk::Up, false, 0},        {vk::PageUp, false, 0}, {vk::End, false, 20},
        {vk::Up, false, 19},   {vk::End, true, 19},       {vk::PageUp, false, 0},
    };
    // PageDown from 1 gives 21, past 20, because keys do not clamp and only drawing does. Ctrl+Up
    // and Ctrl+End leave the scroll as it is. PageUp from 19 stops at 0.
    for (const Step& s : steps) {
        f.key(s.code, s.ctrl);
        EXPECT_EQ(h->scroll, s.scroll) << s.code;
    }
}

TEST(Help, DrawsTheCounterOnlyWhenTheTableDoesNotFit) {
    Frame f;
    Help* h = f.open();

    // All 40 rows fit, so no counter is drawn.
    RecordingCanvas c = draw(*h, 74 + 40 * 22);
    EXPECT_EQ(h->page, 40);
    EXPECT_EQ(c.find_text_containing(" of 40"), nullptr);
    EXPECT_NE(c.find_text("Alt+K > Users and Passwords"), nullptr);
    const auto* heading = c.find_text("Keyboard shortcuts");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->colour, Theme::emphasis);
    const auto* maker = c.find_text("Bexla ERP 1.0.0  -  Orvanta");
    ASSERT_NE(maker, nullptr);
    // The maker line starts 48 pixels after the heading, which is drawn in font 4.
    EXPECT_EQ(maker->box.left, RecordingCanvas::text_width("Keyboard shortcuts", Painter(c, 1.0).font(4)) + 48);

    // End then Up: the last page moved up by one row.
    c = draw(*h, 74 + 20 * 22);
    f.key(vk::End);
    f.key(vk::Up);
    c = draw(*h, 74 + 20 * 22);
    // The counter is one-based: scroll 19 with a page of 20 shows rows 20 to 39.
    EXPECT_NE(c.find_text("20-39 of 40   (Up / Down to scroll)"), nullptr);
    const auto* first = c.find_text(help_shortcuts()[19].keys);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->box.top, 50);
    EXPECT_EQ(c.find_text(help_shortcuts()[39].keys), nullptr);
    const auto* description = c.find_text(help_shortcuts()[19].description);
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->box.left, 300);
    EXPECT_EQ(description->box.right, 1000 - 24);

    // A scroll past the end is cut at the drawing.
    h->scroll = 1000;
    c = draw(*h, 74 + 20 * 22);
    // Drawing clamps the scroll to 40 - 20 = 20.
    EXPECT_EQ(h->scroll, 20);
    EXPECT_NE(c.find_text("21-40 of 40   (Up / Down to scroll)"), nullptr);

    // A very low area shows one row at a time and may scroll to the last.
    h->scroll = 1000;
    c = draw(*h, 100);
    // At a height of 100 the page is 1 row, so the scroll clamps to 40 - 1 = 39.
    EXPECT_EQ(h->page, 1);
    EXPECT_EQ(h->scroll, 39);
    EXPECT_NE(c.find_text("40-40 of 40   (Up / Down to scroll)"), nullptr);
}

}  // namespace

}  // namespace help_screen_test
