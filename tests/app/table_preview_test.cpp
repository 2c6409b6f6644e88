#include <gtest/gtest.h>

#include <stdexcept>

#include "app/app.h"
#include "app/painter.h"
#include "app/popup_screens.h"
#include "app/table_preview.h"
#include "app/theme.h"
#include "platform/manual_window.h"
#include "platform/recording_canvas.h"
#include "platform/sound.h"
#include "tests/support/canvas_queries.h"
#include "tests/support/screen_rules.h"
#include "tests/support/temp_folder.h"

namespace table_preview_test {

namespace {

// Sits under the preview so a test can see which screen is on top after a discard and whether the
// discard refreshed the screen beneath; it takes no keys itself.
struct Below : Screen {
    std::string title() override { return "Below"; }
    void draw(Painter&, Rect) override {}
    bool key(const Key&) override { return false; }
    void refresh() override { ++refreshes; }
    // Counts refresh calls; tests compare it before and after an action rather than against zero.
    int refreshes = 0;
};

struct Frame {
    TempFolder dir;
    ManualWindow window;
    App app{window};
    Below* below = nullptr;
    TablePreview* preview = nullptr;

    // Sound is silenced first, the window is pointed at the app before anything is pushed, and
    // folders go to a throwaway directory. Row i gets the name 'Row i' and the amount i, with kind
    // 0, and the preview is pushed last so it is on top.
    explicit Frame(int rows = 0) {
        set_sound_output([](int, const std::string&) {});
        window.set_handler(&app);
        app.set_folders(dir.path().string());
        // A fixed look, so the colour expectations below hold.
        set_theme("Bexla", false);
        auto b = std::make_unique<Below>();
        below = b.get();
        app.push(std::move(b));
        auto p = std::make_unique<TablePreview>();
        preview = p.get();
        p->title_text = "Import Ledgers";
        p->columns = {{"Name", 0, false}, {"Amount", 120, true}};
        for (int i = 0; i < rows; ++i) p->rows.push_back({{"Row " + std::to_string(i), std::to_string(i)}, 0});
        app.push(std::move(p));
    }
    // Sends a virtual key with no typed character; ctrl and alt are the only modifiers these tests
    // vary.
    void key(int code, bool ctrl = false, bool alt = false) { app.key(Key{code, 0, ctrl, alt, false}); }
    // Sends a typed character with no virtual key and no modifiers.
    void type(char16_t c) { app.key(Key{0, c, false, false, false}); }
    // The preview alone on an area of the given size.
    RecordingCanvas draw(Rect area) {
        // The canvas is larger than any area drawn here and the scale is 1.0, so drawn boxes are
        // in the same units as the area.
        RecordingCanvas c(1400, 1000);
        Painter p(c, 1.0);
        // The draw is what sets page and, when needed, top, so tests that read them or page by
        // keys draw first.
        preview->draw(p, area);
        return c;
    }
};

// An area with no tiles and no info that holds exactly 30 lines: (778 - 56 - 62) / 22.
const Rect k30Lines{0, 0, 1000, 778};

TEST(TablePreview, CursorKeys) {
    Frame f(100);
    f.draw(k30Lines);
    // 100 rows do not fit, so one of the 30 lines goes to the footer, leaving 29 rows a page.
    ASSERT_EQ(f.preview->page, 29);
    struct Step {
        int code;
        bool ctrl, alt;
        int cursor;
    } steps[] = {
        {vk::Down, false, false, 1},     {vk::Down, true, false, 1},   {vk::PageDown, false, false, 30},
        {vk::PageDown, false, true, 30}, {vk::Up, false, false, 29},   {vk::Up, false, true, 29},
        {vk::PageUp, false, false, 0},   {vk::Up, false, false, 0},    {vk::End, false, false, 99},
        {vk::Down, false, false, 99},    {vk::PageDown, false, false, 99}, {vk::Home, false, true, 99},
        {vk::Home, true, false, 0},      {vk::End, true, false, 99},   {vk::End, false, true, 99},
    };
    // Each step starts where the previous one left the cursor. Plain arrows move by one and
    // PageDown and PageUp move by the page of 29, so 1 goes to 30 and 29 goes back to 0. Every
    // move stops at 0 and 99. Ctrl+Home and Ctrl+End jump to the ends, while Ctrl+Down,
    // Alt+PageDown, Alt+Up, Alt+Home and Alt+End leave the cursor where it was.
    for (const Step& s : steps) {
        f.key(s.code, s.ctrl, s.alt);
        EXPECT_EQ(f.preview->cursor, s.cursor) << s.code << " ctrl " << s.ctrl << " alt " << s.alt;
    }
}

TEST(TablePreview, FooterCountsRowsBelowAndAbove) {
    Frame f(100);
    RecordingCanvas c = f.draw(k30Lines);
    // 29 rows shown from top 0 leave 100 - 29 = 71 below, so rows 0 to 28 are drawn and row 29 is
    // not.
    EXPECT_NE(c.find_text("\xE2\x96\xBC 71 more"), nullptr);
    EXPECT_NE(c.find_text("Total 100"), nullptr);
    EXPECT_EQ(c.find_text_containing("above"), nullptr);
    EXPECT_NE(c.find_text("Row 28"), nullptr);
    EXPECT_EQ(c.find_text("Row 29"), nullptr);  // the last line is the footer's

    // End puts the cursor on row 99 and scrolls so the last page ends on it: top becomes 100 - 29
    // = 71, the footer counts the rows above instead, and row 70 drops out of view.
    f.key(vk::End);
    c = f.draw(k30Lines);
    EXPECT_EQ(f.preview->top, 71);
    EXPECT_NE(c.find_text("\xE2\x96\xB2 end of the list"), nullptr);
    EXPECT_NE(c.find_text("\xE2\x96\xB2 71 above   |   Total 100"), nullptr);
    EXPECT_EQ(c.find_text("Row 70"), nullptr);
    EXPECT_NE(c.find_text("Row 71"), nullptr);
    EXPECT_NE(c.find_text("Row 99"), nullptr);

    // Rows that all fit leave no footer.
    Frame small(5);
    c = small.draw(k30Lines);
    // Five rows fit, so no line is kept back for the footer and the page is the full 30.
    EXPECT_EQ(small.preview->page, 30);
    EXPECT_EQ(c.find_text_containing("Total"), nullptr);
}

TEST(TablePreview, ATinyAreaStillShowsTheCursorRow) {
    Frame f(10);
    // The cursor is set directly, not by keys, and the area is far too short for a page; the draw
    // still gives a page of 1 and scrolls to the cursor's row.
    f.preview->cursor = 4;
    RecordingCanvas c = f.draw(Rect{0, 0, 1000, 150});
    EXPECT_EQ(f.preview->page, 1);
    EXPECT_NE(c.find_text("Row 4"), nullptr);
}

TEST(TablePreview, ZeroWidthColumnsShareTheFreeWidth) {
    const std::vector<PreviewColumn> cols{{"A", 200, false}, {"B", 0, false}, {"C", 0, true}};
    // At 1000 wide, 32 goes to the side margins and 200 to A, leaving 768 split evenly at 384
    // each. At 400 the same sum leaves only 168, yet B and C get 100 each, so the widths add up to
    // more than the width given.
    EXPECT_EQ(preview_column_widths(cols, 1000), (std::vector<int>{200, 384, 384}));
    EXPECT_EQ(preview_column_widths(cols, 400), (std::vector<int>{200, 100, 100}));

    Frame f(1);
    f.preview->columns = cols;
    // The fourth cell has no column and is expected not to be drawn.
    f.preview->rows = {{{"a", "b", "c", "beyond the columns"}, 0}};
    RecordingCanvas c = f.draw(Rect{0, 0, 1000, 700});
    const auto* head = c.find_text("C");
    ASSERT_NE(head, nullptr);
    // Column C starts after the 16 margin and the widths of A and B, plus a 4 inset. Its text box
    // is 8 narrower than the column, 4 on each side. A right-aligned column aligns both its head
    // and its cells right.
    EXPECT_EQ(head->box.left, 16 + 200 + 384 + 4);
    EXPECT_EQ(head->box.right - head->box.left, 384 - 8);
    EXPECT_EQ(head->align, 'r');
    EXPECT_EQ(c.find_text("c")->align, 'r');
    EXPECT_EQ(c.find_text("beyond the columns"), nullptr);
}

// A bank statement's columns in the smallest window's screen area (704 wide), its figures in
// hundreds of crores: every column stands inside the area, the narration and ledger giving way,
// and every figure is drawn whole.
TEST(TablePreview, ColumnsTooWideForTheAreaShareItAndKeepFiguresWhole) {
    Frame f;
    f.preview->columns = {{"Date", 90, false},    {"Narration", 0, false}, {"Withdrawal", 105, true},
                          {"Deposit", 105, true}, {"Balance", 125, true},  {"Ledger", 200, false},
                          {"Type", 58, false}};
    for (int i = 0; i < 5; ++i)
        f.preview->rows.push_back({{"12-Apr-26", "NEFT from Patil Steel and Building Materials Private Limited", "",
                                    "2,26,11,91,234.56", "5,26,11,91,234.56 Cr", "Patil Steel and Building Materials",
                                    "Receipt"},
                                   0});
    // The area is 704 wide, less than the fixed widths alone (683) plus the side margins, so the
    // columns must give up width.
    const RecordingCanvas c = f.draw(Rect{0, 56, 704, 572});
    int figures = 0;
    for (const auto& t : c.texts()) {
        // Texts above the table are skipped; every other text must end inside the right edge at
        // 704.
        if (t.box.top < 56 + 56) continue;  // the titles above the table
        EXPECT_LE(t.box.right, 704) << t.text;
        // Each of the 5 rows has three cells that must be drawn whole: the date and the two
        // figures with commas. The withdrawal cell is empty and no other cell holds a comma, which
        // gives 15.
        if (t.text == "12-Apr-26" || t.text.find(",") != std::string::npos) {
            ++figures;
            EXPECT_EQ(t.drawn, t.text);
        }
    }
    EXPECT_EQ(figures, 15);
    for (const char* head : {"Date", "Withdrawal", "Deposit", "Balance", "Type"}) EXPECT_NE(c.find_text(head), nullptr);
}

TEST(TablePreview, RowColoursByKindAndTheCursorBand) {
    Frame f;
    // Kind 0 is plain, 1 amber, 2 error and 3 muted. Row 0 is kind 2 but sits under the cursor,
    // where the selection colour wins over its kind.
    f.preview->rows = {{{"cursor row"}, 2}, {{"amber"}, 1}, {{"failed"}, 2}, {{"muted"}, 3}, {{"plain"}, 0}};
    RecordingCanvas c = f.draw(Rect{0, 0, 1000, 700});
    EXPECT_EQ(c.find_text("cursor row")->colour, Theme::selection_text);
    EXPECT_EQ(c.find_text("amber")->colour, (Rgba{180, 95, 6, 255}));
    EXPECT_EQ(c.find_text("failed")->colour, Theme::error_text);
    EXPECT_EQ(c.find_text("muted")->colour, Theme::label);
    EXPECT_EQ(c.find_text("plain")->colour, Theme::text);
    const auto* row = c.find_text("cursor row");
    bool band = false;
    for (const auto& fill : c.fills())
        band |= fill.colour == Theme::selection && fill.rect.left == 18 && fill.rect.top == row->box.top;
    EXPECT_TRUE(band);
}

TEST(TablePreview, TilesInfoAndBottomLine) {
    Frame f(1);
    f.preview->subtitle = "From ledgers.xlsx";
    f.preview->tiles = {{"New", "12"}, {"Changed", "3"}};
    f.preview->info = "2 rows have errors\nEnter: fix a row";
    f.preview->info_warning = true;
    f.preview->save_label = "Import";
    RecordingCanvas c = f.draw(Rect{0, 0, 1000, 700});
    EXPECT_NE(c.find_text("Import Ledgers  (not saved yet)"), nullptr);
    EXPECT_NE(c.find_text("From ledgers.xlsx"), nullptr);
    const auto* changed = c.find_text("Changed");
    ASSERT_NE(changed, nullptr);
    // Two tiles share 1000 less the 32 of margins and a 10 gap, which gives 479 each, so the
    // second tile's label starts at 16 + 479 + 10 plus its 12 inset.
    EXPECT_EQ(changed->box.left, 16 + 479 + 10 + 12);  // tile width (1000 - 10 - 32) / 2
    // With info_warning set, only the first info line takes the error colour; the second is drawn
    // in emphasis.
    EXPECT_EQ(c.find_text("2 rows have errors")->colour, Theme::error_text);
    EXPECT_EQ(c.find_text("2 rows have errors")->box.top, 120);
    EXPECT_EQ(c.find_text("Enter: fix a row")->colour, Theme::emphasis);
    // Two info lines of 22 each below the top of 120, then a gap of 2, place the table head.
    EXPECT_EQ(c.find_text("Name")->box.top, 120 + 44 + 2);
    EXPECT_NE(c.find_text("Ctrl+A: Import      Esc: discard"), nullptr);
}

// The bank statement's note in the screen area of the least window: a line longer than the area
// is wide goes on over more lines in its own colour, every word whole, above the table.
TEST(TablePreview, InfoLinesLongerThanTheAreaAreReadWhole) {
    Frame f(3);
    const std::string note =
        "Opening balance on 01-04-2026 differs: books 1,25,000.00 Dr, statement 1,20,000.00 Dr - difference "
        "5,000.00. Entries before this date may be missing or entered twice.   2 row(s) in red: check against "
        "the PDF.";
    const std::string analysis = "Columns read: Date, Narration, Chq./Ref.No., Value Dt, Withdrawal Amt., "
                                 "Deposit Amt., Closing Balance     Not used: Branch, Remarks";
    f.preview->tiles = {{"ENTRIES TO SAVE", "3 of 3"}};
    f.preview->info = note + "\n" + analysis;
    f.preview->info_warning = true;
    // The same 704-wide screen area as above, 572 high, with one tile and two info lines that are
    // each wider than the area.
    RecordingCanvas c = f.draw(Rect{0, 56, 900 - 196, 600 - 28});
    const auto first = lines_drawn_whole(c, note);
    const auto second = lines_drawn_whole(c, analysis);
    // More than one drawn piece means the line was wrapped, not drawn on one line or cut short.
    ASSERT_GT(first.size(), 1u) << "the note is not drawn whole";
    ASSERT_GT(second.size(), 1u) << "the second line is not drawn whole";
    for (const auto* t : first) EXPECT_EQ(t->colour, Theme::error_text) << t->text;
    for (const auto* t : second) EXPECT_EQ(t->colour, Theme::emphasis) << t->text;
    auto all = first;
    all.insert(all.end(), second.begin(), second.end());
    // Each fault the screen rules report for these wrapped pieces fails the test with its own
    // text.
    for (const std::string& fault : screen_rules::faults_of(c, all)) ADD_FAILURE() << fault;
    const auto* head = c.find_text("Name");
    ASSERT_NE(head, nullptr);
    // The table starts no higher than the bottom of the last wrapped line.
    EXPECT_GE(head->box.top, second.back()->box.bottom);
}

TEST(TablePreview, NoRowsShowsNothingFoundAndEnterDoesNothing) {
    Frame f;
    int entered = 0;
    f.preview->on_enter = [&](int) { ++entered; };
    RecordingCanvas c = f.draw(Rect{0, 0, 1000, 700});
    EXPECT_NE(c.find_text("Nothing found"), nullptr);
    // With no rows, Enter does not call on_enter, and neither Down nor End moves the cursor from
    // 0.
    f.key(vk::Enter);
    f.key(vk::Down);
    f.key(vk::End);
    EXPECT_EQ(entered, 0);
    EXPECT_EQ(f.preview->cursor, 0);

    Frame g(3);
    std::vector<int> rows;
    g.preview->on_enter = [&](int r) { rows.push_back(r); };
    g.key(vk::Down);
    g.key(vk::Enter);
    // Only the plain Enter reaches on_enter, which receives the cursor's row, 1.
    g.key(vk::Enter, true);  // Ctrl+Enter is not Enter
    EXPECT_EQ(rows, std::vector<int>{1});
}

TEST(TablePreview, SaveRunsTheActionAndShowsItsFailure) {
    Frame f(2);
    int saves = 0;
    f.preview->on_save = [&] {
        // The third save throws, to check how a failing save is shown.
        if (++saves == 3) throw std::runtime_error("Ledger 'Cash' already exists");
    };
    f.key('A', true, false);
    // Alt+A runs the save as well, so these two keys make two saves.
    f.key('A', false, true);
    EXPECT_EQ(saves, 2);
    f.key('A', true, false);
    EXPECT_EQ(saves, 3);
    EXPECT_EQ(f.app.message_text, "Ledger 'Cash' already exists");
    EXPECT_TRUE(f.app.message_error);
    // The exception's text becomes an error message and the preview stays on top.
    EXPECT_EQ(f.app.top(), f.preview);
}

TEST(TablePreview, DiscardAsksAndRemovesThePreview) {
    // Esc and Ctrl+Q ask; Alt+Esc does not.
    for (auto [code, ctrl, alt, asks] : {std::tuple{vk::Escape, false, false, true}, std::tuple{(int)'Q', true, false, true},
                                         std::tuple{vk::Escape, false, true, false}}) {
        Frame f(1);
        f.key(code, ctrl, alt);
        auto* box = dynamic_cast<ConfirmBox*>(f.app.top());
        ASSERT_EQ(box != nullptr, asks) << code;
        if (box) {
            EXPECT_EQ(box->question, "Discard? Nothing will be saved");
        }
    }

    Frame f(1);
    f.key(vk::Escape);
    // Answering no closes the box and leaves the preview on top.
    f.type(u'n');
    EXPECT_EQ(f.app.top(), f.preview);

    const int before = f.below->refreshes;
    f.key(vk::Escape);
    // Answering yes removes the preview, leaving Below as the only screen. It also refreshes Below
    // and reports the discard as a plain message, not an error.
    f.type(u'y');
    EXPECT_EQ(f.app.top(), f.below);
    EXPECT_EQ(f.app.screens.size(), 1u);
    EXPECT_GT(f.below->refreshes, before);
    EXPECT_EQ(f.app.message_text, "Discarded - nothing was saved");
    EXPECT_FALSE(f.app.message_error);
}

TEST(TablePreview, ImporterKeysComeFirst) {
    Frame f(5);
    std::vector<std::pair<char16_t, int>> seen;
    // The hook sees each key first, with the cursor's row, and returns true to keep the key. Down
    // and q are passed on; x and Delete are kept.
    f.preview->on_key = [&](const Key& k, int row) {
        seen.push_back({k.ch ? k.ch : static_cast<char16_t>(k.vk), row});
        return k.ch == u'x' || k.vk == vk::Delete;
    };
    f.key(vk::Down);    // not used by the importer: moves the cursor
    f.type(u'x');       // used
    f.key(vk::Delete);  // used
    f.type(u'q');       // not used; a typed character moves nothing
    // Only the passed-on Down moved the cursor; q was passed on too but moves nothing.
    EXPECT_EQ(f.preview->cursor, 1);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1], (std::pair<char16_t, int>{u'x', 1}));
    // Save and discard stay the preview's own.
    f.key('A', true);
    f.key(vk::Escape);
    EXPECT_EQ(seen.size(), 4u);
}

TEST(TablePreview, BarsAndEditingState) {
    Frame f;
    f.preview->save_label = "Import";
    f.preview->extra_buttons = {{"F2", "Fix Row", vk::F1 + 1, false, false, true}};
    // The save button comes first, with Ctrl and the save label, then Discard on Escape, then the
    // extra buttons.
    std::vector<Button> b = f.preview->buttons();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].key_text, "Ctrl+A");
    EXPECT_EQ(b[0].label, "Import");
    EXPECT_TRUE(b[0].ctrl);
    EXPECT_EQ(b[1].label, "Discard");
    EXPECT_EQ(b[1].code, vk::Escape);
    EXPECT_EQ(b[2].label, "Fix Row");
    // The hints put the save under the key text A, with its label shown as Accept (...), followed
    // by Discard; the extra button is not among them.
    std::vector<Button> h = f.preview->hints();
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].key_text, "A");
    EXPECT_EQ(h[0].label, "Accept (Import)");
    EXPECT_EQ(h[1].label, "Discard");
    // An open preview counts as editing to the app and is a full screen, not a popup.
    EXPECT_TRUE(f.app.any_editing());
    EXPECT_FALSE(f.preview->is_popup());
}

}  // namespace

}  // namespace table_preview_test
